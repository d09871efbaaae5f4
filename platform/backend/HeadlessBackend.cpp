/*
 * Implements the headless back-end. Clock, input, frames, message boxes and controllers go
 * straight to the scripted session. The back-end itself keeps only a mutex-guarded map of pretend
 * windows. Window handles are a counter cast to a pointer. Calls naming a handle that is not in
 * the map change nothing. headless::Windows copies the map under the same lock, so a test reads a
 * consistent list.
 */
#include "platform/backend/HeadlessBackend.h"

#include <map>
#include <mutex>

#include "platform/Win32Types.h"
#include "platform/backend/ScriptedSession.h"

namespace platform {
namespace {

struct HeadlessWindow {
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
    // A window starts hidden until ShowNativeWindow sets a show command.
    int showCommand = win32::SW_HIDE;
    bool fullScreen = false;
};

// The headless windows; the clock, the input, the frames and the message
// boxes are the scripted session's (ScriptedSession.h).
struct WindowList {
    std::mutex mutex;
    std::map<void*, HeadlessWindow> windows;
    // Starts at 1 so no handle is null, and only grows, so a destroyed window's handle is never
    // handed out again.
    std::uintptr_t nextWindow = 1;
};

WindowList& W()
{
    // Built on first use, so any call in any order finds the list.
    static WindowList windows;
    return windows;
}

class HeadlessBackend final : public Backend {
public:
    const char* Name() const override { return "headless"; }
    bool IsHeadless() const override { return true; }

    std::uint64_t NowMicroseconds() override { return session::Now(); }

    void SleepUntil(std::uint64_t microseconds) override { session::SleepUntil(microseconds); }

    void PumpEvents(std::vector<InputEvent>& out) override { session::TakeDueInput(out); }

    void* CreateNativeWindow(const std::string& title, int x, int y, int width, int height) override
    {
        std::lock_guard<std::mutex> lock(W().mutex);
        void* handle = reinterpret_cast<void*>(W().nextWindow++);
        // Positional fields run title, x, y, width, height, show command; fullScreen keeps its
        // false default.
        W().windows[handle] = HeadlessWindow{title, x, y, width, height, win32::SW_HIDE};
        return handle;
    }

    void DestroyNativeWindow(void* native) override
    {
        std::lock_guard<std::mutex> lock(W().mutex);
        // Erasing an unknown handle is a no-op.
        W().windows.erase(native);
    }

    void SetNativeTitle(void* native, const std::string& title) override
    {
        std::lock_guard<std::mutex> lock(W().mutex);
        if (auto it = W().windows.find(native); it != W().windows.end()) it->second.title = title;
    }

    void ShowNativeWindow(void* native, int showCommand) override
    {
        std::lock_guard<std::mutex> lock(W().mutex);
        if (auto it = W().windows.find(native); it != W().windows.end()) it->second.showCommand = showCommand;
    }

    void SetNativeRect(void* native, int x, int y, int width, int height) override
    {
        std::lock_guard<std::mutex> lock(W().mutex);
        if (auto it = W().windows.find(native); it != W().windows.end()) {
            it->second.x = x;
            it->second.y = y;
            it->second.width = width;
            it->second.height = height;
        }
    }

    // No stacking order is kept, so there is nothing to raise.
    void RaiseNativeWindow(void*) override {}

    void SetNativeFullScreen(void* native, bool fullScreen) override
    {
        std::lock_guard<std::mutex> lock(W().mutex);
        if (auto it = W().windows.find(native); it != W().windows.end()) it->second.fullScreen = fullScreen;
    }

    // Does not consult the window map; the session keeps the frame with the handle it came from.
    void Present(void* native, const FrameView& frame) override { session::KeepFrame(native, frame); }

    int ShowMessageBox(void*, const std::string& text, const std::string& caption, unsigned type) override
    {
        // The answer is the one the session is set to give; the box is only recorded.
        return session::LogMessageBox(text, caption, type);
    }

    void ConfineMouse(void*, bool) override {}
    void WarpMouse(void*, int, int) override {}
    void ShowMouseCursor(bool) override {}

    void ScreenSize(int& width, int& height) override
    {
        // A fixed screen size, whatever windows exist.
        width = 1024;
        height = 768;
    }

    std::vector<ControllerState> Controllers() override { return session::Controllers(); }
};

}  // namespace

std::unique_ptr<Backend> CreateHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

namespace headless {

std::vector<WindowInfo> Windows()
{
    std::lock_guard<std::mutex> lock(W().mutex);
    std::vector<WindowInfo> out;
    // The map is ordered by handle, and handles count up, so the list runs from oldest window to
    // newest.
    for (auto& [native, w] : W().windows)
        out.push_back(WindowInfo{native, w.title, w.x, w.y, w.width, w.height, w.showCommand, w.fullScreen});
    return out;
}

}  // namespace headless
}  // namespace platform
