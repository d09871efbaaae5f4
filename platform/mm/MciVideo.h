// The digital-video device of MCI: an AVI file opened by element name
// (MCI_OPEN with MCI_OPEN_ELEMENT and no device type), given its window
// with MCI_WINDOW (MCI_DGV_WINDOW_HWND; otherwise the active window, else
// the program's first), played with MCI_PLAY and closed with MCI_CLOSE,
// all through mciSendCommandA (Mci.h).
//
// The clip is read with FFmpeg's libraries (AviClip.h). A file that cannot
// be read answers MCIERR_FILE_NOT_FOUND; one that is no AVI file, is cut
// short of the size its RIFF header gives, is larger than MaxFileBytes or
// has no picture FFmpeg decodes, MCIERR_INVALID_FILE. The clip lasts as
// long as its main AVI header says (microseconds per frame times frames,
// at most MaxClipMs).
//
// A play with MCI_WAIT shows each picture in the window when it is due,
// scaled to the client area with its aspect kept on black, and plays the
// clip's sound through the platform's mixer (SoundMixer.h) on a voice of
// its own, stopped at the end. It waits in short steps with
// platform::WaitUntil, so the window's events keep flowing and the clock
// moves, and ends early on a quit request (WM_QUIT, WM_CLOSE or SC_CLOSE
// waiting in the queue, which it leaves there) or a key pressed
// (WM_KEYDOWN waiting, also left there); it runs nothing else of the
// program while it waits. The headless back-end keeps the frames shown
// (HeadlessBackend.h). A play without MCI_WAIT returns at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Win32Types.h"
#include "platform/mm/Mci.h"

namespace win32 {

constexpr UINT MCI_WINDOW = 0x0841;
constexpr UINT MCI_PUT = 0x0842;
constexpr DWORD MCI_DGV_WINDOW_HWND = 0x00010000;
constexpr DWORD MCI_DGV_WINDOW_STATE = 0x00040000;
constexpr DWORD MCI_DGV_PUT_DESTINATION = 0x00040000;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_INVALID_FILE = 304;

struct MCI_DGV_WINDOW_PARMSA {
    DWORD_PTR dwCallback = 0;
    HWND hWnd = nullptr;
    UINT nCmdShow = 0;
    LPCSTR lpstrText = nullptr;
};
struct MCI_DGV_RECT_PARMS {
    DWORD_PTR dwCallback = 0;
    RECT rc{};
};

}  // namespace win32

namespace platform::mcivideo {

constexpr std::uint32_t MaxClipMs = 10u * 60u * 1000u;
constexpr std::size_t MaxFileBytes = 256u * 1024u * 1024u;

// The clip's length in milliseconds from the first bytes of an AVI file
// ("RIFF", size, "AVI ", "LIST", size, "hdrl", "avih", size, then the main
// header, whose first field is microseconds per frame and fifth the frame
// count, little-endian); false when they are not such a header.
bool ClipLengthMs(const std::uint8_t* bytes, std::size_t size, std::uint32_t* lengthMs);

// Whether the device id is an open video device.
bool IsVideoDevice(win32::MCIDEVICEID device);
// True for an MCI_OPEN that names an element without a device type.
bool IsVideoOpen(win32::UINT message, win32::DWORD_PTR flags);
win32::MCIERROR Command(win32::MCIDEVICEID device, win32::UINT message, win32::DWORD_PTR flags, win32::DWORD_PTR param);
// Video device ids count from FirstDeviceId, apart from the CD audio's.
constexpr win32::MCIDEVICEID FirstDeviceId = 0x10000;

// Closes every video device (tests).
void Reset();

}  // namespace platform::mcivideo
