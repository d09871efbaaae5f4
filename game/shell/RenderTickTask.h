// The render tick: the end-of-frame task (phase 6) that counts the game's
// frames, puts the frame rate into the window title every 50 frames and
// paces the game.
//
// Every per-pass constant of the game (gravity, speeds, the script
// engine's 15 ticks a second) assumes 15 passes a second, so the tick
// holds the game to that rate with deadlines on an accumulating clock:
// pass k of a run is due at start + k x 1000 / 15 ms. Until a deadline the
// tick sleeps while the window's events keep being collected (none is
// dispatched inside a pass). A pass that comes more than one period late
// starts a fresh run from now instead of catching up in a burst.
#pragma once

#include <cstdint>

#include "platform/Win32Types.h"

class RenderTickTask {
public:
    // Passes per second the pacer holds the game to.
    static constexpr int PassesPerSecond = 15;
    // Frames averaged for each frame-rate title.
    static constexpr int FrameRateInterval = 50;

    // The phase-6 task; data is the task object.
    static void Tick(void* task);
    // The game's frame clock: the passes counted so far.
    static std::uint32_t FrameCount();

    // Waits for this pass's deadline (see above).
    void Pace();
    // Back to the program-start state (counter, pacer and title).
    void Reset();

    std::uint32_t frameCounter = 0;
    std::int32_t frameRateInterval = FrameRateInterval;
    // Pacer: on (no caller turns it off), the start of the current run in
    // timeGetTime milliseconds and the passes of that run.
    bool pacing = true;
    bool paceStarted = false;
    win32::DWORD paceOrigin = 0;
    std::uint32_t pacePasses = 0;
    // Frame-rate title.
    bool firstTitleCall = true;
    std::int64_t counterFrequency = 0;
    std::int64_t lastCounter = 0;
    std::int32_t titleCalls = 0;
    float rateSum = 0.0f;
    std::int32_t rateSamples = 0;
    float lastAverage = 0.0f;
};

// The one render tick of the game. Lifetime: the process.
extern RenderTickTask processRenderTick;

// Counts a frame for the title; every 51st call sets the window title to
// the product name and the average frame rate of the last 50 frames.
void UpdateFrameRateTitle(win32::HWND window);
