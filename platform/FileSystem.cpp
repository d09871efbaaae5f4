// The path resolver. Data files, scripts and the engine's search paths were
// written for a case-insensitive file system with backslashes and drive
// letters; this file turns such names into host paths. The common case, a
// name already spelt as on disk, costs one stat per component; a mismatch
// falls back to scanning the folder.
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// Guards g_drives and g_drivesFromEnvironment; SetDriveMapping, ClearDriveMappings and ResolvePath
// all take it before touching either.
std::mutex g_driveMutex;
// Drive letter, upper-cased, to host folder.
std::map<char, std::string> g_drives;
// Set by the first load or by ClearDriveMappings, so QEL_DRIVE_MAP is parsed at most once and
// never after a clear.
bool g_drivesFromEnvironment = false;

// Caller must hold g_driveMutex. Entries are separated by ';', and each is a letter, '=' and a
// folder: "c=/mnt/a;bad;D=/cd" stores C as /mnt/a and D as /cd and skips bad.
void LoadDriveMapFromEnvironment()
{
    if (g_drivesFromEnvironment) return;
    g_drivesFromEnvironment = true;
    const char* spec = std::getenv("QEL_DRIVE_MAP");
    if (!spec) return;
    std::string all(spec);
    std::size_t start = 0;
    // The <= lets the empty piece after a trailing ';' be visited; it has no '=' and is dropped,
    // and end + 1 then passes the size and ends the loop.
    while (start <= all.size()) {
        std::size_t end = all.find(';', start);
        if (end == std::string::npos) end = all.size();
        std::string entry = all.substr(start, end - start);
        std::size_t eq = entry.find('=');
        // Only a single letter before the first '=' counts, so "CD=/x" is skipped. "C=" maps C to
        // an empty folder, which ResolvePath treats like no mapping.
        if (eq == 1 && std::isalpha(static_cast<unsigned char>(entry[0]))) {
            g_drives[static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])))] = entry.substr(2);
        }
        start = end + 1;
    }
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat, so a dangling symbolic link still counts as present and its name is kept rather than
// searched for.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Finds the entry of `folder` whose name equals `name` without regard to
// case. Returns the name as written when nothing matches.
std::string MatchComponent(const std::string& folder, const std::string& name)
{
    // The exact spelling is tried first, so only a miss pays for reading the folder; an empty
    // folder means the working directory.
    std::string candidate = folder.empty() ? name : (folder == "/" ? "/" + name : folder + "/" + name);
    if (Exists(candidate)) return name;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return name;
    std::string found = name;
    while (dirent* entry = ::readdir(dir)) {
        // When several entries differ only in case, the first one in readdir order wins.
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Avoids a doubled slash when folder is "/".
std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

void SetDriveMapping(char letter, std::string_view hostFolder)
{
    std::lock_guard<std::mutex> lock(g_driveMutex);
    // Loads the environment first, so that a later first lookup cannot overwrite this mapping with
    // the one from QEL_DRIVE_MAP.
    LoadDriveMapFromEnvironment();
    char key = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (hostFolder.empty())
        g_drives.erase(key);
    else
        g_drives[key] = std::string(hostFolder);
}

void ClearDriveMappings()
{
    std::lock_guard<std::mutex> lock(g_driveMutex);
    // Marks the environment as read, so the cleared map stays empty instead of being refilled from
    // QEL_DRIVE_MAP on the next lookup.
    g_drivesFromEnvironment = true;
    g_drives.clear();
}

std::string ResolvePath(std::string_view path)
{
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';

    // The starting folder: a mapped drive, the root, or the working directory.
    std::string base;
    std::size_t pos = 0;
    // A drive prefix: "d:\data\x" starts from the folder mapped to D, and splitting continues
    // after the colon.
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
        std::string mapped;
        {
            std::lock_guard<std::mutex> lock(g_driveMutex);
            LoadDriveMapFromEnvironment();
            auto it = g_drives.find(letter);
            if (it != g_drives.end()) mapped = it->second;
        }
        // An unmapped letter, or one mapped to an empty folder, falls back to the root.
        base = mapped.empty() ? "/" : mapped;
        pos = 2;
    } else if (!p.empty() && p[0] == '/') {
        base = "/";
    }

    std::vector<std::string> parts;
    // Splits on '/' and drops empty pieces, so doubled and leading slashes vanish: "/a//b/" gives
    // a and b.
    while (pos < p.size()) {
        std::size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        if (next > pos) parts.emplace_back(p.substr(pos, next - pos));
        pos = next + 1;
    }

    std::string result = base;
    bool resolving = true;  // stop matching once a folder is missing
    for (const std::string& part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            // ".." is appended literally, not collapsed, and the host resolves it; with an empty
            // result the path starts as "..".
            result = result.empty() ? ".." : Join(result, "..");
            continue;
        }
        // Once a component is missing nothing below it can exist, so the rest are kept as written
        // with no more folder scans; for "Save\New\File.dat" with New absent, New and File.dat
        // stay as given.
        std::string name = resolving ? MatchComponent(result, part) : part;
        result = Join(result, name);
        if (resolving && !Exists(result)) resolving = false;
    }
    // An empty or all-"." relative path resolves to the working directory.
    if (result.empty()) result = ".";
    return result;
}

