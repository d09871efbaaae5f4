// The media control interface of WinMM for CD audio: mciSendCommandA with
// open, close, set, play, stop, pause and resume on the "cdaudio" device,
// and mciGetErrorStringA. Video files open on the digital-video device
// (MciVideo.h).
//
// No CD drive is assumed. The disc is a music folder ($QEL_MUSIC_DIR, else
// "music" under the current folder; SetCdMusicFolder overrides both) that
// holds the tracks as files named "track01.wav", "track02.flac",
// "track03.ogg" and so on (any case; anything libsndfile reads). Its
// optional "cdaudio.ini" gives track lengths in milliseconds in a section
// "[Tracks]" ("1=183000"); a length there wins over the file's own, so a
// headless run needs no audio files at all. The disc holds tracks 1 to N
// for the first N numbers that have a file or a length, and is read again
// on every open.
//
// Playback runs on timeGetTime (the virtual clock headless). A playing
// track file sounds through one non-3D voice of the process's sound mixer
// (OpenAL Soft on a display), never a second device. Notifications are
// posted as MM_MCINOTIFY (wParam the code, lParam the device id) to the
// window given in dwCallback, from the window layer's event pump:
//   - a play or resume: MCI_NOTIFY_SUCCESSFUL when its range has played;
//   - any command asking for notification replaces the one pending, which
//     is posted MCI_NOTIFY_SUPERSEDED at once (a replaced play is never
//     reported successful);
//   - stop or close: the pending one is posted MCI_NOTIFY_ABORTED and the
//     stop's own MCI_NOTIFY_SUCCESSFUL follows;
//   - pause: the pause's notification stays pending until the pause ends
//     (superseded by a resume or play, aborted by a stop), so a handler
//     that resumes on success cannot undo a pause.
// Resuming a drive that is not paused or playing (nothing played, stopped,
// or the range already played out) answers MCIERR_NONAPPLICABLE_FUNCTION:
// a handler that resumes on every success gets an error, not another
// success at once. Pausing a drive that is not playing answers the same.
// A "to" of track 0 or of the track after the last one plays to the end of
// the disc; a "from" beyond the disc answers MCIERR_OUTOFRANGE. A missing
// or empty music folder opens (a drive without a disc) and answers
// MCIERR_DEVICE_NOT_READY to play. Every open gives a new device id; all
// ids share the one drive.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Win32Types.h"

namespace win32 {

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;
using DWORD_PTR = std::uintptr_t;

constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_PAUSE = 0x0809;
constexpr UINT MCI_SET = 0x080D;
constexpr UINT MCI_RESUME = 0x0855;

constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;
constexpr DWORD MCI_OPEN_SHAREABLE = 0x00000100;
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
constexpr DWORD MCI_OPEN_TYPE_ID = 0x00001000;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
constexpr DWORD MCI_SET_TIME_FORMAT = 0x00000400;

constexpr UINT MCI_DEVTYPE_CD_AUDIO = 516;
constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
constexpr DWORD MCI_FORMAT_TMSF = 10;

constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = 276;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = 284;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = 293;
constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = 297;
constexpr MCIERROR MCIERR_NONAPPLICABLE_FUNCTION = 302;

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback = 0;
};
struct MCI_OPEN_PARMSA {
    DWORD_PTR dwCallback = 0;
    MCIDEVICEID wDeviceID = 0;
    LPCSTR lpstrDeviceType = nullptr;  // with MCI_OPEN_TYPE_ID: the type id in the low word
    LPCSTR lpstrElementName = nullptr;
    LPCSTR lpstrAlias = nullptr;
};
struct MCI_SET_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwTimeFormat = 0;
    DWORD dwAudio = 0;
};
struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwFrom = 0;
    DWORD dwTo = 0;
};

constexpr DWORD MCI_MAKE_TMSF(BYTE t, BYTE m, BYTE s, BYTE f)
{
    return DWORD(t) | DWORD(m) << 8 | DWORD(s) << 16 | DWORD(f) << 24;
}

// `param` points at the command's parameter record (DWORD_PTR as in WinMM).
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param);
// The text of an MCI error; FALSE (and "Unknown MCI error.") for a code
// that is not one.
BOOL mciGetErrorStringA(MCIERROR error, LPSTR buffer, UINT size);

}  // namespace win32

namespace platform::cdaudio {

// Overrides the music folder (empty: back to the environment's).
void SetCdMusicFolder(const std::string& folder);

// Ends played-out ranges and posts their notifications; the window
// layer's event pump calls it.
void Update();

enum class Mode { Stopped, Playing, Paused };
struct DriveState {
    Mode mode = Mode::Stopped;
    std::uint32_t positionMs = 0;  // on the disc
    std::uint32_t endMs = 0;       // end of the range being played
    int tracks = 0;                // on the disc as last read
    int openDevices = 0;
    int currentTrack = 0;  // the track whose file sounds, 0 for none
};
DriveState State();

// Closes every device without notifications and forgets the drive (tests).
void Reset();

}  // namespace platform::cdaudio
