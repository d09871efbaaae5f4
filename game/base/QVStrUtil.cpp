/*
 * Null-tolerant text helpers: a comparison that orders null first, a copy allocated with new[],
 * and an in-place character swap that stops at the terminator.
 */
#include "game/base/QVStrUtil.h"

#include <cstring>

int qv_strcmp(const char* a, const char* b)
{
    if (a == nullptr) return b == nullptr ? 0 : -1;
    if (b == nullptr) return 1;
    return std::strcmp(a, b);
}

char* qv_strdup(const char* text)
{
    if (text == nullptr) return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

char* strmap(char* text, char from, char to)
{
    if (text == nullptr) return text;
    for (char* p = text; *p != '\0'; ++p)
        if (*p == from) *p = to;
    return text;
}
