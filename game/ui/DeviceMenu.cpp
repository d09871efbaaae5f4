/*
 * Builds the window's menu bar for choosing a display device and mode, plus a "&Special" menu of
 * user callbacks. BuildDeviceMenu loads the registered bar and asks the enumerators for each
 * device and then that device's output facilities. Each listed mode becomes an item whose command
 * id encodes both the device and the mode. It then checks a start-up item and hands that item's
 * depth to the host. DeviceModeSwitch later decodes a chosen id, stops the stage, restarts the
 * host device in that mode and moves the check. All of this shares the single MenuState g, which
 * DestroyDeviceMenus frees and resets; InstallDeviceMenu registers the resource and gives these
 * functions to the host as hooks.
 */
#include "game/ui/DeviceMenu.h"

#include <strings.h>

#include <cstdio>
#include <map>

#include "engine/core/VxDiag.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "platform/Resources.h"
#include "platform/Window.h"

namespace {

using namespace win32;

// What the menu knows of one listed device.
struct DeviceEntry {
    // The device's own pop-up under "&Device"; once inserted, it is destroyed along with the bar.
    HMENU popup = nullptr;
    // Counts windowed and full-screen modes alike and is also the index the next mode's id is
    // built from, so a device's ids run without gaps.
    int modeCount = 0;
    int windowedId = 0;    // its windowed item, 0 when it has none
    int fullScreenId = 0;  // its checked (or default) full-screen item
};

// DestroyDeviceMenus resets this state to these defaults, so a rebuild starts with no devices and
// no user options.
struct MenuState {
    HWND window = nullptr;
    HMENU bar = nullptr;
    HMENU devices = nullptr;  // "&Device"
    HMENU special = nullptr;  // "&Special", made by the first user option
    DeviceEntry device[DeviceMenuMaxDevices];
    int deviceCount = 0;
    // The host's device index, read at build time; it stays 0 when BuildDeviceMenu gets no host
    // state.
    int startupDevice = 0;
    int startupId = 0;
    // The item CheckOnly last checked, or 0 when none is.
    int currentId = 0;
    // Indexed by command id minus UserOptionFirstId; a null entry makes CallUserOption report
    // false.
    void (*userOption[UserOptionMax])() = {};
    int userCount = 0;
};

MenuState g;

// Used by the next build; SetDeviceMenuEnumerators swaps them, and passing null restores these.
DeviceMenuEnumerators g_enum{VxDeviceEnum, VxOutputFacilityEnum};

// The menu's state while one device's output facilities are listed.
struct FacilityWalk {
    int index;
    DeviceEntry* entry;
    // One submenu per depth, made when the first full-screen mode of that depth arrives.
    std::map<int, HMENU> depthMenus;  // "%d bits per pixel", by depth
    // Depth and width of the current default full-screen mode; the first full-screen mode replaces
    // them whatever they hold, because fullScreenId is still 0 at that point.
    int bestBits = 0;
    int bestWidth = 0;
};

// Facilities of any other depth are skipped without using up a mode slot.
bool ListedDepth(int bits) { return bits == 8 || bits == 15 || bits == 16 || bits == 24; }

// For example, device 2's fourth listed mode gets DeviceModeFirstId + 2 * DeviceModesPerDevice +
// 3; DeviceModeSwitch divides the offset by DeviceModesPerDevice to get the device back.
int ModeId(int device, int mode) { return DeviceModeFirstId + DeviceModesPerDevice * device + mode; }

vx_boolean OnFacility(const char*, vx_output_facility_mode* mode, void* arg)
{
    auto* walk = static_cast<FacilityWalk*>(arg);
    DeviceEntry& d = *walk->entry;
    // Once a device holds DeviceModesPerDevice modes, later facilities get no item, so no id
    // spills into the next device's range.
    if (d.modeCount >= DeviceModesPerDevice) return 1;
    if (!mode || !ListedDepth(mode->pixel_bits)) return 0;
    const int id = ModeId(walk->index, d.modeCount);
    char text[64];
    // A facility with a size that says it is full screen is a full-screen
    // mode; any other is the device's windowed mode.
    if (mode->fullscreen && mode->width > 0 && mode->height > 0) {
        std::snprintf(text, sizeof text, "%dx%dx%d", mode->width, mode->height, mode->pixel_bits);
        HMENU& depth = walk->depthMenus[mode->pixel_bits];
        if (!depth) {
            depth = CreatePopupMenu();
            char title[32];
            std::snprintf(title, sizeof title, "%d bits per pixel", mode->pixel_bits);
            AppendMenuA(d.popup, MF_POPUP, reinterpret_cast<std::uintptr_t>(depth), title);
        }
        AppendMenuA(depth, MF_STRING, static_cast<std::uintptr_t>(id), text);
        // The lowest depth, and of equal depths the smallest width, is
        // the device's default mode.
        if (!d.fullScreenId || mode->pixel_bits < walk->bestBits ||
            (mode->pixel_bits == walk->bestBits && mode->width < walk->bestWidth)) {
            // Given 640x480x16, then 800x600x8, then 320x200x8, the default moves to the second
            // mode (lower depth) and then to the third (same depth, narrower).
            d.fullScreenId = id;
            walk->bestBits = mode->pixel_bits;
            walk->bestWidth = mode->width;
        }
    } else {
        std::snprintf(text, sizeof text, "Windowed ( %d bpp )", mode->pixel_bits);
        AppendMenuA(d.popup, MF_STRING, static_cast<std::uintptr_t>(id), text);
        // Only the first windowed facility becomes the windowed item; later ones are listed but
        // never checked by default.
        if (!d.windowedId) d.windowedId = id;
    }
    ++d.modeCount;
    return 0;
}

vx_boolean OnDevice(const char* identifier, vx_uint32, const char*, const char* title, const char*, const char*,
                    const char*, void*)
{
    // The host's name table has room for ten devices; mode ids for more
    // would run past 1199 as well.
    if (g.deviceCount >= DeviceMenuMaxDevices) return 1;
    const int index = g.deviceCount++;
    DeviceEntry& d = g.device[index];
    // Clears whatever an earlier enumeration left in this slot.
    d = DeviceEntry{};
    // The table keeps 19 characters and a terminator of the identifier.
    krHostSetDeviceName(index, identifier ? identifier : "");
    d.popup = CreatePopupMenu();
    FacilityWalk walk{index, &d, {}};
    // With no identifier or no facility enumerator, the device gets an empty pop-up, and neither
    // of its default ids is set.
    if (identifier && g_enum.facilities) g_enum.facilities(identifier, OnFacility, &walk);
    // Inserting at position index keeps the pop-ups in enumeration order.
    InsertMenuA(g.devices, static_cast<UINT>(index), MF_BYPOSITION | MF_POPUP,
                reinterpret_cast<std::uintptr_t>(d.popup), title && title[0] ? title : "Not specified");
    return 0;
}

HINSTANCE ModuleInstance()
{
    // Falls back to the program's own instance, so the menu still loads before a title supplies
    // platform data.
    return theTitle && theTitle->platformData ? theTitle->platformData->instance : platform::ProgramInstance();
}

// Hands the start-up item's mode to the host: the display record's size
// (640 x 480 without one) and the depth the item's text names.
void TakeStartupMode(int id)
{
    char text[64] = {};
    GetMenuStringA(g.bar, static_cast<UINT>(id), text, sizeof text, MF_BYCOMMAND);
    int width = 0, height = 0, bits = 0;
    if (std::sscanf(text, "%dx%dx%d", &width, &height, &bits) != 3) {
        bits = 0;
        // A windowed item's text gives only the depth; text matching neither format leaves bits at
        // 0, and the host's depth is left untouched.
        std::sscanf(text, "Windowed ( %d bpp )", &bits);
    }
    width = 640;
    height = 480;
    if (const KrDisplayRecord* record = krHostDisplayRecord()) {
        width = record->width;
        height = record->height;
    }
    // The host's current full-screen flag is kept; only its size changes.
    krHostSetFullScreen(krHostFullScreen(), width, height);
    if (bits) krHostSetBitsPerPixel(bits);
}

void CheckOnly(int id)
{
    // Every mode item of every device is unchecked first, so afterwards exactly one item is
    // checked, or none when id is 0.
    for (int d = 0; d < g.deviceCount; ++d)
        for (int m = 0; m < g.device[d].modeCount; ++m)
            CheckMenuItem(g.bar, static_cast<UINT>(ModeId(d, m)), MF_BYCOMMAND | MF_UNCHECKED);
    if (id) CheckMenuItem(g.bar, static_cast<UINT>(id), MF_BYCOMMAND | MF_CHECKED);
    g.currentId = id;
}

int BuildMenuHook(KrHostState* state) { return BuildDeviceMenu(state); }
void UpdateChecksHook(KrHostState*) { UpdateWindowedMenuChecks(); }

}  // namespace

