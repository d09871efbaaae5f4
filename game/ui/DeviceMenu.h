// The main window's menu bar (menu resource 103) and its display-device
// part. The display host builds it when it makes the window: the
// "&Device" pop-up lists the engine's display devices, each with its
// modes, and the start-up mode is checked and handed to the host. A
// mode's command id says which device and mode it is (700 + 50 x device
// + mode); choosing one restarts the display in it. Up to 31 user options
// live in a "&Special" pop-up (ids 400 to 430). The same module fills the
// host's device-name table, whose entry for the current device is the
// "SCREENTYPE" the scripts see.
//
// SDL has no menu bar: the menus are the platform's model, which tests
// read and which WM_COMMAND messages drive.
#pragma once

#include <cstdint>

#include "engine/device/VxDevice.h"
#include "platform/Win32Types.h"

struct KrHostState;

// The menu template's resource number and its command ids.
constexpr int DeviceMenuResource = 103;
enum MenuCommandId : int {
    MenuExit = 40001,
    MenuNormal = 40002,
    MenuStretch100 = 40003,
    MenuStretch200 = 40004,
    MenuStretch300 = 40005,
    MenuBilinear = 40006,
    MenuTwoSided = 40007,
    MenuTextureMapping = 40008,
    MenuSolid = 40009,
    MenuWireframe = 40010,
    MenuPoints = 40011,
    MenuAbout = 40012,
    MenuMipMapping = 40013,
    MenuTrilinear = 40014,
    MenuPerspective = 40015,
    MenuSubdivision = 40016,
    MenuLight = 40017,
    MenuPreLight = 40018,
    MenuSmooth = 40019,
    MenuDither = 40020,
    MenuFog = 40021,
};

// Mode ids: 700 + 50 x device index + mode index; at most 50 modes a
// device and, since the host's name table has 10 entries, 10 devices.
constexpr int DeviceModeFirstId = 700;
constexpr int DeviceModeLastId = 1199;
constexpr int DeviceModesPerDevice = 50;
constexpr int DeviceMenuMaxDevices = 10;
// User options: ids 400 to 430.
constexpr int UserOptionFirstId = 400;
constexpr int UserOptionMax = 31;

// The failure result of the menu operations.
constexpr int DeviceMenuFailed = 4098;

// Registers menu resource 103 with the platform.
void RegisterDeviceMenuResource();
// Registers the resource and hands the host its menu hooks (build,
// destroy, user-option clearing, windowed checks).
void InstallDeviceMenu();

// Loads menu 103 and attaches it to the host's window, fills "&Device"
// with the engine's devices and their modes, checks the start-up item
// and gives the host its size and depth. 0, or 4098 after reporting the
// failure.
int BuildDeviceMenu(KrHostState* state);
// Detaches and destroys the menu bar with all its pop-ups; the user
// options go with it.
void DestroyDeviceMenus();
// Switches to the device and mode of a mode id (700 to 1199): stops the
// display, sets the new mode in the host, clears the user options,
// starts the device and moves the check mark. 0, or 4098 after reporting
// the failure.
int DeviceModeSwitch(int id);
// Checks the current device's windowed item when the host runs windowed,
// else its full-screen item, and clears every other mode's check.
void UpdateWindowedMenuChecks();

// Appends a user option to "&Special" (made on the first one) with id
// 400 + count. 0, or 4098 after reporting "Too many user options".
int AddUserOption(const char* text, void (*callback)());
// Removes items 400 to 400 + count - 1; the count becomes 0.
void ClearUserOptionsMenu();
// Calls the callback of a user option id; false when none is registered.
bool CallUserOption(int id);
int UserOptionCount();

// The menu bar (null before it is built) and the ids of the start-up and
// the currently checked mode items (0 when there is none).
win32::HMENU DeviceMenuBar();
win32::HMENU DeviceMenuPopup();
int DeviceMenuStartupId();
int DeviceMenuCurrentId();
int DeviceMenuDeviceCount();

// How the menu asks the engine for its devices and their output modes:
// VxDeviceEnum and VxOutputFacilityEnum unless replaced. Null puts them
// back.
struct DeviceMenuEnumerators {
    vx_error (*devices)(vx_device_enum_cbfn callback, void* arg);
    vx_error (*facilities)(const char* device, vx_output_facility_enum_cbfn callback, void* arg);
};
void SetDeviceMenuEnumerators(const DeviceMenuEnumerators* enumerators);
