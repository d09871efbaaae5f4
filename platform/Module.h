// Run-time modules: LoadLibraryA, GetProcAddress and FreeLibrary over the
// host's dynamic loader. A name with a folder is resolved through the path
// resolver; a bare name is looked for beside the executable, in the
// working directory, in each folder of QEL_MODULE_PATH (':' or ';'
// separated), and last by the host loader itself. Windows module endings
// (".dll", ".bdd", ".bed") fall back to ".so" when no file of that name
// exists, and a name without an ending gets ".so" then ".dll" in turn.
// "GDI32" is a system module of this layer, always loaded, whose one entry
// found by name is CreateDIBSection.
#pragma once

#include <string>

#include "platform/Win32Types.h"

namespace win32 {

HMODULE LoadLibraryA(LPCSTR name);
// Each LoadLibraryA of a module counts once; the module is unloaded when
// the count returns to 0.
BOOL FreeLibrary(HMODULE module);
// By name; an ordinal (a value below 0x10000) is not supported by the host
// loader and yields null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Null names the program itself.
HMODULE GetModuleHandleA(LPCSTR name);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

}  // namespace win32

namespace platform {

// The folder that holds the running executable.
std::string ExecutableDirectory();

}  // namespace platform
