#include "game/shell/RenderTickTask.h"

#include <cstdio>

#include "framework/display/KrDisplayHost.h"
#include "platform/Clock.h"
#include "platform/Window.h"

RenderTickTask processRenderTick;

namespace {

constexpr char kProductTitle[] = "Velmorrow";

// The deadline of pass `passes` of a run, in milliseconds after its start;
// whole periods are exact, so no error accumulates over a run.
win32::DWORD Offset(std::uint32_t passes)
{
    return static_cast<win32::DWORD>(std::uint64_t(passes) * 1000u / RenderTickTask::PassesPerSecond);
}

}  // namespace

void RenderTickTask::Tick(void* data)
{
    auto* task = static_cast<RenderTickTask*>(data);
    ++task->frameCounter;
    UpdateFrameRateTitle(krHostWindow());
    if (task->pacing) task->Pace();
}

std::uint32_t RenderTickTask::FrameCount() { return processRenderTick.frameCounter; }

void RenderTickTask::Pace()
{
    const win32::DWORD now = win32::timeGetTime();
    if (!paceStarted) {
        paceStarted = true;
        paceOrigin = now;
        pacePasses = 0;
    }
    ++pacePasses;
    const win32::DWORD deadline = paceOrigin + Offset(pacePasses);
    // Signed, so that the clock's wrap after 49 days changes nothing.
    const std::int32_t late = static_cast<std::int32_t>(now - deadline);
    if (std::int64_t(late) * PassesPerSecond > 1000) {
        // More than one period behind (a level load, a stalled machine):
        // start again from now rather than run the missed passes at once.
        paceOrigin = now;
        pacePasses = 0;
        return;
    }
    if (late < 0) platform::WaitUntil(deadline);
    // Fold whole seconds into the origin so the pass count stays small.
    if (pacePasses == static_cast<std::uint32_t>(PassesPerSecond)) {
        paceOrigin += 1000;
        pacePasses = 0;
    }
}

void RenderTickTask::Reset() { *this = RenderTickTask{}; }

void UpdateFrameRateTitle(win32::HWND window)
{
    RenderTickTask& task = processRenderTick;
    ++task.titleCalls;
    win32::LARGE_INTEGER counter{};
    if (task.firstTitleCall) {
        task.firstTitleCall = false;
        win32::LARGE_INTEGER frequency{};
        win32::QueryPerformanceFrequency(&frequency);
        task.counterFrequency = frequency.QuadPart;
        // The first interval is measured from here, not from a counter of 0.
        win32::QueryPerformanceCounter(&counter);
        task.lastCounter = counter.QuadPart;
        return;
    }
    win32::QueryPerformanceCounter(&counter);
    const std::int64_t elapsed = counter.QuadPart - task.lastCounter;
    // Two frames within one counter tick would give an infinite rate.
    if (elapsed > 0) {
        task.rateSum += static_cast<float>(task.counterFrequency) / static_cast<float>(elapsed);
        ++task.rateSamples;
    }
    task.lastCounter = counter.QuadPart;
    if (task.titleCalls > task.frameRateInterval) {
        // The sum over the samples it holds: 50 in the first round, 51 in
        // later ones (the count restarts at 0, not at 1).
        task.lastAverage = task.rateSamples > 0 ? task.rateSum / static_cast<float>(task.rateSamples) : 0.0f;
        task.titleCalls = 0;
        task.rateSum = 0.0f;
        task.rateSamples = 0;
        char title[128];
        std::snprintf(title, sizeof title, "%s              Frame rate : %0.2f", kProductTitle,
                      static_cast<double>(task.lastAverage));
        if (window != nullptr) win32::SetWindowTextA(window, title);
    }
}
