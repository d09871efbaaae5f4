/*
 * Drives the headless back-end from scripted input on a virtual clock. All state lives in one
 * process-wide State guarded by one mutex: a clock in microseconds, a time-ordered input queue, a
 * ring of the last presented frames, a log of message boxes with a preset answer, and the
 * controllers. The session functions are the game's side: they read the clock, sleep by moving it,
 * take input that has fallen due, and hand over frames and message boxes. The headless functions
 * are the tests' side: they queue events or load a script, move or restart the clock, and read
 * back what was kept. Every move of the clock first tells the clock listener, then, when pacing is
 * on, waits for the wall clock.
 */
#include "platform/backend/ScriptedSession.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/CRuntime.h"
#include "platform/Debug.h"
#include "platform/Win32Types.h"
#include "platform/backend/HeadlessBackend.h"

namespace platform {
namespace {

// An input event and the virtual time, in microseconds, at which it becomes due.
struct TimedEvent {
    std::uint64_t atMicroseconds;
    InputEvent event;
};

// A presented frame as it was handed over: its rows packed, and the
// palette of an indexed frame.
struct KeptFrame {
    void* native = nullptr;
    std::uint64_t timeMicroseconds = 0;
    int width = 0, height = 0;
    FrameFormat format = FrameFormat::Xrgb8888;
    std::vector<std::uint8_t> bytes;
    std::uint32_t palette[256] = {};
};

// One state for the process, so that tests reach the controls without
// holding the back-end.
struct State {
    std::mutex mutex;
    std::uint64_t clock = 0;
    // Microseconds added to the clock by each ClockMicroseconds call, so merely reading the time
    // moves it.
    std::uint32_t step = 1000;
    // Kept sorted by atMicroseconds by QueueEvent, so TakeDueInput can stop at the first event
    // that is not yet due.
    std::deque<TimedEvent> input;
    // The kept frames, oldest first from `firstFrame` round the ring; a
    // slot's storage is reused when the ring is full.
    std::vector<KeptFrame> frames;
    std::size_t firstFrame = 0;
    bool keepFrames = true;
    std::vector<headless::LoggedMessageBox> boxes;
    // Returned by every LogMessageBox call until a test sets another button id.
    int answer = win32::IDOK;
    std::vector<ControllerState> controllers;
    // Pacing: the wall clock and the virtual clock when it began.
    bool paced = false;
    std::chrono::steady_clock::time_point paceWall;
    std::uint64_t paceClock = 0;
    // Where the last scripted pointer move left the pointer: the next
    // move's motion is counted from there.
    int pointerX = 0, pointerY = 0;
};

// A function-local static, so the state is built on first use, whichever thread or static
// initialiser gets there first.
State& S()
{
    static State state;
    return state;
}

// Set once by the timer layer at load, read from any thread.
std::atomic<headless::ClockListener> g_clockListener{nullptr};

void TellClockListener(std::uint64_t microseconds)
{
    if (headless::ClockListener listener = g_clockListener.load()) listener(microseconds);
}

// A negative time means "now", the current clock without advancing it; otherwise milliseconds
// become microseconds, so 250 gives 250000.
std::uint64_t When(std::int64_t atMs) { return atMs < 0 ? S().clock : std::uint64_t(atMs) * 1000; }

// Waits, without the lock, until the wall clock has caught up with the
// virtual time `microseconds`; nothing when the clock is not paced.
void Pace(std::uint64_t microseconds)
{
    std::chrono::steady_clock::time_point due;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // Virtual time at or before the pacing start needs no wait.
        if (!S().paced || microseconds <= S().paceClock) return;
        // Example: pacing started at clock 5000 at wall time W, so Pace(8000) sleeps until W plus
        // 3 ms.
        due = S().paceWall + std::chrono::microseconds(microseconds - S().paceClock);
    }
    std::this_thread::sleep_until(due);
}

// Moves the clock to `target` (never back), running what falls due on the
// way at its own time.
void MoveClockTo(std::uint64_t target)
{
    // The listener and the pacing wait both run without the lock held; only the final clock update
    // takes it.
    TellClockListener(target);
    Pace(target);
    std::lock_guard<std::mutex> lock(S().mutex);
    // A target behind the clock leaves the clock unchanged, though the listener has still been
    // told.
    if (S().clock < target) S().clock = target;
}

// Scripted mouse positions carry the motion from the previous one, as a
// real mouse's events do.
void MotionFromLastPosition(InputEvent& e)
{
    // Motion is counted in the order the moves are parsed or queued, not in their event times.
    // Example: moves to (10,5) then (4,5) give dx 10 and then -6.
    e.dx = e.x - S().pointerX;
    e.dy = e.y - S().pointerY;
    S().pointerX = e.x;
    S().pointerY = e.y;
}

// Parses "<ms> <kind> ...", with kind one of key, mouse, button, close or focus. Example: "250 key
// 65 down" gives a KeyDown of vk 65 due at 250000 µs. Negative times, unknown kinds, bad states
// and trailing words all fail.
bool ParseScriptLine(const std::string& line, TimedEvent& out)
{
    std::istringstream in(line);
    long long ms = 0;
    std::string kind;
    if (!(in >> ms >> kind) || ms < 0) return false;
    out.atMicroseconds = std::uint64_t(ms) * 1000;
    InputEvent& e = out.event;
    std::string state;
    if (kind == "key") {
        if (!(in >> e.vk >> state)) return false;
        if (state != "down" && state != "up") return false;
        e.type = state == "down" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    } else if (kind == "mouse") {
        if (!(in >> e.x >> e.y)) return false;
        e.type = InputEvent::Type::MouseMove;
        MotionFromLastPosition(e);
    } else if (kind == "button") {
        if (!(in >> e.button >> state)) return false;
        if (state != "down" && state != "up") return false;
        e.type = state == "down" ? InputEvent::Type::MouseButtonDown : InputEvent::Type::MouseButtonUp;
    } else if (kind == "close") {
        e.type = InputEvent::Type::CloseRequested;
    } else if (kind == "focus") {
        if (!(in >> state) || (state != "in" && state != "out")) return false;
        e.type = state == "in" ? InputEvent::Type::FocusGained : InputEvent::Type::FocusLost;
    } else {
        return false;
    }
    std::string extra;
    // A further word left on the line makes the line invalid.
    return !(in >> extra);
}

}  // namespace

