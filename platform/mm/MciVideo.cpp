#include "platform/mm/MciVideo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/CRuntime.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/WindowRecord.h"
#include "platform/mm/AviClip.h"
#include "platform/mm/SoundMixer.h"

namespace platform::mcivideo {

using namespace win32;

namespace {

// An open device: its clip, how long it lasts, the window it shows in
// (null: the game's) and the voice its sound plays through.
struct Video {
    std::unique_ptr<aviclip::Clip> clip;
    std::uint32_t lengthMs = 0;
    HWND window = nullptr;
    std::unique_ptr<SoundVoice> voice;
};

struct Videos {
    std::map<MCIDEVICEID, Video> open;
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

// The whole file, at most MaxFileBytes; false when it does not open or is
// larger.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, bool& found)
{
    found = false;
    // The game names its files the Windows way: backslashes, any case.
    std::FILE* file = crt::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    found = true;
    bytes.clear();
    std::uint8_t block[64 * 1024];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
        if (bytes.size() + n > MaxFileBytes) {
            std::fclose(file);
            return false;
        }
        bytes.insert(bytes.end(), block, block + n);
    }
    std::fclose(file);
    return true;
}

// The RIFF chunk's size, as the header gives it, fits in the file: a file
// cut short is no clip.
bool Whole(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 8 && std::uint64_t(Little32(bytes.data() + 4)) + 8u <= bytes.size();
}

MCIERROR Open(DWORD_PTR param)
{
    if (!param) return MCIERR_NULL_PARAMETER_BLOCK;
    auto* p = reinterpret_cast<MCI_OPEN_PARMSA*>(param);
    if (p->lpstrElementName == nullptr) return MCIERR_FILE_NOT_FOUND;
    std::vector<std::uint8_t> bytes;
    bool found = false;
    const bool read = ReadFile(p->lpstrElementName, bytes, found);
    if (!found) return MCIERR_FILE_NOT_FOUND;
    std::uint32_t length = 0;
    if (!read || !ClipLengthMs(bytes.data(), bytes.size(), &length) || !Whole(bytes)) return MCIERR_INVALID_FILE;
    std::unique_ptr<aviclip::Clip> clip = aviclip::Clip::Open(std::move(bytes), length);
    if (clip == nullptr) return MCIERR_INVALID_FILE;
    Videos& v = V();
    const MCIDEVICEID id = v.nextId++;
    if (v.nextId == 0) v.nextId = FirstDeviceId;
    Video& video = v.open[id];
    video.clip = std::move(clip);
    video.lengthMs = length;
    p->wDeviceID = id;
    return 0;
}

// The window the clip shows in: the one MCI_WINDOW gave, else the active
// one, else the program's first.
HWND VideoWindow(const Video& video)
{
    if (video.window != nullptr && platform::windows::Live(video.window)) return video.window;
    if (HWND active = GetActiveWindow(); active != nullptr) return active;
    for (HWND w : platform::windows::Order())
        if (platform::windows::Live(w)) return w;
    return nullptr;
}

// The clip's sound starts on a voice of the mixer of its own; none when
// the clip is silent or there is no mixer.
void StartSound(Video& video)
{
    const aviclip::Sound& sound = video.clip->GetSound();
    SoundMixer* mixer = sound.samples.empty() ? nullptr : CurrentSoundMixer();
    if (mixer == nullptr) return;
    SoundFormat format;
    format.channels = sound.channels;
    format.bitsPerSample = 16;
    format.samplesPerSecond = static_cast<std::uint32_t>(sound.samplesPerSecond);
    const auto bytes = static_cast<std::uint32_t>(sound.samples.size() * sizeof(std::int16_t));
    video.voice = mixer->CreateVoice(format, bytes, false);
    if (video.voice == nullptr) return;
    video.voice->Upload(reinterpret_cast<const unsigned char*>(sound.samples.data()), bytes);
    video.voice->Play(false);
}

void Show(const Video& video, const aviclip::Picture& picture)
{
    HWND window = VideoWindow(video);
    RECT client{};
    if (window == nullptr || !GetClientRect(window, &client)) return;
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return;
    const std::vector<std::uint32_t> frame = aviclip::FitPicture(picture, width, height);
    platform::PresentFrame(window, width, height, frame.data(), width);
}

// Waits until the time in short steps; false when a quit request or a key
// ends the play first.
bool WaitFor(DWORD until)
{
    for (;;) {
        if (Interrupted()) return false;
        const DWORD now = timeGetTime();
        if (static_cast<std::int32_t>(until - now) <= 0) return true;
        platform::WaitUntil(std::min<DWORD>(until, now + WaitStepMs));
    }
}

// Shows each picture when it is due, scaled to the window, while the
// sound plays; ends at the clip's length, or early on a quit request or a
// key. The sound stops with it.
MCIERROR Play(MCIDEVICEID id, DWORD_PTR flags)
{
    if (!(flags & MCI_WAIT)) return 0;
    Video& video = V().open[id];
    const DWORD start = timeGetTime();
    const DWORD end = start + video.lengthMs;
    StartSound(video);
    aviclip::Picture picture;
    std::uint32_t dueMs = 0;
    bool playing = true;
    while (video.clip->NextPicture(picture, dueMs) && dueMs < video.lengthMs) {
        playing = WaitFor(start + dueMs);
        if (!playing) break;
        Show(video, picture);
    }
    if (playing) WaitFor(end);
    if (video.voice != nullptr) video.voice->Stop();
    return 0;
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

bool IsVideoDevice(MCIDEVICEID device) { return V().open.count(device) != 0; }

bool IsVideoOpen(UINT message, DWORD_PTR flags)
{
    return message == MCI_OPEN && (flags & MCI_OPEN_ELEMENT) && !(flags & MCI_OPEN_TYPE);
}

MCIERROR Command(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param)
{
    if (message == MCI_OPEN) return Open(param);
    if (!IsVideoDevice(device)) return MCIERR_INVALID_DEVICE_ID;
    switch (message) {
    case MCI_CLOSE: V().open.erase(device); return 0;
    case MCI_WINDOW:
        if ((flags & MCI_DGV_WINDOW_HWND) && param)
            V().open[device].window = reinterpret_cast<MCI_DGV_WINDOW_PARMSA*>(param)->hWnd;
        return 0;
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
