// DirectInput, shaped like DINPUT.DLL of DirectX 5: the DirectInput
// object, devices in the first and second generation (IDirectInputDeviceA,
// IDirectInputDevice2A) for the system mouse, the system keyboard and game
// devices, with buffered data, immediate state, acquisition and loss, and
// the force-feedback enumeration (no device has effects, so none is ever
// enumerated or created).
//
// The system mouse runs over the back-end's relative motion: every motion
// event adds one record per axis that moved (X before Y, the motion since
// the previous event), buttons add a record each, the wheel a Z record of
// 120 per notch. Records collect only while the device is acquired and
// only up to its buffer size (DIPROP_BUFFERSIZE; 0 means no buffered
// data); the oldest ones give way and the next read answers
// DI_BUFFEROVERFLOW. The keyboard's state is the layer's key state; the
// game device is the back-end's first controller (SDL joystick), its axes
// scaled to the range set with DIPROP_RANGE. Cooperative levels are
// accepted as given (all input is background input here).
//
// Loss: LoseDevices (headless tests, or anything that takes the input
// away) unacquires every acquired device; its reads and polls answer
// DIERR_INPUTLOST until it is acquired again (or unacquired: then
// DIERR_NOTACQUIRED, as for a device never acquired).
#pragma once

#include <cstdint>

#include "platform/Win32Types.h"
#include "platform/mm/DSound.h"

namespace win32 {

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using REFGUID = const GUID&;
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_Joystick;
extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
// Property ids (compared by value).
extern const GUID DIPROP_BUFFERSIZE;
extern const GUID DIPROP_RANGE;

extern const IID IID_IDirectInputA;
extern const IID IID_IDirectInputDeviceA;
extern const IID IID_IDirectInputDevice2A;

constexpr DWORD DIRECTINPUT_VERSION = 0x0500;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;  // also: already acquired, property unchanged
constexpr HRESULT DI_BUFFEROVERFLOW = 1;
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047E);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DIERR_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT DIERR_GENERIC = static_cast<HRESULT>(0x80004005);
constexpr HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001E);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000C);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AA);
constexpr HRESULT DIERR_NOTBUFFERED = static_cast<HRESULT>(0x80040207);

constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

constexpr DWORD DIDEVTYPE_DEVICE = 1;
constexpr DWORD DIDEVTYPE_MOUSE = 2;
constexpr DWORD DIDEVTYPE_KEYBOARD = 3;
constexpr DWORD DIDEVTYPE_JOYSTICK = 4;
constexpr DWORD GET_DIDEVICE_TYPE(DWORD devType) { return devType & 0xFF; }

constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;

constexpr DWORD DIENUM_STOP = 0;
constexpr DWORD DIENUM_CONTINUE = 1;
constexpr DWORD DIGDD_PEEK = 1;

constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
constexpr DWORD DIMOFS_BUTTON0 = 12;
constexpr DWORD DIMOFS_BUTTON1 = 13;
constexpr DWORD DIMOFS_BUTTON2 = 14;
constexpr DWORD DIMOFS_BUTTON3 = 15;

struct DIDEVICEOBJECTDATA {
    DWORD dwOfs = 0;
    DWORD dwData = 0;  // an axis's motion as a signed 32-bit number
    DWORD dwTimeStamp = 0;
    DWORD dwSequence = 0;
};

struct DIMOUSESTATE {
    LONG lX, lY, lZ;
    BYTE rgbButtons[4];
};
struct DIJOYSTATE {
    LONG lX, lY, lZ, lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[32];
};
static_assert(sizeof(DIMOUSESTATE) == 16);
static_assert(sizeof(DIJOYSTATE) == 80);

struct DIOBJECTDATAFORMAT;
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;  // 16 mouse, 256 keyboard, 80 game device
    DWORD dwNumObjs;
    const DIOBJECTDATAFORMAT* rgodf;
};
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIJoystick;

struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};
struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    char tszInstanceName[260];
    char tszProductName[260];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};

struct IDirectInputEffect {
    virtual ~IDirectInputEffect() = default;
    virtual DWORD AddRef() = 0;
    virtual DWORD Release() = 0;
};
using LPDIENUMCREATEDEFFECTOBJECTSCALLBACK = BOOL (*)(IDirectInputEffect* effect, void* ref);

struct IDirectInputDeviceA {
    virtual DWORD AddRef() = 0;
    virtual DWORD Release() = 0;
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // `size` is the caller's state size (the data format's).
    virtual HRESULT GetDeviceState(DWORD size, void* state) = 0;
    // `count` in: room in `data`; out: records taken (or waiting, when
    // `data` is null and the flags hold DIGDD_PEEK).
    virtual HRESULT GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) = 0;

protected:
    ~IDirectInputDeviceA() = default;
};

struct IDirectInputDevice2A : IDirectInputDeviceA {
    virtual HRESULT Poll() = 0;
    // No device holds effects: the callback is never called.
    virtual HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback, void* ref, DWORD flags) = 0;

protected:
    ~IDirectInputDevice2A() = default;
};

struct IDirectInputA {
    virtual DWORD AddRef() = 0;
    virtual DWORD Release() = 0;
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    // A device for GUID_SysMouse, GUID_SysKeyboard or GUID_Joystick (this
    // one only while the back-end has a controller).
    virtual HRESULT CreateDevice(REFGUID guid, IDirectInputDeviceA** device, void* outer) = 0;

protected:
    ~IDirectInputA() = default;
};

// Versions 0x0300 to 0x0500 are served; a later one answers
// DIERR_BETADIRECTINPUTVERSION, an earlier one DIERR_OLDDIRECTINPUTVERSION.
HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInputA** out, void* outer);

}  // namespace win32

namespace platform::dinput {

// Fed by the window layer as back-end input arrives.
void MouseMotion(int dx, int dy);
void MouseButton(int button, bool down);
void MouseWheel(int notches);

// Every acquired device is lost (see above).
void LoseDevices();
// Whether DirectInputCreateA succeeds (true by default; tests).
void SetAvailable(bool available);
// Devices alive now (tests check that releases balance).
int LiveDevices();

}  // namespace platform::dinput
