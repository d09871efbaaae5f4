/*
 * Supplies the display device entry points for three devices: a GDI DIB section, windowed
 * DirectDraw and full-screen DirectDraw. krBackendLoad fills the caller's function table for the
 * given type and returns a per-device record, which each entry reaches through its call record's
 * deviceData; krBackendUnload tears that record down. The screen rectangle chosen by SelectSize or
 * Open gives the size that buffers are made at and presents copy. DirectDraw keeps a
 * palettePending flag so a palette made while surfaces are missing or lost is attached later, and
 * it reports failed calls to a replaceable error hook.
 */
#include "framework/display/KrDisplayBackends.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrTitle.h"
#include "framework/display/KrColorTable.h"
#include "framework/display/KrStage.h"
#include "platform/Input.h"
#include "platform/Module.h"
#include "platform/Window.h"

using namespace win32;

KrBackendMode krBackendModeByConfiguration(int configuration)
{
    // Anything outside 5 to 17, configurations 2 to 4 included, falls back to 320x240 at 8 bits.
    if (configuration < 5 || configuration > 17) return KrBackendMode{320, 240, 8};
    if (configuration == 17) return KrBackendMode{1600, 1200, 8};
    static const int sizes[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    static const int bits[3] = {8, 16, 24};
    // Three depths per size: configuration 12 gives group 7 / 3 = 2, so 1024x768, and depth bits[7
    // % 3] = 16.
    int group = (configuration - 5) / 3;
    return KrBackendMode{sizes[group][0], sizes[group][1], bits[(configuration - 5) % 3]};
}

std::uint32_t krDibRowBytes(int width)
{
    if (width <= 0) return 0;
    // Eight-bit rows rounded up to whole 32-bit words: width 321 gives (2568 + 31) & ~31 = 2592
    // bits, which is 324 bytes, while width 320 stays at 320.
    return ((static_cast<std::uint32_t>(width) * 8 + 31) & ~31u) / 8;
}

std::uint32_t krDibImageSize(int width, int height)
{
    if (height <= 0) return 0;
    // A non-positive width or height gives 0.
    return krDibRowBytes(width) * static_cast<std::uint32_t>(height);
}

namespace {

// How often a blit, flip or lock that keeps failing is tried.
constexpr int kRetries = 64;

void emptyErrorHook(const char*, HRESULT) {}
// The hook starts empty rather than null, so reportFailure calls it without a check.
KrDirectDrawErrorHook g_errorHook = emptyErrorHook;

void reportFailure(const char* call, HRESULT result) { g_errorHook(call, result); }

// C and P recover the typed call record from the untyped argument each entry receives.
KrDeviceCall* C(void* record) { return static_cast<KrDeviceCall*>(record); }
KrDevicePaletteCall* P(void* record) { return static_cast<KrDevicePaletteCall*>(record); }

void setScreenRect(KrDeviceCall* call, int width, int height)
{
    call->screenRect[0] = 0;
    call->screenRect[1] = 0;
    call->screenRect[2] = width;
    call->screenRect[3] = height;
}

// The size by configuration, into the screen rectangle.
KrBackendMode sizeByConfiguration(KrDeviceCall* call)
{
    // Without an owner, configuration 0 selects 320x240.
    const KrBackendMode mode = krBackendModeByConfiguration(call->owner ? call->owner->configuration : 0);
    setScreenRect(call, mode.width, mode.height);
    return mode;
}

// Fills the table from 256 palette entries, as the engine device does.
void fillTable(KrColorTable* table, const PALETTEENTRY* entries)
{
    if (!table) return;
    KrColorData colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {entries[i].peRed, entries[i].peGreen, entries[i].peBlue, 0};
    // The update is followed by setBaseAndRange(0, 256), so the whole table becomes the window.
    table->update(colours, 256);
    table->setBaseAndRange(0, 256);
}

void readSystemPalette(PALETTEENTRY* entries)
{
    HDC dc = GetDC(nullptr);
    // The entries are read through the screen's device context.
    GetSystemPaletteEntries(dc, 0, 256, entries);
    ReleaseDC(nullptr, dc);
}

PALETTEENTRY tableEntry(const KrColorTable* table, int i, BYTE flags)
{
    const KrColorData* data = table->getData();
    // Entries past the table's count come out black with the given flags, so a short table still
    // yields all 256.
    if (!data || i >= table->getEntryCount()) return PALETTEENTRY{0, 0, 0, flags};
    return PALETTEENTRY{data[i].red, data[i].green, data[i].blue, flags};
}

bool hasColours(const KrColorTable* table) { return table && table->getData() && table->getEntryCount() > 0; }

// Copies the back buffer into locked surface memory row by row: the
// screen's width in bytes for the screen's height in rows, with the back
// buffer's row step and the surface's pitch (each kept inside both).
void copyRows(KrDeviceCall* call, const DDSURFACEDESC& d)
{
    vx_pixelmap* back = call->backBuffer;
    if (!back || !back->pixels || !d.lpSurface) return;
    // Each bound is clipped to the screen rectangle, the back buffer and the locked surface, so
    // neither side is overrun.
    const int width = std::min({call->screenRect[2], static_cast<int>(back->width), static_cast<int>(d.lPitch)});
    const int height = std::min({call->screenRect[3], static_cast<int>(back->height), static_cast<int>(d.dwHeight)});
    const auto* from = static_cast<const std::uint8_t*>(back->pixels);
    auto* to = static_cast<std::uint8_t*>(d.lpSurface);
    for (int y = 0; y < height; ++y)
        std::memcpy(to + static_cast<std::ptrdiff_t>(y) * d.lPitch,
                    from + static_cast<std::ptrdiff_t>(y) * back->row_bytes,
                    static_cast<std::size_t>(std::max(width, 0)));
}

// Null when no title is installed, which makes both Open entries fail.
const KrPlatformData* platformData() { return theTitle ? theTitle->platformData : nullptr; }

// ---- DIB section ----

KrDibRecord* dib(void* data) { return static_cast<KrDibRecord*>(data); }

void dibFree(KrDibRecord* rec)
{
    if (!rec) return;
    // Frees only the bitmap and its header; the palette, window and device context stay in the
    // record.
    if (rec->bitmap) DeleteObject(rec->bitmap);
    rec->bitmap = nullptr;
    delete rec->info;
    rec->info = nullptr;
}

int dibSelectSize(void* record)
{
    sizeByConfiguration(C(record));
    return 0;
}

int dibOpen(void* record)
{
    KrDeviceCall* call = C(record);
    KrDibRecord* rec = dib(call->deviceData);
    const KrPlatformData* pd = platformData();
    if (!call->owner || !rec || !pd) return 1;
    int width = 0, height = 0;
    // AdjustWindowRect grows the client size to the outer size for the style, so the client area
    // comes out at exactly width x height.
    call->owner->getSize(width, height);
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, pd->style, FALSE);
    HWND hwnd = CreateWindowExA(0, pd->className, pd->title, pd->style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, pd->instance, call->owner);
    if (!hwnd) return 1;
    call->owner->window = hwnd;
    // The device context is kept in both the owner and the record for later paints, presents and
    // palette selection.
    HDC dc = GetDC(hwnd);
    call->owner->deviceContext = dc;
    rec->window = hwnd;
    rec->deviceContext = dc;
    return 0;
}

int dibClose(void* record)
{
    KrDeviceCall* call = C(record);
    KrDibRecord* rec = dib(call->deviceData);
    if (call->owner && call->owner->window) {
        DestroyWindow(call->owner->window);
        call->owner->window = nullptr;
        if (rec) rec->window = nullptr;
    }
    if (call->owner) call->owner->deviceContext = nullptr;
    if (rec) rec->deviceContext = nullptr;
    return 0;
}

int dibHandleMessage(void* record)
{
    auto* call = static_cast<KrDeviceMessageCall*>(record);
    KrDibRecord* rec = dib(call->deviceData);
    if (!rec || !call->message) return 0;
    const KrEventRecord& m = *call->message;
    switch (m.message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        // The palette is selected only for the realise and the old one is put back before
        // EndPaint.
        HDC dc = BeginPaint(rec->window, &ps);
        if (rec->palette && dc) {
            HPALETTE old = SelectPalette(dc, rec->palette, FALSE);
            RealizePalette(dc);
            SelectPalette(dc, old, FALSE);
        }
        EndPaint(rec->window, &ps);
        return 0;
    }
    case WM_QUERYNEWPALETTE: {
        if (!rec->palette) return 0;
        // Realises into the owner's kept device context and invalidates, so the next paint uses
        // the new colours; 1 answers that a palette was realised.
        HDC dc = call->owner ? call->owner->deviceContext : nullptr;
        UnrealizeObject(rec->palette);
        HPALETTE old = SelectPalette(dc, rec->palette, FALSE);
        RealizePalette(dc);
        InvalidateRect(rec->window, nullptr, FALSE);
        SelectPalette(dc, old, FALSE);
        return 1;
    }
    case WM_PALETTECHANGED:
        // wParam names the window that changed the palette, so a change caused by this window
        // itself is ignored instead of repainting again.
        if (rec->palette && reinterpret_cast<HWND>(m.wParam) != rec->window) {
            UnrealizeObject(rec->palette);
            InvalidateRect(rec->window, nullptr, FALSE);
        }
        return 0;
    default: return 0;
    }
}

