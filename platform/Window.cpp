// Window classes, windows and the message queue. The window records and
// the calls the event pump shares are in WindowRecord.h; input and window
// events reach the windows through the event pump (EventPump.cpp), and
// other processes find this one's windows through the window table
// (WindowTable.cpp).
#include "platform/Window.h"

#include <signal.h>
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Ascii.h"
#include "platform/Backend.h"
#include "platform/EventPump.h"
#include "platform/Input.h"
#include "platform/LastError.h"
#include "platform/WindowRecord.h"
#include "platform/WindowTable.h"

namespace win32 {

// Carries no data; ProgramInstance hands out the address of one static object of this type as the
// instance handle.
struct Instance {};

// GetStockObject returns pointers into a fixed array of these; kind records the stock index that
// slot was asked for.
struct GdiObject {
    int kind = 0;
};

}  // namespace win32

namespace {

using namespace win32;

// cls is a copy of the caller's WNDCLASSA whose string pointers RegisterClassA re-points at name
// and menuName, so they stay valid after the caller's own strings go away.
struct ClassRecord {
    WNDCLASSA cls;
    std::string name;
    std::string menuName;
};

// Process-wide window state, reached through G(). windows answers liveness tests, order drives
// every walk over windows, posted is the FIFO of posted messages, and quitPosted with quitCode
// holds a pending WM_QUIT outside that queue.
struct Globals {
    std::map<std::string, ClassRecord> classes;  // by lower-case name
    std::set<HWND> windows;
    std::vector<HWND> order;  // creation order
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    HWND active = nullptr;
    HWND focus = nullptr;
    // Windows of other processes FindWindowA has found, by entry path.
    std::map<std::string, std::unique_ptr<Window>> remotes;
};

// A function-local static, so the state is built on first use, whichever caller comes first.
Globals& G()
{
    static Globals g;
    return g;
}

}  // namespace

namespace platform::windows {

using namespace win32;

// A handle is live only while it is in the set. DestroyWindow erases it before delete, so stale
// handles and FindWindowA placeholders test false here.
bool Live(HWND hwnd) { return hwnd && G().windows.count(hwnd) != 0; }

// DestroyWindow erases from this vector, so a loop that can destroy windows must iterate a copy,
// as DestroyWindow itself does.
const std::vector<HWND>& Order() { return G().order; }

// A thick frame gives 4 on each side and a plain border 1. A caption (all WS_CAPTION bits set)
// adds 19 at the top, and a menu adds another 19. Example: WS_THICKFRAME|WS_CAPTION with a menu
// gives left=right=bottom=4 and top=4+19+19=42.
void NonClient(DWORD style, bool hasMenu, int& left, int& top, int& right, int& bottom)
{
    int frame = (style & WS_THICKFRAME) ? 4 : ((style & WS_BORDER) ? 1 : 0);
    int caption = ((style & WS_CAPTION) == WS_CAPTION) ? 19 : 0;
    left = right = bottom = frame;
    top = frame + caption + (hasMenu ? 19 : 0);
}

// The window rectangle's corner plus the left and top margins. Example: a window at (100,50) with
// margins 4 and 42 has its client origin at (104,92).
void ClientOrigin(const Window* w, int& x, int& y)
{
    int l, t, r, b;
    NonClient(w->style, w->menu != nullptr, l, t, r, b);
    x = w->rect.left + l;
    y = w->rect.top + t;
}

// Active and focus are cleared before any message goes out, so handlers already see null. The old
// window hears WA_INACTIVE and WM_ACTIVATEAPP(FALSE), then the focus holder hears WM_KILLFOCUS.
void Deactivate()
{
    HWND old = G().active;
    if (!old) return;
    G().active = nullptr;
    if (Live(old)) {
        SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, 0);
        SendMessageA(old, WM_ACTIVATEAPP, FALSE, 0);
    }
    HWND focus = G().focus;
    G().focus = nullptr;
    if (Live(focus)) SendMessageA(focus, WM_KILLFOCUS, 0, 0);
}

