// SDL2 back-end. Windows are plain SDL windows whose client area is the
// Windows client area; frames are streamed into a texture the size of the
// frame and stretched to the window. Key codes become Windows virtual keys.
// A scripted play (SdlBackend.h) runs on the scripted session instead of
// the wall clock and the real keyboard and mouse.
#include "platform/backend/SdlBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "platform/Win32Types.h"
#include "platform/backend/BoxSignalGuard.h"
#include "platform/backend/ScriptedSession.h"

namespace platform {

int VirtualKeyFromSdlKey(int key)
{
    using namespace win32;
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD1 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    default: return 0;
    }
}

namespace {

SdlBackendTestServices g_testServices;

// The X display's errors. Xlib's default handler ends the process through
// exit() on any error, and an error is what the game meets when another
// program destroys its window (a window manager's kill, xdotool's
// windowclose): every later request on the window fails with BadWindow or
// BadDrawable. This handler ends nothing: it notes the resource that
// failed, the back-end treats a failing window of its own as closed, and
// the game ends as a close ends it. libX11 is the one SDL loaded; it is
// looked up, not linked, so that a display without X needs none.
struct XErrors {
    std::vector<unsigned long> failedResources;  // taken by the next pump
    bool said = false;                           // the first error's line is written
};
XErrors g_xErrors;

int NoteXError(Display* display, XErrorEvent* error)
{
    if (!g_xErrors.said) {
        g_xErrors.said = true;
        char text[128] = "";
        using GetText = int (*)(Display*, int, char*, int);
        if (auto getText = reinterpret_cast<GetText>(dlsym(RTLD_DEFAULT, "XGetErrorText")))
            getText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "The display reported an error (%s, request %d) on resource 0x%lx.\n", text,
                     int(error->request_code), static_cast<unsigned long>(error->resourceid));
    }
    if (g_xErrors.failedResources.size() < 64) g_xErrors.failedResources.push_back(error->resourceid);
    return 0;
}

void HandleXErrors()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"))) set(NoteXError);
    dlclose(x11);
}

// The X window under an SDL window, 0 on another display system.
unsigned long XWindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

struct SdlWindow {
    SDL_Window* window = nullptr;
    unsigned long xWindow = 0;
    bool lost = false;  // destroyed by someone else: nothing more is drawn in it
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    Uint32 textureFormat = 0;
    // An indexed frame's pixels through its palette, reused frame to frame.
    std::vector<std::uint32_t> expanded;
};

// The texture format that takes a frame's pixels as they are.
Uint32 TextureFormatOf(FrameFormat format)
{
    switch (format) {
    case FrameFormat::Rgb565: return SDL_PIXELFORMAT_RGB565;
    case FrameFormat::Rgb555: return SDL_PIXELFORMAT_RGB555;
    case FrameFormat::Xrgb8888:
    case FrameFormat::Index8: break;
    }
    return SDL_PIXELFORMAT_RGB888;
}

class SdlBackend final : public Backend {
public:
    explicit SdlBackend(bool scripted) : start_(std::chrono::steady_clock::now()), scripted_(scripted)
    {
        if (scripted_) session::StartPacing();
    }

    ~SdlBackend() override
    {
        for (auto& [id, pad] : controllers_)
            SDL_GameControllerClose(pad);
        for (auto& [id, w] : windows_)
            Release(w);
        SDL_Quit();
    }

    const char* Name() const override { return "sdl"; }
    bool IsHeadless() const override { return false; }
    bool VirtualClock() const override { return scripted_; }

    std::uint64_t NowMicroseconds() override
    {
        if (scripted_) return session::Now();
        auto elapsed = std::chrono::steady_clock::now() - start_;
        return std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
    }

    void SleepUntil(std::uint64_t microseconds) override
    {
        if (scripted_) return session::SleepUntil(microseconds);
        std::uint64_t now = NowMicroseconds();
        if (microseconds > now) std::this_thread::sleep_for(std::chrono::microseconds(microseconds - now));
    }