// The DIB takes the screen rectangle's size: the surface lays its back
// buffer of that size over the DIB's memory, so the two must agree (the
// owner's size differs from it for configurations 2 to 4).
int dibCreateBuffers(void* record)
{
    KrDeviceCall* call = C(record);
    KrDibRecord* rec = dib(call->deviceData);
    // CreateDIBSection is looked up at load; without it no buffers can be made.
    if (!rec || !rec->createDibSection) return 1;
    // An earlier bitmap is deleted first, so a repeated call replaces it.
    if (rec->bitmap) {
        DeleteObject(rec->bitmap);
        rec->bitmap = nullptr;
    }
    // The header block is allocated once and reused by later calls.
    if (!rec->info) rec->info = new (std::nothrow) KrDibInfo{};
    if (!rec->info) return 1;
    const int width = call->screenRect[2], height = call->screenRect[3];
    BITMAPINFOHEADER& h = rec->info->header;
    h = BITMAPINFOHEADER{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RGB;
    // For example, 320x240 gives 320 bytes a row times 240, which is 76800 bytes.
    h.biSizeImage = krDibImageSize(width, height);
    h.biClrUsed = 0;
    // With DIB_PAL_COLORS, these indices make each pixel value name an entry of the device
    // context's selected logical palette.
    for (int i = 0; i < 256; ++i)
        rec->info->indices[i] = static_cast<WORD>(i);
    void* pixels = nullptr;
    rec->bitmap = rec->createDibSection(rec->deviceContext, reinterpret_cast<const BITMAPINFO*>(rec->info),
                                        DIB_PAL_COLORS, &pixels, nullptr, 0);
    // The caller gets the DIB's bits, or null when creation failed.
    if (call->pixelMemory) *call->pixelMemory = rec->bitmap ? pixels : nullptr;
    return rec->bitmap ? 0 : 1;
}

int dibFreeBuffers(void* record)
{
    dibFree(dib(C(record)->deviceData));
    return 0;
}

int dibPresent(void* record)
{
    KrDeviceCall* call = C(record);
    KrDibRecord* rec = dib(call->deviceData);
    if (!rec || !rec->bitmap) return 1;
    // The DIB is selected into a memory context and copied to the window at the same coordinates,
    // after which the context gets its old bitmap back and is deleted.
    HDC memory = CreateCompatibleDC(rec->deviceContext);
    HBITMAP old = SelectObject(memory, rec->bitmap);
    const std::int32_t* r = call->screenRect;
    BitBlt(rec->deviceContext, r[0], r[1], r[2], r[3], memory, r[0], r[1], SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    return 0;
}

int dibFlip(void*)
{
    // Only flushes queued GDI work; the present already drew the frame.
    GdiFlush();
    return 0;
}

int dibSetPalette(void* record)
{
    KrDevicePaletteCall* call = P(record);
    KrDibRecord* rec = dib(call->deviceData);
    auto* table = static_cast<KrColorTable*>(call->argument);
    // Without colours, the old palette is kept.
    if (!rec || !hasColours(table)) return 1;
    if (rec->palette) {
        DeleteObject(rec->palette);
        rec->palette = nullptr;
    }
    struct {
        WORD palVersion;
        WORD palNumEntries;
        PALETTEENTRY entries[256];
    } logical;
    logical.palVersion = 0x300;
    logical.palNumEntries = 256;
    for (PALETTEENTRY& e : logical.entries)
        e = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
    const auto* asLog = reinterpret_cast<const LOGPALETTE*>(&logical);
    // An all-black palette realised on the screen clears the system palette.
    HDC screen = GetDC(nullptr);
    if (HPALETTE black = CreatePalette(asLog)) {
        HPALETTE old = SelectPalette(screen, black, FALSE);
        RealizePalette(screen);
        SelectPalette(screen, old, FALSE);
        DeleteObject(black);
    }
    if (GetSystemPaletteUse(screen) != SYSPAL_NOSTATIC) {
        // Half the reserved count goes to each end: with 20 reserved, entries 0-9 and 246-255 keep
        // the system colours and 10-245 come from the table.
        const int reserved = GetDeviceCaps(screen, NUMRESERVED) / 2;
        PALETTEENTRY system[256] = {};
        GetSystemPaletteEntries(screen, 0, 256, system);
        for (int i = 0; i < 256; ++i) {
            if (i < reserved || i > 255 - reserved)
                logical.entries[i] = PALETTEENTRY{system[i].peRed, system[i].peGreen, system[i].peBlue, 0};
            else
                logical.entries[i] = tableEntry(table, i, PC_NOCOLLAPSE);
        }
    } else {
        for (int i = 0; i < 256; ++i)
            logical.entries[i] = tableEntry(table, i, PC_NOCOLLAPSE);
        // Without static colours, all 256 come from the table except 0 and 255, which are forced
        // to black and white.
        logical.entries[0] = PALETTEENTRY{0, 0, 0, 0};
        logical.entries[255] = PALETTEENTRY{255, 255, 255, 0};
    }
    ReleaseDC(nullptr, screen);
    // The new palette stays selected and realised in the window's device context.
    rec->palette = CreatePalette(asLog);
    if (rec->palette && rec->deviceContext) {
        SelectPalette(rec->deviceContext, rec->palette, FALSE);
        RealizePalette(rec->deviceContext);
    }
    return 0;
}

int dibGetPalette(void* record)
{
    KrDevicePaletteCall* call = P(record);
    KrDibRecord* rec = dib(call->deviceData);
    if (!rec) return 0;
    PALETTEENTRY entries[256] = {};
    if (rec->palette)
        GetPaletteEntries(rec->palette, 0, 256, entries);
    else
        readSystemPalette(entries);
    fillTable(static_cast<KrColorTable*>(call->argument), entries);
    return 0;
}

int dibReleasePalette(void* record)
{
    KrDibRecord* rec = dib(P(record)->deviceData);
    if (rec && rec->palette) {
        DeleteObject(rec->palette);
        rec->palette = nullptr;
    }
    return 1;
}

// ---- DirectDraw, both modes ----

KrDirectDrawRecord* dd(void* data) { return static_cast<KrDirectDrawRecord*>(data); }

template <class T>
void releaseInterface(T*& p)
{
    if (p) p->Release();
    p = nullptr;
}

void unlockBack(KrDirectDrawRecord* rec)
{
    // Unlocks only a surface that is still locked.
    if (rec->locked && rec->back) rec->back->Unlock(nullptr);
    rec->locked = 0;
}

// Surface release by kind; a palette becomes pending.
void releaseSurfaces(KrDirectDrawRecord* rec)
{
    unlockBack(rec);
    releaseInterface(rec->back);
    releaseInterface(rec->primary);
    // The palette object survives; marking it pending makes the next surfaces receive it.
    if (rec->palette) rec->palettePending = 1;
}

bool restoreSurfaces(KrDirectDrawRecord* rec)
{
    if (rec->primary && FAILED(rec->primary->Restore())) return false;
    // When the back surface is the primary itself, one restore covers both.
    if (rec->back && rec->back != rec->primary && FAILED(rec->back->Restore())) return false;
    return true;
}

// Attaches a pending palette to the primary and then the back surface.
int attachPendingPalette(KrDirectDrawRecord* rec)
{
    if (!rec->palettePending || !rec->palette || !rec->primary) return 0;
    // A back surface that is the primary itself is not given the palette twice.
    IDirectDrawSurface* targets[2] = {rec->primary, rec->back != rec->primary ? rec->back : nullptr};
    // Pending until both took it: a surface that was lost is restored
    // and gets the palette on the next try.
    bool attached = true;
    for (IDirectDrawSurface* s : targets) {
        if (!s) continue;
        const HRESULT hr = s->SetPalette(rec->palette);
        // A lost surface is restored and the palette stays pending; any other failure is reported
        // and ends the attach with 1, still pending.
        if (hr == DDERR_SURFACELOST) {
            restoreSurfaces(rec);
            attached = false;
        } else if (FAILED(hr)) {
            reportFailure("SetPalette", hr);
            return 1;
        }
    }
    if (attached) rec->palettePending = 0;
    return 0;
}

void ddClose(KrDirectDrawRecord* rec, KrWindowStage* owner)
{
    // Shows the cursor again after ddOpen hid it.
    if (rec->window || rec->object) ShowCursor(TRUE);
    // The object's surfaces go with it.
    releaseSurfaces(rec);
    rec->palettePending = 0;
    if (rec->object) {
        // The display mode is restored before the object is released.
        rec->object->RestoreDisplayMode();
        releaseInterface(rec->object);
    }
    if (rec->window) DestroyWindow(rec->window);
    // The owner's window is cleared only when it is this device's window.
    if (owner && owner->window == rec->window) owner->window = nullptr;
    rec->window = nullptr;
    // Invalidating the whole desktop repaints whatever the window covered.
    InvalidateRect(nullptr, nullptr, TRUE);
}

int ddOpen(void* record)
{
    KrDeviceCall* call = C(record);
    KrDirectDrawRecord* rec = dd(call->deviceData);
    const KrPlatformData* pd = platformData();
    if (!call->owner || !rec || !pd) return 1;
    int width = 0, height = 0;
    call->owner->getSize(width, height);
    // The owner's size for now; a later SelectSize can replace it.
    setScreenRect(call, width, height);
    HWND hwnd = CreateWindowExA(0, pd->className, pd->title, WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                nullptr, pd->instance, call->owner);
    if (!hwnd) return 1;
    call->owner->window = hwnd;
    rec->window = hwnd;
    UpdateWindow(hwnd);
    ShowCursor(FALSE);
    // The window stays on failure; the Close entry destroys it.
    if (!rec->directDrawCreate) return 1;
    if (FAILED(rec->directDrawCreate(nullptr, &rec->object, nullptr))) {
        rec->object = nullptr;
        return 1;
    }
    return 0;
}

int ddClose(void* record)
{
    KrDeviceCall* call = C(record);
    if (KrDirectDrawRecord* rec = dd(call->deviceData)) ddClose(rec, call->owner);
    return 0;
}

// Creates or updates the palette; false when that failed.
bool storePalette(KrDirectDrawRecord* rec, PALETTEENTRY* entries)
{
    HRESULT hr;
    if (!rec->palette) {
        // The first call creates the palette from the entries; later calls rewrite the existing
        // one.
        hr = rec->object->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE, entries, &rec->palette, nullptr);
        if (FAILED(hr)) rec->palette = nullptr;
    } else {
        hr = rec->palette->SetEntries(0, 0, 256, entries);
    }
    // A failed creation has nulled the palette, so the name reported matches the call that failed.
    if (FAILED(hr)) reportFailure(rec->palette ? "SetEntries" : "CreatePalette", hr);
    return SUCCEEDED(hr);
}

int ddGetPalette(void* record)
{
    KrDevicePaletteCall* call = P(record);
    KrDirectDrawRecord* rec = dd(call->deviceData);
    if (!rec) return 0;
    PALETTEENTRY entries[256] = {};
    // Falls back to the system palette when there is no palette or reading it fails.
    if (!rec->palette || FAILED(rec->palette->GetEntries(0, 0, 256, entries))) readSystemPalette(entries);
    fillTable(static_cast<KrColorTable*>(call->argument), entries);
    return 0;
}

int ddReleasePalette(void* record)
{
    KrDirectDrawRecord* rec = dd(P(record)->deviceData);
    if (rec) releaseInterface(rec->palette);
    return 1;
}

// Locks the back surface for a present: the retry rule of each mode, then
// the copy. `fullScreen` restores lost surfaces and attaches a pending
// palette once locked.
int presentInto(KrDeviceCall* call, KrDirectDrawRecord* rec, bool fullScreen)
{
    if (!rec || !rec->back) return 1;
    // Up to 64 tries: a surface still drawing is tried again; a lost surface is restored only in
    // full screen and counts as a failure when windowed.
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        const HRESULT hr = rec->back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
        if (hr == DDERR_WASSTILLDRAWING) continue;
        if (fullScreen && hr == DDERR_SURFACELOST) {
            if (!restoreSurfaces(rec)) return 1;
            continue;
        }
        if (FAILED(hr)) return 1;
        rec->locked = 1;
        // A lock that yields no memory is undone and fails.
        if (!d.lpSurface) {
            unlockBack(rec);
            return 1;
        }
        // The palette is attached while the back surface is locked, before the copy.
        if (fullScreen) attachPendingPalette(rec);
        copyRows(call, d);
        rec->back->Unlock(d.lpSurface);
        rec->locked = 0;
        return 0;
    }
    return 1;
}

