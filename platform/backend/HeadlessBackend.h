// The headless back-end: no display and no sound device. Its clock is
// virtual: tests advance it, and every read moves it on by a small step so
// that loops which wait for time to pass still end. Input is scripted with
// timestamps and delivered once the clock reaches them. Every message box
// and the most recent presented frames are recorded. The controls below
// drive the SDL back-end's scripted play (SdlBackend.h) the same way: its
// clock, input, frames, message boxes and controllers are these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace platform {

std::unique_ptr<Backend> CreateHeadlessBackend();

namespace headless {

// The virtual clock, in microseconds. Reads advance it by the step (1 ms
// by default); a step of 0 freezes it between explicit advances.
std::uint64_t ClockMicroseconds();
void AdvanceClock(std::uint32_t milliseconds);
void SetClockStep(std::uint32_t microseconds);
// What runs on the virtual clock: the listener is called with the time the
// clock is about to reach whenever it is advanced or slept through, before
// it moves, so that what falls due on the way runs at its own time. The
// multimedia timer layer above installs it; the back-end knows nothing of
// timers. Null: none.
using ClockListener = void (*)(std::uint64_t microseconds);
void SetClockListener(ClockListener listener);

// Scripted input. `atMs` is the virtual time (timeGetTime units) at which
// the event becomes visible; the default is "now".
constexpr std::int64_t kNow = -1;
void QueueKey(int virtualKey, bool down, std::int64_t atMs = kNow);
void QueueMouseMove(int x, int y, std::int64_t atMs = kNow);
void QueueMouseButton(int button, bool down, std::int64_t atMs = kNow);
void QueueCloseRequest(std::int64_t atMs = kNow);
void QueueFocus(bool gained, std::int64_t atMs = kNow);
void QueueEvent(const InputEvent& event, std::int64_t atMs = kNow);
// Loads a script of input lines "<ms> key <vk> down|up", "<ms> mouse <x>
// <y>", "<ms> button <n> down|up", "<ms> close", "<ms> focus in|out".
// Returns false on an unreadable file or a malformed line (nothing queued
// from a malformed file).
bool LoadInputScript(const std::string& path);
std::size_t PendingInputCount();

struct CapturedFrame {
    void* native = nullptr;
    std::uint64_t timeMicroseconds = 0;
    FrameImage image;
};
// The most recent frames, at most kKeptFrames of them.
constexpr std::size_t kKeptFrames = 64;
std::vector<CapturedFrame> Frames();
// The newest `newest` of them (fewer when fewer are kept), oldest first: a
// test that looks at the last frame on every pass converts one, not all.
std::vector<CapturedFrame> Frames(std::size_t newest);
void ClearFrames();
// Whether presented frames are kept (the default; Reset sets it again).
// A run that never reads them back, such as a benchmark of the game's
// pass, turns it off and presenting then costs nothing.
void KeepFrames(bool keep);

struct LoggedMessageBox {
    std::string text;
    std::string caption;
    unsigned type = 0;
};
std::vector<LoggedMessageBox> MessageBoxes();
void ClearMessageBoxes();
// The button id that message boxes answer with (IDOK by default).
void SetMessageBoxAnswer(int buttonId);

// The controllers the headless back-end reports; empty by default.
void SetControllers(std::vector<ControllerState> controllers);

// The headless windows that exist now, with their titles and client sizes.
struct WindowInfo {
    void* native = nullptr;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
    int showCommand = 0;
    bool fullScreen = false;
};
std::vector<WindowInfo> Windows();

// Forgets queued input, frames and message boxes, puts the pointer back in
// the corner (the next move's motion counts from there) and sets the clock
// step back to 1 ms. The clock itself never runs backwards.
void Reset();
// Sets the clock back to 0, where it stands when the process starts, so
// that a game booted next in the same process reads the times (and draws
// the random numbers seeded from them) that it reads as the process's
// first. Only between runs, with nothing waiting on the clock: no timer
// alive, no input queued (Reset forgets it).
void RestartClock();

}  // namespace headless
}  // namespace platform
