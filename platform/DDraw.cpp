/*
 * Implements DirectDraw objects, surfaces and palettes in ordinary memory. A DirectDraw object
 * owns a shared DeviceState (window, cooperative level, display mode, primary) that each surface
 * it creates also holds through a shared_ptr, so surfaces can outlive their object. CreateSurface
 * builds a front surface and, for a flip chain, its back buffers; blits, unlocks and flips of the
 * shown primary convert its pixels to 32-bit RGB and hand them to PresentFrame. The test hooks at
 * the end inject failures per call kind, count calls, mark surfaces lost and read the newest
 * object's mode; Injected runs before most argument checks.
 */
#include "platform/DDraw.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/ComCounted.h"
#include "platform/Window.h"

namespace win32 {

// Distinct values so each QueryInterface can tell the three interfaces apart by equality.
const IID IID_IDirectDraw{0x100};
const IID IID_IDirectDrawSurface{0x101};
const IID IID_IDirectDrawPalette{0x102};

}  // namespace win32

namespace platform::ddraw {
namespace {

using namespace win32;

// A pending injected answer: the next `times` calls return `result`; times of 0 or less means none
// is pending.
struct Failure {
    HRESULT result = DD_OK;
    int times = 0;
};

// Both arrays are indexed by Call; G() allocates the instance once and never frees it, so it stays
// usable while other statics are torn down.
struct Global {
    Failure failures[static_cast<int>(Call::Count)];
    int counts[static_cast<int>(Call::Count)] = {};
};

// Shared by all three object kinds through ComCounted, raised in constructors and lowered in
// destructors.
int liveObjects = 0;

Global& G()
{
    static Global* g = new Global;
    return *g;
}

// Counts the call; the failure a test set up for it, or DD_OK.
HRESULT Injected(Call call)
{
    const int i = static_cast<int>(call);
    ++G().counts[i];
    Failure& f = G().failures[i];
    // Nothing pending: the call is counted and goes on.
    if (f.times <= 0) return DD_OK;
    // Each injected answer uses up one of the times; FailNext(Call::Lock, DDERR_WASSTILLDRAWING,
    // 2) fails two Locks, and the third proceeds.
    --f.times;
    return f.result;
}

class Surface;

// What the object and its surfaces share: the window, the level, the mode.
struct DeviceState {
    HWND window = nullptr;
    DWORD level = 0;
    DisplayMode mode;
    // Non-owning; the surface's destructor clears it so a new primary can be made.
    Surface* primary = nullptr;
};

// Only the newest DirectDraw object's state; being weak, it expires once that object and all its
// surfaces are released.
std::weak_ptr<DeviceState>& Current()
{
    static auto* current = new std::weak_ptr<DeviceState>;
    return *current;
}

// Every live surface, back buffers included, added by the Surface constructor and removed by its
// destructor; non-owning, walked by LoseSurfaces.
std::vector<Surface*>& Surfaces()
{
    static auto* surfaces = new std::vector<Surface*>;
    return *surfaces;
}

using Counted = ComCounted<liveObjects>;

class Palette final : public IDirectDrawPalette, private Counted {
public:
    // Without entries all 256 stay zero; with them exactly 256 are read.
    explicit Palette(const PALETTEENTRY* entries)
    {
        if (entries) std::copy(entries, entries + 256, entries_);
    }
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!(iid == IID_IUnknown || iid == IID_IDirectDrawPalette)) return DSERR_NOINTERFACE;
        *out = static_cast<IDirectDrawPalette*>(this);
        Add();
        return DD_OK;
    }
    DWORD AddRef() override { return Add(); }
    DWORD Release() override { return Drop(); }
    HRESULT GetEntries(DWORD, DWORD base, DWORD count, PALETTEENTRY* entries) override
    {
        // Writing count > 256 - base instead of base + count > 256 avoids unsigned overflow: base
        // 250 passes with count 6 and fails with 7. Flags are ignored.
        if (!entries || base >= 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
        std::copy(entries_ + base, entries_ + base + count, entries);
        return DD_OK;
    }
    HRESULT SetEntries(DWORD, DWORD base, DWORD count, const PALETTEENTRY* entries) override
    {
        if (!entries || base >= 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
        std::copy(entries, entries + count, entries_ + base);
        return DD_OK;
    }
    // The index must be below 256; Show passes a byte.
    std::uint32_t Colour(unsigned index) const
    {
        const PALETTEENTRY& e = entries_[index];
        // An explicit entry names a hardware index: the static colours,
        // black at 0 and white at 255.
        if (e.peFlags & PC_EXPLICIT) return (e.peRed | (unsigned(e.peGreen) << 8)) == 255 ? 0xFFFFFFu : 0u;
        // Packs as 0xRRGGBB: red 0x12, green 0x34, blue 0x56 give 0x123456.
        return (std::uint32_t(e.peRed) << 16) | (std::uint32_t(e.peGreen) << 8) | e.peBlue;
    }

private:
    PALETTEENTRY entries_[256] = {};
};

class Surface final : public IDirectDrawSurface, private Counted {
public:
    // Rows are padded to 4 bytes, 15-bit counting as 16: width 3 at 8 bits gives (3 + 3) / 4 * 4 =
    // 4 bytes, at 24 bits 9 bytes become 12. Pixels start zeroed.
    Surface(std::shared_ptr<DeviceState> device, int width, int height, int bits, DWORD caps)
        : device_(std::move(device)),
          width_(width),
          height_(height),
          bits_(bits),
          pitch_((width * (bits == 15 ? 16 : bits) / 8 + 3) / 4 * 4),
          caps_(caps),
          pixels_(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height), 0)
    {
        Surfaces().push_back(this);
    }
    // Releases what it holds, its palette and, for a chain front, each back buffer, whose front_
    // is cleared first so it no longer points at this surface.
    ~Surface() override
    {
        auto& all = Surfaces();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        // Frees the primary slot so CreateSurface can make another.
        if (device_->primary == this) device_->primary = nullptr;
        if (palette_) palette_->Release();
        for (Surface* back : backs_) {
            back->front_ = nullptr;
            back->Release();
        }
    }

    // The front takes over the reference the back was created with, and its destructor releases
    // it.
    void AttachBack(Surface* back)
    {
        back->front_ = this;
        backs_.push_back(back);
    }
    // A lost surface refuses Blt, Flip, Lock and SetPalette until Restore.
    void MarkLost() { lost_ = true; }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!(iid == IID_IUnknown || iid == IID_IDirectDrawSurface)) return DSERR_NOINTERFACE;
        *out = static_cast<IDirectDrawSurface*>(this);
        Add();
        return DD_OK;
    }
    DWORD AddRef() override { return Add(); }
    DWORD Release() override { return Drop(); }

    // Flags and effects are ignored: the copy is raw bytes with no raster operation.
    HRESULT Blt(RECT* destination, IDirectDrawSurface* source, RECT* sourceRect, DWORD, DDBLTFX*) override
    {
        if (const HRESULT e = Injected(Call::Blt)) return e;
        auto* src = static_cast<Surface*>(source);
        if (!src) return DDERR_INVALIDPARAMS;
        if (lost_ || src->lost_) return DDERR_SURFACELOST;
        if (locked_ || src->locked_) return DDERR_SURFACEBUSY;
        if (src->bits_ != bits_) return DDERR_UNSUPPORTED;
        const RECT d = destination ? *destination : RECT{0, 0, width_, height_};
        const RECT s = sourceRect ? *sourceRect : RECT{0, 0, src->width_, src->height_};
        // Both rectangles must be non-empty and lie within their surfaces; nothing is clipped.
        if (!Inside(d, width_, height_) || !Inside(s, src->width_, src->height_)) return DDERR_INVALIDPARAMS;
        const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
        const int bytes = Bytes();
        // A copy of the source first: a blit within one surface may overlap.
        const std::vector<std::uint8_t> from = src->pixels_;
        for (int y = 0; y < dh; ++y) {
            // Nearest-pixel scaling, sy = top + y * sh / dh, in 64 bits so the product cannot
            // overflow; stretching a 2-row source into 4 rows reads rows 0, 0, 1, 1.
            const int sy = s.top + static_cast<int>(static_cast<long long>(y) * sh / dh);
            std::uint8_t* out = Row(d.top + y) + static_cast<std::ptrdiff_t>(d.left) * bytes;
            const std::uint8_t* in = from.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(src->pitch_);
            for (int x = 0; x < dw; ++x) {
                const int sx = s.left + static_cast<int>(static_cast<long long>(x) * sw / dw);
                std::copy_n(in + static_cast<std::ptrdiff_t>(sx) * bytes, bytes,
                            out + static_cast<std::ptrdiff_t>(x) * bytes);
            }
        }
        // Only a primary that is not a back buffer is shown; blits onto back buffers wait for
        // Flip.
        if (IsShownFront()) Show();
        return DD_OK;
    }

    HRESULT Flip(IDirectDrawSurface* target, DWORD) override
    {
        if (const HRESULT e = Injected(Call::Flip)) return e;
        // Flipping to a named buffer is unsupported.
        if (target) return DDERR_INVALIDPARAMS;
        // Only a chain front has backs, so a back buffer or a plain surface answers
        // DDERR_NOTFLIPPABLE.
        if (backs_.empty()) return DDERR_NOTFLIPPABLE;
        if (lost_) return DDERR_SURFACELOST;
        if (locked_) return DDERR_SURFACEBUSY;
        for (Surface* back : backs_)
            if (back->locked_) return DDERR_SURFACEBUSY;
        // front <- back 1 <- back 2 ... <- front
        std::vector<std::uint8_t> first = std::move(pixels_);
        // The buffers move rather than copy: with two backs the front takes back 1's pixels, back
        // 1 takes back 2's, and back 2 takes the old front's.
        pixels_ = std::move(backs_[0]->pixels_);
        for (std::size_t i = 0; i + 1 < backs_.size(); ++i)
            backs_[i]->pixels_ = std::move(backs_[i + 1]->pixels_);
        backs_.back()->pixels_ = std::move(first);
        Show();
        return DD_OK;
    }

    // Only the first back buffer is returned, whatever other caps are asked for.
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) override
    {
        if (!caps || !out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || backs_.empty()) return DDERR_NOTFOUND;
        backs_[0]->AddRef();
        *out = backs_[0];
        return DD_OK;
    }

    HRESULT GetSurfaceDesc(DDSURFACEDESC* d) override
    {
        if (!d) return DDERR_INVALIDPARAMS;
        Describe(*d);
        // The pixel address is handed out by Lock alone.
        d->lpSurface = nullptr;
        return DD_OK;
    }

    HRESULT IsLost() override { return lost_ ? DDERR_SURFACELOST : DD_OK; }

    // Flip refuses while any chain member is locked, so the pointer handed out stays this
    // surface's pixels until Unlock.
    HRESULT Lock(RECT* rect, DDSURFACEDESC* d, DWORD, void*) override
    {
        if (const HRESULT e = Injected(Call::Lock)) return e;
        // Partial locks are rejected; flags and event are ignored.
        if (!d || rect) return DDERR_INVALIDPARAMS;
        if (lost_) return DDERR_SURFACELOST;
        if (locked_) return DDERR_SURFACEBUSY;
        locked_ = true;
        Describe(*d);
        d->dwFlags |= DDSD_LPSURFACE;
        d->lpSurface = pixels_.data();
        return DD_OK;
    }

    HRESULT Unlock(void*) override
    {
        if (!locked_) return DDERR_NOTLOCKED;
        locked_ = false;
        // Unlocking the shown primary presents what was drawn into it.
        if (IsShownFront()) Show();
        return DD_OK;
    }

    HRESULT Restore() override
    {
        // Clears lost on this surface and, for a chain front, on its backs; pixels stay as they
        // were.
        if (const HRESULT e = Injected(Call::Restore)) return e;
        lost_ = false;
        for (Surface* back : backs_)
            back->lost_ = false;
        return DD_OK;
    }

    HRESULT SetPalette(IDirectDrawPalette* palette) override
    {
        if (const HRESULT e = Injected(Call::SetPalette)) return e;
        if (lost_) return DDERR_SURFACELOST;
        if (bits_ != 8) return DDERR_UNSUPPORTED;
        // AddRef before Release, so setting the same palette again cannot free it in between.
        if (palette) palette->AddRef();
        if (palette_) palette_->Release();
        // The palette must be one made by CreatePalette; null detaches.
        palette_ = static_cast<Palette*>(palette);
        return DD_OK;
    }

    // *out is set before the check, so with no palette it is null alongside DDERR_NOTFOUND.
    HRESULT GetPalette(IDirectDrawPalette** out) override
    {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = palette_;
        if (!palette_) return DDERR_NOTFOUND;
        palette_->AddRef();
        return DD_OK;
    }