// Blits or flips until it works: a lost surface is restored first (a
// failed restore ends the tries), any other failure is tried again.
template <class Op>
void retry(KrDirectDrawRecord* rec, const char* name, Op op)
{
    // Failures other than a lost surface are tried again silently.
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        const HRESULT hr = op();
        if (SUCCEEDED(hr)) return;
        if (hr == DDERR_SURFACELOST && !restoreSurfaces(rec)) {
            reportFailure("Restore", hr);
            return;
        }
    }
    // After every try has failed, the report carries DDERR_GENERIC, not the last result.
    reportFailure(name, DDERR_GENERIC);
}

// ---- DirectDraw windowed ----

int ddwSelectSize(void* record)
{
    KrDeviceCall* call = C(record);
    KrDirectDrawRecord* rec = dd(call->deviceData);
    if (!rec || !rec->object) return 1;
    // The windowed device shares the desktop at the normal cooperative level.
    if (FAILED(rec->object->SetCooperativeLevel(rec->window, DDSCL_NORMAL))) return 1;
    sizeByConfiguration(call);
    return 0;
}

// The windowed back-end makes its primary and off-screen surfaces here,
// the off-screen one of the screen rectangle's size.
int ddwCreateBuffers(void* record)
{
    KrDeviceCall* call = C(record);
    // Windowed surfaces never hand out their memory; frames reach them only through the copy in
    // presentInto.
    if (call->pixelMemory) *call->pixelMemory = nullptr;
    KrDirectDrawRecord* rec = dd(call->deviceData);
    if (!rec || !rec->object) return 1;
    if (rec->back) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        rec->back->GetSurfaceDesc(&d);
        // A size change releases both surfaces, so both are remade at the new size.
        if (static_cast<int>(d.dwWidth) != call->screenRect[2] || static_cast<int>(d.dwHeight) != call->screenRect[3])
            releaseSurfaces(rec);
    }
    if (!rec->primary) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (FAILED(rec->object->CreateSurface(&d, &rec->primary, nullptr))) {
            rec->primary = nullptr;
            return 1;
        }
    }
    if (!rec->back) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = static_cast<DWORD>(call->screenRect[2]);
        d.dwHeight = static_cast<DWORD>(call->screenRect[3]);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        if (FAILED(rec->object->CreateSurface(&d, &rec->back, nullptr))) {
            rec->back = nullptr;
            // When the back surface cannot be made, the primary is released too.
            releaseSurfaces(rec);
            return 1;
        }
    }
    // A palette left pending by earlier releases is attached to the new surfaces.
    attachPendingPalette(rec);
    return 0;
}