// WM_ACTIVATEAPP(TRUE) goes only when nothing was active. Otherwise the previous window hears
// WA_INACTIVE naming the new one.
void Activate(HWND hwnd)
{
    if (!Live(hwnd) || G().active == hwnd) return;
    HWND old = G().active;
    G().active = hwnd;
    if (!old)
        SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    else if (Live(old))
        SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    // Any handler may destroy the window, so liveness is rechecked after each send.
    if (!Live(hwnd)) return;
    SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    if (!Live(hwnd)) return;
    // Focus follows activation. The old holder gets WM_KILLFOCUS unless it is this window, and
    // this window always gets WM_SETFOCUS naming the old holder, which may be null.
    HWND oldFocus = G().focus;
    G().focus = hwnd;
    if (Live(oldFocus) && oldFocus != hwnd) SendMessageA(oldFocus, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(oldFocus), 0);
}

// Republishes class, title and minimized state; here it runs at creation, in SetWindowTextA, and
// in ShowWindow when the iconic state changes.
void WriteTableEntry(const Window* w) { windowtable::WriteEntry(w->tableEntry, w->className, w->title, w->iconic); }

}  // namespace platform::windows

using namespace platform::windows;

namespace {

// Keeps the message-time key state as key and button messages leave the
// queue.
void Retrieved(const MSG& m)
{
    using platform::input::KeyMessageRetrieved;
    // Called only for removed messages, so a peek without PM_REMOVE leaves the message-time key
    // state alone. Keys come from wParam; mouse buttons map to their VK_ codes.
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: KeyMessageRetrieved(int(m.wParam), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: KeyMessageRetrieved(int(m.wParam), false); break;
    case WM_LBUTTONDOWN: KeyMessageRetrieved(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: KeyMessageRetrieved(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: KeyMessageRetrieved(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: KeyMessageRetrieved(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: KeyMessageRetrieved(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: KeyMessageRetrieved(VK_MBUTTON, false); break;
    default: break;
    }
}

// A null hwnd matches every message, including those posted with a null handle. A 0..0 range means
// no filter; otherwise both bounds are inclusive.
bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi)
{
    if (hwnd && m.hwnd != hwnd) return false;
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

// The US keyboard's characters for a virtual key.
int CharacterOf(int vk, bool shift, bool caps)
{
    // Shift and Caps Lock cancel each other. With exactly one of them on, the capital is returned;
    // otherwise +32 gives lower case ('A'=65 becomes 'a'=97).
    if (vk >= 'A' && vk <= 'Z') return (shift != caps) ? vk : vk + 32;
    if (vk >= '0' && vk <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        // Indexed by digit value, so Shift with '0' gives shifted[0].
        return shift ? shifted[vk - '0'] : vk;
    }
    // Keypad digits ignore Shift: VK_NUMPAD0+3 gives '3'.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    // Keys with no character give 0, which TranslateMessage treats as nothing to post.
    default: return 0;
    }
}

}  // namespace

namespace win32 {

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    // Integer-atom class names and a missing window procedure are refused.
    if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName) ||
        !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The key is ASCII lower case, so registering "Foo" after "FOO" fails with
    // ERROR_CLASS_ALREADY_EXISTS.
    std::string key = platform::AsciiLower(windowClass->lpszClassName);
    if (G().classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassRecord rec;
    rec.cls = *windowClass;
    rec.name = windowClass->lpszClassName;
    // A menu name given as an integer resource keeps its pointer value in cls; only string names
    // are copied.
    if (windowClass->lpszMenuName && !IS_INTRESOURCE(windowClass->lpszMenuName)) {
        rec.menuName = windowClass->lpszMenuName;
    }
    G().classes[key] = rec;
    // Re-points the strings after insertion, so they refer to the map node's own members and not
    // to the local rec.
    auto& stored = G().classes[key];
    stored.cls.lpszClassName = stored.name.c_str();
    if (!stored.menuName.empty()) stored.cls.lpszMenuName = stored.menuName.c_str();
    // Each successful registration takes the next value from 0xC000 up; nothing here maps an atom
    // back to a class, since lookups go by name.
    static ATOM nextAtom = 0xC000;
    return nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    // Succeeds only for a registered string name, found case-insensitively; the instance is
    // ignored.
    if (!className || IS_INTRESOURCE(className)) return FALSE;
    return G().classes.erase(platform::AsciiLower(className)) ? TRUE : FALSE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* out)
{
    if (!className || IS_INTRESOURCE(className)) return FALSE;
    auto it = G().classes.find(platform::AsciiLower(className));
    if (it == G().classes.end()) return FALSE;
    // out may be null to test registration alone; the copy's name pointers refer to the stored
    // record.
    if (out) *out = it->second.cls;
    return TRUE;
}

// The order is: resolve the class, apply defaults, check the size, build the record, create a
// back-end window for top-level windows only, register the handle, then send WM_NCCREATE,
// WM_CREATE, WM_SIZE and WM_MOVE, and finally show it if WS_VISIBLE. The handle is the Window
// pointer itself.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    if (!className || IS_INTRESOURCE(className)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto it = G().classes.find(platform::AsciiLower(className));
    if (it == G().classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // CW_USEDEFAULT in x also overrides y, and in width also overrides height, giving 640 by 480
    // at the origin.
    if (x == CW_USEDEFAULT) x = 0, y = 0;
    if (width == CW_USEDEFAULT) width = 640, height = 480;
    // No window opens wider or taller than the back-ends can show (SDL's own
    // limit), nor reaches past the int range.
    int l, t, r, b;
    NonClient(style, menu != nullptr, l, t, r, b);
    const auto fits = [](std::int64_t v) {
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    };
    // Sums are taken in 64 bits so large arguments cannot wrap before comparing. Example: width
    // 20000 with 4-pixel frames leaves a client width of 19992, above MaxWindowSize, so creation
    // fails.
    if (std::int64_t{width} - l - r > MaxWindowSize || std::int64_t{height} - t - b > MaxWindowSize ||
        !fits(std::int64_t{x} + width) || !fits(std::int64_t{y} + height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* w = new Window;
    w->className = it->second.name;
    w->cls = it->second.cls;
    w->proc = w->cls.lpfnWndProc;
    w->instance = instance;
    w->title = windowName ? windowName : "";
    w->style = style;
    w->exStyle = exStyle;
    w->parent = parent;
    w->menu = menu;
    w->rect = RECT{x, y, x + width, y + height};
    // Negative client sizes clamp to 0; for example, width 5 between two 4-pixel frames.
    w->clientWidth = std::max(0, width - l - r);
    w->clientHeight = std::max(0, height - t - b);
    const bool topLevel = !(style & WS_CHILD);
    if (topLevel) {
        // The back-end gets the client rectangle in screen terms, not the outer rectangle.
        w->native = platform::GetBackend().CreateNativeWindow(w->title, x + l, y + t, w->clientWidth, w->clientHeight);
    }
    // The handle must be in the live set before the first send, since SendMessageA ignores handles
    // that are not live.
    HWND hwnd = w;
    G().windows.insert(hwnd);
    G().order.push_back(hwnd);

    if (topLevel) {
        // Only top-level windows get a table entry; a child's tableEntry stays empty, which
        // DestroyWindow tests.
        w->tableEntry = platform::windowtable::NewEntryPath();
        WriteTableEntry(w);
    }

    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A zero from WM_NCCREATE or -1 from WM_CREATE aborts creation. DestroyWindow still delivers
    // WM_DESTROY and WM_NCDESTROY, and the caller gets null.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // A handler may have destroyed the window, after which w must not be touched, so each later
    // step checks first.
    if (!Live(hwnd)) return nullptr;
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(w->clientWidth), WORD(w->clientHeight)));
    if (!Live(hwnd)) return nullptr;
    int ox, oy;
    ClientOrigin(w, ox, oy);
    // WORD keeps the low 16 bits of each coordinate in the packed lParam.
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(ox), WORD(oy)));
    if (Live(hwnd) && (style & WS_VISIBLE)) {
        // Forcing visible false makes ShowWindow treat this as a first show, with WM_SHOWWINDOW
        // and activation.
        w->visible = false;
        ShowWindow(hwnd, SW_SHOW);
    }
    return Live(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    // The destroying flag makes nested calls from handlers return FALSE, so a WM_DESTROY handler
    // calling DestroyWindow again cannot free the window twice.
    if (!Live(hwnd) || hwnd->destroying) return FALSE;
    hwnd->destroying = true;
    // Activation, focus and capture are dropped before WM_DESTROY, so no later message names this
    // window as active.
    if (G().active == hwnd) Deactivate();
    if (G().focus == hwnd) G().focus = nullptr;
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // Children go after their parent has seen WM_DESTROY, as on Windows.
    for (HWND child : std::vector<HWND>(G().order))
        if (Live(child) && child->parent == hwnd) DestroyWindow(child);
    // WM_NCDESTROY is the last message. After it, queued messages for this window are dropped so
    // no later peek returns its handle.
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    auto& posted = G().posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                 posted.end());
    // The back-end window and table entry go first; only then does the handle leave the live set
    // and get freed.
    if (hwnd->native) platform::GetBackend().DestroyNativeWindow(hwnd->native);
    if (!hwnd->tableEntry.empty()) platform::windowtable::RemoveEntry(hwnd->tableEntry);
    G().windows.erase(hwnd);
    G().order.erase(std::remove(G().order.begin(), G().order.end(), hwnd), G().order.end());
    delete hwnd;
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    if (Live(hwnd)) return TRUE;
    for (auto& [key, remote] : G().remotes)
        if (remote.get() == hwnd) return ::kill(remote->remotePid, 0) == 0 ? TRUE : FALSE;
    return FALSE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    // TRUE lets creation proceed. WM_CLOSE destroys the window, and WM_PAINT validates it so
    // PeekMessageA stops reporting it.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are masked off, so commands differing only in them match the
        // same SC_ value.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_PAINT: ValidateRect(hwnd, nullptr); return 0;
    // Returns 1 so the background counts as erased.
    case WM_ERASEBKGND: return 1;
    default: return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the current procedure at once, with no queue; dead handles, placeholders and windows
    // without a procedure give 0.
    if (!Live(hwnd) || !hwnd->proc) return 0;
    return hwnd->proc(hwnd, message, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null hwnd posts a thread message. PeekMessageA returns it only to callers filtering with a
    // null window, and DispatchMessageA drops it.
    if (hwnd && !Live(hwnd)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = 0;  // nothing reads it, and reading the clock would move the headless clock on
    G().posted.push_back(m);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    // WM_QUIT is not queued; only a flag and the latest code are kept, so two calls before
    // retrieval yield one WM_QUIT with the second code.
    G().quitPosted = true;
    G().quitCode = exitCode;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    // Pumping first turns back-end input into queued messages. Then come, in order: the first
    // matching posted message, the pending quit, and windows needing paint.
    platform::PumpWindowEvents();
    auto& posted = G().posted;
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (!Matches(*it, hwnd, filterMin, filterMax)) continue;
        MSG found = *it;
        if (msg) *msg = found;
        if (removeFlags & PM_REMOVE) {
            posted.erase(it);
            Retrieved(found);
        }
        return TRUE;
    }
    // The quit is reported only when the filter is empty or covers WM_QUIT, and only when no
    // matching posted message remains.
    bool wantsQuit = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
    if (G().quitPosted && wantsQuit) {
        if (msg) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = WPARAM(G().quitCode);
        }
        if (removeFlags & PM_REMOVE) G().quitPosted = false;
        return TRUE;
    }
    bool wantsPaint = (filterMin == 0 && filterMax == 0) || (WM_PAINT >= filterMin && WM_PAINT <= filterMax);
    if (wantsPaint) {
        // WM_PAINT is made up for the first visible invalid window in creation order. PM_REMOVE
        // does not clear it, so it repeats until ValidateRect or DefWindowProcA validates the
        // window.
        for (HWND w : G().order) {
            if (!Live(w) || !w->invalid || !w->visible || (hwnd && w != hwnd)) continue;
            if (msg) {
                *msg = MSG{};
                msg->hwnd = w;
                msg->message = WM_PAINT;
            }
            return TRUE;  // stays until the window is validated
        }
    }
    return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    // Loops until something is removed, so it blocks. msg must be non-null, since its message
    // field is read.
    if (hwnd && !Live(hwnd)) return -1;
    for (;;) {
        if (PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
        WaitMessage();
    }
}

BOOL WaitMessage()
{
    auto& backend = platform::GetBackend();
    // Pumps, then sleeps 4 ms between checks. It stops on a posted message or a pending quit, or
    // after 250 rounds (about one second), returning TRUE either way so GetMessageA's loop checks
    // again, paint included.
    for (int i = 0; i < 250; ++i) {
        platform::PumpWindowEvents();
        if (!G().posted.empty() || G().quitPosted) return TRUE;
        backend.SleepUntil(backend.NowMicroseconds() + 4000);
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    // Shift and Control count when held (high bit); Caps Lock counts when toggled on (low bit).
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    int ch = CharacterOf(int(msg->wParam), shift, caps);
    // Control with a letter gives a control code: 'a' and 'A' both become 1, and 'z' becomes 26.
    if ((GetKeyState(VK_CONTROL) & 0x8000) && ch >= 'a' && ch <= 'z')
        ch -= 'a' - 1;
    else if ((GetKeyState(VK_CONTROL) & 0x8000) && ch >= 'A' && ch <= 'Z')
        ch -= 'A' - 1;
    if (!ch) return FALSE;
    // Posted, not sent, so the character arrives after the current message. WM_SYSKEYDOWN yields
    // WM_SYSCHAR, and the key's lParam is reused.
    PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, WPARAM(ch), msg->lParam);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // Messages for dead windows and thread messages are dropped with 0.
    if (!msg || !Live(msg->hwnd)) return 0;
    return msg->hwnd->proc ? msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value)
{
    if (!Live(hwnd)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    // Named GWL_ indices replace a field and return the old value. Any other index is taken as a
    // byte offset into the extra bytes.
    switch (index) {
    case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(hwnd->proc);
        hwnd->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWL_STYLE:
        old = LONG_PTR(hwnd->style);
        hwnd->style = DWORD(value);
        return old;
    case GWL_EXSTYLE:
        old = LONG_PTR(hwnd->exStyle);
        hwnd->exStyle = DWORD(value);
        return old;
    case GWL_USERDATA:
        old = hwnd->userData;
        hwnd->userData = value;
        return old;
    default: break;
    }
    // A slot at byte offset `index` must start inside the class's extra
    // bytes; it holds a whole pointer-sized word.
    if (index < 0 || index + 4 > hwnd->cls.cbWndExtra) {
        SetLastError(1413);  // invalid index
        return 0;
    }
    // Slots sit in a map keyed by the exact offset, so each distinct offset is its own word; an
    // unwritten slot reads 0.
    old = hwnd->words[index];
    hwnd->words[index] = value;
    // Clearing the last error on success lets a caller tell an old value of 0 from a failure.
    SetLastError(0);
    return old;
}

LONG_PTR GetWindowLongA(HWND hwnd, int index)
{
    if (!Live(hwnd)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(hwnd->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(hwnd->instance);
    case GWL_STYLE: return LONG_PTR(hwnd->style);
    case GWL_EXSTYLE: return LONG_PTR(hwnd->exStyle);
    case GWL_USERDATA: return hwnd->userData;
    default: break;
    }
    if (index < 0 || index + 4 > hwnd->cls.cbWndExtra) {
        SetLastError(1413);
        return 0;
    }
    // find rather than operator[], so reading never creates a slot.
    auto it = hwnd->words.find(index);
    return it == hwnd->words.end() ? 0 : it->second;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!Live(hwnd)) return FALSE;
    hwnd->title = text ? text : "";
    // The back-end title and the table entry are both refreshed, so other processes searching by
    // title see the change.
    if (hwnd->native) platform::GetBackend().SetNativeTitle(hwnd->native, hwnd->title);
    WriteTableEntry(hwnd);
    return TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    // At most size-1 bytes are copied, always terminated, and a dead handle reads as empty.
    // Example: size 4 with the title "Hello" gives "Hel" and returns 3.
    if (!buffer || size <= 0) return 0;
    std::string title;
    if (Live(hwnd)) title = hwnd->title;
    int n = std::min<int>(int(title.size()), size - 1);
    std::memcpy(buffer, title.data(), std::size_t(n));
    buffer[n] = '\0';
    return n;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!Live(hwnd) || !rect) return FALSE;
    *rect = RECT{0, 0, hwnd->clientWidth, hwnd->clientHeight};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (!Live(hwnd) || !rect) return FALSE;
    *rect = hwnd->rect;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu) { return AdjustWindowRectEx(rect, style, hasMenu, 0); }

// The extended style is ignored. Example: (0,0,640,480) with WS_THICKFRAME|WS_CAPTION and no menu
// becomes (-4,-23,644,484).
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL hasMenu, DWORD)
{
    if (!rect) return FALSE;
    int l, t, r, b;
    NonClient(style, hasMenu != FALSE, l, t, r, b);
    // Edges pushed past the int range leave the rectangle as it was.
    const std::int64_t edges[4] = {std::int64_t{rect->left} - l, std::int64_t{rect->top} - t,
                                   std::int64_t{rect->right} + r, std::int64_t{rect->bottom} + b};
    for (std::int64_t edge : edges)
        if (edge < std::numeric_limits<int>::min() || edge > std::numeric_limits<int>::max()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    *rect = RECT{int(edges[0]), int(edges[1]), int(edges[2]), int(edges[3])};
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    if (!Live(hwnd)) return FALSE;
    // The arguments give the outer rectangle, and the client size comes from the same margins as
    // at creation. WM_MOVE always goes, with the client origin; WM_SIZE only if the client size
    // changed.
    hwnd->rect = RECT{x, y, x + width, y + height};
    int l, t, r, b;
    NonClient(hwnd->style, hwnd->menu != nullptr, l, t, r, b);
    int cw = std::max(0, width - l - r), ch = std::max(0, height - t - b);
    bool sized = cw != hwnd->clientWidth || ch != hwnd->clientHeight;
    hwnd->clientWidth = cw;
    hwnd->clientHeight = ch;
    if (hwnd->native) platform::GetBackend().SetNativeRect(hwnd->native, x + l, y + t, cw, ch);
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(x + l), WORD(y + t)));
    if (sized && Live(hwnd)) SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(cw), WORD(ch)));
    // Repaint only marks the window invalid; painting waits for PeekMessageA or UpdateWindow.
    if (repaint && Live(hwnd)) hwnd->invalid = true;
    return TRUE;
}

