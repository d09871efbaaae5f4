// The token-value text parser ("w=640,title=\"x\",indexed", ...). The first
// input byte times two is the size of the list buffer (0 to 510 bytes, so
// that every way of running out of room is met); the rest, up to its first
// NUL, is the text. The text is parsed into a buffer of that size and into
// a large one; each list must end inside its buffer with its strings there
// too, and must compare equal to itself. The text is then looked up as a
// token name pattern.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "engine/token/VxToken.h"
#include "engine/token/VxTokenValue.h"
#include "fuzz/FuzzSupport.h"

namespace {

void CheckList(const vx_token_value* list, std::size_t size)
{
    const char* begin = reinterpret_cast<const char*>(list);
    const char* end = begin + size;
    const std::size_t most = size / sizeof(vx_token_value);
    std::size_t n = 0;
    for (; n < most && list[n].t; ++n) {
        const vx_token type = VxTokenType(list[n].t);
        if (type != VX_TOKEN_STRING && type != VX_TOKEN_CONSTANT_STRING) continue;
        const char* s = list[n].v.s;
        if (s < begin || s >= end) fuzz::Broken("a string outside the list buffer");
        if (!std::memchr(s, 0, static_cast<std::size_t>(end - s))) fuzz::Broken("a string runs off the buffer");
    }
    if (n == most) fuzz::Broken("the list has no terminator inside its buffer");
    if (VxTokenValueCompare(list, list) != 1) fuzz::Broken("a list differs from itself");
}

void Parse(std::size_t size, const char* text)
{
    // Exactly size bytes, aligned as a list must be.
    auto* list = static_cast<vx_token_value*>(::operator new(size));
    const vx_error r = VxStringToTokenValue(list, size, text);
    if (size < sizeof(vx_token_value)) {
        if (r == VX_OK) fuzz::Broken("a list too small for its terminator was filled");
    } else if (r == VX_OK) {
        CheckList(list, size);
    }
    ::operator delete(list);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::QuietDiagnostics();
    VxTokenBegin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::size_t bytes = 2u * in.Byte();
    const std::string text = in.Rest();
    // A copy of exactly the text's size, so that a read past its NUL shows.
    const std::size_t length = std::strlen(text.c_str());
    auto* copy = new char[length + 1];
    std::memcpy(copy, text.c_str(), length + 1);

    Parse(bytes, copy);
    Parse(64 * sizeof(vx_token_value), copy);

    vx_token_value* none = nullptr;
    if (VxStringToTokenValue(none, 4096, copy) == VX_OK) fuzz::Broken("a null list was filled");

    if (length < 64) {
        VxTokenFind(copy);
        VxTokenCount(copy);
        vx_int32 suffix = 0;
        VxTokenTypeFromName(copy, &suffix);
        if (suffix < 0 || static_cast<std::size_t>(suffix) > length) fuzz::Broken("suffix longer than the name");
    }
    delete[] copy;
    return 0;
}
