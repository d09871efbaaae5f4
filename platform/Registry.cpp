// The registry file is a list of keys, each followed by its values:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Example]
//   "Name"=hex(1):41,42,00
// Every value is stored as its type and raw bytes, so what is read back is
// byte for byte what was written, whatever the type.
#include "platform/Registry.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Ascii.h"
#include "platform/CRuntime.h"
#include "platform/FileSystem.h"

namespace win32 {

// This is what a non-root HKEY points at: the full path spelled as it was opened. The handle does
// not refer to a stored key, so it is still accepted after its key is deleted, and lookups through
// it then find nothing.
struct RegKey {
    std::string path;  // full path, e.g. "HKEY_LOCAL_MACHINE\SOFTWARE\X"
};

}  // namespace win32

namespace {

using namespace win32;

// Names are compared without regard to case. The data is raw bytes of any type.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::string name;  // as first written
    std::vector<Value> values;
};

// The registry held in memory. keys maps each lower-cased full path to its entry, open holds every
// handle given out and not yet closed, and loaded records that the file has been read.
struct Hive {
    bool loaded = false;
    std::map<std::string, Key> keys;  // by lower-case full path
    std::set<HKEY> open;
};

Hive& H()
{
    static Hive hive;
    return hive;
}

// Uses $QEL_REGISTRY_FILE when it is set and non-empty, and otherwise registry.txt in the user
// configuration folder.
std::string FilePath()
{
    if (const char* f = std::getenv("QEL_REGISTRY_FILE"); f && *f) return f;
    return platform::UserConfigDirectory() + "/registry.txt";
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the file; malformed lines are skipped, so a damaged file loses
// only what is damaged.
void Load()
{
    // The file is read only once until ReloadRegistry clears loaded. A missing file leaves an
    // empty registry that still counts as loaded.
    Hive& h = H();
    if (h.loaded) return;
    h.loaded = true;
    std::FILE* f = std::fopen(FilePath().c_str(), "r");
    if (!f) return;
    std::string current;
    std::string line;
    int c;
    auto handle = [&](const std::string& l) {
        // A header line sets the current key. The stored name keeps the first spelling seen, so
        // [HKEY_USERS\A] followed by [hkey_users\a] share one entry named by the first.
        if (l.size() >= 2 && l.front() == '[' && l.back() == ']') {
            current = platform::AsciiLower(l.substr(1, l.size() - 2));
            Key& k = h.keys[current];
            if (k.name.empty()) k.name = l.substr(1, l.size() - 2);
            return;
        }
        // Value lines that come before any header, or that do not start with a quote, are dropped.
        if (current.empty() || l.empty() || l[0] != '"') return;
        // The name is the text between the opening quote and the first "=hex( sequence.
        std::size_t close = l.find("\"=hex(");
        if (close == std::string::npos) return;
        Value v;
        v.name = l.substr(1, close - 1);
        std::size_t typeEnd = l.find("):", close);
        if (typeEnd == std::string::npos) return;
        // The type is read as hex, so hex(4): gives 4 and hex(b): gives 11.
        v.type = DWORD(std::strtoul(l.c_str() + close + 6, nullptr, 16));
        // Each byte is two hex digits followed by an optional comma, and anything else drops the
        // whole line. 41,4 and 41;42 both store nothing, while hex(1): alone stores an empty
        // value.
        for (std::size_t i = typeEnd + 2; i + 1 < l.size() + 1 && i < l.size();) {
            int hi = HexDigit(l[i]), lo = i + 1 < l.size() ? HexDigit(l[i + 1]) : -1;
            if (hi < 0 || lo < 0) return;
            v.data.push_back(BYTE(hi * 16 + lo));
            i += 2;
            if (i < l.size() && l[i] == ',') ++i;
        }
        // A repeated value name in the same key, matched without case, replaces the earlier value.
        auto& values = h.keys[current].values;
        auto it = std::find_if(values.begin(), values.end(),
                               [&](const Value& x) { return ::strcasecmp(x.name.c_str(), v.name.c_str()) == 0; });
        if (it != values.end())
            *it = v;
        else
            values.push_back(v);
    };
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            // Drops the carriage return of CRLF lines.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            handle(line);
            line.clear();
        } else {
            line.push_back(char(c));
        }
    }
    // A last line without a newline is still handled.
    if (!line.empty()) handle(line);
    std::fclose(f);
}

// Writes the whole hive to a temporary file beside the target and renames it over the target, so a
// failure before the rename leaves the old file unchanged. Keys come out in the order of their
// lower-cased paths.
bool Save()
{
    std::string path = FilePath();
    std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) return false;
    for (auto& [lower, key] : H().keys) {
        std::fprintf(f, "[%s]\n", key.name.c_str());
        for (const Value& v : key.values) {
            // Writes the type in hex and each byte as two lower-case hex digits separated by
            // commas, the form Load reads. A value with no data ends right after the colon.
            std::fprintf(f, "\"%s\"=hex(%x):", v.name.c_str(), unsigned(v.type));
            for (std::size_t i = 0; i < v.data.size(); ++i)
                std::fprintf(f, i ? ",%02x" : "%02x", unsigned(v.data[i]));
            std::fputc('\n', f);
        }
    }
    bool ok = std::fclose(f) == 0;
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

