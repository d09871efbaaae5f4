// INI files (the private-profile functions) and environment variables.
// A file name without a folder names a file in the "Windows folder", which
// here is $QEL_WINDOWS_DIR or the layer's per-user folder; any other name
// goes through the path resolver. Files are read and written in text mode.
#pragma once

#include <string>

#include "platform/Win32Types.h"

namespace win32 {

// Copies the section as "key=value\0...\0\0" (comment lines starting with
// ';' and blank lines left out). Returns the characters copied without the
// final terminator; when the buffer is too small the list is cut and the
// result is size - 2.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);
// Replaces the section's lines with the given "key=value\0...\0\0" list (a
// null list removes the section); creates the file when needed.
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR fileName);
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);

// Returns the value's length when it fits (without the terminator), the
// size needed (with the terminator) when it does not, 0 when unset.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);

}  // namespace win32

namespace platform {

// The host path that an INI file name stands for.
std::string ProfilePath(const char* fileName);

}  // namespace platform
