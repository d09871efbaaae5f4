// Music from the audio tracks of a CD through MCI. Every play closes the
// device the previous play left open, opens the "cdaudio" device by its
// type id, switches it to tracks, minutes, seconds and frames and plays
// from the start of the track to the start of the next, asking for
// MM_MCINOTIFY to the given window. The main window's
// notification handler calls CDMusicResume on each successful notification
// (the device answers a resume after a played-out track with an error, and
// the device is then closed, so that cycle ends). MCI errors are returned;
// their text is fetched (CDMusicLastError) but never shown.
#pragma once

#include <cstdint>

#include "platform/Win32Types.h"
#include "platform/mm/Mci.h"

// Each returns 0 or the MCI error code.
win32::MCIERROR CDMusicPlay(win32::HWND window, std::uint8_t track, std::uint8_t flag);
win32::MCIERROR CDMusicStop(win32::HWND window);
win32::MCIERROR CDMusicPause(win32::HWND window);
win32::MCIERROR CDMusicResume(win32::HWND window);

std::uint8_t CDMusicPaused();
// The flag given with the last play. Nothing reads it: a finished track
// does not repeat.
std::uint8_t CDMusicPlayFlag();
// The device id of the last open (0 before the first).
win32::MCIDEVICEID CDMusicDevice();
// The text of the last MCI error (empty before the first).
const char* CDMusicLastError();