namespace session {

std::uint64_t Now() { return headless::ClockMicroseconds(); }

// Sleeping is instant in virtual time; it only waits for real when pacing is on.
void SleepUntil(std::uint64_t microseconds) { MoveClockTo(microseconds); }

void StartPacing()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().paced = true;
    S().paceWall = std::chrono::steady_clock::now();
    // The wall clock and virtual clock are tied at this instant; later clock moves wait for the
    // wall clock to match.
    S().paceClock = S().clock;
}

void TakeDueInput(std::vector<InputEvent>& out)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto& queue = S().input;
    // Appends to `out` without clearing it, and never removes an event whose time the clock has
    // not reached.
    while (!queue.empty() && queue.front().atMicroseconds <= S().clock) {
        out.push_back(queue.front().event);
        queue.pop_front();
    }
}

void KeepFrame(void* native, const FrameView& frame)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    // A frame with no pixels or a size of zero or less is dropped without taking a slot.
    if (!S().keepFrames || !frame.pixels || frame.width <= 0 || frame.height <= 0) return;
    auto& frames = S().frames;
    KeptFrame* slot;
    // A program that presents every pass would otherwise grow without end.
    if (frames.size() < headless::kKeptFrames) {
        slot = &frames.emplace_back();
    } else {
        // When the ring is full, the oldest slot is overwritten and becomes the newest, so
        // firstFrame moves on to the next oldest.
        slot = &frames[S().firstFrame];
        S().firstFrame = (S().firstFrame + 1) % frames.size();
    }
    slot->native = native;
    // Stamped with the current clock, which this does not advance.
    slot->timeMicroseconds = S().clock;
    slot->width = frame.width;
    slot->height = frame.height;
    slot->format = frame.format;
    // Rows are stored packed: width times bytes per pixel, whatever pitch the source had.
    const std::size_t row = std::size_t(frame.width) * std::size_t(FrameFormatBytes(frame.format));
    slot->bytes.resize(row * std::size_t(frame.height));
    const auto* from = static_cast<const std::uint8_t*>(frame.pixels);
    // A source pitch equal to the packed row allows one copy; otherwise each row is copied from
    // its own pitch offset.
    if (std::ptrdiff_t(row) == frame.pitchBytes)
        std::memcpy(slot->bytes.data(), from, row * std::size_t(frame.height));
    else
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(slot->bytes.data() + row * std::size_t(y), from + std::ptrdiff_t(y) * frame.pitchBytes, row);
    if (frame.format == FrameFormat::Index8 && frame.palette)
        std::memcpy(slot->palette, frame.palette, sizeof slot->palette);
}

int LogMessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    int answer;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().boxes.push_back(headless::LoggedMessageBox{text, caption, type});
        // The answer is read under the lock; the debug line is written after the lock is released.
        answer = S().answer;
    }
    std::string line = "MessageBox [" + caption + "] " + text + "\n";
    win32::OutputDebugStringA(line.c_str());
    return answer;
}

std::vector<ControllerState> Controllers()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().controllers;
}

}  // namespace session

namespace headless {

std::uint64_t ClockMicroseconds()
{
    std::uint64_t now;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // Example: with the default step of 1000 and the clock at 0, three calls return 1000, 2000
        // and 3000.
        S().clock += S().step;
        now = S().clock;
    }
    Pace(now);
    return now;
}

void AdvanceClock(std::uint32_t milliseconds)
{
    std::uint64_t target;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // The target counts from the clock as it is now, so successive calls accumulate.
        target = S().clock + std::uint64_t(milliseconds) * 1000;
    }
    // Multimedia timers due on the way fire at their own times.
    MoveClockTo(target);
}

void SetClockListener(ClockListener listener) { g_clockListener.store(listener); }