void RegisterDeviceMenuResource()
{
    using Item = platform::MenuTemplateItem;
    // An item with no text and no id serves as a separator.
    const Item separator{"", 0, 0, {}};
    const Item file{"&File", 0, 0, {{"E&xit", MenuExit, 0, {}}}};
    const Item view{"&View",
                    0,
                    0,
                    {
                        {"&Normal", MenuNormal, 0, {}},
                        separator,
                        {"&Stretch 100x100", MenuStretch100, 0, {}},
                        {"&Stretch 200x200", MenuStretch200, 0, {}},
                        {"&Stretch 300x300", MenuStretch300, 0, {}},
                    }};
    const Item options{"&Options",
                       0,
                       0,
                       {
                           {"Mip Mapping", MenuMipMapping, 0, {}},
                           {"Bi-linear Filtering", MenuBilinear, 0, {}},
                           {"Tri-linear Filtering", MenuTrilinear, 0, {}},
                           {"Two Sided", MenuTwoSided, 0, {}},
                           {"Texture Mapping", MenuTextureMapping, 0, {}},
                           {"Perspective Texture", MenuPerspective, 0, {}},
                           {"Subdivision", MenuSubdivision, 0, {}},
                           {"Light", MenuLight, 0, {}},
                           {"Pre-Light", MenuPreLight, 0, {}},
                           {"Smooth", MenuSmooth, 0, {}},
                           {"Dither", MenuDither, 0, {}},
                           {"Fog", MenuFog, 0, {}},
                           separator,
                           {"Solid", MenuSolid, 0, {}},
                           {"Wireframe", MenuWireframe, 0, {}},
                           {"Points", MenuPoints, 0, {}},
                       }};
    // The template runs File, View, Options, Help; "&Device" at position 1 lands after File, and
    // with it in place "&Special" at 4 lands just before Help.
    const Item help{"&Help", 0, MF_RIGHTJUSTIFY, {{"&About", MenuAbout, 0, {}}}};
    // "&Device" goes in at position 1 and "&Special" at 4 when they are made.
    platform::RegisterMenu(DeviceMenuResource, {file, view, options, help});
}

