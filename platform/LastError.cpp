#include "platform/LastError.h"

namespace win32 {
namespace {
thread_local DWORD gLastError = 0;
}

DWORD GetLastError() { return gLastError; }
void SetLastError(DWORD error) { gLastError = error; }

}  // namespace win32