int ddwFreeBuffers(void* record)
{
    if (KrDirectDrawRecord* rec = dd(C(record)->deviceData)) releaseSurfaces(rec);
    return 0;
}

int ddwPresent(void* record)
{
    KrDeviceCall* call = C(record);
    return presentInto(call, dd(call->deviceData), false);
}

int ddwFlip(void* record)
{
    KrDirectDrawRecord* rec = dd(C(record)->deviceData);
    if (!rec || !rec->primary) return 1;
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwROP = SRCCOPY;
    // Null rectangles name the whole of both surfaces.
    retry(rec, "Blt", [&] { return rec->primary->Blt(nullptr, rec->back, nullptr, DDBLT_ROP, &fx); });
    return 0;
}

int ddwSetPalette(void* record)
{
    KrDevicePaletteCall* call = P(record);
    KrDirectDrawRecord* rec = dd(call->deviceData);
    auto* table = static_cast<KrColorTable*>(call->argument);
    if (!rec || !hasColours(table) || !rec->object) return 1;
    PALETTEENTRY entries[256] = {};
    readSystemPalette(entries);
    for (int i = 0; i < 256; ++i) {
        // Entries 0-9 and 246-255 keep the system colours with their own flag, while 10-245 come
        // from the table.
        if (i < 10 || i > 245)
            entries[i].peFlags = 0x40;
        else
            entries[i] = tableEntry(table, i, PC_NOCOLLAPSE);
    }
    // When storing fails, the answer is still 0 and the palette is not marked pending.
    if (!storePalette(rec, entries)) return 0;
    // Pending until both surfaces take it; without a primary it waits for the next CreateBuffers.
    rec->palettePending = 1;
    if (!rec->primary) return 0;
    bool attached = true;
    // Attaches directly, so a lost surface is reported here rather than restored.
    for (IDirectDrawSurface* s : {rec->primary, rec->back}) {
        if (!s) continue;
        const HRESULT hr = s->SetPalette(rec->palette);
        if (FAILED(hr)) {
            reportFailure("SetPalette", hr);
            attached = false;
        }
    }
    if (attached) rec->palettePending = 0;
    return 0;
}