// Only the four predefined roots have names here. Any other handle gives null.
const char* RootName(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (key == HKEY_USERS) return "HKEY_USERS";
    return nullptr;
}

// The full path of an open key or root; false for a bad handle.
bool PathOf(HKEY key, std::string& out)
{
    if (const char* root = RootName(key)) {
        out = root;
        return true;
    }
    // A non-root handle is dereferenced only after it is found in the open set. A closed handle is
    // refused.
    if (!key || !H().open.count(key)) return false;
    out = key->path;
    return true;
}

std::string Join(const std::string& base, LPCSTR sub)
{
    std::string result = base;
    if (!sub) return result;
    std::string s(sub);
    while (!s.empty() && s.front() == '\\')
        s.erase(s.begin());
    while (!s.empty() && s.back() == '\\')
        s.pop_back();
    if (!s.empty()) result += "\\" + s;
    return result;
}

// A path exists when it is stored itself or when any stored key lies below it, so storing only
// A\B\C makes A\B openable. Each check scans every key.
bool KeyExists(const std::string& full)
{
    if (full.find('\\') == std::string::npos) return true;  // roots always exist
    std::string lower = platform::AsciiLower(full);
    for (auto& [k, key] : H().keys) {
        (void)key;
        if (k == lower ||
            (k.size() > lower.size() && k.compare(0, lower.size(), lower) == 0 && k[lower.size()] == '\\'))
            return true;
    }
    return false;
}

// Every open yields a new heap handle, even for a path already open. RegCloseKey removes the
// handle from the set and deletes it.
HKEY NewHandle(const std::string& full)
{
    HKEY handle = new RegKey{full};
    H().open.insert(handle);
    return handle;
}

// Returns null for a bad handle, and also for a path that exists only as the parent of stored
// keys.
Key* Find(HKEY key)
{
    std::string full;
    if (!PathOf(key, full)) return nullptr;
    auto it = H().keys.find(platform::AsciiLower(full));
    return it == H().keys.end() ? nullptr : &it->second;
}

// A null name looks up the value whose name is empty.
Value* FindValue(Key* k, LPCSTR name)
{
    if (!k) return nullptr;
    const char* n = name ? name : "";
    for (Value& v : k->values)
        if (::strcasecmp(v.name.c_str(), n) == 0) return &v;
    return nullptr;
}

}  // namespace

namespace win32 {

// Options and the access mask are ignored. Opening neither stores nor saves anything.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, HKEY* result)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Load();
    std::string base;
    if (!PathOf(key, base)) return ERROR_INVALID_HANDLE;
    std::string full = Join(base, subKey);
    if (!KeyExists(full)) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(full);
    return ERROR_SUCCESS;
}

// A key that did not exist is stored and saved at once. Its parents are not stored, but they exist
// through the prefix rule of KeyExists.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, HKEY* result, DWORD* disposition)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Load();
    std::string base;
    if (!PathOf(key, base)) return ERROR_INVALID_HANDLE;
    std::string full = Join(base, subKey);
    bool existed = KeyExists(full);
    if (!existed) {
        H().keys[platform::AsciiLower(full)].name = full;
        if (!Save()) return ERROR_ACCESS_DENIED;
    }
    if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewHandle(full);
    return ERROR_SUCCESS;
}

