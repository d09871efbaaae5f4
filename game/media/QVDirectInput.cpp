#include "game/media/QVDirectInput.h"

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/QVCallJournal.h"
#include "platform/Debug.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/Window.h"

using namespace win32;

QVDirectInput theDirectInput;

namespace {

QVDirectInputServices services;

void ErrorBox(const char* text) { MessageBoxA(GetActiveWindow(), text, "Error", MB_OK | MB_ICONERROR); }

void ReleaseDevice(QVDirectInput& in)
{
    if (!in.lpDIDevice) return;
    if (in.ffEffects) in.ffEffects->ReleaseAllEffects(in.lpDIDevice);
    in.lpDIDevice->Unacquire();
    in.lpDIDevice->Release();
    in.lpDIDevice = nullptr;
}

// A read's recovery: a lost device is acquired again, one not acquired is
// reported to the debugger.
void Recover(IDirectInputDevice2A* device, HRESULT hr)
{
    if (hr == DIERR_INPUTLOST)
        device->Acquire();
    else if (hr == DIERR_NOTACQUIRED)
        OutputDebugStringA("Device not acquired!");
}

}  // namespace

void QVDirectInput::SetServices(const QVDirectInputServices* given)
{
    services = given != nullptr ? *given : QVDirectInputServices{};
}

const QVDirectInputServices& QVDirectInput::Services() { return services; }

void QVDirectInput::Init()
{
    QVCallJournal::Write("QVDirectInput::Init");
    if (FAILED(DirectInputCreateA(platform::ProgramInstance(), 0x0500, &lpDI, nullptr))) {
        lpDI = nullptr;
        ErrorBox("Failed to initialize DirectInput.");
        return;
    }
    ffEffects = new QVFFEffects();
    if (!CreateDevice()) {
        ErrorBox("Failed to initialize device.");
        return;
    }
    Acquire(true);
    if (deviceKind == Mouse) platform::input::SetRelativeMouse(true);
    if (theTitle && theTitle->scheduler && krTheActorPhase)
        theTitle->scheduler->insertFunc(krTheActorPhase, &QVDirectInput::Poll, this, this, 1, 1, "QVDirectInput::Poll");
}

void QVDirectInput::Shutdown()
{
    QVCallJournal::Write("QVDirectInput::Shutdown");
    if (theTitle && theTitle->scheduler) theTitle->scheduler->remove(this);
    if (lpDIDevice && deviceKind == Mouse) platform::input::SetRelativeMouse(false);
    ReleaseDevice(*this);
    if (lpDI) lpDI->Release();
    lpDI = nullptr;
    delete ffEffects;
    ffEffects = nullptr;
}

bool QVDirectInput::CreateDevice() { return SetupDevice(GUID_SysMouse); }

bool QVDirectInput::SetupDevice(const GUID& guid)
{
    if (!lpDI) return false;
    ReleaseDevice(*this);

    IDirectInputDeviceA* first = nullptr;
    if (FAILED(lpDI->CreateDevice(guid, &first, nullptr))) {
        OutputDebugStringA("Could not create IDirectInputDevice device");
        return false;
    }
    const HRESULT hr = first->QueryInterface(IID_IDirectInputDevice2A, reinterpret_cast<void**>(&lpDIDevice));
    first->Release();
    if (FAILED(hr)) {
        lpDIDevice = nullptr;
        OutputDebugStringA("Could not create IDirectInputDevice2 device");
        return false;
    }

    DIDEVICEINSTANCEA info;
    info.dwSize = sizeof info;
    lpDIDevice->GetDeviceInfo(&info);
    switch (GET_DIDEVICE_TYPE(info.dwDevType)) {
    case DIDEVTYPE_MOUSE:
        deviceKind = Mouse;
        lpDIDevice->SetDataFormat(&c_dfDIMouse);
        break;
    case DIDEVTYPE_KEYBOARD:
        deviceKind = Keyboard;
        lpDIDevice->SetDataFormat(&c_dfDIKeyboard);
        break;
    default:
        deviceKind = GameDevice;
        lpDIDevice->SetDataFormat(&c_dfDIJoystick);
        break;
    }

    const DWORD level = (deviceKind == GameDevice ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE) | DISCL_BACKGROUND;
    if (FAILED(lpDIDevice->SetCooperativeLevel(GetActiveWindow(), level))) {
        OutputDebugStringA("Failed to set game device cooperative level.\n");
        ReleaseDevice(*this);
        return false;
    }

    DIPROPDWORD buffer;
    buffer.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    buffer.dwData = 16;
    lpDIDevice->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph);
    if (deviceKind == GameDevice) {
        DIPROPRANGE range;
        range.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
        range.lMin = -320;
        range.lMax = 320;
        lpDIDevice->SetProperty(DIPROP_RANGE, &range.diph);
    }
    return true;
}

bool QVDirectInput::Acquire(bool on)
{
    if (!lpDIDevice) return false;
    if (!on) return SUCCEEDED(lpDIDevice->Unacquire());
    const HRESULT hr = lpDIDevice->Acquire();
    if (ffReady && ffEffects) ffEffects->StartEffects();
    return SUCCEEDED(hr);
}

void QVDirectInput::Poll(void* instance)
{
    auto* self = static_cast<QVDirectInput*>(instance);
    IDirectInputDevice2A* device = self ? self->lpDIDevice : nullptr;
    if (!device) return;
    device->Poll();
    if (self->deviceKind == Mouse) {
        DIDEVICEOBJECTDATA data[16];
        DWORD count = 16;
        const HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0);
        Recover(device, hr);
        if (SUCCEEDED(hr)) {
            long x = 0, y = 0;
            for (DWORD i = 0; i < count; ++i) {
                const long value = static_cast<LONG>(data[i].dwData);
                if (data[i].dwOfs == DIMOFS_X) x += value;
                if (data[i].dwOfs == DIMOFS_Y) y += value;
            }
            if (services.cursorMoved) services.cursorMoved(x, y);
        }
    } else if (self->deviceKind == Keyboard) {
        BYTE keys[256];
        Recover(device, device->GetDeviceState(sizeof keys, keys));
    } else {
        DIJOYSTATE state;
        Recover(device, device->GetDeviceState(sizeof state, &state));
    }
}

void QVDirectInput::DiscardMotion()
{
    if (lpDIDevice != nullptr && deviceKind == Mouse) {
        // A read of every record into nowhere empties the buffer.
        DWORD all = 0xFFFFFFFFu;
        Recover(lpDIDevice, lpDIDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &all, 0));
    }
    if (services.motionForgotten) services.motionForgotten();
}
