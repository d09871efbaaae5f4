/*
 * Routes every engine file call through the current vx_filesystem record, with a built-in record
 * over stdio that is used whenever none is installed. Opening for reading first resolves the name
 * (as given, then along the search path for bare names). It then lets an identify callback pick
 * binary, text or unknown from the first bytes, and wraps the raw handle in a vx_file block under
 * the resource anchor. Closing goes through the free callback, so freeing the block or its parent
 * closes the handle too.
 */
#include "engine/core/VxFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/core/VxScratch.h"
#include "platform/CRuntime.h"

namespace {

// Null means bare names are tried only as given, never searched for.
vx_search_path_fn g_searchPath = nullptr;

bool IsPathPart(char c) { return c == ':' || c == '/' || c == '\\'; }

std::FILE* Handle(void* h) { return static_cast<std::FILE*>(h); }

vx_uint32 StdAttributes() { return 31; }

// Finds the file: the name itself, then for a bare name each directory
// of the search path in order. Returns the name that opened, or empty.
std::string StdFind(const char* name)
{
    // Opening and closing at once only proves the name opens; the caller opens it again in the
    // mode it settles on.
    if (std::FILE* f = crt::fopen(name, "rb")) {
        std::fclose(f);
        return name;
    }
    // A name with a drive or folder separator is never searched for, so "gfx/a.pcx" fails if it
    // does not open as given.
    if (!g_searchPath || std::strpbrk(name, ":/\\")) return {};
    char path[1024] = {};
    g_searchPath(path, sizeof path);
    // Ends the buffer in case the provider filled it to the last byte without a terminator.
    path[sizeof path - 1] = '\0';
    const char* p = path;
    while (*p) {
        const char* end = std::strchr(p, ';');
        std::string dir(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p));
        // Empty entries are skipped: "data;;gfx/" tries "data/name" and then "gfx/name".
        if (!dir.empty()) {
            std::string candidate = dir;
            if (!IsPathPart(dir.back())) candidate += '/';
            candidate += name;
            if (std::FILE* f = crt::fopen(candidate.c_str(), "rb")) {
                std::fclose(f);
                return candidate;
            }
        }
        if (!end) break;
        p = end + 1;
    }
    return {};
}

void* StdOpenRead(const char* name, vx_uint32 n_magics, vx_mode_test_cbfn identify, int* mode)
{
    const std::string found = StdFind(name);
    if (found.empty()) return nullptr;
    int openMode = mode ? *mode : VX_FILE_MODE_BINARY;
    if (n_magics && identify) {
        std::FILE* f = crt::fopen(found.c_str(), "rb");
        if (!f) return nullptr;
        // Identify gets only the count actually read, which is less than n_magics for a short file
        // and may be zero.
        std::vector<vx_uint8> magics(n_magics, 0);
        const std::size_t got = std::fread(magics.data(), 1, n_magics, f);
        std::fclose(f);
        openMode = identify(magics.data(), static_cast<vx_uint32>(got));
    }
    // The resolved mode is written back before opening, so the caller sees it even when an unknown
    // file yields null.
    if (mode) *mode = openMode;
    switch (openMode) {
    case VX_FILE_MODE_BINARY: return crt::fopen(found.c_str(), "rb");
    case VX_FILE_MODE_TEXT: return crt::fopen(found.c_str(), "r");
    case VX_FILE_MODE_UNKNOWN: return nullptr;
    // If the handler returns, the open fails with null.
    default: VxFailure("VxStdFileOpenRead: invalid open_mode %d", openMode); return nullptr;
    }
}

// Only text equal to 1 opens in text mode; any other value opens binary.
void* StdOpenWrite(const char* name, int text) { return crt::fopen(name, text == 1 ? "w" : "wb"); }

void StdClose(void* h) { std::fclose(Handle(h)); }

int StdEof(void* h) { return std::feof(Handle(h)); }

int StdGetChar(void* h) { return std::fgetc(Handle(h)); }

void StdPutChar(int c, void* h) { std::fputc(c, Handle(h)); }

std::size_t StdRead(void* buffer, std::size_t size, std::size_t count, void* h)
{
    return std::fread(buffer, size, count, Handle(h));
}

std::size_t StdWrite(const void* buffer, std::size_t size, std::size_t count, void* h)
{
    return std::fwrite(buffer, size, count, Handle(h));
}

int StdGetLine(char* buffer, std::size_t size, void* h)
{
    if (size == 0) return -1;
    // The fgets size is an int, so a larger size is cut to the int maximum before the cast.
    if (size > 0x7FFFFFFF) size = 0x7FFFFFFF;
    if (!std::fgets(buffer, static_cast<int>(size), Handle(h))) {
        buffer[0] = '\0';
        return -1;
    }
    std::size_t len = std::strlen(buffer);
    // Only one final line feed is stripped. A line longer than the buffer comes back in pieces:
    // with size 4, "abcdef\n" gives "abc" (3), then "def" (3), then "" (0).
    if (len > 0 && buffer[len - 1] == '\n') buffer[--len] = '\0';
    return static_cast<int>(len);
}

void StdPutLine(const char* text, void* h)
{
    std::fputs(text, Handle(h));
    std::fputc('\n', Handle(h));
}

