// The registry file: the input is the registry file of the harness's own
// folder, read afresh on each run. Every key the file names ("[...]" lines,
// at most 16) is opened from its root, its size information queried, and
// its values enumerated into name and data buffers of the sizes the
// information gives, one less, none and a larger one; each value is then
// queried by name the same ways. Every handle is closed again.
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Registry.h"

namespace {

using namespace win32;

std::string g_file;

struct Root {
    const char* name;
    HKEY key;
};

const Root kRoots[] = {{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                       {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                       {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                       {"HKEY_USERS", HKEY_USERS}};

// The root and the rest of a key path as the file writes it; the root
// compared without case, as key names are.
bool Split(const std::string& path, HKEY* root, std::string* rest)
{
    for (const Root& r : kRoots) {
        const std::size_t n = std::strlen(r.name);
        if (path.size() >= n && ::strncasecmp(path.c_str(), r.name, n) == 0 && (path.size() == n || path[n] == '\\')) {
            *root = r.key;
            *rest = path.size() > n ? path.substr(n + 1) : std::string();
            return true;
        }
    }
    return false;
}

std::vector<std::string> KeyNames(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> names;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty() && names.size() < 16) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            names.emplace_back(line.substr(1, line.size() - 2));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return names;
}

void Query(HKEY key, const char* name, DWORD expected, DWORD size)
{
    std::vector<BYTE> exact(size ? size : 1);
    DWORD type = 0, got = size;
    const LONG r = RegQueryValueExA(key, name, nullptr, &type, exact.data(), &got);
    if (r == ERROR_SUCCESS && (got != expected || got > size)) fuzz::Broken("a queried value has another size");
    if (r == ERROR_MORE_DATA && got != expected) fuzz::Broken("the size asked for is not the value's");
    got = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &got) == ERROR_SUCCESS && got != expected)
        fuzz::Broken("the size alone is not the value's");
}

void Enumerate(HKEY key)
{
    DWORD subKeys = 0, longestSubKey = 0, values = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &longestSubKey, nullptr, &values, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        fuzz::Broken("an open key has no information");
    for (DWORD i = 0; i <= values && i < 64; ++i) {
        // Exact blocks, so that a copy one byte too long shows.
        for (DWORD nameRoom : {longestName + 1, longestName, 0u}) {
            const DWORD large = longestData + 16;
            for (DWORD dataRoom : {longestData, longestData ? longestData - 1 : 0u, large}) {
                std::vector<char> name(nameRoom ? nameRoom : 1);
                std::vector<BYTE> data(dataRoom ? dataRoom : 1);
                DWORD nameSize = nameRoom, dataSize = dataRoom, type = 0;
                const LONG r = RegEnumValueA(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
                if (i == values) {
                    if (r != ERROR_NO_MORE_ITEMS) fuzz::Broken("a value past the count");
                    continue;
                }
                if (r == ERROR_SUCCESS) {
                    if (nameSize > longestName || dataSize > longestData || dataSize > dataRoom)
                        fuzz::Broken("a value larger than the key's information");
                    // Names are looked up as texts: one holding a NUL names another value.
                    if (nameRoom == longestName + 1 && dataRoom == large && std::strlen(name.data()) == nameSize)
                        for (DWORD size : {dataSize, dataSize ? dataSize - 1 : 0u, dataSize + 16})
                            Query(key, name.data(), dataSize, size);
                } else if (nameRoom == longestName + 1 && dataRoom >= longestData) {
                    fuzz::Broken("a value does not fit the room its key's information asks for");
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("registry");
    g_file = fuzz::ScratchPath("registry.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::WriteFile(g_file, data, size);
    platform::ReloadRegistry();
    for (const std::string& path : KeyNames(data, size)) {
        HKEY root = nullptr;
        std::string rest;
        if (!Split(path, &root, &rest)) continue;
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, rest.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        Enumerate(key);
        if (RegCloseKey(key) != ERROR_SUCCESS) fuzz::Broken("an open key does not close");
    }
    Enumerate(HKEY_LOCAL_MACHINE);
    HKEY missing = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\no such key", 0, KEY_READ, &missing) == ERROR_SUCCESS)
        RegCloseKey(missing);
    platform::ReloadRegistry();
    return 0;
}