// The z-order argument is ignored, and MoveWindow always runs with repaint. Example: SWP_NOSIZE on
// a 640x480 window moves it without WM_SIZE, since the client size stays the same.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags)
{
    if (!Live(hwnd)) return FALSE;
    RECT r = hwnd->rect;
    if (flags & SWP_NOMOVE) x = r.left, y = r.top;
    if (flags & SWP_NOSIZE) cx = r.right - r.left, cy = r.bottom - r.top;
    MoveWindow(hwnd, x, y, cx, cy, TRUE);
    if (Live(hwnd) && (flags & SWP_SHOWWINDOW))
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    if (!Live(hwnd) || !point) return FALSE;
    // No parent chain is followed; the offset comes from this window's rectangle and margins
    // alone.
    int ox, oy;
    ClientOrigin(hwnd, ox, oy);
    point->x += ox;
    point->y += oy;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    if (!Live(hwnd) || !point) return FALSE;
    int ox, oy;
    ClientOrigin(hwnd, ox, oy);
    point->x -= ox;
    point->y -= oy;
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int showCommand)
{
    // A placeholder only forwards a raise request to its owning process (none for SW_HIDE) and
    // reports TRUE.
    for (auto& [key, remote] : G().remotes) {
        if (remote.get() != hwnd) continue;
        // Ask the owning process to restore and raise its window.
        if (showCommand != SW_HIDE) platform::windowtable::RequestRaise(remote->remoteFile, showCommand);
        return TRUE;
    }
    if (!Live(hwnd)) return FALSE;
    // For local windows, the result is whether the window was visible before this call.
    BOOL wasVisible = hwnd->visible ? TRUE : FALSE;
    if (showCommand == SW_HIDE) {
        hwnd->visible = false;
        if (hwnd->native) platform::GetBackend().ShowNativeWindow(hwnd->native, showCommand);
        // Only a window that was visible hears WM_SHOWWINDOW(FALSE), and it gives up activation if
        // it held it.
        if (wasVisible) SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (Live(hwnd) && G().active == hwnd) Deactivate();
        return wasVisible;
    }
    bool minimize = showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED;
    bool wasIconic = hwnd->iconic;
    hwnd->visible = true;
    hwnd->iconic = minimize;
    // Every show marks the window invalid, so a WM_PAINT follows.
    hwnd->invalid = true;
    if (hwnd->native) platform::GetBackend().ShowNativeWindow(hwnd->native, showCommand);
    // Example: SW_MINIMIZE then SW_RESTORE rewrites the entry twice, while repeating SW_SHOW
    // rewrites nothing.
    if (wasIconic != hwnd->iconic) WriteTableEntry(hwnd);
    if (!wasVisible) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!Live(hwnd)) return wasVisible;
    // Leaving the minimized state sends WM_SIZE with the kept client size.
    if (wasIconic && !minimize)
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(hwnd->clientWidth), WORD(hwnd->clientHeight)));
    // Minimizing, SW_SHOWNOACTIVATE and child windows leave activation as it was.
    bool activates = showCommand != SW_SHOWNOACTIVATE && !minimize && !(hwnd->style & WS_CHILD);
    if (activates && Live(hwnd)) Activate(hwnd);
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd)
{
    if (!Live(hwnd)) return FALSE;
    // Sends WM_PAINT directly, bypassing the queue; the window stays invalid until its procedure
    // validates it.
    if (hwnd->invalid && hwnd->visible) SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL IsIconic(HWND hwnd)
{
    for (auto& [key, remote] : G().remotes) {
        if (remote.get() != hwnd) continue;
        // For a placeholder, the answer is read from the owner's current table entry.
        return platform::windowtable::EntryIconic(remote->remoteFile) ? TRUE : FALSE;
    }
    return Live(hwnd) && hwnd->iconic ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) { return Live(hwnd) && hwnd->visible ? TRUE : FALSE; }

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL)
{
    // The rectangle and erase flag are ignored, so the whole window is marked. A null hwnd marks
    // every window in creation order.
    if (!hwnd) {
        for (HWND w : G().order)
            w->invalid = true;
        return TRUE;
    }
    if (!Live(hwnd)) return FALSE;
    hwnd->invalid = true;
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    if (!Live(hwnd)) return FALSE;
    hwnd->invalid = false;
    return TRUE;
}

