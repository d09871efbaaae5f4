#include "engine/core/VxDiag.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxScratch.h"
#include "platform/Ascii.h"

namespace {

void StdioWarning(const char* message)
{
    std::fflush(stdout);
    std::fputs(platform::PrintableText(message).c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

vx_core_end_fn g_coreEnd = nullptr;

// Room for a message and the file it names.
constexpr int NamedMessageSize = VX_DIAG_MESSAGE_SIZE + 1024;

void StdioFailure(const char* message)
{
    // Ending the core clears engine state, the message buffer among it.
    char copy[NamedMessageSize];
    std::snprintf(copy, sizeof copy, "%s", message);
    if (g_coreEnd) g_coreEnd();
    std::fputs(platform::PrintableText(copy).c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::exit(VX_DIAG_EXIT_STATUS);
}

vx_diaghandler g_stdioHandler = {"Stdio DiagHandler", StdioWarning, StdioFailure};
vx_diaghandler* g_handler = nullptr;

vx_uint32 g_lastErrorType = 0;
std::intptr_t g_lastErrorValue = 0;

vx_diaghandler* Current() { return g_handler ? g_handler : &g_stdioHandler; }

// Builds prefix + formatted text into the shared message buffer, cut to
// VX_DIAG_MESSAGE_SIZE. The text is formatted into a local buffer first so
// that arguments which point into the scratch string stay intact.
char* BuildMessage(const char* prefix, const char* format, va_list args)
{
    char local[VX_DIAG_MESSAGE_SIZE];
    const int p = std::snprintf(local, sizeof local, "%s", prefix);
    if (p >= 0 && p < static_cast<int>(sizeof local) - 1)
        std::vsnprintf(local + p, sizeof local - static_cast<size_t>(p), format, args);
    char* buffer = VxScratchString();
    std::memcpy(buffer, local, sizeof local);
    buffer[VX_DIAG_MESSAGE_SIZE - 1] = '\0';
    return buffer;
}

// The files named for the failures, innermost last. Never destroyed: a
// failure reported from a destructor at the program's exit still reads it.
std::vector<std::string>& NamedFiles()
{
    static auto* files = new std::vector<std::string>;
    return *files;
}

// The part of a file's name after its last folder separator.
const char* BaseName(const char* file)
{
    const char* base = file;
    for (const char* p = file; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

// The message with the file being read after it, when one is named and
// the message does not name it already.
const char* NameTheFile(const char* message)
{
    const char* file = VxDiagFileQuery();
    if (file == nullptr) return message;
    const char* base = BaseName(file);
    if (std::strstr(message, file) != nullptr || (*base != '\0' && std::strstr(message, base) != nullptr))
        return message;
    static char named[NamedMessageSize];
    std::string text = message;
    // A message written with a line end keeps it last.
    std::string end;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        end.insert(end.begin(), text.back());
        text.pop_back();
    }
    std::snprintf(named, sizeof named, "%s (reading %s)%s", text.c_str(), file, end.c_str());
    return named;
}

// Failures reported so far, whatever the handler did with them.
vx_uint32 g_failures = 0;

void Fail(const char* message)
{
    ++g_failures;
    vx_diaghandler* h = Current();
    if (!h->failure) VxAbort();
    h->failure(NameTheFile(message));
}

void AssertFailed(const char* condition, const char* file, int line)
{
    char local[VX_DIAG_MESSAGE_SIZE];
    std::snprintf(local, sizeof local, "ASSERTION FAILED %s:%d: \"%s\"\n", file ? file : "", line,
                  condition ? condition : "");
    char* buffer = VxScratchString();
    std::memcpy(buffer, local, sizeof local);
    Fail(buffer);
}

}  // namespace

void VxFailure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* message = BuildMessage("Failure: ", format, args);
    va_end(args);
    Fail(message);
}

void VxWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* message = BuildMessage("Warning: ", format, args);
    va_end(args);
    vx_diaghandler* h = Current();
    if (!h->warning) VxAbort();
    h->warning(message);
}

void VxFatal(const char* name, int line, const char* format, ...)
{
    char prefix[VX_DIAG_MESSAGE_SIZE];
    std::snprintf(prefix, sizeof prefix, "FATAL %s:%d\n", name ? name : "", line);
    va_list args;
    va_start(args, format);
    char* message = BuildMessage(prefix, format, args);
    va_end(args);
    Fail(message);
}

void VxAssert(const char* condition, const char* file, int line) { AssertFailed(condition, file, line); }

void VxUAssert(const char* condition, const char* file, int line) { AssertFailed(condition, file, line); }

vx_uint32 VxDiagFailureCount() { return g_failures; }

void VxDiagFilePush(const char* file) { NamedFiles().emplace_back(file != nullptr ? file : ""); }

void VxDiagFilePop()
{
    if (!NamedFiles().empty()) NamedFiles().pop_back();
}

const char* VxDiagFileQuery()
{
    if (NamedFiles().empty() || NamedFiles().back().empty()) return nullptr;
    return NamedFiles().back().c_str();
}

vx_diaghandler* VxDiagHandlerSet(vx_diaghandler* handler)
{
    vx_diaghandler* old = Current();
    g_handler = handler ? handler : &g_stdioHandler;
    return old;
}

vx_diaghandler* VxDiagHandlerQuery() { return Current(); }

vx_diaghandler* VxDiagHandlerDefault() { return &g_stdioHandler; }

void VxDiagCoreEndSet(vx_core_end_fn end) { g_coreEnd = end; }

int VxLogPrintf(const char* format, ...)
{
    char* buffer = VxScratchString();
    const int size = VxScratchStringSize();
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
    va_end(args);
    if (n < 0) {
        buffer[0] = '\0';
        n = 0;
    }
    if (n > size - 1) n = size - 1;
    std::fwrite(buffer, 1, static_cast<size_t>(n), stderr);
    return n;
}

void VxAbort() { std::abort(); }

vx_uint32 VxLastErrorSet(vx_uint32 type, std::intptr_t value)
{
    g_lastErrorType = type;
    g_lastErrorValue = value;
    return type;
}

vx_uint32 VxLastErrorGet() { return g_lastErrorType; }

std::intptr_t VxLastErrorValueGet() { return g_lastErrorValue; }