    void PumpEvents(std::vector<InputEvent>& out) override
    {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            InputEvent e;
            // A scripted play hears only its script: the real keyboard and
            // mouse (a pointer that happens to lie over the window, a warp)
            // would make two plays differ.
            if (scripted_ && IsUserInput(ev.type)) continue;
            switch (ev.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.type = ev.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
                e.native = NativeOf(ev.key.windowID);
                e.vk = VirtualKeyFromSdlKey(ev.key.keysym.sym);
                e.repeat = ev.key.repeat != 0;
                if (e.vk) out.push_back(e);
                break;
            case SDL_MOUSEMOTION:
                e.type = InputEvent::Type::MouseMove;
                e.native = NativeOf(ev.motion.windowID);
                e.x = ev.motion.x;
                e.y = ev.motion.y;
                e.dx = ev.motion.xrel;
                e.dy = ev.motion.yrel;
                out.push_back(e);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                e.type = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::MouseButtonDown
                                                        : InputEvent::Type::MouseButtonUp;
                e.native = NativeOf(ev.button.windowID);
                e.button = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                e.x = ev.button.x;
                e.y = ev.button.y;
                out.push_back(e);
                break;
            case SDL_MOUSEWHEEL:
                e.type = InputEvent::Type::MouseWheel;
                e.native = NativeOf(ev.wheel.windowID);
                e.y = ev.wheel.y;
                out.push_back(e);
                break;
            case SDL_QUIT:
                // Ctrl+C in the terminal, a SIGTERM (a logout, `kill`): the
                // game ends as when its windows are closed. The last window
                // closed raises it too, after its own close, which already
                // ended the game by then.
                for (auto& [native, w] : windows_) {
                    const void* window = native;
                    if (w.lost || std::any_of(out.begin(), out.end(), [window](const InputEvent& earlier) {
                            return earlier.type == InputEvent::Type::CloseRequested && earlier.native == window;
                        }))
                        continue;
                    e.type = InputEvent::Type::CloseRequested;
                    e.native = native;
                    out.push_back(e);
                }
                break;
            case SDL_CONTROLLERDEVICEADDED: OpenController(ev.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: CloseController(ev.cdevice.which); break;
            case SDL_WINDOWEVENT:
                e.native = NativeOf(ev.window.windowID);
                // A scripted play's focus is the script's, as headless: another
                // window on the same display (another test's) would otherwise
                // take the keyboard focus, and the game's input, away from it.
                if (scripted_ &&
                    (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
                    continue;
                switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: e.type = InputEvent::Type::FocusGained; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: e.type = InputEvent::Type::FocusLost; break;
                case SDL_WINDOWEVENT_CLOSE: e.type = InputEvent::Type::CloseRequested; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    e.type = InputEvent::Type::Resized;
                    e.x = ev.window.data1;
                    e.y = ev.window.data2;
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    e.type = InputEvent::Type::Moved;
                    e.x = ev.window.data1;
                    e.y = ev.window.data2;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: e.type = InputEvent::Type::Minimized; break;
                case SDL_WINDOWEVENT_RESTORED: e.type = InputEvent::Type::Restored; break;
                default: continue;
                }
                out.push_back(e);
                break;
            default: break;
            }
        }
        TakeLostWindows(out);
        if (scripted_) session::TakeDueInput(out);
    }

    // A window of ours that the display says no longer exists is closed,
    // once, as its close button would close it.
    void TakeLostWindows(std::vector<InputEvent>& out)
    {
        if (g_xErrors.failedResources.empty()) return;
        std::vector<unsigned long> failed;
        failed.swap(g_xErrors.failedResources);
        for (auto& [native, w] : windows_) {
            if (w.lost || w.xWindow == 0 || std::find(failed.begin(), failed.end(), w.xWindow) == failed.end())
                continue;
            w.lost = true;
            std::fprintf(stderr,
                         "The game's window was destroyed from outside: the game ends as when it is "
                         "closed.\n");
            InputEvent e;
            e.type = InputEvent::Type::CloseRequested;
            e.native = native;
            out.push_back(e);
        }
    }

    void* CreateNativeWindow(const std::string& title, int x, int y, int width, int height) override
    {
        SdlWindow w;
        int px = x == win32::CW_USEDEFAULT ? int(SDL_WINDOWPOS_CENTERED) : x;
        int py = y == win32::CW_USEDEFAULT ? int(SDL_WINDOWPOS_CENTERED) : y;
        w.window = SDL_CreateWindow(title.c_str(), px, py, width > 0 ? width : 320, height > 0 ? height : 240,
                                    SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!w.window) return nullptr;
        // A scripted play reads each frame back from the window; the software
        // renderer presents through the window surface, which keeps what was
        // shown (a GL back buffer is undefined after its swap).
        if (!scripted_) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
        if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
        w.xWindow = XWindowOf(w.window);
        void* handle = reinterpret_cast<void*>(std::uintptr_t(SDL_GetWindowID(w.window)));
        windows_[handle] = w;
        return handle;
    }

    void DestroyNativeWindow(void* native) override
    {
        auto it = windows_.find(native);
        if (it == windows_.end()) return;
        Release(it->second);
        windows_.erase(it);
    }

    void SetNativeTitle(void* native, const std::string& title) override
    {
        if (SDL_Window* w = Find(native)) SDL_SetWindowTitle(w, title.c_str());
    }

    void ShowNativeWindow(void* native, int showCommand) override
    {
        SDL_Window* w = Find(native);
        if (!w) return;
        switch (showCommand) {
        case win32::SW_HIDE: SDL_HideWindow(w); break;
        case win32::SW_MINIMIZE:
        case win32::SW_SHOWMINIMIZED: SDL_MinimizeWindow(w); break;
        case win32::SW_SHOWMAXIMIZED:
            SDL_ShowWindow(w);
            SDL_MaximizeWindow(w);
            break;
        case win32::SW_RESTORE:
            SDL_ShowWindow(w);
            SDL_RestoreWindow(w);
            break;
        default: SDL_ShowWindow(w); break;
        }
    }

    void SetNativeRect(void* native, int x, int y, int width, int height) override
    {
        SDL_Window* w = Find(native);
        if (!w) return;
        SDL_SetWindowPosition(w, x, y);
        if (width > 0 && height > 0) SDL_SetWindowSize(w, width, height);
    }

    void RaiseNativeWindow(void* native) override
    {
        if (SDL_Window* w = Find(native)) {
            SDL_RestoreWindow(w);
            SDL_RaiseWindow(w);
        }
    }

    void SetNativeFullScreen(void* native, bool fullScreen) override
    {
        if (SDL_Window* w = Find(native)) SDL_SetWindowFullscreen(w, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }

    // 15- and 16-bit frames go into a texture of their own format as they
    // are (SDL_UpdateTexture is the one copy); an indexed frame is looked
    // up through its palette once per pixel into the window's own buffer.
    // A scripted play, whose shown frames are read back and compared with
    // the headless ones, widens every frame here as the headless record
    // does: how a renderer widens 5 or 6 bits varies.
    void Present(void* native, const FrameView& frame) override
    {
        auto it = windows_.find(native);
        if (it == windows_.end() || !it->second.renderer || it->second.lost || frame.width <= 0 || frame.height <= 0)
            return;
        SdlWindow& w = it->second;
        const bool widen = frame.format == FrameFormat::Index8 || (scripted_ && frame.format != FrameFormat::Xrgb8888);
        const Uint32 format = widen ? Uint32(SDL_PIXELFORMAT_RGB888) : TextureFormatOf(frame.format);
        if (!w.texture || w.textureWidth != frame.width || w.textureHeight != frame.height ||
            w.textureFormat != format) {
            if (w.texture) SDL_DestroyTexture(w.texture);
            w.texture = SDL_CreateTexture(w.renderer, format, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
            w.textureWidth = frame.width;
            w.textureHeight = frame.height;
            w.textureFormat = format;
        }
        if (!w.texture) return;
        if (widen) {
            w.expanded.resize(std::size_t(frame.width) * std::size_t(frame.height));
            FrameToXrgb(frame, w.expanded.data());
            SDL_UpdateTexture(w.texture, nullptr, w.expanded.data(), frame.width * 4);
        } else {
            SDL_UpdateTexture(w.texture, nullptr, frame.pixels, frame.pitchBytes);
        }
        SDL_RenderClear(w.renderer);
        SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
        SDL_RenderPresent(w.renderer);
        if (scripted_) KeepShownFrame(native, w);
    }

    int ShowMessageBox(void* native, const std::string& text, const std::string& caption, unsigned type) override
    {
        if (scripted_) return session::LogMessageBox(text, caption, type);
        const unsigned buttons = type & 0xF;
        SDL_MessageBoxButtonData data[2];
        int count = 0;
        if (buttons == win32::MB_YESNO) {
            data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, win32::IDYES, "Yes"};
            data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, win32::IDNO, "No"};
        } else if (buttons == win32::MB_OKCANCEL) {
            data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, win32::IDOK, "OK"};
            data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, win32::IDCANCEL, "Cancel"};
        } else {
            data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                             win32::IDOK, "OK"};
        }
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        if ((type & 0xF0) == win32::MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
        if ((type & 0xF0) == win32::MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
        // Over the game's window, whoever asked: most boxes name no owner.
        SDL_MessageBoxData box{flags, BoxParent(native), caption.c_str(), text.c_str(), count, data, nullptr};
        int pressed = win32::IDOK;
        bool shown;
        {
            PointerFreed freed(windows_);
            if (g_testServices.messageBox != nullptr) {
                const int answer = g_testServices.messageBox(View(box));
                if (answer >= 0) return answer;
            }
            // Ctrl+C or SIGTERM takes the box down; the game ends on the
            // quit that follows, as it would without a box, and no box
            // asked for meanwhile shows.
            if (BoxSignalGuard::SignalCame()) return data[count - 1].buttonid;
            BoxSignalGuard guard;
            // A signal that came just before (while the game started, say)
            // has its quit queued already: no box then either.
            SDL_PumpEvents();
            SDL_Event queued;
            if (SDL_PeepEvents(&queued, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return data[count - 1].buttonid;
            shown = SDL_ShowMessageBox(&box, &pressed) == 0;
            if (guard.Signalled()) {
                if (guard.NoEarlierHandler()) {
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                }
                return data[count - 1].buttonid;
            }
        }
        // The text is on standard error already; say why no box came.
        if (!shown) {
            std::fprintf(stderr, "(no message box could be shown: %s)\n", SDL_GetError());
            return win32::IDOK;
        }
        return pressed < 0 ? data[count - 1].buttonid : pressed;
    }

    SdlMessageBoxView View(const SDL_MessageBoxData& box)
    {
        SdlMessageBoxView view;
        for (auto& [handle, w] : windows_) {
            if (w.window == box.window) view.parentNative = handle;
            if (!w.lost && SDL_GetWindowGrab(w.window)) view.pointerConfined = true;
        }
        view.relativeMouse = SDL_GetRelativeMouseMode() == SDL_TRUE;
        view.cursorShown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
        for (int i = 0; i < box.numbuttons; ++i) {
            if (box.buttons[i].flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT)
                view.returnAnswer = box.buttons[i].buttonid;
            if (box.buttons[i].flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT)
                view.escapeAnswer = box.buttons[i].buttonid;
        }
        return view;
    }

    // The window a box stands over: the owner's, else the game's (the
    // first window still shown). A window destroyed from outside is none.
    SDL_Window* BoxParent(void* native)
    {
        auto it = windows_.find(native);
        if (it != windows_.end() && !it->second.lost) return it->second.window;
        for (auto& [handle, w] : windows_)
            if (!w.lost && (SDL_GetWindowFlags(w.window) & SDL_WINDOW_SHOWN)) return w.window;
        return nullptr;
    }

    // While a box is up the pointer must reach it, and its keys must reach
    // it: the game's confinement of the pointer to its window, its
    // relative mouse and its hidden cursor are let go, and put back as
    // they were when the box is answered.
    class PointerFreed {
    public:
        explicit PointerFreed(std::map<void*, SdlWindow>& windows)
            : relative_(SDL_GetRelativeMouseMode()), cursor_(SDL_ShowCursor(SDL_QUERY))
        {
            for (auto& [handle, w] : windows)
                if (!w.lost && SDL_GetWindowGrab(w.window)) {
                    grabbed_.push_back(w.window);
                    SDL_SetWindowGrab(w.window, SDL_FALSE);
                }
            if (relative_) SDL_SetRelativeMouseMode(SDL_FALSE);
            SDL_ShowCursor(SDL_ENABLE);
        }
        ~PointerFreed()
        {
            SDL_ShowCursor(cursor_);
            if (relative_) SDL_SetRelativeMouseMode(SDL_TRUE);
            for (SDL_Window* w : grabbed_)
                SDL_SetWindowGrab(w, SDL_TRUE);
        }
        PointerFreed(const PointerFreed&) = delete;
        PointerFreed& operator=(const PointerFreed&) = delete;

    private:
        SDL_bool relative_;
        int cursor_;
        std::vector<SDL_Window*> grabbed_;
    };

    void ConfineMouse(void* native, bool confine) override
    {
        if (scripted_) return;
        if (SDL_Window* w = Find(native)) SDL_SetWindowGrab(w, confine ? SDL_TRUE : SDL_FALSE);
    }

    void WarpMouse(void* native, int x, int y) override
    {
        if (scripted_) return;
        if (SDL_Window* w = Find(native)) SDL_WarpMouseInWindow(w, x, y);
    }

    void ShowMouseCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    void SetRelativeMouse(bool on) override
    {
        if (!scripted_) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
    }

    std::vector<ControllerState> Controllers() override
    {
        if (scripted_) return session::Controllers();
        std::vector<ControllerState> out;
        for (auto& [id, pad] : controllers_) {
            ControllerState state;
            if (const char* name = SDL_GameControllerName(pad)) state.name = name;
            for (int a = 0; a < 6; ++a)
                state.axes[a] = SDL_GameControllerGetAxis(pad, SDL_GameControllerAxis(a));
            for (int b = 0; b < 15; ++b)
                if (SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b))) state.buttons |= 1u << b;
            out.push_back(state);
        }
        return out;
    }

    void ScreenSize(int& width, int& height) override
    {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            width = mode.w;
            height = mode.h;
        } else {
            width = 1024;
            height = 768;
        }
    }