// ---- DirectDraw full screen ----

bool createSurfaces(KrDirectDrawRecord* rec, int kind, KrDeviceCall* call)
{
    // The kind is recorded even when creation fails.
    rec->kind = kind;
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (kind >= KrDirectDrawRecord::OneBackBuffer) {
        d.dwFlags |= DDSD_BACKBUFFERCOUNT;
        // One back buffer for OneBackBuffer, two for any higher kind.
        d.dwBackBufferCount = kind == KrDirectDrawRecord::OneBackBuffer ? 1 : 2;
        d.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    }
    if (FAILED(rec->object->CreateSurface(&d, &rec->primary, nullptr))) {
        rec->primary = nullptr;
        return false;
    }
    if (kind >= KrDirectDrawRecord::OneBackBuffer) {
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        // The back buffer is taken from the flipping chain of the primary.
        if (FAILED(rec->primary->GetAttachedSurface(&caps, &rec->back))) {
            rec->back = nullptr;
            return false;
        }
    } else {
        // A primary alone is drawn into directly.
        rec->primary->AddRef();
        // The extra reference taken above lets releaseSurfaces release back and primary
        // separately.
        rec->back = rec->primary;
    }
    // Full-screen surfaces never hand out their memory either.
    if (call->pixelMemory) *call->pixelMemory = nullptr;
    attachPendingPalette(rec);
    return true;
}

