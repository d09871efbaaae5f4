// The qel executable. Until the game's entry is in place it brings the
// platform up and down: it opens the main window, runs the message loop
// for a short while (or until the window is closed), and closes cleanly.
#include <cstdlib>
#include <cstring>

#include "platform/Platform.h"

namespace {

using namespace win32;

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// A test card, so a person can see that frames reach the window.
void PresentTestCard(HWND hwnd, DWORD tick)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return;
    static std::uint32_t pixels[640 * 480];
    const int fw = w < 640 ? w : 640, fh = h < 480 ? h : 480;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            std::uint32_t r = std::uint32_t(x * 255 / fw), g = std::uint32_t(y * 255 / fh);
            std::uint32_t b = (tick / 8) & 0xFF;
            pixels[y * fw + x] = (r << 16) | (g << 8) | b;
        }
    platform::PresentFrame(hwnd, fw, fh, pixels, fw);
}

}  // namespace

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    HINSTANCE instance = platform::ProgramInstance();
    platform::RegisterString(1, "Velmorro");
    platform::RegisterString(2, "Velmorrow");

    char className[9];
    char title[41];
    LoadStringA(instance, 1, className, sizeof className);
    LoadStringA(instance, 2, title, sizeof title);

    WNDCLASSA wc;
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWindowProc;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW());
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = className;
    if (!RegisterClassA(&wc)) {
        MessageBoxA(nullptr, "Could not register window class", "ERROR", MB_TASKMODAL);
        return 1;
    }
    RECT r{0, 0, 640, 480};
    const DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    AdjustWindowRect(&r, style, FALSE);
    HWND hwnd = CreateWindowExA(0, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);

    // QEL_RUN_MS bounds the run; headless runs default to two seconds of
    // virtual time so that a plain start ends by itself.
    long runMs = platform::IsHeadless() ? 2000 : 0;
    if (const char* v = std::getenv("QEL_RUN_MS")) runMs = std::strtol(v, nullptr, 10);
    const DWORD start = timeGetTime();

    MSG msg;
    int exitCode = 0;
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                exitCode = int(msg.wParam);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        DWORD now = timeGetTime();
        if (runMs > 0 && now - start >= DWORD(runMs) && IsWindow(hwnd)) DestroyWindow(hwnd);
        if (IsWindow(hwnd)) PresentTestCard(hwnd, now);
        platform::WaitUntil(now + 16);
    }
    return exitCode;
}