private:
    // Half-open: right and bottom may equal the size, so {0, 0, 640, 480} fits a 640 x 480
    // surface.
    static bool Inside(const RECT& r, int width, int height)
    {
        return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left < r.right &&
               r.top < r.bottom;
    }
    // 15-bit pixels take 2 bytes.
    int Bytes() const { return bits_ == 15 ? 2 : bits_ / 8; }
    std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_); }
    // A primary's back buffers have front_ set, so only a chain front or a lone primary is shown.
    bool IsShownFront() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) && !front_; }

    // Overwrites dwFlags; Lock then adds DDSD_LPSURFACE.
    void Describe(DDSURFACEDESC& d) const
    {
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH;
        d.dwWidth = static_cast<DWORD>(width_);
        d.dwHeight = static_cast<DWORD>(height_);
        d.lPitch = pitch_;
        d.dwBitCount = static_cast<DWORD>(bits_);
        d.dwBackBufferCount = static_cast<DWORD>(backs_.size());
        d.ddsCaps.dwCaps = caps_;
    }

    // Shows the front surface in the cooperative window.
    void Show()
    {
        HWND window = device_->window;
        // Nothing is shown without a cooperative window that still exists.
        if (!window || !IsWindow(window)) return;
        std::vector<std::uint32_t> frame(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* in = Row(y);
            std::uint32_t* out = frame.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
            for (int x = 0; x < width_; ++x) {
                std::uint32_t c;
                if (bits_ == 8) {
                    // Without a palette, index i becomes grey i * 0x010101, so 0x80 gives
                    // 0x808080.
                    c = palette_ ? palette_->Colour(in[x]) : in[x] * 0x010101u;
                } else if (bits_ == 16 || bits_ == 15) {
                    const std::uint32_t v = in[2 * x] | (std::uint32_t(in[2 * x + 1]) << 8);
                    // 15- and 16-bit data both decode as RGB 565; channels widen by repeating
                    // their top bits, so red 31 gives (31 << 3) | (31 >> 2) = 255.
                    const std::uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
                    c = (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
                } else {
                    const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(x) * Bytes();
                    // Bytes are stored blue, green, red; a 32-bit pixel's fourth byte is not read.
                    c = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
                }
                out[x] = c;
            }
        }
        // The frame is tightly packed, so its row length is the width.
        platform::PresentFrame(window, width_, height_, frame.data(), width_);
    }

    std::shared_ptr<DeviceState> device_;
    int width_, height_, bits_, pitch_;
    DWORD caps_;
    std::vector<std::uint8_t> pixels_;
    bool lost_ = false;
    bool locked_ = false;
    Palette* palette_ = nullptr;
    std::vector<Surface*> backs_;  // a flip chain's back buffers, each holding one reference
    Surface* front_ = nullptr;     // a back buffer's front
};