int ddfSelectSize(void* record)
{
    KrDeviceCall* call = C(record);
    KrDirectDrawRecord* rec = dd(call->deviceData);
    if (!rec || !rec->object) return 1;
    // Surfaces from an earlier mode are dropped at the normal level before exclusive mode is
    // requested again.
    rec->object->SetCooperativeLevel(rec->window, DDSCL_NORMAL);
    if (rec->primary) {
        rec->object->FlipToGDISurface();
        rec->object->RestoreDisplayMode();
        releaseSurfaces(rec);
    }
    const KrBackendMode mode = krBackendModeByConfiguration(call->owner ? call->owner->configuration : 0);
    constexpr DWORD exclusive = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_ALLOWMODEX;
    static_assert(exclusive == 0x53);
    if (FAILED(rec->object->SetCooperativeLevel(rec->window, exclusive))) return 1;
    setScreenRect(call, mode.width, mode.height);
    if (FAILED(rec->object->SetDisplayMode(static_cast<DWORD>(mode.width), static_cast<DWORD>(mode.height),
                                           static_cast<DWORD>(mode.bits))))
        return 1;
    // Surfaces released above are remade here: first a flipping chain with one back buffer, then a
    // primary alone.
    if (!rec->primary && !createSurfaces(rec, KrDirectDrawRecord::OneBackBuffer, call)) {
        releaseSurfaces(rec);
        if (!createSurfaces(rec, KrDirectDrawRecord::PrimaryOnly, call)) {
            releaseSurfaces(rec);
            // When both kinds fail, the record is left with no surfaces and kind None.
            rec->kind = KrDirectDrawRecord::None;
            return 1;
        }
    }
    return 0;
}

