// The DirectInput reader: creates DirectInput and the system mouse, reads
// the mouse's buffered records once per pass in phase 1 and keeps the
// pass's movement, which the player's view and the sky read from it. The
// same code sets up keyboards and game devices. Set-up failures are
// reported in "Error" boxes and the game goes on without polling; a device
// lost at run time is acquired again on the next pass.
#pragma once

#include <cstdint>

#include "game/media/QVFFEffects.h"
#include "platform/DInput.h"

class QVDirectInput {
public:
    enum DeviceKind { Keyboard = 0, Mouse = 1, GameDevice = 2 };

    QVDirectInput() = default;
    virtual ~QVDirectInput() = default;
    QVDirectInput(const QVDirectInput&) = delete;
    QVDirectInput& operator=(const QVDirectInput&) = delete;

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
    // Throws away the mouse's buffered records and the movement read
    // before: called when the pointer and the view change hands (crosshair
    // mode entered or left), so that the pointer's movement never turns
    // the view nor the other way round. A reader that keeps a part of
    // earlier movement drops it when it sees the discard counted.
    void DiscardMotion();

    // A movement as the view takes it: twice the mouse's counts, and the
    // screen's downward y negative. The sums are clamped so that the
    // doubling stays within 32 bits.
    static std::int32_t ViewX(long dx);
    static std::int32_t ViewY(long dy);

    // DirectInput and the device read, null until made.
    win32::IDirectInputA* directInput = nullptr;
    win32::IDirectInputDevice2A* device = nullptr;
    QVFFEffects* ffEffects = nullptr;
    bool ffReady = false;
    int deviceKind = Mouse;

    // The mouse's movement of the last read (its records summed, in
    // counts), kept until the next read; 0 after a discard.
    long motionX = 0;
    long motionY = 0;
    // The mouse reads that succeeded and the discards so far: a reader of
    // the movement takes each read once and knows when one was discarded.
    std::uint32_t motionReads = 0;
    std::uint32_t motionDiscards = 0;
};

// The one reader of the game. Lifetime: the process.
extern QVDirectInput processDirectInput;
