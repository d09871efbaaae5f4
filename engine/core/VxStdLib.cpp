/*
 * Forwards formatting, scanning, memory, string, number, character, environment and sort calls to
 * the C library, and case-insensitive compares to the POSIX ones. Most wrappers pass the library
 * result through unchanged. VxMemCmp and VxStrCmp fold the library's sign into -1, 0 or 1. The two
 * bounded print routines differ in what they return.
 */
#include "engine/core/VxStdLib.h"

#include <strings.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Maps any int to -1, 0 or 1 without branching: for v = -7 it computes 0 - 1, giving -1.
int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

int VxSprintf(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsprintf(buffer, format, args);
    va_end(args);
    return n;
}

int VxVSprintf(char* buffer, const char* format, va_list args) { return std::vsprintf(buffer, format, args); }

int VxSprintfN(char* buffer, vx_uint32 size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // With size 0, vsnprintf is given a null buffer, which it permits. Nothing is written and the
    // full formatted length still comes back, so a caller can measure the text before allocating.
    const int n = std::vsnprintf(size ? buffer : nullptr, size, format, args);
    va_end(args);
    return n;
}

int VxVSprintfN(char* buffer, vx_uint32 size, const char* format, va_list args)
{
    // Without this guard, size - 1 below would wrap for an unsigned size of 0.
    if (size == 0) return 0;
    const int n = std::vsnprintf(buffer, size, format, args);
    if (n < 0) {
        // A formatting error leaves the buffer holding an empty string and reports 0 characters.
        buffer[0] = '\0';
        return 0;
    }
    // Clamps to what fit: with size 8 and text of length 12, vsnprintf returns 12 but only 7
    // characters were stored, so 7 is returned.
    return n < static_cast<int>(size - 1) ? n : static_cast<int>(size - 1);
}

int VxSScanf(const char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsscanf(text, format, args);
    va_end(args);
    return n;
}

int VxVSScanf(const char* text, const char* format, va_list args) { return std::vsscanf(text, format, args); }

int VxMemCmp(const void* a, const void* b, std::size_t n) { return Sign(std::memcmp(a, b, n)); }

void* VxMemCpy(void* dst, const void* src, std::size_t n) { return std::memcpy(dst, src, n); }

void* VxMemSet(void* dst, int c, std::size_t n) { return std::memset(dst, c, n); }

char* VxStrCat(char* dst, const char* src) { return std::strcat(dst, src); }

int VxStrCmp(const char* a, const char* b) { return Sign(std::strcmp(a, b)); }

int VxStrICmp(const char* a, const char* b) { return strcasecmp(a, b); }

char* VxStrCpy(char* dst, const char* src) { return std::strcpy(dst, src); }

std::size_t VxStrLen(const char* s) { return std::strlen(s); }

int VxStrNCmp(const char* a, const char* b, std::size_t n) { return std::strncmp(a, b, n); }

int VxStrNICmp(const char* a, const char* b, std::size_t n) { return strncasecmp(a, b, n); }

char* VxStrNCpy(char* dst, const char* src, std::size_t n) { return std::strncpy(dst, src, n); }

char* VxStrChr(char* s, int c) { return std::strchr(s, c); }

char* VxStrRChr(char* s, int c) { return std::strrchr(s, c); }

float VxStrToF(const char* s, char** end) { return std::strtof(s, end); }

double VxStrToD(const char* s, char** end) { return std::strtod(s, end); }

long VxStrToL(const char* s, char** end, int base) { return std::strtol(s, end, base); }

unsigned long VxStrToUL(const char* s, char** end, int base) { return std::strtoul(s, end, base); }

int VxIsAlpha(int c) { return std::isalpha(c); }

int VxIsDigit(int c) { return std::isdigit(c); }

int VxIsSpace(int c) { return std::isspace(c); }

int VxIsPrint(int c) { return std::isprint(c); }

char* VxGetEnv(const char* name) { return std::getenv(name); }

void VxQsort(void* base, std::size_t count, std::size_t size, vx_qsort_cbfn compare)
{
    std::qsort(base, count, size, compare);
}
