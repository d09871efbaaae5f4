// What the headless back-end and the SDL back-end's scripted play share:
// the virtual clock, the queue of scripted input, the record of presented
// frames, the log of message boxes and the controllers a test sets. The
// controls a test uses are platform::headless:: (HeadlessBackend.h); this
// is the back-ends' side of the same state.
//
// The clock can be paced: once a back-end starts pacing, a read or a sleep
// that would take the virtual clock ahead of the wall clock (since the
// pacing began) waits for the wall clock first, so that what a scripted
// play does at virtual time t happens at about wall time t.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace platform::session {

// The clock as the back-end reads it (each read moves it on by the step).
std::uint64_t Now();
// Runs what falls due on the way and moves the clock to `microseconds`
// (never back).
void SleepUntil(std::uint64_t microseconds);

// From now on the clock never runs ahead of the wall clock.
void StartPacing();

// Moves the input that has fallen due to `out`.
void TakeDueInput(std::vector<InputEvent>& out);
// Keeps a presented frame with the clock's time, when frames are kept
// (headless::KeepFrames): its pixels as they are, in storage reused from
// frame to frame; they are widened to 0x00RRGGBB only when read.
void KeepFrame(void* native, const FrameView& frame);
// Logs a message box (and writes it to the debug output); the answer.
int LogMessageBox(const std::string& text, const std::string& caption, unsigned type);
std::vector<ControllerState> Controllers();

}  // namespace platform::session
