#include "game/base/QVStrUtil.h"

#include <cstring>

int qv_strcmp(const char* a, const char* b)
{
    if (a == nullptr) return b == nullptr ? 0 : -1;
    if (b == nullptr) return 1;
    return std::strcmp(a, b);
}

char* strmap(char* text, char from, char to)
{
    if (text == nullptr) return text;
    for (char* p = text; *p != '\0'; ++p)
        if (*p == from) *p = to;
    return text;
}
