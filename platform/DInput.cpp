/*
 * Implements a DirectInput object and its devices inside the process. DirectInputCreateA hands out
 * a DirectInput whose CreateDevice makes Device objects for the mouse, the keyboard or a game
 * device. Every live Device sits in a shared registry (State); the event pump's MouseMotion,
 * MouseButton and MouseWheel calls fan out through it as buffered records and summed motion, and
 * LoseDevices marks acquired devices lost. A device needs SetDataFormat before Acquire, and
 * DIPROP_BUFFERSIZE before acquiring if it is to buffer. Reads first pump pending input through
 * PollInput, then answer from the device's own fields, the key state or the back-end's first
 * controller.
 */
#include "platform/DInput.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>

#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Input.h"

namespace win32 {

// Device, axis and property identifiers; CreateDevice and SetProperty match them by value with the
// GUID operator==.
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Joystick = {0x6F1D2B70, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_XAxis = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_YAxis = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ZAxis = {0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID DIPROP_BUFFERSIZE = {1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID DIPROP_RANGE = {4, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

const IID IID_IDirectInputA = {0x89521360};
const IID IID_IDirectInputDeviceA = {0x5944E680};
const IID IID_IDirectInputDevice2A = {0x5944E682};

// SetDataFormat checks only dwDataSize, so these three differ in practice only by the state size
// each device expects.
const DIDATAFORMAT c_dfDIMouse = {24, 16, 2, 16, 0, nullptr};
const DIDATAFORMAT c_dfDIKeyboard = {24, 16, 2, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick = {24, 16, 1, 80, 0, nullptr};

}  // namespace win32

namespace platform::dinput {
namespace {

using namespace win32;

class Device;

// Process-wide registry: `available` gates DirectInputCreateA, `devices` holds every Device from
// construction to destruction, and `sequence` numbers buffered records across all devices.
struct State {
    bool available = true;
    std::set<Device*> devices;
    DWORD sequence = 0;
};

// Created on first use and shared by every device and the free functions below.
State& S()
{
    static State state;
    return state;
}

class Device final : public IDirectInputDevice2A {
public:
    // Registering here and unregistering in the destructor keeps `devices` equal to the set of
    // live devices, which LiveDevices reports.
    explicit Device(DWORD type) : type_(type) { S().devices.insert(this); }
    ~Device() { S().devices.erase(this); }

    DWORD AddRef() override { return ++refs_; }
    // The creator holds the first reference (refs_ starts at 1); the call that drops the count to
    // zero deletes the device, and the returned value must not be used to touch it afterwards.
    DWORD Release() override
    {
        const DWORD left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return DIERR_INVALIDPARAM;
        // Both device interfaces and IUnknown resolve to this one object, each adding a reference
        // the caller must release.
        if (iid == IID_IDirectInputDeviceA || iid == IID_IDirectInputDevice2A || iid == IID_IUnknown) {
            AddRef();
            *out = static_cast<IDirectInputDevice2A*>(this);
            return DI_OK;
        }
        *out = nullptr;
        return DIERR_NOINTERFACE;
    }
    HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) override
    {
        if (!info) return DIERR_INVALIDPARAM;
        std::memset(info, 0, sizeof *info);
        info->dwSize = sizeof *info;
        info->dwDevType = type_;
        const GUID& g = type_ == DIDEVTYPE_MOUSE      ? GUID_SysMouse
                        : type_ == DIDEVTYPE_KEYBOARD ? GUID_SysKeyboard
                                                      : GUID_Joystick;
        info->guidInstance = info->guidProduct = g;
        const char* name = type_ == DIDEVTYPE_MOUSE ? "Mouse" : type_ == DIDEVTYPE_KEYBOARD ? "Keyboard" : "Joystick";
        std::strncpy(info->tszInstanceName, name, sizeof info->tszInstanceName - 1);
        std::strncpy(info->tszProductName, name, sizeof info->tszProductName - 1);
        return DI_OK;
    }
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override
    {
        if (!format) return DIERR_INVALIDPARAM;
        // The format cannot change while acquired; the size must match the device type, e.g. a
        // keyboard given a format with dwDataSize 16 is refused.
        if (acquired_) return DIERR_ACQUIRED;
        const DWORD want = type_ == DIDEVTYPE_MOUSE ? 16 : type_ == DIDEVTYPE_KEYBOARD ? 256 : 80;
        if (format->dwDataSize != want) return DIERR_INVALIDPARAM;
        formatSet_ = true;
        return DI_OK;
    }
    // The window is ignored; exactly one of exclusive/nonexclusive and exactly one of
    // foreground/background must be set, and an exclusive background keyboard is refused.
    HRESULT SetCooperativeLevel(HWND, DWORD flags) override
    {
        const DWORD excl = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
        const DWORD ground = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
        if (excl == 0 || excl == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE)) return DIERR_INVALIDPARAM;
        if (ground == 0 || ground == (DISCL_FOREGROUND | DISCL_BACKGROUND)) return DIERR_INVALIDPARAM;
        if (type_ == DIDEVTYPE_KEYBOARD && (flags & DISCL_EXCLUSIVE) && (flags & DISCL_BACKGROUND))
            return DIERR_UNSUPPORTED;
        return DI_OK;
    }
    HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override
    {
        if (!header) return DIERR_INVALIDPARAM;
        // Buffer size applies only to the whole device and only while unacquired; 0 turns
        // buffering off, so GetDeviceData answers DIERR_NOTBUFFERED.
        if (property == DIPROP_BUFFERSIZE) {
            if (acquired_) return DIERR_ACQUIRED;
            if (header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
            bufferSize_ = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
            return DI_OK;
        }
        // Range applies to game devices only, whatever dwHow says, and needs lMin below lMax;
        // GetDeviceState scales axes into it.
        if (property == DIPROP_RANGE) {
            if (type_ != DIDEVTYPE_JOYSTICK) return DIERR_UNSUPPORTED;
            const auto* r = reinterpret_cast<const DIPROPRANGE*>(header);
            if (r->lMin >= r->lMax) return DIERR_INVALIDPARAM;
            rangeMin_ = r->lMin;
            rangeMax_ = r->lMax;
            return DI_OK;
        }
        return DIERR_UNSUPPORTED;
    }
    // Acquiring again is harmless (DI_NOEFFECT); acquiring clears any earlier loss.
    HRESULT Acquire() override
    {
        if (!formatSet_) return DIERR_INVALIDPARAM;
        if (acquired_) return DI_NOEFFECT;
        acquired_ = true;
        lost_ = false;
        return DI_OK;
    }
    // Clears the lost flag even when not acquired, so a lost device that is unacquired reports
    // DIERR_NOTACQUIRED afterwards; pending records are dropped.
    HRESULT Unacquire() override
    {
        lost_ = false;
        if (!acquired_) return DI_NOEFFECT;
        acquired_ = false;
        records_.clear();
        return DI_OK;
    }
    HRESULT Poll() override { return acquired_ ? DI_NOEFFECT : Unusable(); }
    HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, void*, DWORD flags) override
    {
        return flags == 0 ? DI_OK : DIERR_INVALIDPARAM;
    }

    // Pumps input first so the answer includes events still waiting in the back-end.
    HRESULT GetDeviceState(DWORD size, void* state) override
    {
        if (!state) return DIERR_INVALIDPARAM;
        platform::PollInput();
        if (!acquired_) return Unusable();
        if (type_ == DIDEVTYPE_MOUSE) {
            if (size != sizeof(DIMOUSESTATE)) return DIERR_INVALIDPARAM;
            DIMOUSESTATE m{};
            // Mouse axes report motion accumulated by Add since the previous state read, then
            // reset to zero, so two reads with no motion between them give 0 the second time.
            m.lX = sumX_;
            m.lY = sumY_;
            m.lZ = sumZ_;
            for (int i = 0; i < 3; ++i)
                m.rgbButtons[i] = buttons_[i] ? 0x80 : 0;
            sumX_ = sumY_ = sumZ_ = 0;
            std::memcpy(state, &m, sizeof m);
            return DI_OK;
        }
        if (type_ == DIDEVTYPE_KEYBOARD) {
            if (size != 256) return DIERR_INVALIDPARAM;
            auto* keys = static_cast<BYTE*>(state);
            // Indexed by the input layer's virtual-key code, 0x80 for a key that is down.
            for (int vk = 0; vk < 256; ++vk)
                keys[vk] = platform::input::IsDownNow(vk) ? 0x80 : 0;
            return DI_OK;
        }
        if (size != sizeof(DIJOYSTATE)) return DIERR_INVALIDPARAM;
        DIJOYSTATE j{};
        const auto controllers = platform::GetBackend().Controllers();
        // With no controller the game state stays all zero.
        if (!controllers.empty()) {
            const ControllerState& c = controllers.front();
            auto scale = [&](int v) {
                // Maps -32768..32767 linearly onto rangeMin_..rangeMax_ in 64-bit arithmetic; with
                // range -1000..1000, v=0 gives -1000 + 32768*2000/65535 = 0 and v=32767 gives
                // 1000.
                const long long span = static_cast<long long>(rangeMax_) - rangeMin_;
                return static_cast<LONG>(rangeMin_ + (static_cast<long long>(v) + 32768) * span / 65535);
            };
            j.lX = scale(c.axes[0]);
            j.lY = scale(c.axes[1]);
            j.lZ = scale(c.axes[4]);
            j.lRx = scale(c.axes[2]);
            j.lRy = scale(c.axes[3]);
            j.lRz = scale(c.axes[5]);
            for (int i = 0; i < 4; ++i)
                j.rgdwPOV[i] = 0xFFFFFFFF;
            // Controller button bit b becomes button b, for the low 15 bits only.
            for (int b = 0; b < 15; ++b)
                j.rgbButtons[b] = (c.buttons >> b) & 1 ? 0x80 : 0;
        }
        std::memcpy(state, &j, sizeof j);
        return DI_OK;
    }

    HRESULT GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) override
    {
        // Checked before pumping: a null count or a wrong record size fails without touching the
        // device.
        if (!count || objectSize != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
        platform::PollInput();
        if (!acquired_) {
            *count = 0;
            return Unusable();
        }
        // Here *count is left as passed in.
        if (bufferSize_ == 0) return DIERR_NOTBUFFERED;
        // Taken before any removal, so the read that drains the buffer still reports the overflow.
        const HRESULT result = overflow_ ? DI_BUFFEROVERFLOW : DI_OK;
        // Example: 5 records waiting and *count 3 gives 3 records, leaves 2 queued and sets *count
        // to 3; a null data pointer without DIGDD_PEEK discards those records instead of copying
        // them.
        const DWORD n = std::min<DWORD>(*count, static_cast<DWORD>(records_.size()));
        if (data)
            for (DWORD i = 0; i < n; ++i)
                data[i] = records_[i];
        // A peek leaves both the records and the overflow flag for the next read.
        if (!(flags & DIGDD_PEEK)) {
            records_.erase(records_.begin(), records_.begin() + n);
            overflow_ = false;
        }
        *count = n;
        return result;
    }

    // Only an acquired mouse takes input; motion and buttons update the summed state even when
    // buffering is off.
    void Add(DWORD offset, DWORD value)
    {
        if (!acquired_ || type_ != DIDEVTYPE_MOUSE) return;
        if (bufferSize_ > 0) {
            DIDEVICEOBJECTDATA r;
            r.dwOfs = offset;
            r.dwData = value;
            r.dwTimeStamp = timeGetTime();
            // One counter shared by all devices, so sequence numbers rise across devices in event
            // order.
            r.dwSequence = ++S().sequence;
            records_.push_back(r);
            // Keeps the newest bufferSize_ records: with size 2, a third record pushes out the
            // oldest and marks overflow.
            while (records_.size() > bufferSize_) {
                records_.pop_front();
                overflow_ = true;
            }
        }
        // Reverses the DWORD conversion made by the callers, so a motion of -3 comes back as -3.
        const LONG v = static_cast<LONG>(value);
        if (offset == DIMOFS_X) sumX_ += v;
        if (offset == DIMOFS_Y) sumY_ += v;
        if (offset == DIMOFS_Z) sumZ_ += v;
        // Offsets BUTTON0..BUTTON2 map to indices 0..2; any non-zero value counts as pressed.
        if (offset >= DIMOFS_BUTTON0 && offset <= DIMOFS_BUTTON2) buttons_[offset - DIMOFS_BUTTON0] = value != 0;
    }
    // Only acquired devices are lost; unacquired ones keep their state.
    void Lose()
    {
        if (!acquired_) return;
        acquired_ = false;
        lost_ = true;
        records_.clear();
    }

private:
    // Distinguishes a device taken away by LoseDevices from one never acquired or explicitly
    // unacquired.
    HRESULT Unusable() const { return lost_ ? DIERR_INPUTLOST : DIERR_NOTACQUIRED; }

    // One of DIDEVTYPE_MOUSE, DIDEVTYPE_KEYBOARD or DIDEVTYPE_JOYSTICK, fixed at creation.
    DWORD type_;
    DWORD refs_ = 1;
    bool formatSet_ = false;
    bool acquired_ = false;
    bool lost_ = false;
    bool overflow_ = false;
    DWORD bufferSize_ = 0;
    LONG rangeMin_ = 0;
    // Default range 0..65535 is what scale uses until DIPROP_RANGE changes it.
    LONG rangeMax_ = 65535;
    // Oldest record at the front; bounded by bufferSize_ in Add.
    std::deque<DIDEVICEOBJECTDATA> records_;
    LONG sumX_ = 0, sumY_ = 0, sumZ_ = 0;
    bool buttons_[3] = {false, false, false};
};

// The destructor is private, so only Release can delete the object.
class DirectInput final : public IDirectInputA {
public:
    DWORD AddRef() override { return ++refs_; }
    DWORD Release() override
    {
        const DWORD left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return DIERR_INVALIDPARAM;
        if (iid == IID_IDirectInputA || iid == IID_IUnknown) {
            AddRef();
            *out = static_cast<IDirectInputA*>(this);
            return DI_OK;
        }
        *out = nullptr;
        return DIERR_NOINTERFACE;
    }
    HRESULT CreateDevice(REFGUID guid, IDirectInputDeviceA** device, void* outer) override
    {
        if (!device) return DIERR_INVALIDPARAM;
        *device = nullptr;
        // Aggregation is not supported.
        if (outer) return DIERR_NOINTERFACE;
        DWORD type = 0;
        if (guid == GUID_SysMouse)
            type = DIDEVTYPE_MOUSE;
        else if (guid == GUID_SysKeyboard)
            type = DIDEVTYPE_KEYBOARD;
        else if (guid == GUID_Joystick && !platform::GetBackend().Controllers().empty())
            type = DIDEVTYPE_JOYSTICK;
        else
            return DIERR_DEVICENOTREG;
        *device = new Device(type);
        return DI_OK;
    }

private:
    ~DirectInput() = default;
    DWORD refs_ = 1;
};

// Iterates a copy of the registry, so the loop stays valid even if a device is created or
// destroyed while it runs.
void ToMice(DWORD offset, DWORD value)
{
    const std::set<Device*> devices = S().devices;
    for (Device* d : devices)
        d->Add(offset, value);
}

}  // namespace

void MouseMotion(int dx, int dy)
{
    // Zero deltas add no record; X is reported before Y; negative values travel as their DWORD bit
    // pattern.
    if (dx) ToMice(DIMOFS_X, static_cast<DWORD>(dx));
    if (dy) ToMice(DIMOFS_Y, static_cast<DWORD>(dy));
}

void MouseButton(int button, bool down)
{
    // Buttons outside 0..2 are dropped; the value is 0x80 when pressed and 0 when released.
    if (button >= 0 && button <= 2) ToMice(DIMOFS_BUTTON0 + static_cast<DWORD>(button), down ? 0x80 : 0);
}

void MouseWheel(int notches)
{
    // 120 units per notch, e.g. -2 notches gives a Z record of -240.
    if (notches) ToMice(DIMOFS_Z, static_cast<DWORD>(notches * 120));
}

void LoseDevices()
{
    const std::set<Device*> devices = S().devices;
    for (Device* d : devices)
        d->Lose();
}

void SetAvailable(bool available) { S().available = available; }

// Counts every live device, acquired or not.
int LiveDevices() { return static_cast<int>(S().devices.size()); }

}  // namespace platform::dinput

namespace win32 {

// Checks run in order: null out, aggregation, version floor and ceiling, then availability; out is
// cleared before any failure that follows.
HRESULT DirectInputCreateA(HINSTANCE, DWORD version, IDirectInputA** out, void* outer)
{
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DIERR_NOINTERFACE;
    if (version < 0x0300) return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
    if (!platform::dinput::S().available) return DIERR_GENERIC;
    *out = new platform::dinput::DirectInput();
    return DI_OK;
}

}  // namespace win32
