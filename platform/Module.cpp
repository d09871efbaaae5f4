/*
 * Loads host shared libraries in place of Windows DLLs and answers the module queries. A requested
 * name is expanded into candidate file names, which are searched for in the executable's folder,
 * the working directory and QEL_MODULE_PATH through the path resolver; the result is handed to
 * dlopen. Loaded modules are counted by resolved path, so repeated loads share one handle. GDI32
 * is a built-in module whose exports are this layer's own functions, and a null name in
 * GetModuleHandleA gives the program itself.
 */
#include "platform/Module.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Gdi.h"
#include "platform/LastError.h"

namespace win32 {

struct SystemExport {
    const char* name;
    FARPROC proc;
};

// The object behind an HMODULE. references counts LoadLibraryA calls, and program marks modules
// that FreeLibrary never unloads.
struct Module {
    void* handle = nullptr;
    std::string path;
    int references = 0;
    bool program = false;
    // A system module of this layer: always loaded, its entries this
    // layer's own functions.
    const SystemExport* exports = nullptr;
    std::size_t exportCount = 0;
};

}  // namespace win32

namespace {

using namespace win32;

std::map<std::string, Module*>& Loaded()
{
    // Keyed by resolved path, or by the raw name when no file was found and dlopen searched on its
    // own.
    static std::map<std::string, Module*> modules;  // by resolved path
    return modules;
}

bool IsFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HasEnding(const std::string& name, const char* ending)
{
    std::size_t n = std::strlen(ending);
    return name.size() >= n && ::strcasecmp(name.c_str() + name.size() - n, ending) == 0;
}

// The file names to try for one requested name, in order.
std::vector<std::string> Candidates(const std::string& name)
{
    std::vector<std::string> out{name};
    std::size_t slash = name.find_last_of("/\\");
    std::size_t dot = name.find_last_of('.');
    // A dot only counts as an extension when it follows the last separator, so "lib.v2/engine" has
    // none.
    bool hasEnding = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    // "engine" tries engine, engine.so and engine.dll; "fx.DLL" tries fx.DLL and then fx.so; names
    // with other extensions are tried only as given.
    if (!hasEnding) {
        out.push_back(name + ".so");
        out.push_back(name + ".dll");
    } else if (HasEnding(name, ".dll") || HasEnding(name, ".bdd") || HasEnding(name, ".bed")) {
        out.push_back(name.substr(0, dot) + ".so");
    }
    return out;
}

std::vector<std::string> SearchFolders()
{
    // Folders are searched in this order: the executable's folder, the working directory, then
    // each QEL_MODULE_PATH entry split on ':' or ';', with empty entries skipped.
    std::vector<std::string> folders{platform::ExecutableDirectory(), platform::GetCurrentDirectory()};
    if (const char* path = std::getenv("QEL_MODULE_PATH")) {
        std::string all(path);
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t end = all.find_first_of(":;", start);
            if (end == std::string::npos) end = all.size();
            if (end > start) folders.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    return folders;
}

std::string Locate(const std::string& name)
{
    bool hasFolder = name.find_first_of("/\\") != std::string::npos;
    for (const std::string& candidate : Candidates(name)) {
        // A name that contains a folder is resolved as given, without searching the folders.
        if (hasFolder) {
            std::string host = platform::ResolvePath(candidate);
            if (IsFile(host)) return host;
            continue;
        }
        for (const std::string& folder : SearchFolders()) {
            std::string host = platform::ResolvePath(folder + "/" + candidate);
            if (IsFile(host)) return host;
        }
    }
    // An empty result means not found, and LoadLibraryA then lets dlopen search.
    return "";
}

template <typename F>
FARPROC Entry(F* f)
{
    return reinterpret_cast<FARPROC>(f);
}

// "GDI32": the functions that are looked up by name rather than called.
Module* SystemModule(const std::string& name)
{
    static const SystemExport gdiExports[] = {
        {"CreateDIBSection", Entry(&win32::CreateDIBSection)},
    };
    // Has a reference count of 1 and program set, so FreeLibrary never unloads it.
    static Module gdi{nullptr, "GDI32.DLL", 1, true, gdiExports, sizeof gdiExports / sizeof gdiExports[0]};
    // Matched without regard to case, with or without the .DLL ending.
    if (::strcasecmp(name.c_str(), "GDI32") == 0 || ::strcasecmp(name.c_str(), "GDI32.DLL") == 0) return &gdi;
    return nullptr;
}

}  // namespace

namespace platform {

std::string ExecutableDirectory()
{
    std::vector<char> buffer(4096);
    // readlink does not add a terminator, so the string is built from the length it returns; a
    // failure gives ".".
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return ".";
    std::string path(buffer.data(), std::size_t(n));
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace platform

namespace win32 {

HMODULE LoadLibraryA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Module* system = SystemModule(name)) return system;
    std::string path = Locate(name);
    // Keyed by path when the file was found, and otherwise by the name as passed, so a later load
    // of the same name finds the entry.
    std::string key = path.empty() ? std::string(name) : path;
    auto it = Loaded().find(key);
    if (it != Loaded().end()) {
        // A repeat load shares the module and adds a reference, so FreeLibrary must be called once
        // for each load.
        ++it->second->references;
        return it->second;
    }
    // Last, the host loader's own search (system libraries by soname).
    void* handle = ::dlopen(path.empty() ? name : path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto* module = new Module{handle, key, 1, false};
    Loaded()[key] = module;
    return module;
}

BOOL FreeLibrary(HMODULE module)
{
    // Program and system modules succeed with no change to the count; a null handle fails.
    if (!module || module->program) return module ? TRUE : FALSE;
    for (auto it = Loaded().begin(); it != Loaded().end(); ++it) {
        if (it->second != module) continue;
        // The library is closed and forgotten only when the last reference goes.
        if (--module->references == 0) {
            ::dlclose(module->handle);
            delete module;
            Loaded().erase(it);
        }
        return TRUE;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    // Ordinals (names that pass IS_INTRESOURCE) are not supported and fail.
    if (!module || !name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (module->exports) {
        for (std::size_t i = 0; i < module->exportCount; ++i)
            if (std::strcmp(module->exports[i].name, name) == 0) return module->exports[i].proc;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = ::dlsym(module->handle, name);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    if (!name) {
        // Built on the first call from dlopen of the program itself, so dlsym through it finds the
        // executable's symbols.
        static Module program{::dlopen(nullptr, RTLD_NOW), "", 1, true};
        return &program;
    }
    if (Module* system = SystemModule(name)) return system;
    std::string path = Locate(name);
    // Finds only modules already loaded and, unlike LoadLibraryA, adds no reference.
    auto it = Loaded().find(path.empty() ? std::string(name) : path);
    return it == Loaded().end() ? nullptr : it->second;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0) return 0;
    std::string path;
    // The program module gives the executable's path. GDI32 is also marked program but has
    // exports, so it reports "GDI32.DLL".
    if (!module || (module->program && !module->exports)) {
        std::vector<char> exe(4096);
        ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
        path = n > 0 ? std::string(exe.data(), std::size_t(n)) : "";
    } else {
        path = module->path;
    }
    // Truncates to size - 1 characters plus a terminator; the return is the number of characters
    // copied, not counting the terminator.
    DWORD n = DWORD(std::min<std::size_t>(path.size(), size - 1));
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return n;
}

}  // namespace win32
