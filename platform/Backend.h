// The back-end seam. The Windows-shaped API of this layer is written once;
// what actually draws, reads input and tells time is a back-end chosen at
// start-up: SDL2 (a real window) or headless (no display, a virtual clock,
// scripted input, frames and message boxes recorded for tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Input as the back-end reports it; the window layer turns it into key
// state and window messages. Positions are client coordinates of `native`.
struct InputEvent {
    enum class Type {
        KeyDown,
        KeyUp,
        MouseMove,
        MouseButtonDown,
        MouseButtonUp,
        MouseWheel,
        FocusGained,
        FocusLost,
        CloseRequested,
        Resized,
        Moved,
        Minimized,
        Restored,
    };
    Type type = Type::KeyDown;
    void* native = nullptr;  // the back-end's window, or null for "the focused one"
    int vk = 0;              // virtual key for key events
    int button = 0;          // 0 left, 1 right, 2 middle
    int x = 0;               // position, size or wheel delta
    int y = 0;
    int dx = 0;  // mouse motion since the previous motion event, unclamped
    int dy = 0;
    bool repeat = false;
};

// One game controller as the back-end sees it: six axes (left x, left y,
// right x, right y, left trigger, right trigger) from -32768 to 32767 and
// a bit per button in SDL's game-controller order (a, b, x, y, back,
// guide, start, left stick, right stick, left shoulder, right shoulder,
// up, down, left, right).
struct ControllerState {
    std::string name;
    int axes[6] = {0, 0, 0, 0, 0, 0};
    std::uint32_t buttons = 0;
};

// A presented frame in 0x00RRGGBB pixels, row by row.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The pixels a frame is handed over in: 0x00RRGGBB words, RGB 565 or
// 555 little-endian words, or 8-bit indices into a palette of 0x00RRGGBB.
enum class FrameFormat { Xrgb8888, Rgb565, Rgb555, Index8 };

// A frame to present, in its own format and memory: the back-end reads it
// during Present and keeps no pointer into it.
struct FrameView {
    int width = 0;
    int height = 0;
    FrameFormat format = FrameFormat::Xrgb8888;
    const void* pixels = nullptr;
    int pitchBytes = 0;                      // from one row to the next
    const std::uint32_t* palette = nullptr;  // 256 entries, Index8 only
};

// Bytes per pixel of a frame format.
int FrameFormatBytes(FrameFormat format);
// The view's rows in 0x00RRGGBB, into `out` (pitch `width` words): 16-bit
// channels widened by repeating their top bits, indices through the
// palette.
void FrameToXrgb(const FrameView& frame, std::uint32_t* out);
// A view over a FrameImage's pixels.
FrameView ViewOf(const FrameImage& image);

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    virtual bool IsHeadless() const = 0;
    // True when the game's time is the virtual clock (HeadlessBackend.h):
    // headless, and the SDL back-end's scripted play.
    virtual bool VirtualClock() const { return IsHeadless(); }

    // Microseconds since the back-end started. The headless clock moves on
    // by its step on every read.
    virtual std::uint64_t NowMicroseconds() = 0;
    // Sleeps (or, headless, advances the clock) until the given time.
    virtual void SleepUntil(std::uint64_t microseconds) = 0;

    // Appends the input that has arrived since the last call.
    virtual void PumpEvents(std::vector<InputEvent>& out) = 0;

    virtual void* CreateNativeWindow(const std::string& title, int x, int y, int width, int height) = 0;
    virtual void DestroyNativeWindow(void* native) = 0;
    virtual void SetNativeTitle(void* native, const std::string& title) = 0;
    virtual void ShowNativeWindow(void* native, int showCommand) = 0;
    virtual void SetNativeRect(void* native, int x, int y, int width, int height) = 0;
    virtual void RaiseNativeWindow(void* native) = 0;
    // Full screen at the desktop's size (the frame is stretched to it), or
    // back to the window's own size and place.
    virtual void SetNativeFullScreen(void* native, bool fullScreen) = 0;

    // Shows a frame in the window's client area.
    virtual void Present(void* native, const FrameView& frame) = 0;

    // A modal message box; returns the Windows button id.
    virtual int ShowMessageBox(void* native, const std::string& text, const std::string& caption, unsigned type) = 0;

    // Mouse confinement and position, in client coordinates of `native`.
    virtual void ConfineMouse(void* native, bool confine) = 0;
    virtual void WarpMouse(void* native, int x, int y) = 0;
    virtual void ShowMouseCursor(bool show) = 0;
    // Relative mouse mode: motion keeps coming past the window's and the
    // screen's edges while the reported position stays in the window.
    virtual void SetRelativeMouse(bool on) { (void)on; }

    // The desktop size in pixels.
    virtual void ScreenSize(int& width, int& height) = 0;

    // The game controllers attached now, in the order they were attached.
    virtual std::vector<ControllerState> Controllers() = 0;
};

// The back-end in use, chosen on first call: QEL_PLATFORM=headless or
// QEL_PLATFORM=sdl decide; otherwise SDL when a display can be opened, else
// headless. QEL_PLATFORM=sdl with QEL_SCRIPTED_PLAY=1 is the SDL back-end's
// scripted play (SdlBackend.h).
Backend& GetBackend();
bool IsHeadless();
bool UsesVirtualClock();

}  // namespace platform