private:
    static bool IsUserInput(Uint32 type)
    {
        switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED: return true;
        default: return false;
        }
    }

    // The frame as the window shows it now, in 0x00RRGGBB pixels.
    static void KeepShownFrame(void* native, SdlWindow& w)
    {
        FrameImage shown;
        if (SDL_GetRendererOutputSize(w.renderer, &shown.width, &shown.height) != 0 || shown.width <= 0 ||
            shown.height <= 0)
            return;
        shown.pixels.resize(std::size_t(shown.width) * std::size_t(shown.height));
        if (SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_RGB888, shown.pixels.data(), shown.width * 4) !=
            0)
            return;
        for (std::uint32_t& pixel : shown.pixels)
            pixel &= 0x00FFFFFFu;
        session::KeepFrame(native, ViewOf(shown));
    }

    void OpenController(int deviceIndex)
    {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (!pad) return;
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (controllers_.count(id)) {
            SDL_GameControllerClose(pad);
            return;
        }
        controllers_[id] = pad;
    }

    void CloseController(SDL_JoystickID id)
    {
        auto it = controllers_.find(id);
        if (it == controllers_.end()) return;
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
    }

    static void Release(SdlWindow& w)
    {
        if (w.texture) SDL_DestroyTexture(w.texture);
        if (w.renderer) SDL_DestroyRenderer(w.renderer);
        if (w.window) SDL_DestroyWindow(w.window);
        w = SdlWindow{};
    }

    SDL_Window* Find(void* native)
    {
        auto it = windows_.find(native);
        return it == windows_.end() ? nullptr : it->second.window;
    }

    static void* NativeOf(Uint32 windowId) { return reinterpret_cast<void*>(std::uintptr_t(windowId)); }

    std::chrono::steady_clock::time_point start_;
    bool scripted_ = false;
    std::map<void*, SdlWindow> windows_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;  // by instance id, in attach order of ids
};

}  // namespace

void SetSdlBackendTestServices(const SdlBackendTestServices* services)
{
    g_testServices = services != nullptr ? *services : SdlBackendTestServices{};
}

std::unique_ptr<Backend> CreateSdlBackend(bool scripted)
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return nullptr;
    // Over SDL's handlers for Ctrl+C and SIGTERM, which they still reach: a
    // signal before the first message box takes that box away too.
    BoxSignalGuard::NoteSignalsFromNow();
    // After SDL's video start, which puts its own (exiting) handler in.
    HandleXErrors();
    // Controllers are optional: a machine without them still gets a window.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    return std::make_unique<SdlBackend>(scripted);
}

}  // namespace platform
