// BoxSignalGuard: Ctrl+C and SIGTERM while a message box is up. The game's
// loop waits inside the box, and SDL's own handling of those signals only
// queues a quit for the next turn of the loop, which comes once the box is
// answered; SDL shows the box from a child process of its own. While a
// guard lives, such a signal ends that child, so that the box goes at once
// and the quit SDL queued ends the game, as the window's close does.
#pragma once

#include <atomic>
#include <set>
#include <thread>

#include <sys/types.h>

namespace platform {

class BoxSignalGuard {
public:
    // Notes the child processes already running (none of them a box) and
    // starts watching for SIGINT and SIGTERM, handing each on to the
    // handler installed before.
    BoxSignalGuard();
    // Stops watching and puts the earlier handlers back.
    ~BoxSignalGuard();
    BoxSignalGuard(const BoxSignalGuard&) = delete;
    BoxSignalGuard& operator=(const BoxSignalGuard&) = delete;

    // Whether a signal came while the guard lived (the box was taken down).
    bool Signalled() const;
    // From now on notes every SIGINT and SIGTERM, handing each on to the
    // handler installed before (SDL's, which queues the quit; with none,
    // the signal does what it does by default). Called once SDL has put
    // its handlers in: a signal that comes before the first box (while
    // the game starts) is then known when the box is asked for.
    static void NoteSignalsFromNow();
    // Whether a signal came since the notes began or under any guard so
    // far: the game is ending,
    // and a box asked for before its loop takes the quit (a start-up
    // that names one fault after another) need not be shown.
    static bool SignalCame();
    // Whether the handler before the guard's, for the signal that came,
    // was none of the program's (the default, or ignoring it): then
    // nobody queued a quit.
    bool NoEarlierHandler() const;

private:
    void Watch();

    std::set<pid_t> earlierChildren_;
    int signalPipe_[2] = {-1, -1};
    int donePipe_[2] = {-1, -1};
    std::atomic<bool> signalled_{false};
    std::thread watcher_;
};

}  // namespace platform
