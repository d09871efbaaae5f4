#include "platform/mm/MmTimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

using namespace win32;

constexpr UINT PeriodMin = 1;
constexpr UINT PeriodMax = 1000000;

// The thread's clock: the host's steady clock, in microseconds.
std::uint64_t SteadyMicroseconds()
{
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

struct Timer {
    std::uint64_t due = 0;  // microseconds on the layer's clock
    std::uint64_t period = 0;
    LPTIMECALLBACK callback = nullptr;
    DWORD_PTR user = 0;
    bool periodic = false;
    bool headless = false;
};

struct Timers {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<UINT, Timer> live;
    UINT nextId = 1;
    std::thread thread;
    bool stopping = false;
    UINT running = 0;             // the timer whose callback the thread runs now
    bool firingHeadless = false;  // a headless callback is running
    bool forceThread = false;

    ~Timers()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
    }

    UINT takeId()
    {
        // Ids are never 0 and not reused while a timer holds them.
        do {
            if (++nextId == 0) nextId = 1;
        } while (live.count(nextId));
        return nextId;
    }

    // The earliest timer of one kind, ties in id order; null when none.
    std::map<UINT, Timer>::iterator earliest(bool headless)
    {
        auto best = live.end();
        for (auto it = live.begin(); it != live.end(); ++it) {
            if (it->second.headless != headless) continue;
            if (best == live.end() || it->second.due < best->second.due) best = it;
        }
        return best;
    }

    void threadMain()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            auto it = earliest(false);
            if (it == live.end()) {
                changed.wait(lock);
                continue;
            }
            std::uint64_t now = SteadyMicroseconds();
            if (it->second.due > now) {
                changed.wait_for(lock, std::chrono::microseconds(it->second.due - now));
                continue;
            }
            UINT id = it->first;
            Timer timer = it->second;
            if (timer.periodic)
                it->second.due += timer.period;
            else
                live.erase(it);
            running = id;
            lock.unlock();
            timer.callback(id, 0, timer.user, 0, 0);
            lock.lock();
            running = 0;
            changed.notify_all();
        }
    }
};

Timers& T()
{
    static Timers timers;
    return timers;
}

}  // namespace

namespace win32 {

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size)
{
    if (!caps || size < sizeof(TIMECAPS)) return TIMERR_STRUCT;
    caps->wPeriodMin = PeriodMin;
    caps->wPeriodMax = PeriodMax;
    return TIMERR_NOERROR;
}

MMRESULT timeSetEvent(UINT delay, UINT /*resolution*/, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    if (!callback || delay < PeriodMin || delay > PeriodMax) return 0;
    Timers& t = T();
    bool headless;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        headless = !t.forceThread && platform::UsesVirtualClock();
    }
    Timer timer;
    timer.period = std::uint64_t(delay) * 1000;
    timer.due = (headless ? platform::NowMicroseconds() : SteadyMicroseconds()) + timer.period;
    timer.callback = callback;
    timer.user = user;
    timer.periodic = (flags & TIME_PERIODIC) != 0;
    timer.headless = headless;
    UINT id;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        id = t.takeId();
        t.live[id] = timer;
        if (!headless && !t.thread.joinable()) t.thread = std::thread([&t] { t.threadMain(); });
    }
    t.changed.notify_all();
    return id;
}

MMRESULT timeKillEvent(UINT timerId)
{
    Timers& t = T();
    std::unique_lock<std::mutex> lock(t.mutex);
    bool found = t.live.erase(timerId) != 0;
    // A callback of this timer that is running on the timer thread is let
    // finish first, so the caller may free what it uses.
    if (t.thread.joinable() && std::this_thread::get_id() != t.thread.get_id())
        t.changed.wait(lock, [&] { return t.running != timerId; });
    t.changed.notify_all();
    return found ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

}  // namespace win32

namespace platform::headless {

void RunTimersUntil(std::uint64_t microseconds)
{
    Timers& t = T();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        if (t.firingHeadless) return;
        t.firingHeadless = true;
    }
    for (;;) {
        UINT id;
        Timer timer;
        {
            std::lock_guard<std::mutex> lock(t.mutex);
            auto it = t.earliest(true);
            if (it == t.live.end() || it->second.due > microseconds) break;
            id = it->first;
            timer = it->second;
            if (timer.periodic)
                it->second.due += timer.period;
            else
                t.live.erase(it);
        }
        // The clock stands at the timer's time while its callback runs.
        GetBackend().SleepUntil(timer.due);
        timer.callback(id, 0, timer.user, 0, 0);
    }
    std::lock_guard<std::mutex> lock(t.mutex);
    t.firingHeadless = false;
}

// The headless clock runs the timers due on its way; installed when the
// library loads, before any clock moves.
[[maybe_unused]] const bool g_runsOnHeadlessClock = (SetClockListener(&RunTimersUntil), true);

void UseTimerThread(bool use)
{
    std::lock_guard<std::mutex> lock(T().mutex);
    T().forceThread = use;
}

int LiveTimerCount()
{
    std::lock_guard<std::mutex> lock(T().mutex);
    return static_cast<int>(T().live.size());
}

}  // namespace platform::headless