void InstallDeviceMenu()
{
    RegisterDeviceMenuResource();
    // Static, so the table the host keeps stays valid after this returns.
    static const KrHostMenuHooks hooks{BuildMenuHook, DestroyDeviceMenus, ClearUserOptionsMenu, UpdateChecksHook};
    krHostSetMenuHooks(&hooks);
}

int BuildDeviceMenu(KrHostState* state)
{
    // A rebuild first frees the previous bar and resets all state, user options included.
    DestroyDeviceMenus();
    HMENU bar = LoadMenuA(ModuleInstance(), MAKEINTRESOURCEA(DeviceMenuResource));
    if (!bar) {
        VxFailure("Could not load VxEngine demo framework menu.");
        return DeviceMenuFailed;
    }
    g.bar = bar;
    // Without host state, the bar is built but attached to no window.
    g.window = state ? krHostWindow() : nullptr;
    if (g.window) SetMenu(g.window, bar);

    g.devices = CreatePopupMenu();
    InsertMenuA(bar, 1, MF_BYPOSITION | MF_POPUP, reinterpret_cast<std::uintptr_t>(g.devices), "&Device");
    g.startupDevice = state ? krHostDeviceIndex() : 0;
    if (g_enum.devices) g_enum.devices(OnDevice, nullptr);
    if (g.deviceCount == 0) {
        VxFailure("Could not load any VxEngine devices. Cannot continue.");
        return DeviceMenuFailed;
    }

    // A startupDevice beyond the listed devices leaves nothing checked and the host's mode
    // unchanged.
    if (g.startupDevice < g.deviceCount) {
        const DeviceEntry& d = g.device[g.startupDevice];
        // Prefers the device's windowed mode and falls back to its default full-screen mode.
        const int id = d.windowedId ? d.windowedId : d.fullScreenId;
        if (id) {
            CheckMenuItem(bar, static_cast<UINT>(id), MF_BYCOMMAND | MF_CHECKED);
            g.startupId = id;
            g.currentId = id;
            TakeStartupMode(id);
        }
    }
    if (g.window) DrawMenuBar(g.window);
    return 0;
}

void DestroyDeviceMenus()
{
    // Detaches the bar only while the window still shows it, so a menu set elsewhere is left
    // alone.
    if (g.window && IsWindow(g.window) && GetMenu(g.window) == g.bar) SetMenu(g.window, nullptr);
    // The bar takes its pop-ups with it; "&Special" only when it was
    // never attached.
    if (g.special && !g.bar) DestroyMenu(g.special);
    if (g.bar) DestroyMenu(g.bar);
    // After the reset, the query functions return zeros and nulls until the next build.
    g = MenuState{};
}