int ddfCreateBuffers(void* record)
{
    KrDeviceCall* call = C(record);
    if (call->pixelMemory) *call->pixelMemory = nullptr;
    KrDirectDrawRecord* rec = dd(call->deviceData);
    // Full-screen surfaces are made in SelectSize, so this entry only attaches a pending palette.
    return rec ? attachPendingPalette(rec) : 1;
}

int ddfPresent(void* record)
{
    KrDeviceCall* call = C(record);
    return presentInto(call, dd(call->deviceData), true);
}

int ddfFlip(void* record)
{
    KrDirectDrawRecord* rec = dd(C(record)->deviceData);
    if (!rec || !rec->primary) return 1;
    // A primary alone has nothing to flip: the present drew into it.
    if (rec->kind == KrDirectDrawRecord::PrimaryOnly) return 0;
    // Each flip moves to the next surface of the chain, for up to 64 tries.
    retry(rec, "Flip", [&] { return rec->primary->Flip(nullptr, 0); });
    return 0;
}

int ddfSetPalette(void* record)
{
    KrDevicePaletteCall* call = P(record);
    KrDirectDrawRecord* rec = dd(call->deviceData);
    auto* table = static_cast<KrColorTable*>(call->argument);
    if (!rec || !hasColours(table) || !rec->object) return 1;
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = tableEntry(table, i, PC_NOCOLLAPSE);
    // Entries 0 and 255 are fixed to black and red with PC_EXPLICIT, whatever the table holds.
    entries[0] = PALETTEENTRY{0, 0, 0, PC_EXPLICIT};
    entries[255] = PALETTEENTRY{255, 0, 0, PC_EXPLICIT};
    if (!storePalette(rec, entries)) return 1;
    rec->palettePending = 1;
    if (!rec->primary) return 0;
    // Without a primary the palette stays pending until SelectSize makes surfaces.
    return attachPendingPalette(rec);
}

}  // namespace

