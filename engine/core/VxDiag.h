// Driver-visible: a driver module may include this header and call what it declares.
//
// Diagnostics: the failure and warning reporters through which the whole
// engine reports problems, the pluggable diagnostic handler that receives
// the finished messages, the log printer and the last-error word.
//
// Messages are built in the engine's shared message buffer (the start of
// the scratch string, VxScratch.h), which holds VX_DIAG_MESSAGE_SIZE
// characters including the terminator; a longer message is cut.
#pragma once

#include <cstdint>

#include "engine/core/VxTypes.h"

#define VX_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))

// The diagnostic handler: an identifier and the two operations that
// receive finished messages. Either operation may be null, in which case
// the engine aborts instead of reporting.
struct vx_diaghandler {
    const char* identifier;
    void (*warning)(const char* message);
    void (*failure)(const char* message);
};

constexpr int VX_DIAG_MESSAGE_SIZE = 128;

// "Failure: " + the formatted text, to the handler's failure operation.
// Under the default handler this does not return; a host's handler may
// return, and the engine then carries on with whatever result it had.
void VxFailure(const char* format, ...) VX_PRINTF_FORMAT(1, 2);
// "Warning: " + the formatted text, to the handler's warning operation.
void VxWarning(const char* format, ...) VX_PRINTF_FORMAT(1, 2);
// "FATAL name:line\n" + the formatted text, to the failure operation.
void VxFatal(const char* name, int line, const char* format, ...) VX_PRINTF_FORMAT(3, 4);
// "ASSERTION FAILED file:line: "condition"\n", to the failure operation.
void VxAssert(const char* condition, const char* file, int line);
void VxUAssert(const char* condition, const char* file, int line);

// The failures reported so far (VxFailure, VxFatal, an assertion), counted
// before the handler sees them: a caller compares the count before and
// after a call to learn whether the call reported one, as a host's
// handler may return and the engine carry on.
vx_uint32 VxDiagFailureCount();

// The file being read, for the failures reported while it is: while one is
// named, a failure's message (VxFailure, VxFatal, an assertion) reaches
// the handler with " (reading <file>)" after its own words, unless those
// words name the file already (its whole name or the part after the last
// folder separator). Files nest: the innermost named is the one told, and
// ending it names the one around it again. A null or empty name hides the
// ones around it for as long as it is named. The datafile engine names
// each file it opens for reading until it is closed; a reader of its own
// formats names its file with a VxDiagFileScope.
void VxDiagFilePush(const char* file);
void VxDiagFilePop();
// The innermost file named, or null.
const char* VxDiagFileQuery();
// Names a file for the scope's lifetime.
class VxDiagFileScope {
public:
    explicit VxDiagFileScope(const char* file) { VxDiagFilePush(file); }
    ~VxDiagFileScope() { VxDiagFilePop(); }
    VxDiagFileScope(const VxDiagFileScope&) = delete;
    VxDiagFileScope& operator=(const VxDiagFileScope&) = delete;
};

// Installs a handler (null installs the default "Stdio DiagHandler") and
// returns the one that was current.
vx_diaghandler* VxDiagHandlerSet(vx_diaghandler* handler);
vx_diaghandler* VxDiagHandlerQuery();
// The default handler. Its warning writes the message and a line feed to
// standard error (after flushing standard output); its failure ends the
// engine core (see VxDiagCoreEndSet), writes the message and a line feed
// to standard error and exits the process with status 10.
vx_diaghandler* VxDiagHandlerDefault();
constexpr int VX_DIAG_EXIT_STATUS = 10;

// The routine the default failure runs to end the engine core before the
// process exits; set by engine begin. Null (the initial state) skips it.
using vx_core_end_fn = vx_error (*)();
void VxDiagCoreEndSet(vx_core_end_fn end);

// Formats into the scratch string (cut to its size) and writes the text
// to standard error; returns the number of characters written.
int VxLogPrintf(const char* format, ...) VX_PRINTF_FORMAT(1, 2);

// Ends the process through the standard library's abort.
[[noreturn]] void VxAbort();

// The last-error word: an error type and a value. Set returns the type;
// Get returns the stored type.
vx_uint32 VxLastErrorSet(vx_uint32 type, std::intptr_t value);
vx_uint32 VxLastErrorGet();
std::intptr_t VxLastErrorValueGet();
