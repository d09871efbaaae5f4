// The DirectInput reader: creates DirectInput and the system mouse, reads
// the mouse's buffered records once per pass in phase 1 and hands the
// pass's movement to the player's cursor. The same code sets up keyboards
// and game devices. Set-up failures are reported in "Error" boxes and the
// game goes on without polling; a device lost at run time is acquired
// again on the next pass.
#pragma once

#include "game/media/QVFFEffects.h"
#include "platform/DInput.h"

// What the reader reaches above its level, installed by the shell
// (game/shell/Wiring.cpp). A null member does nothing.
struct QVDirectInputServices {
    // Where the mouse movement of a pass goes: the player's
    // FollowCam::UpdateCursorPosition.
    void (*cursorMoved)(long dx, long dy) = nullptr;
    // The movement read so far no longer counts: the player's
    // FollowCam::ForgetMouseMotion.
    void (*motionForgotten)() = nullptr;
};

class QVDirectInput {
public:
    enum DeviceKind { Keyboard = 0, Mouse = 1, GameDevice = 2 };

    QVDirectInput() = default;
    virtual ~QVDirectInput() = default;
    QVDirectInput(const QVDirectInput&) = delete;
    QVDirectInput& operator=(const QVDirectInput&) = delete;

    // The services (a copy of the given table; null: every member null).
    static void SetServices(const QVDirectInputServices* services);
    static const QVDirectInputServices& Services();

    // Creates DirectInput and the system mouse, acquires it and schedules
    // the poll.
    void Init();
    // Removes the poll, releases the effects, the device and DirectInput.
    void Shutdown();
    bool SetupDevice(const win32::GUID& guid);
    // Sets up the game's device, the system mouse.
    bool CreateDevice();
    bool Acquire(bool on);
    // The phase-1 task; `instance` is the reader. The mouse's records of
    // a pass are summed: each is a movement of its own.
    static void Poll(void* instance);
    // Throws away the mouse's buffered records and what the player has not
    // yet used of the movement read before: called when the pointer and
    // the view change hands (crosshair mode entered or left), so that the
    // pointer's movement never turns the view nor the other way round.
    void DiscardMotion();

    // DirectInput and the device read, null until made.
    win32::IDirectInputA* directInput = nullptr;
    win32::IDirectInputDevice2A* device = nullptr;
    QVFFEffects* ffEffects = nullptr;
    bool ffReady = false;
    int deviceKind = Mouse;
};

// The one reader of the game. Lifetime: the process.
extern QVDirectInput processDirectInput;
