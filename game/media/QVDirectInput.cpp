/*
 * Sets up DirectInput and one device for the process-wide reader, then reads the device in a
 * scheduled poll. Init creates DirectInput, the force-feedback helper and the system mouse,
 * acquires the mouse, turns on relative mouse mode and schedules Poll. Shutdown undoes these
 * steps. Poll replaces motionX and motionY with the sums of the mouse's buffered records and
 * counts the read. Keyboard and game-device states are read only to recover a lost device.
 * DiscardMotion empties the buffer and zeroes the movement.
 */
#include "game/media/QVDirectInput.h"

#include <algorithm>

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/QVCallJournal.h"
#include "platform/Debug.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/Window.h"

using namespace win32;

QVDirectInput processDirectInput;

namespace {

void ErrorBox(const char* text) { MessageBoxA(GetActiveWindow(), text, "Error", MB_OK | MB_ICONERROR); }

void ReleaseDevice(QVDirectInput& in)
{
    // Effects are released before the device is unacquired and released. The pointer is nulled so
    // that a second call does nothing.
    if (!in.device) return;
    if (in.ffEffects) in.ffEffects->ReleaseAllEffects(in.device);
    in.device->Unacquire();
    in.device->Release();
    in.device = nullptr;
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

// The poll's sums are small; the doubling, and its negation, stay within
// 32 bits.
std::int32_t ClampMotion(long v)
{
    // The bound is ±1073741823, so doubling gives at most ±2147483646, and negating that stays
    // within range.
    return static_cast<std::int32_t>(std::clamp<long>(v, -(INT32_MAX / 2), INT32_MAX / 2));
}

}  // namespace

void QVDirectInput::Init()
{
    QVCallJournal::Write("QVDirectInput::Init");
    // On failure directInput stays null, SetupDevice refuses, and no poll is scheduled.
    if (FAILED(DirectInputCreateA(platform::ProgramInstance(), 0x0500, &directInput, nullptr))) {
        directInput = nullptr;
        ErrorBox("Failed to initialize DirectInput.");
        return;
    }
    // The helper exists before any device, so ReleaseDevice can release effects.
    ffEffects = new QVFFEffects();
    if (!CreateDevice()) {
        ErrorBox("Failed to initialize device.");
        return;
    }
    Acquire(true);
    if (deviceKind == Mouse) platform::input::SetRelativeMouse(true);
    // Without a title, a scheduler and the actor phase, Poll is never scheduled and no movement is
    // read.
    if (theTitle && theTitle->scheduler && krTheActorPhase)
        theTitle->scheduler->insertFunc(krTheActorPhase, &QVDirectInput::Poll, this, this, 1, 1, "QVDirectInput::Poll");
}

void QVDirectInput::Shutdown()
{
    QVCallJournal::Write("QVDirectInput::Shutdown");
    // The poll is removed before the device is released, so it never runs on a released device.
    if (theTitle && theTitle->scheduler) theTitle->scheduler->remove(this);
    if (device && deviceKind == Mouse) platform::input::SetRelativeMouse(false);
    ReleaseDevice(*this);
    if (directInput) directInput->Release();
    directInput = nullptr;
    delete ffEffects;
    ffEffects = nullptr;
}

bool QVDirectInput::CreateDevice() { return SetupDevice(GUID_SysMouse); }

bool QVDirectInput::SetupDevice(const GUID& guid)
{
    if (!directInput) return false;
    // Releasing the current device first lets SetupDevice switch devices.
    ReleaseDevice(*this);

    IDirectInputDeviceA* first = nullptr;
    if (FAILED(directInput->CreateDevice(guid, &first, nullptr))) {
        OutputDebugStringA("Could not create IDirectInputDevice device");
        return false;
    }
    const HRESULT hr = first->QueryInterface(IID_IDirectInputDevice2A, reinterpret_cast<void**>(&device));
    // The first interface is released whatever the query returns; device holds its own reference.
    first->Release();
    if (FAILED(hr)) {
        device = nullptr;
        OutputDebugStringA("Could not create IDirectInputDevice2 device");
        return false;
    }

    DIDEVICEINSTANCEA info;
    info.dwSize = sizeof info;
    device->GetDeviceInfo(&info);
    // The device type picks both the data format and deviceKind, and deviceKind chooses Poll's
    // branch.
    switch (GET_DIDEVICE_TYPE(info.dwDevType)) {
    case DIDEVTYPE_MOUSE:
        deviceKind = Mouse;
        device->SetDataFormat(&c_dfDIMouse);
        break;
    case DIDEVTYPE_KEYBOARD:
        deviceKind = Keyboard;
        device->SetDataFormat(&c_dfDIKeyboard);
        break;
    default:
        deviceKind = GameDevice;
        device->SetDataFormat(&c_dfDIJoystick);
        break;
    }

    // Game devices are exclusive, the others nonexclusive; all are background, so reading
    // continues without focus.
    const DWORD level = (deviceKind == GameDevice ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE) | DISCL_BACKGROUND;
    if (FAILED(device->SetCooperativeLevel(GetActiveWindow(), level))) {
        OutputDebugStringA("Failed to set game device cooperative level.\n");
        ReleaseDevice(*this);
        return false;
    }

    DIPROPDWORD buffer;
    buffer.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    // Sixteen buffered records, which matches the array Poll reads into.
    buffer.dwData = 16;
    device->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph);
    if (deviceKind == GameDevice) {
        DIPROPRANGE range;
        range.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
        range.lMin = -320;
        range.lMax = 320;
        device->SetProperty(DIPROP_RANGE, &range.diph);
    }
    return true;
}

bool QVDirectInput::Acquire(bool on)
{
    if (!device) return false;
    if (!on) return SUCCEEDED(device->Unacquire());
    const HRESULT hr = device->Acquire();
    // Effects are started whatever the acquire returned, when ffReady is set.
    if (ffReady && ffEffects) ffEffects->StartEffects();
    return SUCCEEDED(hr);
}

void QVDirectInput::Poll(void* instance)
{
    auto* self = static_cast<QVDirectInput*>(instance);
    IDirectInputDevice2A* device = self ? self->device : nullptr;
    if (!device) return;
    device->Poll();
    if (self->deviceKind == Mouse) {
        DIDEVICEOBJECTDATA data[16];
        // count goes in as the capacity and comes back as the number of records read.
        DWORD count = 16;
        const HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0);
        Recover(device, hr);
        if (SUCCEEDED(hr)) {
            long x = 0, y = 0;
            for (DWORD i = 0; i < count; ++i) {
                // Relative motion is signed in dwData, so 0xFFFFFFFD becomes -3.
                const long value = static_cast<LONG>(data[i].dwData);
                if (data[i].dwOfs == DIMOFS_X) x += value;
                if (data[i].dwOfs == DIMOFS_Y) y += value;
            }
            // Each successful read replaces the movement rather than adding to it. A failed read
            // leaves the values and motionReads unchanged.
            self->motionX = x;
            self->motionY = y;
            ++self->motionReads;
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
    if (device != nullptr && deviceKind == Mouse) {
        // A read of every record into nowhere empties the buffer.
        DWORD all = 0xFFFFFFFFu;
        Recover(device, device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &all, 0));
    }
    motionX = motionY = 0;
    // The discard is counted even when no mouse is set up.
    ++motionDiscards;
}

// For example, dx 5 gives 10, and dy 5 gives -10 in ViewY.
std::int32_t QVDirectInput::ViewX(long dx) { return 2 * ClampMotion(dx); }

std::int32_t QVDirectInput::ViewY(long dy) { return -2 * ClampMotion(dy); }