KrDirectDrawErrorHook krSetDirectDrawErrorHook(KrDirectDrawErrorHook hook)
{
    // Answers null while no hook was set, so passing the answer back restores the empty hook.
    KrDirectDrawErrorHook old = g_errorHook == emptyErrorHook ? nullptr : g_errorHook;
    g_errorHook = hook ? hook : emptyErrorHook;
    return old;
}

void* krBackendLoad(int type, KrDeviceFunc table[KrDisplaySurface::EntryCount])
{
    using S = KrDisplaySurface;
    if (type == S::DeviceDibSection) {
        auto* rec = new (std::nothrow) KrDibRecord{};
        if (!rec) return nullptr;
        // GDI32 is always there in a windowed program; looked up all the same.
        if (HMODULE gdi = GetModuleHandleA("GDI32"))
            rec->createDibSection = reinterpret_cast<KrCreateDibSection>(GetProcAddress(gdi, "CreateDIBSection"));
        table[S::SelectSize] = dibSelectSize;
        table[S::Open] = dibOpen;
        table[S::Close] = dibClose;
        table[S::HandleMessage] = dibHandleMessage;
        table[S::CreateBuffers] = dibCreateBuffers;
        table[S::FreeBuffers] = dibFreeBuffers;
        table[S::Present] = dibPresent;
        table[S::Flip] = dibFlip;
        table[S::SetPalette] = dibSetPalette;
        table[S::GetPalette] = dibGetPalette;
        table[S::ReleasePalette] = dibReleasePalette;
        return rec;
    }
    if (type != S::DeviceDirectDrawWindow && type != S::DeviceDirectDrawFullScreen) return nullptr;
    auto* rec = new (std::nothrow) KrDirectDrawRecord{};
    if (!rec) return nullptr;
    // A DDRAW module that is already loaded is used but not owned, so only a library loaded here
    // is freed at unload.
    HMODULE module = GetModuleHandleA("DDRAW");
    if (!module) {
        module = LoadLibraryA("DDRAW");
        rec->module = module;
    }
    // Without the entry point, directDrawCreate stays null and Open fails.
    if (module)
        rec->directDrawCreate = reinterpret_cast<LPDIRECTDRAWCREATE>(GetProcAddress(module, "DirectDrawCreate"));
    const bool full = type == S::DeviceDirectDrawFullScreen;
    table[S::SelectSize] = full ? ddfSelectSize : ddwSelectSize;
    table[S::Open] = ddOpen;
    table[S::Close] = ddClose;
    table[S::CreateBuffers] = full ? ddfCreateBuffers : ddwCreateBuffers;
    // Full screen supplies no FreeBuffers entry; that slot of the table is left as it was.
    if (!full) table[S::FreeBuffers] = ddwFreeBuffers;
    table[S::Present] = full ? ddfPresent : ddwPresent;
    table[S::Flip] = full ? ddfFlip : ddwFlip;
    table[S::SetPalette] = full ? ddfSetPalette : ddwSetPalette;
    table[S::GetPalette] = ddGetPalette;
    table[S::ReleasePalette] = ddReleasePalette;
    return rec;
}

void krBackendUnload(int type, void* deviceData, KrWindowStage* owner)
{
    using S = KrDisplaySurface;
    if (!deviceData) return;
    if (type == S::DeviceDibSection) {
        dibFree(dib(deviceData));
        // dibFree leaves the palette, so it is deleted here.
        if (KrDibRecord* rec = dib(deviceData); rec->palette) DeleteObject(rec->palette);
        delete dib(deviceData);
        return;
    }
    if (type != S::DeviceDirectDrawWindow && type != S::DeviceDirectDrawFullScreen) return;
    KrDirectDrawRecord* rec = dd(deviceData);
    if (rec->object) {
        // The display mode is restored before the close, which destroys the window.
        rec->object->FlipToGDISurface();
        rec->object->RestoreDisplayMode();
    }
    ddClose(rec, owner);
    // Released last, because ddClose keeps the palette for later surfaces.
    releaseInterface(rec->palette);
    if (rec->module) FreeLibrary(rec->module);
    rec->module = nullptr;
    rec->directDrawCreate = nullptr;
    delete rec;
}

int krDirectDrawPaint(KrDeviceMessageCall* call)
{
    // depth blocks a nested call made while a paint is in progress; it answers 0 without painting.
    static int depth = 0;
    if (!call || !call->owner || depth > 0) return 0;
    ++depth;
    PAINTSTRUCT ps{};
    BeginPaint(call->owner->window, &ps);
    // The stage paints between BeginPaint and EndPaint, which validates the window's update
    // region.
    KrWindowStage::paint(call->owner);
    EndPaint(call->owner->window, &ps);
    --depth;
    return 0;
}