void StdAdvance(long count, void* h) { std::fseek(Handle(h), count, SEEK_CUR); }

vx_filesystem g_stdio = {"Standard IO", StdAttributes, StdOpenRead, StdOpenWrite, StdClose,   StdEof,    StdGetChar,
                         StdPutChar,    StdRead,       StdWrite,    StdGetLine,   StdPutLine, StdAdvance};
vx_filesystem* g_filesystem = nullptr;

// Current never returns null, so every call below can use it without a check.
vx_filesystem* Current() { return g_filesystem ? g_filesystem : &g_stdio; }

vx_file* Wrap(void* raw, const char* name, int mode, int text)
{
    const std::size_t len = std::strlen(name);
    // The name copy lives in the tail of the same block, so freeing the file frees its name as
    // well.
    auto* file = static_cast<vx_file*>(
        VxResAllocate(VxResAnchorQuery(), static_cast<vx_uint32>(sizeof(vx_file) + len + 1), VX_RES_CLASS_FILE));
    if (!file) {
        // The raw handle is closed when the wrapper cannot be allocated, so it is not left open
        // without an owner.
        Current()->close(raw);
        return nullptr;
    }
    file->raw_file = raw;
    file->mode = mode;
    file->text = text;
    file->name = reinterpret_cast<char*>(file + 1);
    std::memcpy(file->name, name, len + 1);
    return file;
}

}  // namespace

vx_filesystem* VxFilesystemSet(vx_filesystem* filesystem)
{
    // Returns the effective system, so the first call returns the standard one even though
    // g_filesystem is still null.
    vx_filesystem* old = Current();
    g_filesystem = filesystem ? filesystem : &g_stdio;
    return old;
}

vx_filesystem* VxFilesystemQuery() { return Current(); }

vx_filesystem* VxFilesystemDefault() { return &g_stdio; }

void VxStdFileSearchPathSet(vx_search_path_fn provider) { g_searchPath = provider; }

vx_uint32 VxFileAttributes() { return Current()->attributes(); }

vx_file* VxFileOpenRead(const char* name, vx_uint32 n_magics, vx_mode_test_cbfn identify, int* mode)
{
    if (!name) return nullptr;
    // m carries the caller's default into open_read and takes its result, which is written back
    // even when the open fails.
    int m = mode ? *mode : VX_FILE_MODE_BINARY;
    void* raw = Current()->open_read(name, n_magics, identify, &m);
    if (mode) *mode = m;
    if (!raw) return nullptr;
    return Wrap(raw, name, m, m == VX_FILE_MODE_TEXT);
}

vx_file* VxFileOpenWrite(const char* name, int text)
{
    if (!name) return nullptr;
    void* raw = Current()->open_write(name, text);
    if (!raw) return nullptr;
    return Wrap(raw, name, text == 1 ? VX_FILE_MODE_TEXT : VX_FILE_MODE_BINARY, text == 1);
}

void VxFileFreeCallback(void* block, vx_uint8, vx_uint32)
{
    auto* file = static_cast<vx_file*>(block);
    // Clearing raw_file makes a second call do nothing, so the direct call in VxFileClose and the
    // class callback on VxResFree close the handle once.
    if (file->raw_file) Current()->close(file->raw_file);
    file->raw_file = nullptr;
}

void VxFileClose(vx_file* file)
{
    if (!file) return;
    // Closed here as well as in the class callback, so that a file is
    // closed even before the FILE class is registered.
    VxFileFreeCallback(file, VX_RES_CLASS_FILE, 0);
    VxResFree(file);
}

int VxFileEof(vx_file* file) { return Current()->eof(file->raw_file); }

int VxFileGetChar(vx_file* file) { return Current()->getchr(file->raw_file); }

void VxFilePutChar(int c, vx_file* file) { Current()->putchr(c, file->raw_file); }

std::size_t VxFileRead(void* buffer, std::size_t size, std::size_t count, vx_file* file)
{
    return Current()->read(buffer, size, count, file->raw_file);
}

std::size_t VxFileWrite(const void* buffer, std::size_t size, std::size_t count, vx_file* file)
{
    return Current()->write(buffer, size, count, file->raw_file);
}

int VxFileGetLine(char* buffer, std::size_t size, vx_file* file)
{
    return Current()->getline(buffer, size, file->raw_file);
}

void VxFilePutLine(const char* text, vx_file* file) { Current()->putline(text, file->raw_file); }

void VxFileAdvance(long count, vx_file* file) { Current()->advance(count, file->raw_file); }

int VxFilePrintf(vx_file* file, const char* format, ...)
{
    char* buffer = VxScratchString();
    const vx_uint32 size = VxScratchStringSize();
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    // A negative result (an encoding error) writes nothing. vsnprintf returns the uncut length, so
    // with a size of 8, "abcdefghij" gives n of 10, cut to the 7 characters "abcdefg".
    if (n < 0) return 0;
    if (n > static_cast<int>(size) - 1) n = static_cast<int>(size) - 1;
    Current()->write(buffer, 1, static_cast<std::size_t>(n), file->raw_file);
    return n;
}