// Active and foreground are the same window here.
HWND GetActiveWindow() { return G().active; }
HWND GetForegroundWindow() { return G().active; }

BOOL SetForegroundWindow(HWND hwnd)
{
    for (auto& [key, remote] : G().remotes) {
        // A placeholder forwards a raise request with SW_SHOW.
        if (remote.get() != hwnd) continue;
        platform::windowtable::RequestRaise(remote->remoteFile, SW_SHOW);
        return TRUE;
    }
    if (!Live(hwnd)) return FALSE;
    // The back-end raise comes before activation, so the activation messages arrive after it.
    if (hwnd->native) platform::GetBackend().RaiseNativeWindow(hwnd->native);
    Activate(hwnd);
    return TRUE;
}

HWND GetFocus() { return G().focus; }

HWND SetFocus(HWND hwnd)
{
    HWND old = G().focus;
    // A dead handle changes nothing and returns null. Null clears focus, with WM_KILLFOCUS to the
    // old holder; activation is untouched.
    if (hwnd && !Live(hwnd)) return nullptr;
    if (old == hwnd) return old;
    G().focus = hwnd;
    if (Live(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (Live(hwnd)) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetLastActivePopup(HWND hwnd)
{
    if (!Live(hwnd)) return hwnd;  // a remote window is its own last pop-up
    // The last visible pop-up child in creation order, or hwnd itself when there is none.
    HWND last = hwnd;
    for (HWND w : G().order)
        if (Live(w) && w->parent == hwnd && (w->style & WS_POPUP) && w->visible) last = w;
    return last;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    // Class names compare case-insensitively and titles exactly; a null or integer class name, or
    // a null title, matches anything.
    auto matches = [&](const std::string& cls, const std::string& title) {
        if (className && !IS_INTRESOURCE(className) && ::strcasecmp(cls.c_str(), className) != 0) return false;
        if (windowName && title != windowName) return false;
        return true;
    };
    for (HWND w : G().order)
        if (Live(w) && !(w->style & WS_CHILD) && matches(w->className, w->title)) return w;

    // Other processes' windows, from their entries in the window table.
    platform::windowtable::OtherWindow other;
    if (!platform::windowtable::FindOther(matches, &other)) return nullptr;
    // Placeholders are cached by entry path, so repeated finds return one stable handle whose
    // class and title stay as first found.
    auto& remote = G().remotes[other.path];
    if (!remote) {
        remote = std::make_unique<Window>();
        remote->remote = true;
        remote->remotePid = other.pid;
        remote->remoteFile = other.path;
        remote->className = other.className;
        remote->title = other.title;
    }
    return remote.get();
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    if (!Live(hwnd)) return FALSE;
    hwnd->menu = menu;
    return TRUE;
}

HMENU GetMenu(HWND hwnd) { return Live(hwnd) ? hwnd->menu : nullptr; }

int GetSystemMetrics(int index)
{
    int w = 0, h = 0;
    platform::GetBackend().ScreenSize(w, h);
    // Only the screen size is known; every other metric reads 0.
    switch (index) {
    case SM_CXSCREEN: return w;
    case SM_CYSCREEN: return h;
    default: return 0;
    }
}

HGDIOBJ GetStockObject(int object)
{
    static GdiObject objects[20];
    // Indices 0..19 map to fixed slots of one static array, so an index always gives the same
    // handle; other indices give null.
    if (object < 0 || object >= 20) return nullptr;
    objects[object].kind = object;
    return &objects[object];
}

}  // namespace win32

namespace platform {

// Null for dead handles and for child windows, which have no back-end window.
void* NativeWindowOf(win32::HWND hwnd) { return Live(hwnd) ? hwnd->native : nullptr; }

void PresentFrame(win32::HWND hwnd, int width, int height, const std::uint32_t* pixels, int pitchPixels)
{
    FrameView frame;
    frame.width = width;
    frame.height = height;
    frame.format = FrameFormat::Xrgb8888;
    frame.pixels = pixels;
    // The pitch is converted from pixels to bytes at 4 per Xrgb8888 pixel; for example, 640
    // becomes 2560.
    frame.pitchBytes = pitchPixels * 4;
    PresentFrame(hwnd, frame);
}

void PresentFrame(win32::HWND hwnd, const FrameView& frame)
{
    // Frames for dead or child windows, empty frames, and indexed frames without a palette are
    // dropped silently.
    if (!Live(hwnd) || !hwnd->native || !frame.pixels || frame.width <= 0 || frame.height <= 0) return;
    if (frame.format == FrameFormat::Index8 && !frame.palette) return;
    GetBackend().Present(hwnd->native, frame);
}

bool SetFullScreen(win32::HWND hwnd, bool fullScreen)
{
    // The flag is recorded only for top-level windows, and only after the back-end call.
    if (!Live(hwnd) || !hwnd->native) return false;
    GetBackend().SetNativeFullScreen(hwnd->native, fullScreen);
    hwnd->fullScreen = fullScreen;
    return true;
}

bool IsFullScreen(win32::HWND hwnd) { return Live(hwnd) && hwnd->fullScreen; }

win32::HINSTANCE ProgramInstance()
{
    // A static object, so every call returns the same handle.
    static win32::Instance instance;
    return &instance;
}

}  // namespace platform