// Closing a root does nothing and succeeds. A handle not in the open set, including one already
// closed, gives ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key)
{
    if (RootName(key)) return ERROR_SUCCESS;
    if (!key || !H().open.erase(key)) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

// With a null dataSize only the type is returned, and data must then be null. With null data the
// size is reported. With a buffer that is too small, the needed size goes into *dataSize and
// ERROR_MORE_DATA is returned.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize)
{
    Load();
    std::string full;
    if (!PathOf(key, full)) return ERROR_INVALID_HANDLE;
    Value* v = FindValue(Find(key), valueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    if (!dataSize) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    DWORD need = DWORD(v->data.size());
    if (data && *dataSize < need) {
        *dataSize = need;
        return ERROR_MORE_DATA;
    }
    if (data && need) std::memcpy(data, v->data.data(), need);
    *dataSize = need;
    return ERROR_SUCCESS;
}

// Writing through any valid handle stores the key's entry if it was only implied or had been
// deleted. The type and bytes are kept exactly as given.
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    Load();
    std::string full;
    if (!PathOf(key, full)) return ERROR_INVALID_HANDLE;
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    Key& k = H().keys[platform::AsciiLower(full)];
    if (k.name.empty()) k.name = full;
    Value* v = FindValue(&k, valueName);
    if (!v) {
        // A new value keeps the name spelling passed here. A null name stores the empty name.
        k.values.push_back(Value{valueName ? valueName : "", type, {}});
        v = &k.values.back();
    }
    v->type = type;
    if (dataSize)
        v->data.assign(data, data + dataSize);
    else
        v->data.clear();
    return Save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// A bad handle and a missing value both give ERROR_FILE_NOT_FOUND, since Find returns null in
// either case.
LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    Load();
    Key* k = Find(key);
    Value* v = FindValue(k, valueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    // The value's index is its pointer's distance from the start of the vector.
    k->values.erase(k->values.begin() + (v - k->values.data()));
    return Save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Refuses a key that has any stored descendant. Handles already open on the deleted key stay open.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    Load();
    std::string base;
    if (!PathOf(key, base)) return ERROR_INVALID_HANDLE;
    std::string lower = platform::AsciiLower(Join(base, subKey));
    for (auto& [k, v] : H().keys) {
        (void)v;
        if (k.size() > lower.size() && k.compare(0, lower.size(), lower) == 0 && k[lower.size()] == '\\')
            return ERROR_ACCESS_DENIED;  // has sub-keys
    }
    if (!H().keys.erase(lower)) return ERROR_FILE_NOT_FOUND;
    return Save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Values are numbered in stored order, which is insertion order and shifts down after a deletion.
// The name size counts the terminator on entry, so a 4-character name needs 5, and on return it
// holds the length without the terminator.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, DWORD* valueNameSize, DWORD*, DWORD* type, BYTE* data,
                   DWORD* dataSize)
{
    Load();
    std::string full;
    if (!PathOf(key, full)) return ERROR_INVALID_HANDLE;
    Key* k = Find(key);
    if (!k || index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = k->values[index];
    if (!valueName || !valueNameSize) return ERROR_INVALID_PARAMETER;
    if (*valueNameSize <= v.name.size()) return ERROR_MORE_DATA;
    std::memcpy(valueName, v.name.c_str(), v.name.size() + 1);
    *valueNameSize = DWORD(v.name.size());
    if (type) *type = v.type;
    if (dataSize) {
        // The data buffer follows the same rules as in RegQueryValueExA.
        if (data && *dataSize < v.data.size()) {
            *dataSize = DWORD(v.data.size());
            return ERROR_MORE_DATA;
        }
        if (data && !v.data.empty()) std::memcpy(data, v.data.data(), v.data.size());
        *dataSize = DWORD(v.data.size());
    }
    return ERROR_SUCCESS;
}

// Sub-keys are counted from stored paths below this key, cut to their first component, so A\B\C
// and A\B\D under A give one child, B, with longest length 1. The class and security outputs are
// always zero.
LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, DWORD* classSize, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLength,
                      DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
                      DWORD* securityDescriptor, void*)
{
    Load();
    std::string full;
    if (!PathOf(key, full)) return ERROR_INVALID_HANDLE;
    if (keyClass && classSize && *classSize) keyClass[0] = '\0';
    if (classSize) *classSize = 0;
    if (maxClassLength) *maxClassLength = 0;
    if (securityDescriptor) *securityDescriptor = 0;
    std::string lower = platform::AsciiLower(full);
    std::set<std::string> children;
    DWORD longestChild = 0;
    for (auto& [k, v] : H().keys) {
        (void)v;
        // The + 1 skips a stored path that is only this key followed by a separator.
        if (k.size() > lower.size() + 1 && k.compare(0, lower.size(), lower) == 0 && k[lower.size()] == '\\') {
            std::string rest = k.substr(lower.size() + 1);
            rest = rest.substr(0, rest.find('\\'));
            children.insert(rest);
            longestChild = std::max<DWORD>(longestChild, DWORD(rest.size()));
        }
    }
    if (subKeys) *subKeys = DWORD(children.size());
    if (maxSubKeyLength) *maxSubKeyLength = longestChild;
    Key* k = Find(key);
    DWORD count = 0, longestName = 0, longestData = 0;
    if (k) {
        count = DWORD(k->values.size());
        for (const Value& v : k->values) {
            longestName = std::max<DWORD>(longestName, DWORD(v.name.size()));
            longestData = std::max<DWORD>(longestData, DWORD(v.data.size()));
        }
    }
    if (values) *values = count;
    if (maxValueNameLength) *maxValueNameLength = longestName;
    if (maxValueLength) *maxValueLength = longestData;
    return ERROR_SUCCESS;
}

}  // namespace win32

namespace platform {

// Drops every key so the next registry call reads the file again. Open handles stay open and
// resolve by path against the reloaded data.
void ReloadRegistry()
{
    H().keys.clear();
    H().loaded = false;
}

}  // namespace platform
