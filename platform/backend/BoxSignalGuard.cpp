#include "platform/backend/BoxSignalGuard.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {
namespace {

constexpr int GuardedSignals[] = {SIGINT, SIGTERM};

// The guard's pipe, as the handler writes to it, and the handlers it hands
// the signals on to. One guard lives at a time (boxes are modal).
std::atomic<int> g_signalFd{-1};
std::atomic<int> g_lastSignal{0};
std::atomic<bool> g_signalCame{false};
struct sigaction g_earlier[2];
// The handlers before the notes (SDL's), while the notes are in.
struct sigaction g_beforeNotes[2];
std::atomic<bool> g_noting{false};

int SlotOf(int signal) { return signal == SIGINT ? 0 : 1; }

bool IsFunction(const struct sigaction& action)
{
    if ((action.sa_flags & SA_SIGINFO) != 0) return action.sa_sigaction != nullptr;
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void OnSignal(int signal, siginfo_t* info, void* context)
{
    g_lastSignal.store(signal);
    const int fd = g_signalFd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    const struct sigaction& earlier = g_earlier[SlotOf(signal)];
    if (!IsFunction(earlier)) return;
    if ((earlier.sa_flags & SA_SIGINFO) != 0)
        earlier.sa_sigaction(signal, info, context);
    else
        earlier.sa_handler(signal);
}

void NoteSignal(int signal, siginfo_t* info, void* context)
{
    g_signalCame.store(true);
    const struct sigaction& before = g_beforeNotes[SlotOf(signal)];
    if (IsFunction(before)) {
        if ((before.sa_flags & SA_SIGINFO) != 0)
            before.sa_sigaction(signal, info, context);
        else
            before.sa_handler(signal);
    } else if (before.sa_handler != SIG_IGN) {
        // Nobody else handles it: the default, as without the notes.
        ::sigaction(signal, &before, nullptr);
        ::raise(signal);
    }
}

// The program's child processes, by the parent each names in /proc.
std::set<pid_t> Children()
{
    std::set<pid_t> children;
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return children;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || end == nullptr || *end != '\0') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid ...: the name may hold blanks and brackets.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == self)
            children.insert(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return children;
}

// Puts the handler in for both signals, keeping the ones it replaces.
void Install(void (*handler)(int, siginfo_t*, void*), struct sigaction (&replaced)[2])
{
    for (const int signal : GuardedSignals) {
        struct sigaction action = {};
        action.sa_sigaction = handler;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &replaced[SlotOf(signal)]);
    }
}

}  // namespace

void BoxSignalGuard::NoteSignalsFromNow()
{
    if (g_noting.exchange(true)) return;
    Install(&NoteSignal, g_beforeNotes);
}

BoxSignalGuard::BoxSignalGuard() : earlierChildren_(Children())
{
    if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    if (::pipe2(donePipe_, O_CLOEXEC) != 0) return;
    g_lastSignal.store(0);
    g_signalFd.store(signalPipe_[1]);
    Install(&OnSignal, g_earlier);
    watcher_ = std::thread([this] { Watch(); });
}

BoxSignalGuard::~BoxSignalGuard()
{
    if (watcher_.joinable()) {
        for (const int signal : GuardedSignals)
            ::sigaction(signal, &g_earlier[SlotOf(signal)], nullptr);
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(donePipe_[1], &byte, 1);
        watcher_.join();
    }
    g_signalFd.store(-1);
    for (int* pipe : {signalPipe_, donePipe_})
        for (int i = 0; i < 2; ++i)
            if (pipe[i] >= 0) ::close(pipe[i]);
}

bool BoxSignalGuard::Signalled() const { return signalled_.load(); }

bool BoxSignalGuard::SignalCame() { return g_signalCame.load(); }

bool BoxSignalGuard::NoEarlierHandler() const
{
    const int signal = g_lastSignal.load();
    if (signal == 0) return false;
    // Under the notes, the handler before them is the one that counts.
    const struct sigaction& earlier = g_earlier[SlotOf(signal)];
    if ((earlier.sa_flags & SA_SIGINFO) != 0 && earlier.sa_sigaction == &NoteSignal)
        return !IsFunction(g_beforeNotes[SlotOf(signal)]);
    return !IsFunction(earlier);
}

// Waits for a signal or the guard's end; once a signal came, ends the
// children born since the guard began (the box's), and keeps doing so
// until the guard ends, should the box's process start only after it.
void BoxSignalGuard::Watch()
{
    constexpr int RecheckMs = 20;
    pollfd fds[2] = {{signalPipe_[0], POLLIN, 0}, {donePipe_[0], POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, signalled_.load() ? RecheckMs : -1);
        if (ready < 0) continue;
        if ((fds[1].revents & POLLIN) != 0) return;
        if ((fds[0].revents & POLLIN) != 0) {
            char drained[16];
            while (::read(signalPipe_[0], drained, sizeof drained) > 0) {}
            signalled_.store(true);
            g_signalCame.store(true);
        }
        if (!signalled_.load()) continue;
        for (const pid_t child : Children())
            if (earlierChildren_.count(child) == 0) ::kill(child, SIGKILL);
    }
}

}  // namespace platform