int DeviceModeSwitch(int id)
{
    // Out-of-range ids and calls with no bar return 0 with the display untouched, as do ids whose
    // item text cannot be read or parsed.
    if (!g.bar || id < DeviceModeFirstId || id > DeviceModeLastId) return 0;
    char text[64] = {};
    if (GetMenuStringA(g.bar, static_cast<UINT>(id), text, sizeof text, MF_BYCOMMAND) <= 0) return 0;
    const int device = (id - DeviceModeFirstId) / DeviceModesPerDevice;
    // Any item text beginning with "Window", in any letter case, is read as a windowed mode.
    const bool windowed = strncasecmp(text, "Window", 6) == 0;
    int width = 0, height = 0, bits = 0;
    if (windowed ? std::sscanf(text, "Windowed ( %d bpp )", &bits) != 1
                 : std::sscanf(text, "%dx%dx%d", &width, &height, &bits) != 3)
        return 0;

    // Stop the display: the stage lets go of the buffers the host frees.
    auto* stage = dynamic_cast<KrWindowStage*>(theStage);
    if (stage) {
        stage->ready = 0;
        stage->surface.freeBuffers();
    }
    krHostFreeBuffers();

    // Resize the application: the host takes the device and the mode.
    HWND window = krHostWindow();
    int fullScreenWidth = 0, fullScreenHeight = 0;
    krHostGetFullScreenSize(fullScreenWidth, fullScreenHeight);
    if (!window || !IsWindow(window) || device >= g.deviceCount) {
        VxFailure("Error occurred in app resize!");
        return DeviceMenuFailed;
    }
    krHostSetDeviceNumber(device);
    // A windowed switch keeps the host's full-screen size for later; a full-screen switch takes
    // the item's size.
    if (windowed)
        krHostSetFullScreen(0, fullScreenWidth, fullScreenHeight);
    else
        krHostSetFullScreen(1, width, height);
    krHostSetBitsPerPixel(bits);

    // User options are dropped before the device restarts, so options added for the old device do
    // not remain.
    ClearUserOptionsMenu();
    if (krHostStartDevice(nullptr) != 0) {
        VxFailure("Could not start device !");
        return DeviceMenuFailed;
    }
    // Skipped when the host has no back buffer.
    if (stage)
        if (vx_pixelmap* back = krHostBackBuffer()) stage->resize(0, 0, back->width, back->height);

    // Remembering the item makes it the full-screen check that UpdateWindowedMenuChecks restores
    // for this device.
    if (!windowed) g.device[device].fullScreenId = id;
    CheckOnly(id);
    UpdateWindowedMenuChecks();
    return 0;
}

void UpdateWindowedMenuChecks()
{
    if (!g.bar) return;
    // Read from the host, so the checks also follow mode changes made without the menu.
    const int device = krHostDeviceIndex();
    if (device >= g.deviceCount) return;
    const DeviceEntry& d = g.device[device];
    const int id = krHostFullScreen() ? d.fullScreenId : d.windowedId;
    // A device lacking the kind of item needed leaves the current checks as they are.
    if (id) CheckOnly(id);
}

int AddUserOption(const char* text, void (*callback)())
{
    if (g.userCount >= UserOptionMax) {
        VxFailure("Too many user options");
        return DeviceMenuFailed;
    }
    // Made on the first option; with no bar yet, it stays unattached and DestroyDeviceMenus
    // destroys it separately.
    if (!g.special) {
        g.special = CreatePopupMenu();
        if (g.bar)
            InsertMenuA(g.bar, 4, MF_BYPOSITION | MF_POPUP, reinterpret_cast<std::uintptr_t>(g.special), "&Special");
    }
    // Ids count up from UserOptionFirstId in the order options are added; ClearUserOptionsMenu
    // restarts them from the first id.
    AppendMenuA(g.special, MF_STRING, static_cast<std::uintptr_t>(UserOptionFirstId + g.userCount), text ? text : "");
    g.userOption[g.userCount++] = callback;
    return 0;
}

void ClearUserOptionsMenu()
{
    for (int i = 0; i < g.userCount; ++i) {
        // The items go, but the "&Special" pop-up itself stays in the bar, empty.
        if (g.special) DeleteMenu(g.special, static_cast<UINT>(UserOptionFirstId + i), MF_BYCOMMAND);
        g.userOption[i] = nullptr;
    }
    g.userCount = 0;
}

bool CallUserOption(int id)
{
    const int index = id - UserOptionFirstId;
    // Any command id may be passed in; false tells the caller the id was not a live user option.
    if (index < 0 || index >= g.userCount || !g.userOption[index]) return false;
    g.userOption[index]();
    return true;
}

int UserOptionCount() { return g.userCount; }
HMENU DeviceMenuBar() { return g.bar; }
HMENU DeviceMenuPopup() { return g.devices; }
int DeviceMenuStartupId() { return g.startupId; }
int DeviceMenuCurrentId() { return g.currentId; }
int DeviceMenuDeviceCount() { return g.deviceCount; }

void SetDeviceMenuEnumerators(const DeviceMenuEnumerators* enumerators)
{
    g_enum = enumerators ? *enumerators : DeviceMenuEnumerators{VxDeviceEnum, VxOutputFacilityEnum};
}