void SetClockStep(std::uint32_t microseconds)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().step = microseconds;
}

void QueueEvent(const InputEvent& event, std::int64_t atMs)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    TimedEvent timed{When(atMs), event};
    // Keep the queue ordered by time; equal times keep their queue order.
    auto& queue = S().input;
    auto it = queue.end();
    // Walks back from the end past later events only. Example: inserting 20 into 10, 20, 20, 30
    // places it after the second 20 and before 30.
    while (it != queue.begin() && std::prev(it)->atMicroseconds > timed.atMicroseconds)
        --it;
    queue.insert(it, timed);
}

void QueueKey(int virtualKey, bool down, std::int64_t atMs)
{
    InputEvent e;
    e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    e.vk = virtualKey;
    QueueEvent(e, atMs);
}

void QueueMouseMove(int x, int y, std::int64_t atMs)
{
    InputEvent e;
    e.type = InputEvent::Type::MouseMove;
    e.x = x;
    e.y = y;
    MotionFromLastPosition(e);
    QueueEvent(e, atMs);
}

void QueueMouseButton(int button, bool down, std::int64_t atMs)
{
    InputEvent e;
    e.type = down ? InputEvent::Type::MouseButtonDown : InputEvent::Type::MouseButtonUp;
    e.button = button;
    QueueEvent(e, atMs);
}

void QueueCloseRequest(std::int64_t atMs)
{
    InputEvent e;
    e.type = InputEvent::Type::CloseRequested;
    QueueEvent(e, atMs);
}

void QueueFocus(bool gained, std::int64_t atMs)
{
    InputEvent e;
    e.type = gained ? InputEvent::Type::FocusGained : InputEvent::Type::FocusLost;
    QueueEvent(e, atMs);
}

bool LoadInputScript(const std::string& path)
{
    std::FILE* f = crt::fopen(path.c_str(), "r");
    if (!f) return false;
    std::vector<TimedEvent> events;
    char buffer[512];
    bool ok = true;
    while (std::fgets(buffer, sizeof buffer, f)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        // Blank lines and lines whose first non-blank character is '#' are skipped.
        if (first == std::string::npos || line[first] == '#') continue;
        TimedEvent timed;
        if (!ParseScriptLine(line, timed)) {
            ok = false;
            break;
        }
        events.push_back(timed);
    }
    std::fclose(f);
    // All or nothing: a single bad line means nothing from the file is queued.
    if (!ok) return false;
    for (const TimedEvent& timed : events)
        QueueEvent(timed.event, std::int64_t(timed.atMicroseconds / 1000));
    return true;
}

std::size_t PendingInputCount()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().input.size();
}

std::vector<CapturedFrame> Frames() { return Frames(kKeptFrames); }

std::vector<CapturedFrame> Frames(std::size_t newest)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    const auto& kept = S().frames;
    const std::size_t count = std::min(newest, kept.size());
    // The oldest frames beyond `newest` are left out; the rest come back oldest first. Example:
    // three kept frames, firstFrame 1 and newest 2 give slots 2 and then 0.
    const std::size_t skipped = kept.size() - count;
    std::vector<CapturedFrame> frames(count);
    for (std::size_t i = 0; i < count; ++i) {
        const KeptFrame& k = kept[(S().firstFrame + skipped + i) % kept.size()];
        CapturedFrame& f = frames[i];
        f.native = k.native;
        f.timeMicroseconds = k.timeMicroseconds;
        f.image.width = k.width;
        f.image.height = k.height;
        f.image.pixels.resize(std::size_t(k.width) * std::size_t(k.height));
        FrameView view;
        view.width = k.width;
        view.height = k.height;
        view.format = k.format;
        view.pixels = k.bytes.data();
        // The stored rows are packed, so the pitch is just width times bytes per pixel.
        view.pitchBytes = k.width * FrameFormatBytes(k.format);
        view.palette = k.palette;
        FrameToXrgb(view, f.image.pixels.data());
    }
    return frames;
}

void ClearFrames()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().frames.clear();
    S().firstFrame = 0;
}

void KeepFrames(bool keep)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().keepFrames = keep;
}

std::vector<LoggedMessageBox> MessageBoxes()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().boxes;
}

void ClearMessageBoxes()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().boxes.clear();
}

void SetMessageBoxAnswer(int buttonId)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().answer = buttonId;
}

void SetControllers(std::vector<ControllerState> controllers)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().controllers = std::move(controllers);
}

// Leaves the clock, the pacing and the clock listener as they are; RestartClock resets the clock.
void Reset()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().input.clear();
    S().frames.clear();
    S().firstFrame = 0;
    S().keepFrames = true;
    S().boxes.clear();
    S().answer = win32::IDOK;
    S().step = 1000;
    S().controllers.clear();
    S().pointerX = 0;
    S().pointerY = 0;
}

void RestartClock()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().clock = 0;
    S().paceClock = 0;
    // The pacing origin moves to now, so a paced clock restarts from 0 without waiting to catch
    // up.
    S().paceWall = std::chrono::steady_clock::now();
}

}  // namespace headless
}  // namespace platform
