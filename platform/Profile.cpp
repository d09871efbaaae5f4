/*
 * Implements the INI-file functions by rewriting whole files. Each call reads every line with
 * ReadLines, locates a section with FindSection, scans or edits the lines in memory and, when
 * writing, saves all of them back with WriteLines. Section and key names match without regard to
 * case. Lines starting with ';' are skipped, and a line is a key line only when it holds '='.
 * ProfilePath maps the caller's file name to a host path, and CopyList packs name lists into the
 * NUL-separated, double-NUL-ended form the list queries return.
 */
#include "platform/Profile.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/CRuntime.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"

namespace {

using namespace win32;

// Strips spaces, tabs and carriage returns, so CRLF files read like LF files. An all-blank line
// becomes empty.
std::string Trim(const std::string& s)
{
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// A missing or unreadable file reads as no lines, so a write then creates it. A last line without
// a newline is still kept.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::FILE* f = crt::fopen(path.c_str(), "r");
    if (!f) return lines;
    std::string line;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(char(c));
        }
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(f);
    return lines;
}

// Success also requires fclose to succeed, because buffered write errors only show up there.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::FILE* f = crt::fopen(path.c_str(), "w");
    if (!f) return false;
    for (const std::string& l : lines)
        std::fprintf(f, "%s\n", l.c_str());
    return std::fclose(f) == 0;
}

// Text after ']' is ignored and the name is trimmed, so ' [ Sound ] x' names Sound.
bool IsSectionHeader(const std::string& line, std::string* name)
{
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    std::size_t close = t.find(']');
    if (close == std::string::npos) return false;
    if (name) *name = Trim(t.substr(1, close - 1));
    return true;
}

// The half-open range of lines after the header of `section`; begin == end
// == lines.size() and found false when the section is missing.
bool FindSection(const std::vector<std::string>& lines, const char* section, std::size_t& begin, std::size_t& end)
{
    // Only the first header with that name counts. Any later header, a duplicate included, ends
    // the range.
    std::string name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsSectionHeader(lines[i], &name) && ::strcasecmp(name.c_str(), section) == 0) {
            begin = i + 1;
            end = begin;
            while (end < lines.size() && !IsSectionHeader(lines[end], nullptr))
                ++end;
            return true;
        }
    }
    begin = end = lines.size();
    return false;
}

// Copies a list of strings, each ended by NUL, with a final NUL; cuts the
// list to the buffer as GetPrivateProfileSectionA does: a list that does not
// fit keeps its first size - 2 bytes, ends in two NULs and answers size - 2.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0) return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    const std::size_t cut = std::size_t(size) - 2;  // where the two closing NULs go
    std::size_t pos = 0;                            // never beyond size - 1
    for (const std::string& item : items) {
        // An item fits only when its NUL still leaves room for the closing NUL at cut + 1.
        // Example: size 10 gives cut 8. After ab and cd, pos is 6. efgh needs 6+4+1 = 11 > 9, so
        // ef goes to bytes 6-7, NULs go at 8 and 9, and 8 is returned.
        if (pos + item.size() + 1 > cut + 1) {
            // The items so far may end at size - 1, with no room left.
            if (pos < cut) std::memcpy(buffer + pos, item.data(), std::min(cut - pos, item.size()));
            buffer[cut] = '\0';
            buffer[cut + 1] = '\0';
            return DWORD(cut);
        }
        std::memcpy(buffer + pos, item.c_str(), item.size() + 1);
        pos += item.size() + 1;
    }
    // When every item fits, the list is closed with one more NUL and the return leaves it out. a
    // and b give a, NUL, b, NUL, NUL and return 4. An empty list gives a single NUL and returns 0.
    buffer[pos] = '\0';
    return DWORD(pos);
}

// Returns the trimmed text before the first '=', or the whole trimmed line when there is no '='.
std::string KeyOf(const std::string& line)
{
    std::size_t eq = line.find('=');
    return Trim(eq == std::string::npos ? line : line.substr(0, eq));
}

}  // namespace

namespace platform {

// A null name means win.ini. A name holding '/', '\' or ':' is taken as a path already. Any other
// name is placed in $QEL_WINDOWS_DIR, or in the user configuration folder when that variable is
// unset or empty.
std::string ProfilePath(const char* fileName)
{
    std::string name = fileName ? fileName : "win.ini";
    if (name.find_first_of("/\\:") != std::string::npos) return ResolvePath(name);
    std::string folder;
    if (const char* w = std::getenv("QEL_WINDOWS_DIR"); w && *w)
        folder = w;
    else
        folder = UserConfigDirectory();
    return ResolvePath(folder + "/" + name);
}

}  // namespace platform

