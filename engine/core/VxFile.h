// Driver-visible: a driver module may include this header and call what it declares.
//
// Engine file access. Every engine file (datafiles, images, driver
// images, lexer input) is opened and read through these calls, which
// forward to the current file system. The default file system
// "Standard IO" opens through the platform layer, so names may use
// backslashes and any letter case.
#pragma once

#include <cstddef>

#include "engine/core/VxDiag.h"
#include "engine/core/VxTypes.h"

// Open modes, as chosen by an identify callback.
constexpr int VX_FILE_MODE_BINARY = 0;
constexpr int VX_FILE_MODE_TEXT = 1;
constexpr int VX_FILE_MODE_UNKNOWN = 2;

// Decides the mode from the first bytes of a file.
using vx_mode_test_cbfn = int (*)(const vx_uint8* magics, vx_uint32 n_magics);

// The file system record. Handles are the file system's own.
struct vx_filesystem {
    const char* identifier;
    vx_uint32 (*attributes)();
    void* (*open_read)(const char* name, vx_uint32 n_magics, vx_mode_test_cbfn identify, int* mode);
    void* (*open_write)(const char* name, int text);
    void (*close)(void* handle);
    int (*eof)(void* handle);
    int (*getchr)(void* handle);
    void (*putchr)(int c, void* handle);
    std::size_t (*read)(void* buffer, std::size_t size, std::size_t count, void* handle);
    std::size_t (*write)(const void* buffer, std::size_t size, std::size_t count, void* handle);
    // Reads a line without its final line feed; returns its length, or -1
    // at the end of the file.
    int (*getline)(char* buffer, std::size_t size, void* handle);
    void (*putline)(const char* text, void* handle);
    void (*advance)(long count, void* handle);
};

// An open file: a block of class FILE under the anchor. Freeing it (or
// its parent) closes the handle.
struct vx_file {
    void* raw_file;
    int mode;
    int text;
    char* name;  // a copy, stored in the same block
};

// Installs a file system (null installs "Standard IO"); returns the one
// that was current.
vx_filesystem* VxFilesystemSet(vx_filesystem* filesystem);
vx_filesystem* VxFilesystemQuery();
vx_filesystem* VxFilesystemDefault();

// The default file system looks for bare names (no ":", "/" or "\") along
// a ";"-separated search path after the name itself fails to open. The
// provider fills the buffer with that path; the system configuration sets
// it to its VXENGINE_PATH_STR entry. Without a provider there is no search.
using vx_search_path_fn = void (*)(char* buffer, vx_uint32 size);
void VxStdFileSearchPathSet(vx_search_path_fn provider);

vx_uint32 VxFileAttributes();
// Opens name for reading. With n_magics non-zero the first n_magics bytes
// go to identify, whose result (binary, text, unknown) decides how the
// file is opened; *mode (when given) supplies the default and receives
// the result. Null when the file cannot be opened or is unknown.
vx_file* VxFileOpenRead(const char* name, vx_uint32 n_magics, vx_mode_test_cbfn identify, int* mode);
// Opens for writing, text when text is 1.
vx_file* VxFileOpenWrite(const char* name, int text);
void VxFileClose(vx_file* file);
int VxFileEof(vx_file* file);
int VxFileGetChar(vx_file* file);
void VxFilePutChar(int c, vx_file* file);
std::size_t VxFileRead(void* buffer, std::size_t size, std::size_t count, vx_file* file);
std::size_t VxFileWrite(const void* buffer, std::size_t size, std::size_t count, vx_file* file);
int VxFileGetLine(char* buffer, std::size_t size, vx_file* file);
void VxFilePutLine(const char* text, vx_file* file);
void VxFileAdvance(long count, vx_file* file);
// Formats into the scratch string (cut to its size) and writes it;
// returns the number of characters written.
int VxFilePrintf(vx_file* file, const char* format, ...) VX_PRINTF_FORMAT(2, 3);

// The FILE class's free callback (registered at engine begin): closes the
// handle when the file block is freed.
void VxFileFreeCallback(void* block, vx_uint8 res_class, vx_uint32 size);
