/*
 * Stores each thread's own last-error word for GetLastError and SetLastError.
 */
#include "platform/LastError.h"

namespace win32 {
namespace {
thread_local DWORD g_lastError = 0;
}

DWORD GetLastError() { return g_lastError; }
void SetLastError(DWORD error) { g_lastError = error; }

}  // namespace win32