namespace win32 {

// A null or missing section gives an empty list. Entries are whole trimmed lines, whether or not
// they hold '='.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName)
{
    std::vector<std::string> items;
    if (section) {
        auto lines = ReadLines(platform::ProfilePath(fileName));
        std::size_t begin, end;
        if (FindSection(lines, section, begin, end)) {
            for (std::size_t i = begin; i < end; ++i) {
                std::string t = Trim(lines[i]);
                if (t.empty() || t[0] == ';') continue;
                items.push_back(t);
            }
        }
    }
    return CopyList(items, buffer, size);
}

// The list is read up to its first empty string. A null list for a section that does not exist
// succeeds without writing.
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR list, LPCSTR fileName)
{
    if (!section) return FALSE;
    std::string path = platform::ProfilePath(fileName);
    auto lines = ReadLines(path);
    std::size_t begin, end;
    bool found = FindSection(lines, section, begin, end);
    std::vector<std::string> body;
    for (const char* p = list; p && *p; p += std::strlen(p) + 1)
        body.emplace_back(p);
    if (!list) {
        if (!found) return TRUE;
        // Index begin - 1 is the header line, so the header is removed together with the body.
        lines.erase(lines.begin() + std::ptrdiff_t(begin) - 1, lines.begin() + std::ptrdiff_t(end));
    } else if (found) {
        // The header keeps its old spelling. Every line up to the next header is replaced,
        // comments and blank lines included.
        lines.erase(lines.begin() + std::ptrdiff_t(begin), lines.begin() + std::ptrdiff_t(end));
        lines.insert(lines.begin() + std::ptrdiff_t(begin), body.begin(), body.end());
    } else {
        // A new section goes at the end of the file, with the name spelled as given.
        lines.push_back(std::string("[") + section + "]");
        lines.insert(lines.end(), body.begin(), body.end());
    }
    return WriteLines(path, lines) ? TRUE : FALSE;
}

// Works in three modes. A null section lists every header name in the file, a null key lists the
// section's keys, and otherwise one value is copied, falling back to defaultValue. A null key on a
// missing section also yields defaultValue.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    auto lines = ReadLines(platform::ProfilePath(fileName));
    if (!section) {
        std::vector<std::string> names;
        std::string name;
        for (auto& l : lines)
            if (IsSectionHeader(l, &name)) names.push_back(name);
        return CopyList(names, buffer, size);
    }
    std::size_t begin, end;
    bool found = FindSection(lines, section, begin, end);
    if (found && !key) {
        std::vector<std::string> keys;
        for (std::size_t i = begin; i < end; ++i) {
            std::string t = Trim(lines[i]);
            if (!t.empty() && t[0] != ';') keys.push_back(KeyOf(t));
        }
        return CopyList(keys, buffer, size);
    }
    std::string value = defaultValue ? defaultValue : "";
    if (found) {
        for (std::size_t i = begin; i < end; ++i) {
            std::string t = Trim(lines[i]);
            if (t.empty() || t[0] == ';' || t.find('=') == std::string::npos) continue;
            if (::strcasecmp(KeyOf(t).c_str(), key) == 0) {
                // The value is everything after the first '=', trimmed. The first matching key
                // wins.
                value = Trim(t.substr(t.find('=') + 1));
                break;
            }
        }
    }
    if (!buffer || size == 0) return 0;
    // The value is cut to size - 1 characters and always terminated. The return is the copied
    // length, so abcdef into size 4 gives abc and returns 3.
    DWORD n = DWORD(std::min<std::size_t>(value.size(), size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}

// A null key deletes the section with its header, and the file is rewritten even when the section
// was absent. A null value deletes the key.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (!section) return FALSE;
    std::string path = platform::ProfilePath(fileName);
    auto lines = ReadLines(path);
    std::size_t begin, end;
    bool found = FindSection(lines, section, begin, end);
    if (!key) {
        if (found) lines.erase(lines.begin() + std::ptrdiff_t(begin) - 1, lines.begin() + std::ptrdiff_t(end));
        return WriteLines(path, lines) ? TRUE : FALSE;
    }
    if (!found) {
        // Deleting a key from a missing section changes nothing and succeeds.
        if (!value) return TRUE;
        lines.push_back(std::string("[") + section + "]");
        // The new section's range is empty and sits at the end of the file, so the key lands right
        // after the new header.
        begin = end = lines.size();
    }
    for (std::size_t i = begin; i < end; ++i) {
        std::string t = Trim(lines[i]);
        if (t.empty() || t[0] == ';' || t.find('=') == std::string::npos) continue;
        if (::strcasecmp(KeyOf(t).c_str(), key) == 0) {
            if (value)
                lines[i] = std::string(key) + "=" + value;
            else
                lines.erase(lines.begin() + std::ptrdiff_t(i));
            return WriteLines(path, lines) ? TRUE : FALSE;
        }
    }
    // A new key goes at the end of the section, after any trailing blank or comment lines and just
    // before the next header.
    if (value) lines.insert(lines.begin() + std::ptrdiff_t(end), std::string(key) + "=" + value);
    return WriteLines(path, lines) ? TRUE : FALSE;
}

// Reads through a 64-byte buffer, so at most 63 characters are seen. An empty or missing value
// gives the default. Otherwise strtol reads leading digits: 12abc gives 12, abc gives 0, and a
// negative number wraps into UINT.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName)
{
    char buffer[64];
    DWORD n = GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, fileName);
    if (n == 0) return UINT(defaultValue);
    return UINT(std::strtol(buffer, nullptr, 10));
}

// A 5-character value needs size 6. With size 5 the call copies nothing and returns 6; with size 6
// it copies the value and returns 5.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size)
{
    const char* value = name ? std::getenv(name) : nullptr;
    if (!value) {
        SetLastError(203);  // not found
        return 0;
    }
    std::size_t length = std::strlen(value);
    if (!buffer || size <= length) return DWORD(length + 1);
    std::memcpy(buffer, value, length + 1);
    return DWORD(length);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value)
{
    // A null or empty name fails, a null value removes the variable, and an existing variable is
    // overwritten.
    if (!name || !*name) return FALSE;
    if (!value) return ::unsetenv(name) == 0 ? TRUE : FALSE;
    return ::setenv(name, value, 1) == 0 ? TRUE : FALSE;
}

}  // namespace win32
