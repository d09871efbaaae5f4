/*
 * Plays one CD audio track through MCI and controls it afterwards. Each CDMusicPlay closes any
 * earlier device, opens the CD device, sets the TMSF time format and plays from the start of the
 * track to the start of the next, with notification to the window. Stop, pause and resume send
 * their command to the device ID from the last open; stop always closes the device, while pause
 * and resume close it only on failure. All state is file level, and the last error text is kept
 * for CDMusicLastError.
 */
#include "game/media/CDMusic.h"

#include <cstdint>

#include "game/base/QVCallJournal.h"

using namespace win32;

namespace {

// Keeps the device ID of the last open, and it is not reset by Close, so later commands still
// address that ID.
MCI_OPEN_PARMSA openParms;
MCI_PLAY_PARMS playParms;
std::uint8_t paused = 0;
std::uint8_t playFlag = 0;
// Filled only by Failed, so an MCI_SET failure in CDMusicPlay leaves the previous text in place.
char errorText[120] = "";
// Whether the device of the last open is still open: each play opens one,
// and the one before must be closed first or it stays open for good.
bool deviceOpen = false;

MCIERROR Failed(MCIERROR error)
{
    mciGetErrorStringA(error, errorText, sizeof errorText);
    return error;
}

MCIERROR Close()
{
    // Cleared before the close is sent, so the device counts as closed even when MCI_CLOSE fails.
    deviceOpen = false;
    MCI_GENERIC_PARMS close;
    return mciSendCommandA(openParms.wDeviceID, MCI_CLOSE, 0, DWORD_PTR(&close));
}

}  // namespace

MCIERROR CDMusicPlay(HWND window, std::uint8_t track, std::uint8_t flag)
{
    playFlag = flag;
    paused = 0;
    if (deviceOpen) Close();
    // MCI_OPEN_TYPE_ID makes MCI read this field as a device type ID cast to a pointer, not as a
    // name.
    openParms.lpstrDeviceType = reinterpret_cast<LPCSTR>(std::uintptr_t(MCI_DEVTYPE_CD_AUDIO));
    MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, DWORD_PTR(&openParms));
    if (error) return Failed(error);
    deviceOpen = true;

    MCI_SET_PARMS set;
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    error = mciSendCommandA(openParms.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, DWORD_PTR(&set));
    if (error) {
        Close();
        return error;
    }

    playParms.dwCallback = DWORD_PTR(window);
    playParms.dwFrom = MCI_MAKE_TMSF(track, 0, 0, 0);
    // For track 3, play runs from 3:00:00:00 to 4:00:00:00; the cast makes track 255 wrap to 0.
    playParms.dwTo = MCI_MAKE_TMSF(static_cast<std::uint8_t>(track + 1), 0, 0, 0);
    error = mciSendCommandA(openParms.wDeviceID, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, DWORD_PTR(&playParms));
    if (error) {
        Failed(error);
        Close();
        return error;
    }
    return 0;
}

MCIERROR CDMusicStop(HWND window)
{
    QVCallJournal::Write("CDMusicStop");
    paused = 0;
    MCI_GENERIC_PARMS stop;
    stop.dwCallback = DWORD_PTR(window);
    const MCIERROR error = mciSendCommandA(openParms.wDeviceID, MCI_STOP, MCI_NOTIFY, DWORD_PTR(&stop));
    // The device is closed whatever the stop returned, and the stop's error is what the caller
    // gets.
    Close();
    return error;
}

MCIERROR CDMusicPause(HWND window)
{
    paused = 1;
    MCI_GENERIC_PARMS pause;
    pause.dwCallback = DWORD_PTR(window);
    const MCIERROR error = mciSendCommandA(openParms.wDeviceID, MCI_PAUSE, MCI_NOTIFY, DWORD_PTR(&pause));
    // On failure the device is closed, but paused stays 1.
    if (error) Close();
    return error;
}

MCIERROR CDMusicResume(HWND window)
{
    paused = 0;
    MCI_GENERIC_PARMS resume;
    resume.dwCallback = DWORD_PTR(window);
    const MCIERROR error = mciSendCommandA(openParms.wDeviceID, MCI_RESUME, MCI_NOTIFY, DWORD_PTR(&resume));
    if (error) Close();
    return error;
}

// Reports the last pause or resume call, not the device's own state.
std::uint8_t CDMusicPaused() { return paused; }
std::uint8_t CDMusicPlayFlag() { return playFlag; }
MCIDEVICEID CDMusicDevice() { return openParms.wDeviceID; }
const char* CDMusicLastError() { return errorText; }
