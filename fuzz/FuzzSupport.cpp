/*
 * Implements the shared harness helpers around one scratch folder per process, made on the first
 * ScratchFolder call and removed at exit after sweeping folders whose processes are gone.
 * ScratchPath, ScratchMediaList and WriteFile need that folder, so ScratchFolder or
 * PrivateSettings must run first, or ScratchPath aborts. Failures that end a run go through
 * Broken, which prints one line and aborts.
 */
#include "fuzz/FuzzSupport.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/VxDiag.h"

namespace fuzz {

namespace {

std::string g_folder;

void RemoveFolder()
{
    if (g_folder.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
}

// A run that crashed leaves its folder behind: the folders of processes
// that are gone are removed before a new one is made.
void RemoveLeftovers(const std::string& tmp)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(tmp, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("qel-fuzz-", 0) != 0) continue;
        const std::size_t suffix = name.rfind('-');
        // For "qel-fuzz-lit-1234-aB3xYz", suffix is the dash before "aB3xYz" and pid the dash
        // before "1234"; pid below 9 would lie inside the prefix, and a gap under 2 leaves no
        // digits.
        const std::size_t pid = name.rfind('-', suffix - 1);
        if (pid == std::string::npos || pid < 9 || suffix - pid < 2) continue;
        const std::string digits = name.substr(pid + 1, suffix - pid - 1);
        // At most nine digits, so std::stol and the cast to pid_t cannot overflow.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
        // Signal 0 only tests that the process exists; a process owned by another user answers
        // EPERM and keeps its folder.
        if (::kill(static_cast<pid_t>(std::stol(digits)), 0) == -1 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), error);
    }
}

void Ignore(const char*) {}

vx_diaghandler g_quiet{"Fuzz Quiet", Ignore, Ignore};

}  // namespace

const std::string& ScratchFolder(const char* name)
{
    if (!g_folder.empty()) return g_folder;
    const char* env = std::getenv("TMPDIR");
    const std::string tmp = env && *env ? env : "/tmp";
    RemoveLeftovers(tmp);
    std::string pattern = tmp + "/qel-fuzz-" + name + "-" + std::to_string(::getpid()) + "-XXXXXX";
    // mkdtemp writes the chosen name over "XXXXXX" inside pattern, so g_folder holds the real
    // folder.
    if (!::mkdtemp(pattern.data())) Broken("cannot make the scratch folder");
    g_folder = pattern;
    std::atexit(RemoveFolder);
    return g_folder;
}

std::string ScratchPath(const char* file)
{
    if (g_folder.empty()) Broken("no scratch folder yet");
    return g_folder + "/" + file;
}

std::string ScratchMediaList(const std::string& list)
{
    std::string resolved;
    std::size_t at = 0;
    for (int token = 0;; ++token) {
        const std::size_t comma = list.find(',', at);
        std::string part = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // Odd tokens are file names: "pcx,a,wav,b" becomes "pcx,<folder>/a,wav,<folder>/b", while
        // the kinds pass unchanged.
        if (token % 2 == 1 && part.size() == 1) part = ScratchPath(part.c_str());
        resolved += part;
        if (comma == std::string::npos) break;
        resolved += ',';
        at = comma + 1;
    }
    return resolved;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) Broken("cannot write a scratch file");
    // The result is kept so that the file is closed even after a short write.
    const bool ok = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok) Broken("cannot write a scratch file");
}

void PrivateSettings(const char* name)
{
    const std::string& folder = ScratchFolder(name);
    ::setenv("QEL_WINDOWS_DIR", folder.c_str(), 1);
    ::setenv("QEL_REGISTRY_FILE", (folder + "/registry.txt").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    static const char* const kEngineVariables[] = {
        "VXENGINE_DOS_GFX", "VX_DRIVERS",           "VX_DEVICES",         "VX_DEFAULT_DEVICE",
        "VXENGINE_PATH",    "VXENGINE_DRIVERS",     "VXENGINE_DEVICES",   "VXENGINE_DEFAULT_DEVICE",
        "VXENGINE_USE_MMX", "VXENGINE_DEVELOPER_B", "VXENGINE_USE_MMX_B",
    };
    for (const char* v : kEngineVariables)
        ::unsetenv(v);
}

void QuietDiagnostics() { VxDiagHandlerSet(&g_quiet); }

void Broken(const char* what)
{
    std::fprintf(stderr, "fuzz harness: %s\n", what);
    std::abort();
}

}  // namespace fuzz
