/*
 * Turns the main window's menu command ids into actions and keeps the menu's check marks in step
 * with the materials. HandleMenuCommand tries the user-option range, then the device-mode range,
 * then the flag table, then the style table, and only then the fixed ids in its switch. The
 * texture toggle moves each material's colour map into its user field, records it in g_movedMaps
 * and holds it in MovedHolds. Turning texturing back on restores only the maps still sitting in
 * those fields, then forgets them all. Check marks are read and written on the device menu bar and
 * are skipped while there is none.
 */
#include "game/screens/MenuCommands.h"

#include <cstdio>
#include <iterator>
#include <map>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "game/base/QVCallJournal.h"
#include "game/creatures/FollowCam.h"
#include "game/media/QVMediaHolds.h"
#include "game/ui/DeviceMenu.h"
#include "game/world/render/QVPortalRenderer.h"
#include "platform/Resources.h"
#include "platform/Window.h"

namespace {

using namespace win32;

// Every part of a material is pushed to its renderer state again.
constexpr vx_uint16 kUpdateAll = 32767;

// One toggle item: the same table routes the command in HandleMenuCommand and sets the check marks
// in UpdateMaterialFlagChecks, so an added row gets both.
struct FlagItem {
    int id;
    vx_uint32 flag;
};
constexpr FlagItem kFlagItems[] = {
    {MenuMipMapping, 0x10000}, {MenuBilinear, 0x20000},     {MenuTrilinear, 0x40000}, {MenuTwoSided, 0x1000},
    {MenuPerspective, 0x20},   {MenuSubdivision, 0x100000}, {MenuLight, 0x1},         {MenuPreLight, 0x2},
    {MenuSmooth, 0x4},         {MenuDither, 0x4000},        {MenuFog, 0x80000},
};

// One item of the radio group: SetRenderStyle checks the chosen row and unchecks every other row
// of kStyleItems.
struct StyleItem {
    int id;
    vx_uint8 style;
};
constexpr StyleItem kStyleItems[] = {{MenuSolid, 4}, {MenuWireframe, 3}, {MenuPoints, 2}};

// 1 while textures are drawn, 0 while the maps are moved out. Only ToggleTexturing flips it and
// ResetMenuTexturing sets it back.
int g_texturing = 1;
// The colour maps the texture toggle moved into user fields. Only these
// go back: a user field the application filled itself is not a colour
// map.
std::map<vx_material*, vx_pixelmap*> g_movedMaps;
// The moved maps, held while they are out of their materials: a material
// holds only the map it draws with, and one drawn with another map while
// texturing is off (an animated texture, a script's texture change) lets
// go of the moved one. Lifetime: the process, never destroyed, so that
// nothing is let go of after the engine's end.
QVMediaHolds& MovedHolds()
{
    static auto* holds = new QVMediaHolds;
    return *holds;
}

void Check(int id, bool on)
{
    // Without a menu bar, nothing is marked.
    if (HMENU bar = DeviceMenuBar())
        CheckMenuItem(bar, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

bool Checked(int id)
{
    HMENU bar = DeviceMenuBar();
    if (!bar) return false;
    const UINT state = GetMenuState(bar, static_cast<UINT>(id), MF_BYCOMMAND);
    // GetMenuState returns -1 for an id the menu lacks, and that counts as unchecked rather than
    // as all bits set.
    return state != UINT(-1) && (state & MF_CHECKED) != 0;
}

HWND HostWindow() { return krHostWindow(); }

// The window sizes: the host's back buffer becomes that size (the
// device's screen stays as it is and shows it stretched) and the stage
// takes the new buffers.
void SizeWindow(KrHostState* state, int width, int height)
{
    krHostSetSizedBackBuffer(1, width, height);
    // A stage of any other kind keeps its buffers; only the host's back buffer is resized.
    auto* stage = dynamic_cast<KrWindowStage*>(theStage);
    if (!stage) return;
    KrHostState now;
    krHostGetState(&now);
    // The caller's state wins; the current host state is used only when none was passed.
    stage->resizeHostBuffers(state ? state : &now, width, height);
    stage->resize(0, 0, width, height);
}

vx_uint32 FlipFlag(vx_material* material, void* arg)
{
    // XOR inverts the bit in each material separately. With three materials of which one has fog,
    // the command leaves two with fog and one without.
    material->flags ^= *static_cast<const vx_uint32*>(arg);
    VxMaterialUpdate(material, kUpdateAll);
    return 0;
}

void ToggleFlag(int id, vx_uint32 flag)
{
    // The new mark comes from the old mark, not from the materials, so after a mixed state the
    // mark and the materials can disagree until UpdateMaterialFlagChecks runs.
    const bool on = !Checked(id);
    VxMaterialEnum(nullptr, FlipFlag, &flag);
    Check(id, on);
}

vx_uint32 TextureOff(vx_material* material, void*)
{
    // A user field that is already set is never overwritten: the material keeps its map and a
    // failure is reported.
    if (material->user) {
        VxFailure("%s", MenuUserFieldBusy);
        return 0;
    }
    if (!material->colour_map) return 0;
    // Record and hold the map before clearing colour_map, so it stays alive while no material
    // draws with it.
    material->user = material->colour_map;
    g_movedMaps[material] = material->colour_map;
    MovedHolds().Hold(material->colour_map);
    material->colour_map = nullptr;
    VxMaterialUpdate(material, kUpdateAll);
    return 0;
}

vx_uint32 TextureOn(vx_material* material, void*)
{
    const auto it = g_movedMaps.find(material);
    // Restore only when the user field still holds the exact map that was moved. A field the
    // application changed since is left alone.
    if (it == g_movedMaps.end() || material->user != it->second) return 0;
    QVMediaHolds::DrawWith(material, it->second);
    material->user = nullptr;
    VxMaterialUpdate(material, kUpdateAll);
    return 0;
}

void ToggleTexturing()
{
    g_texturing = !g_texturing;
    if (g_texturing) {
        VxMaterialEnum(nullptr, TextureOn, nullptr);
        // Every entry is dropped, restored or not, and the holds are released after the maps are
        // back in their materials.
        g_movedMaps.clear();
        MovedHolds().LetGoAll();
    } else {
        VxMaterialEnum(nullptr, TextureOff, nullptr);
    }
    Check(MenuTextureMapping, g_texturing != 0);
}

vx_uint32 SetStyle(vx_actor* actor, void* arg)
{
    // Sets the style on each actor the enumeration visits from the root.
    actor->render_style = *static_cast<const vx_uint8*>(arg);
    return 0;
}

void SetRenderStyle(int id, vx_uint8 style)
{
    vx_actor* root = krHostRoot();
    // Without a root, neither the actors nor the check marks change.
    if (!root) return;
    VxActorEnum(root, SetStyle, &style);
    for (const StyleItem& s : kStyleItems)
        Check(s.id, s.id == id);
}

struct FlagsSeen {
    vx_uint32 any;
};

vx_uint32 CollectFlags(vx_material* material, void* arg)
{
    static_cast<FlagsSeen*>(arg)->any |= material->flags;
    return 0;
}

}  // namespace

// User options use the half-open range [UserOptionFirstId, UserOptionFirstId + UserOptionMax).
// Device modes use the closed range [DeviceModeFirstId, DeviceModeLastId]. Each id runs at most
// one action, tried in that order.
void HandleMenuCommand(KrHostState* state, int id)
{
    KrHostState now;
    // krHostGetState fills now and returns it, so the size commands always get a state.
    if (!state) state = krHostGetState(&now);
    if (id >= UserOptionFirstId && id < UserOptionFirstId + UserOptionMax) {
        CallUserOption(id);
        return;
    }
    if (id >= DeviceModeFirstId && id <= DeviceModeLastId) {
        DeviceModeSwitch(id);
        return;
    }
    for (const FlagItem& f : kFlagItems) {
        if (f.id != id) continue;
        ToggleFlag(f.id, f.flag);
        return;
    }
    for (const StyleItem& s : kStyleItems) {
        if (s.id != id) continue;
        SetRenderStyle(s.id, s.style);
        return;
    }
    switch (id) {
    case MenuExit: PostQuitMessage(0); break;
    case MenuNormal:
        // Back to the screen's own size; nothing happens without a screen.
        if (vx_pixelmap* screen = krHostScreen()) SizeWindow(state, screen->width, screen->height);
        break;
    case MenuStretch100: SizeWindow(state, 100, 100); break;
    case MenuStretch200: SizeWindow(state, 200, 200); break;
    case MenuStretch300: SizeWindow(state, 300, 300); break;
    case MenuTextureMapping: ToggleTexturing(); break;
    case MenuAbout: MessageBoxA(HostWindow(), MenuHelpText, MenuHelpTitle, MB_OK); break;
    default: break;
    }
}

void UpdateMaterialFlagChecks()
{
    QVCallJournal::Write("UpdateMaterialFlagChecks");
    FlagsSeen seen{0};
    VxMaterialEnum(nullptr, CollectFlags, &seen);
    // A mark is set when at least one material has the bit. For example, one fogged material among
    // ten checks Fog.
    for (const FlagItem& f : kFlagItems)
        Check(f.id, (seen.any & f.flag) != 0);
}

int MenuTexturingIsOn() { return g_texturing; }

// Materials are not touched: maps still parked in user fields stay there once forgotten.
void ResetMenuTexturing()
{
    g_texturing = 1;
    g_movedMaps.clear();
    MovedHolds().LetGoAll();
}

void DebugPositionBox()
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // With no hero, the box shows the origin and the identity rotation (w = 1).
    if (theHero != nullptr) {
        position[0] = theHero->position.x;
        position[1] = theHero->position.y;
        position[2] = theHero->position.z;
        orientation[0] = theHero->orientation.x;
        orientation[1] = theHero->orientation.y;
        orientation[2] = theHero->orientation.z;
        orientation[3] = theHero->orientation.w;
    }
    const char* cell = QVPortalRenderer::GetCurrentCellName();
    char text[512];
    // snprintf cuts the text at 511 characters, so a long cell name is shortened, never overrun; a
    // null name prints as empty.
    std::snprintf(text, sizeof text, "Position: %f %f %f\nOrientation: %f %f %f %f\nPortal Cell Name: %s",
                  static_cast<double>(position[0]), static_cast<double>(position[1]), static_cast<double>(position[2]),
                  static_cast<double>(orientation[0]), static_cast<double>(orientation[1]),
                  static_cast<double>(orientation[2]), static_cast<double>(orientation[3]), cell ? cell : "");
    MessageBoxA(HostWindow(), text, "Position", MB_OK);
}
