// The digital-video device of MCI: an AVI file opened by element name
// (MCI_OPEN with MCI_OPEN_ELEMENT and no device type), sized with
// MCI_WINDOW and MCI_PUT, played with MCI_PLAY and closed with MCI_CLOSE,
// all through mciSendCommandA (Mci.h).
//
// There is no video decoder: a clip shows no picture and lasts as long as
// its main AVI header says (microseconds per frame times frames, at most
// MaxClipMs). A file that cannot be read answers MCIERR_FILE_NOT_FOUND;
// one without that header, MCIERR_INVALID_FILE. A play with MCI_WAIT
// sleeps in short steps with platform::WaitUntil, so the window's events
// keep flowing and the clock moves, and ends early on a quit request
// (WM_QUIT, WM_CLOSE or SC_CLOSE waiting in the queue, which it leaves
// there) or a key pressed (WM_KEYDOWN waiting, also left there); it runs
// nothing else of the program while it waits. A play without MCI_WAIT
// returns at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Win32Types.h"
#include "platform/mm/Mci.h"

namespace win32 {

constexpr UINT MCI_WINDOW = 0x0841;
constexpr UINT MCI_PUT = 0x0842;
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
