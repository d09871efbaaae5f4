// The calling thread's last-error word, as KERNEL32 keeps it.
#pragma once

#include "platform/Win32Types.h"

namespace win32 {

DWORD GetLastError();
void SetLastError(DWORD error);

}  // namespace win32
