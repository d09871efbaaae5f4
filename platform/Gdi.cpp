#include "platform/Gdi.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/Window.h"

namespace win32 {

struct DeviceContext {
    HWND window = nullptr;
};

namespace {

struct Contexts {
    std::mutex mutex;
    DeviceContext screen;
    std::map<HWND, std::unique_ptr<DeviceContext>> windows;
};

Contexts& C()
{
    static Contexts c;
    return c;
}

}  // namespace

HDC GetDC(HWND hwnd)
{
    if (!hwnd) return &C().screen;
    if (!IsWindow(hwnd)) return nullptr;
    std::lock_guard<std::mutex> lock(C().mutex);
    auto& dc = C().windows[hwnd];
    if (!dc) dc = std::make_unique<DeviceContext>();
    dc->window = hwnd;
    return dc.get();
}

int ReleaseDC(HWND, HDC dc) { return dc ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index)
{
    if (!dc) return 0;
    switch (index) {
    case BITSPIXEL: return 32;
    default: return 0;
    }
}

UINT GetSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*) { return 0; }

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    if (!dc || !metrics) return FALSE;
    *metrics = TEXTMETRICA{};
    metrics->tmHeight = 16;
    metrics->tmAscent = 13;
    metrics->tmDescent = 3;
    metrics->tmInternalLeading = 3;
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = 7;
    metrics->tmMaxCharWidth = 14;
    metrics->tmWeight = 700;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x80;
    metrics->tmBreakChar = 0x20;
    metrics->tmPitchAndFamily = TMPF_FIXED_PITCH | FF_SWISS;
    return TRUE;
}

}  // namespace win32
