// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Thin wrappers over the standard library's formatting, string, memory,
// number, character and sort routines. Engine code calls these rather
// than the library directly.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "engine/core/VxDiag.h"
#include "engine/core/VxTypes.h"

// Unbounded formatted print; returns the character count.
int VxSprintf(char* buffer, const char* format, ...) VX_PRINTF_FORMAT(2, 3);
int VxVSprintf(char* buffer, const char* format, va_list args);
// Bounded print: at most size - 1 characters and the terminator are
// written (nothing when size is 0). VxSprintfN returns the length the
// whole text would have had; VxVSprintfN returns the number written.
int VxSprintfN(char* buffer, vx_uint32 size, const char* format, ...) VX_PRINTF_FORMAT(3, 4);
int VxVSprintfN(char* buffer, vx_uint32 size, const char* format, va_list args);
int VxSScanf(const char* text, const char* format, ...);
int VxVSScanf(const char* text, const char* format, va_list args);

// -1, 0 or 1.
int VxMemCmp(const void* a, const void* b, std::size_t n);
void* VxMemCpy(void* dst, const void* src, std::size_t n);
void* VxMemSet(void* dst, int c, std::size_t n);
char* VxStrCat(char* dst, const char* src);
// -1, 0 or 1.
int VxStrCmp(const char* a, const char* b);
int VxStrICmp(const char* a, const char* b);
char* VxStrCpy(char* dst, const char* src);
std::size_t VxStrLen(const char* s);
int VxStrNCmp(const char* a, const char* b, std::size_t n);
int VxStrNICmp(const char* a, const char* b, std::size_t n);
char* VxStrNCpy(char* dst, const char* src, std::size_t n);
char* VxStrChr(char* s, int c);
char* VxStrRChr(char* s, int c);

float VxStrToF(const char* s, char** end);
double VxStrToD(const char* s, char** end);
long VxStrToL(const char* s, char** end, int base);
unsigned long VxStrToUL(const char* s, char** end, int base);
int VxIsAlpha(int c);
int VxIsDigit(int c);
int VxIsSpace(int c);
int VxIsPrint(int c);

// The environment variable's text, or null.
char* VxGetEnv(const char* name);

using vx_qsort_cbfn = int (*)(const void*, const void*);
void VxQsort(void* base, std::size_t count, std::size_t size, vx_qsort_cbfn compare);