bool SetCurrentDirectory(std::string_view path)
{
    std::string host = ResolvePath(path);
    // Checks for a folder first, so a file path fails without calling chdir.
    return IsDirectory(host) && ::chdir(host.c_str()) == 0;
}

std::string GetCurrentDirectory()
{
    std::vector<char> buffer(4096);
    // A working directory longer than the buffer, or one that cannot be read, reports ".".
    if (!::getcwd(buffer.data(), buffer.size())) return ".";
    return std::string(buffer.data());
}

std::string UserConfigDirectory()
{
    std::string folder;
    // XDG_CONFIG_HOME and HOME only count when set and non-empty; they are tried in that order.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        folder = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = std::string(home) + "/.config";
    } else {
        folder = "/tmp";
    }
    ::mkdir(folder.c_str(), 0755);
    folder += "/qel";
    ::mkdir(folder.c_str(), 0755);
    return folder;
}

// Unmaps any mapping the object still holds.
MappedFile::~MappedFile() { Close(); }

// Takes over the mapping and leaves other empty, so only one object will ever unmap it.
MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_), open_(other.open_)
{
    other.data_ = nullptr;
    other.size_ = 0;
    other.open_ = false;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    // Without this check, self-assignment would unmap the mapping before copying it.
    if (this != &other) {
        Close();
        data_ = other.data_;
        size_ = other.size_;
        open_ = other.open_;
        other.data_ = nullptr;
        other.size_ = 0;
        other.open_ = false;
    }
    return *this;
}

bool MappedFile::Open(std::string_view path)
{
    // Any previous mapping is released first, even if this open then fails.
    Close();
    std::string host = ResolvePath(path);
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Only regular files are mapped; folders and devices are refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    size_ = static_cast<std::size_t>(st.st_size);
    // mmap refuses a zero length, so an empty file keeps null data yet counts as open.
    if (size_ > 0) {
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            ::close(fd);
            size_ = 0;
            return false;
        }
        data_ = static_cast<const unsigned char*>(p);
    }
    ::close(fd);
    open_ = true;
    return true;
}

void MappedFile::Close()
{
    // Empty files have null data and were never mapped.
    if (data_ && size_ > 0) ::munmap(const_cast<unsigned char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

}  // namespace platform

namespace win32 {

// A null path fails; success returns 1 as a Win32 BOOL.
int SetCurrentDirectoryA(const char* path) { return path && platform::SetCurrentDirectory(path) ? 1 : 0; }

unsigned int GetCurrentDirectoryA(unsigned int size, char* buffer)
{
    std::string dir = platform::GetCurrentDirectory();
    // When the buffer is missing or too small for the path and its terminator, the return is the
    // size needed including the terminator; on success it is the length without it. A 10-character
    // path needs a size of 11.
    if (!buffer || size <= dir.size()) return static_cast<unsigned int>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<unsigned int>(dir.size());
}

}  // namespace win32