class DirectDraw final : public IDirectDraw, private Counted {
public:
    // Each new object becomes the one CurrentDisplayMode reports.
    DirectDraw() : state_(std::make_shared<DeviceState>()) { Current() = state_; }
    // Destruction takes the window out of full screen if a mode is still set.
    ~DirectDraw() override { RestoreDisplayMode(); }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!(iid == IID_IUnknown || iid == IID_IDirectDraw)) return DSERR_NOINTERFACE;
        *out = static_cast<IDirectDraw*>(this);
        Add();
        return DD_OK;
    }
    DWORD AddRef() override { return Add(); }
    DWORD Release() override { return Drop(); }

    HRESULT CreateSurface(DDSURFACEDESC* d, IDirectDrawSurface** out, IUnknown* outer) override
    {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (const HRESULT e = Injected(Call::CreateSurface)) return e;
        // Caps are required and aggregation is unsupported.
        if (!d || outer || !(d->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
        // SetCooperativeLevel must come first.
        if (!state_->level) return DDERR_NOCOOPERATIVELEVELSET;
        const DWORD caps = d->ddsCaps.dwCaps;
        const bool exclusive = state_->level & DDSCL_EXCLUSIVE;
        // The normal level's desktop is the palettised one these surfaces
        // were made for.
        const int bits = exclusive && state_->mode.set ? state_->mode.bits : 8;
        int width, height;
        // In exclusive mode with a mode set, a 640 x 480 x 16 mode gives a 640 x 480 16-bit
        // primary; otherwise the primary takes the client area at 8 bits.
        if (caps & DDSCAPS_PRIMARYSURFACE) {
            if (state_->primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
            if (exclusive && state_->mode.set) {
                width = state_->mode.width;
                height = state_->mode.height;
            } else {
                RECT r{};
                if (!state_->window || !GetClientRect(state_->window, &r)) return DDERR_INVALIDOBJECT;
                width = r.right - r.left;
                height = r.bottom - r.top;
            }
        } else {
            // Non-primary surfaces must give both dimensions.
            if ((d->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
            width = static_cast<int>(d->dwWidth);
            height = static_cast<int>(d->dwHeight);
        }
        // Every kind of surface is limited to 1 to 4096 per side.
        if (width < 1 || height < 1 || width > 4096 || height > 4096) return DDERR_INVALIDPARAMS;
        DWORD backCount = 0;
        if (caps & DDSCAPS_FLIP) {
            // A flip chain must be a complex primary with a back buffer count, in exclusive mode,
            // with 1 to 3 backs.
            if (!(caps & DDSCAPS_PRIMARYSURFACE) || !(caps & DDSCAPS_COMPLEX) || !(d->dwFlags & DDSD_BACKBUFFERCOUNT))
                return DDERR_INVALIDPARAMS;
            if (!exclusive) return DDERR_NOEXCLUSIVEMODE;
            backCount = d->dwBackBufferCount;
            if (backCount < 1 || backCount > 3) return DDERR_INVALIDPARAMS;
        }
        // The front never carries DDSCAPS_BACKBUFFER and the backs never DDSCAPS_FRONTBUFFER.
        auto* surface = new (std::nothrow) Surface(state_, width, height, bits, caps & ~DDSCAPS_BACKBUFFER);
        if (!surface) return DDERR_OUTOFMEMORY;
        for (DWORD i = 0; i < backCount; ++i) {
            auto* back = new (std::nothrow)
                Surface(state_, width, height, bits, (caps & ~DDSCAPS_FRONTBUFFER) | DDSCAPS_BACKBUFFER);
            if (!back) {
                // Releasing the front frees it together with the backs attached so far.
                surface->Release();
                return DDERR_OUTOFMEMORY;
            }
            surface->AttachBack(back);
        }
        // Recorded only once every buffer exists, so a failed chain leaves the slot free.
        if (caps & DDSCAPS_PRIMARYSURFACE) state_->primary = surface;
        *out = surface;
        return DD_OK;
    }

    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown* outer) override
    {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (const HRESULT e = Injected(Call::CreatePalette)) return e;
        // Only 8-bit palettes; aggregation is unsupported.
        if (outer || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
        if ((flags & DDPCAPS_INITIALIZE) && !entries) return DDERR_INVALIDPARAMS;
        // With DDPCAPS_INITIALIZE the entries must hold 256 colours.
        auto* palette = new (std::nothrow) Palette((flags & DDPCAPS_INITIALIZE) ? entries : nullptr);
        if (!palette) return DDERR_OUTOFMEMORY;
        *out = palette;
        return DD_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        if (const HRESULT e = Injected(Call::SetCooperativeLevel)) return e;
        const bool normal = flags & DDSCL_NORMAL, exclusive = flags & DDSCL_EXCLUSIVE;
        // Exactly one of normal and exclusive must be given; both or neither is invalid.
        if (normal == exclusive) return DDERR_INVALIDPARAMS;
        // Exclusive mode also needs DDSCL_FULLSCREEN and a window.
        if (exclusive && (!(flags & DDSCL_FULLSCREEN) || !window)) return DDERR_INVALIDPARAMS;
        if (window && !IsWindow(window)) return DDERR_INVALIDPARAMS;
        // Runs before the window is replaced, so the window that went full screen is the one
        // restored.
        if (normal) RestoreDisplayMode();
        state_->window = window;
        state_->level = flags;
        state_->mode.exclusive = exclusive;
        return DD_OK;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) override
    {
        if (const HRESULT e = Injected(Call::SetDisplayMode)) return e;
        if (!(state_->level & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
        if (width < 1 || height < 1 || width > 4096 || height > 4096) return DDERR_INVALIDMODE;
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return DDERR_INVALIDMODE;
        state_->mode.width = static_cast<int>(width);
        state_->mode.height = static_cast<int>(height);
        state_->mode.bits = static_cast<int>(bits);
        // Only the first mode set goes full screen; later mode changes leave the window as it is.
        if (!state_->mode.set && state_->window) platform::SetFullScreen(state_->window, true);
        state_->mode.set = true;
        return DD_OK;
    }

    HRESULT RestoreDisplayMode() override
    {
        // Leaves full screen only for a set mode with a live window; it always succeeds.
        if (state_->mode.set && state_->window && IsWindow(state_->window))
            platform::SetFullScreen(state_->window, false);
        state_->mode.set = false;
        return DD_OK;
    }

    // Succeeds without doing anything.
    HRESULT FlipToGDISurface() override { return DD_OK; }

private:
    std::shared_ptr<DeviceState> state_;
};

}  // namespace

// Out-of-range calls are ignored; a new setting replaces any failures still pending for that call.
void FailNext(Call call, HRESULT result, int times)
{
    const int i = static_cast<int>(call);
    if (i < 0 || i >= static_cast<int>(Call::Count)) return;
    G().failures[i] = Failure{result, times};
}

// Back buffers are marked too; Restore on a front clears its whole chain.
void LoseSurfaces()
{
    for (Surface* s : Surfaces())
        s->MarkLost();
}

// Live object counts and lost flags are left untouched.
void Reset()
{
    for (auto& f : G().failures)
        f = Failure{};
    for (int& c : G().counts)
        c = 0;
}

int CallCount(Call call)
{
    const int i = static_cast<int>(call);
    // Out-of-range calls count 0.
    return i >= 0 && i < static_cast<int>(Call::Count) ? G().counts[i] : 0;
}

int LiveObjects() { return liveObjects; }

DisplayMode CurrentDisplayMode()
{
    // Once the newest object and all its surfaces are released this gives the default mode; an
    // older object still alive is not consulted.
    if (auto state = Current().lock()) return state->mode;
    return {};
}

}  // namespace platform::ddraw

namespace win32 {

// Only the default driver without aggregation; the new object starts with the one reference that
// goes to the caller.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** out, IUnknown* outer)
{
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (driver || outer) return DDERR_INVALIDPARAMS;
    auto* object = new (std::nothrow) platform::ddraw::DirectDraw;
    if (!object) return DDERR_OUTOFMEMORY;
    *out = object;
    return DD_OK;
}

}  // namespace win32
