// The INI reader: the input after three parameter bytes is written as
// "fuzz.ini" in the harness's own folder (the Windows folder) and read
// through the section-names list, a section's lines, its key-names list,
// single values and integers. Each list is copied into buffers of exactly
// 0, 1, 2 and 3 bytes, of the size the first byte gives (0 to 255), of the
// list's whole size less the second byte, and of a large size; the third
// byte chooses the section (low half) and the key (high half) among those
// listed. Every result must be terminated inside its buffer.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Profile.h"

namespace {

constexpr win32::DWORD kLarge = 1 << 16;
const char* const kFile = "fuzz.ini";

// The items of a "a\0b\0\0" list.
std::vector<std::string> Items(const char* list)
{
    std::vector<std::string> items;
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        items.emplace_back(p);
    return items;
}

// A list holding anything ends with two NULs.
bool Ended(const char* buffer, win32::DWORD size)
{
    for (win32::DWORD i = 0; i + 1 < size; ++i)
        if (buffer[i] == '\0' && buffer[i + 1] == '\0') return true;
    return false;
}

// A list function over a buffer of exactly size bytes; checks the result
// and gives the list as read.
template <typename Call>
std::vector<std::string> List(win32::DWORD size, Call call)
{
    auto* buffer = new char[size ? size : 1];
    const win32::DWORD n = call(buffer, size);
    std::vector<std::string> items;
    if (size == 0) {
        if (n != 0) fuzz::Broken("a list was copied into no buffer");
    } else {
        if (n >= size || buffer[n] != '\0') fuzz::Broken("a list is not terminated where it says");
        if (n > 0 && !Ended(buffer, size)) fuzz::Broken("a list does not end with two NULs inside its buffer");
        items = Items(buffer);
    }
    delete[] buffer;
    return items;
}

template <typename Call>
std::vector<std::string> Lists(win32::DWORD chosen, win32::DWORD under, Call call)
{
    // The whole list's size first, for the size just around it.
    auto* whole = new char[kLarge];
    const win32::DWORD full = call(whole, kLarge) + 1;
    delete[] whole;
    for (win32::DWORD size : {0u, 1u, 2u, 3u, chosen})
        List(size, call);
    if (full + 1 > under) List(full + 1 - under, call);
    return List(kLarge, call);
}

void Value(const char* section, const char* key, win32::DWORD size)
{
    auto* buffer = new char[size ? size : 1];
    const win32::DWORD n = win32::GetPrivateProfileStringA(section, key, "default", buffer, size, kFile);
    // A value may hold NULs of its own (the file's bytes), so only its end is checked.
    if (size && (n >= size || buffer[n] != '\0')) fuzz::Broken("a value is not terminated where it says");
    if (!size && n) fuzz::Broken("a value was copied into no buffer");
    delete[] buffer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("profile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const win32::DWORD chosen = in.Byte();
    const win32::DWORD under = in.Byte();
    const std::uint8_t pick = in.Byte();
    fuzz::WriteFile(fuzz::ScratchPath(kFile), in.RestData(), in.RestSize());

    const std::vector<std::string> sections = Lists(chosen, under, [](char* b, win32::DWORD s) {
        return win32::GetPrivateProfileStringA(nullptr, nullptr, "", b, s, kFile);
    });
    const std::string section = sections.empty() ? "VxEngine" : sections[(pick & 15) % sections.size()];
    Lists(chosen, under,
          [&](char* b, win32::DWORD s) { return win32::GetPrivateProfileSectionA(section.c_str(), b, s, kFile); });
    const std::vector<std::string> keys = Lists(chosen, under, [&](char* b, win32::DWORD s) {
        // An empty default: a section that is not there gives the empty list.
        return win32::GetPrivateProfileStringA(section.c_str(), nullptr, "", b, s, kFile);
    });
    const std::string key = keys.empty() ? "key" : keys[(pick >> 4) % keys.size()];
    for (win32::DWORD bytes : {0u, 1u, 2u, chosen, kLarge}) {
        Value(section.c_str(), key.c_str(), bytes);
        Value(section.c_str(), "no such key", bytes);
        Value("no such section", key.c_str(), bytes);
    }
    win32::GetPrivateProfileIntA(section.c_str(), key.c_str(), -7, kFile);
    return 0;
}
