#include "platform/mm/MciVideo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/Clock.h"
#include "platform/Window.h"

namespace platform::mcivideo {

using namespace win32;

namespace {

struct Videos {
    std::map<MCIDEVICEID, std::uint32_t> lengths;  // open devices and their clips' lengths
    MCIDEVICEID nextId = FirstDeviceId;
};

Videos& V()
{
    static Videos videos;
    return videos;
}

std::uint32_t Little32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// The game names its files the Windows way.
std::string HostPath(const char* name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A quit request or a key stroke waiting in the queue; both stay there.
bool Interrupted()
{
    MSG message{};
    if (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) return true;
    if (PeekMessageA(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) return true;
    if (PeekMessageA(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) return true;
    return PeekMessageA(&message, nullptr, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE) &&
           (message.wParam & 0xFFF0) == SC_CLOSE;
}

constexpr DWORD WaitStepMs = 10;

MCIERROR Open(DWORD_PTR param)
{
    if (!param) return MCIERR_NULL_PARAMETER_BLOCK;
    auto* p = reinterpret_cast<MCI_OPEN_PARMSA*>(param);
    if (p->lpstrElementName == nullptr) return MCIERR_FILE_NOT_FOUND;
    std::FILE* file = std::fopen(HostPath(p->lpstrElementName).c_str(), "rb");
    if (file == nullptr) return MCIERR_FILE_NOT_FOUND;
    std::uint8_t header[64] = {};
    const std::size_t read = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    std::uint32_t length = 0;
    if (!ClipLengthMs(header, read, &length)) return MCIERR_INVALID_FILE;
    Videos& v = V();
    const MCIDEVICEID id = v.nextId++;
    if (v.nextId == 0) v.nextId = FirstDeviceId;
    v.lengths[id] = length;
    p->wDeviceID = id;
    return 0;
}

MCIERROR Play(MCIDEVICEID id, DWORD_PTR flags)
{
    if (!(flags & MCI_WAIT)) return 0;
    const DWORD end = timeGetTime() + V().lengths[id];
    for (;;) {
        const DWORD now = timeGetTime();
        if (static_cast<std::int32_t>(end - now) <= 0 || Interrupted()) return 0;
        platform::WaitUntil(std::min<DWORD>(end, now + WaitStepMs));
    }
}

}  // namespace

bool ClipLengthMs(const std::uint8_t* bytes, std::size_t size, std::uint32_t* lengthMs)
{
    // The main header's frame count is its fifth field, 16 bytes in.
    constexpr std::size_t MainHeader = 32;
    if (bytes == nullptr || size < MainHeader + 20) return false;
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "AVI ", 4) != 0 ||
        std::memcmp(bytes + 12, "LIST", 4) != 0 || std::memcmp(bytes + 20, "hdrl", 4) != 0 ||
        std::memcmp(bytes + 24, "avih", 4) != 0)
        return false;
    const std::uint64_t microsecondsPerFrame = Little32(bytes + MainHeader);
    const std::uint64_t frames = Little32(bytes + MainHeader + 16);
    const std::uint64_t ms = microsecondsPerFrame * frames / 1000u;
    *lengthMs = static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, MaxClipMs));
    return true;
}

bool IsVideoDevice(MCIDEVICEID device) { return V().lengths.count(device) != 0; }

bool IsVideoOpen(UINT message, DWORD_PTR flags)
{
    return message == MCI_OPEN && (flags & MCI_OPEN_ELEMENT) && !(flags & MCI_OPEN_TYPE);
}

MCIERROR Command(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param)
{
    if (message == MCI_OPEN) return Open(param);
    if (!IsVideoDevice(device)) return MCIERR_INVALID_DEVICE_ID;
    switch (message) {
    case MCI_CLOSE: V().lengths.erase(device); return 0;
    case MCI_WINDOW:
    case MCI_PUT: return 0;
    case MCI_PLAY: return Play(device, flags);
    case MCI_STOP:
    case MCI_PAUSE:
    case MCI_RESUME: return 0;
    default: return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

void Reset() { V() = Videos{}; }

}  // namespace platform::mcivideo
