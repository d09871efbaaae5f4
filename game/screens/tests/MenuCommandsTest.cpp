/*
 * Drives the menu-command handler against the engine's material and actor registries on a headless
 * backend. Each test sends command ids through HandleMenuCommand and checks material flags, colour
 * maps, actor render styles, menu check marks, queued message boxes and the quit message. The
 * fixture starts the engine and installs a one-device enumerator so BuildDeviceMenu has a menu bar
 * to read checks from. It resets texturing and message boxes both before and after each test, so
 * no test inherits another's toggles.
 */
#include "game/creatures/FollowCam.h"
#include "game/screens/MenuCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"
#include "framework/display/KrDisplayHost.h"
#include "game/media/QVMediaHolds.h"
#include "game/ui/DeviceMenu.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

using namespace win32;

// Reports exactly one device to the callback and succeeds, so the built menu has a single device
// entry.
vx_error OneDevice(vx_device_enum_cbfn callback, void* arg)
{
    callback("headless", 1, "", "Headless Display", "", "", "", arg);
    return VX_OK;
}
// Ignores the device name and reports one windowed facility whose mode is zeroed apart from 16
// bits per pixel.
vx_error WindowedOnly(const char*, vx_output_facility_enum_cbfn callback, void* arg)
{
    vx_output_facility_mode mode{};
    mode.pixel_bits = 16;
    callback("window", &mode, arg);
    return VX_OK;
}
// SetUp installs this pair before building the menu, and TearDown removes it after the menus are
// destroyed.
const DeviceMenuEnumerators kOneDevice{OneDevice, WindowedOnly};

// Looks the item up by command id rather than by position, so it works wherever the item sits in
// the menu bar.
bool IsChecked(int id) { return (GetMenuState(DeviceMenuBar(), UINT(id), MF_BYCOMMAND) & MF_CHECKED) != 0; }

// The engine's registries with a menu bar built from one described
// device; no window, no display.
class MenuCommands : public ::testing::Test {
protected:
    KrHostState state{};
    // Kept optional so the recorder is made only after VxBegin succeeds and is destroyed before
    // VxEnd; tests read its failures list.
    std::optional<DiagRecorder> recorder;

    void SetUp() override
    {
        ASSERT_EQ(VxBegin(), VX_OK);
        recorder.emplace();
        RegisterDeviceMenuResource();
        SetDeviceMenuEnumerators(&kOneDevice);
        krHostSetDisplayRecord(nullptr);
        ASSERT_EQ(BuildDeviceMenu(krHostGetState(&state)), 0);
        // Every test starts with the same texture-toggle state, so the first 40008 in a test
        // always turns texturing off.
        ResetMenuTexturing();
        platform::headless::ClearMessageBoxes();
    }
    void TearDown() override
    {
        DestroyDeviceMenus();
        SetDeviceMenuEnumerators(nullptr);
        ResetMenuTexturing();
        krHostSetRoot(nullptr);
        krHostSetDeviceName(0, "");
        recorder.reset();
        VxEnd();
        MSG msg;
        // Drains queued messages, such as the WM_QUIT posted by the exit command, so none of them
        // reach the next test.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        platform::headless::ClearMessageBoxes();
    }

    // The material is registered as well as allocated, because the flag and texture commands act
    // on registered materials.
    vx_material* material(const char* name, vx_uint32 flags)
    {
        vx_material* m = VxMaterialAllocate(name);
        m->flags = flags;
        VxMaterialAdd(m);
        return m;
    }
    void command(int id) { HandleMenuCommand(krHostGetState(&state), id); }
};

struct FlagCase {
    int id;
    vx_uint32 flag;
};

TEST_F(MenuCommands, EachFlagItemFlipsItsFlagOnEveryMaterialAndChecksItself)
{
    // Each command id paired with the material flag bit it toggles.
    const FlagCase cases[] = {
        {40013, 0x10000}, {40006, 0x20000}, {40014, 0x40000}, {40007, 0x1000}, {40015, 0x20},    {40016, 0x100000},
        {40017, 0x1},     {40018, 0x2},     {40019, 0x4},     {40020, 0x4000}, {40021, 0x80000},
    };
    vx_material* a = material("a", 0);
    // b starts with bits set, so the check is an XOR rather than a plain set: for 40017 with bit
    // 0x1, b goes from 0x5 to 0x4.
    vx_material* b = material("b", 0x1 | 0x4);
    for (const FlagCase& c : cases) {
        const vx_uint32 beforeA = a->flags, beforeB = b->flags;
        command(c.id);
        EXPECT_EQ(a->flags, beforeA ^ c.flag) << c.id;
        EXPECT_EQ(b->flags, beforeB ^ c.flag) << c.id;
        EXPECT_TRUE(IsChecked(c.id)) << c.id;
        // A second send of the same id restores both materials and clears the check.
        command(c.id);
        EXPECT_EQ(a->flags, beforeA) << c.id;
        EXPECT_EQ(b->flags, beforeB) << c.id;
        EXPECT_FALSE(IsChecked(c.id)) << c.id;
    }
}

TEST_F(MenuCommands, MaterialFlagChecksFollowTheRegisteredMaterials)
{
    material("a", 0x1);
    material("b", 0x80000 | 0x20);
    command(40019);  // checks Smooth and sets it on both
    command(40019);  // and takes it off again, but the check goes too
    // Sets a check by hand that no registered material's flags justify, so
    // UpdateMaterialFlagChecks must clear it.
    CheckMenuItem(DeviceMenuBar(), 40014, MF_CHECKED);
    // Checks are derived from the registered materials, and an item is checked when any one of
    // them has its bit. Here a's 0x1 checks 40017, and b's 0x80000 and 0x20 check 40021 and 40015.
    UpdateMaterialFlagChecks();
    EXPECT_TRUE(IsChecked(40017));
    EXPECT_TRUE(IsChecked(40021));
    EXPECT_TRUE(IsChecked(40015));
    EXPECT_FALSE(IsChecked(40014));
    EXPECT_FALSE(IsChecked(40019));
    EXPECT_FALSE(IsChecked(40018));
}

TEST_F(MenuCommands, TextureToggleLeavesAMaterialWhoseUserFieldIsBusy)
{
    vx_pixelmap* mapA = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    vx_pixelmap* mapB = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    int appData = 7;
    vx_material* a = material("a", 0);
    vx_material* b = material("b", 0);
    vx_material* plain = material("plain", 0);
    a->colour_map = mapA;
    b->colour_map = mapB;
    // b's user field already holds application data, so the toggle leaves b alone and records
    // exactly one failure.
    b->user = &appData;

    // Turning texturing off moves a's map into its user field; plain has no map, so its user field
    // stays null.
    command(40008);
    EXPECT_EQ(MenuTexturingIsOn(), 0);
    EXPECT_FALSE(IsChecked(40008));
    EXPECT_EQ(a->colour_map, nullptr);
    EXPECT_EQ(a->user, mapA);
    EXPECT_EQ(b->colour_map, mapB);
    EXPECT_EQ(b->user, &appData);
    EXPECT_EQ(plain->user, nullptr);
    EXPECT_EQ(DiagRecorder::failures,
              (std::vector<std::string>{"Failure: Cannot perform operation, app uses material 'user' field"}));

    // Back on: only the map the toggle moved goes back; the application's
    // own user word is not taken for a colour map.
    command(40008);
    EXPECT_EQ(MenuTexturingIsOn(), 1);
    EXPECT_TRUE(IsChecked(40008));
    EXPECT_EQ(a->colour_map, mapA);
    EXPECT_EQ(a->user, nullptr);
    EXPECT_EQ(b->colour_map, mapB);
    EXPECT_EQ(b->user, &appData);
    EXPECT_EQ(plain->colour_map, nullptr);
    // Turning texturing back on records no further failure.
    EXPECT_EQ(DiagRecorder::failures.size(), 1u);
    // Clears the pointer to the local int before teardown.
    b->user = nullptr;
    VxPixelmapFree(mapA);
    VxPixelmapFree(mapB);
}

// Texturing off moves a counted material's map aside; drawn with another
// map meanwhile (an animated texture's frame, a script's texture change),
// the material lets go of the moved one, whose lender is gone. Texturing
// on puts the moved map back, still there, and the material holds it
// again in place of the other.
TEST_F(MenuCommands, AMapMovedAsideOutlivesItsMaterialDrawnWithAnotherUntilItGoesBack)
{
    auto level = std::make_unique<QVMediaHolds>();
    QVMediaHolds object;
    vx_pixelmap* maps[2] = {};
    const char* const names[2] = {"stone", "youwon"};
    for (int i = 0; i < 2; ++i) {
        maps[i] = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
        maps[i]->identifier = VxResStrDup(maps[i], names[i]);
        VxMapAdd(maps[i]);
        level->Own(maps[i]);
    }
    vx_material* wall = VxMaterialAllocate("wall");
    wall->colour_map = maps[0];
    VxMaterialAdd(wall);
    object.Own(wall);
    QVMediaHolds picture;
    picture.Hold(maps[1]);
    // Dropping the level's ownership leaves stone alive only through wall's use of it, and youwon
    // only through picture.
    level.reset();

    command(40008);
    EXPECT_EQ(wall->colour_map, nullptr);
    // While stone is moved aside, wall is drawn with youwon instead, so wall no longer references
    // stone.
    QVMediaHolds::DrawWith(wall, maps[1]);
    EXPECT_EQ(VxMapFind("stone"), maps[0]) << "the moved map went while out of its material";
    command(40008);
    EXPECT_EQ(wall->colour_map, maps[0]);
    EXPECT_EQ(VxMapFind("stone"), maps[0]);
    // After the map goes back, each map has exactly one holder: stone through wall and youwon
    // through picture.
    EXPECT_EQ(QVMediaHolds::Holders(maps[0]), 1);
    EXPECT_EQ(QVMediaHolds::Holders(maps[1]), 1);
    picture.LetGoAll();
    EXPECT_EQ(VxMapCount("youwon"), 0);
    object.LetGoAll();
    // Once every holder has let go, no map remains registered.
    EXPECT_EQ(VxMapCount("*"), 0);
    EXPECT_EQ(QVMediaHolds::Counted(), 0u);
}

TEST_F(MenuCommands, RenderStylesSetEveryActorUnderTheRootAndCheckTheChoice)
{
    // With no root set, the command changes nothing and leaves its item unchecked.
    command(40010);  // no root: nothing, not even a check
    EXPECT_FALSE(IsChecked(40010));

    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* one = VxActorAdd(root, VxActorAllocate(VX_ACTOR_NONE, nullptr));
    vx_actor* two = VxActorAdd(root, VxActorAllocate(VX_ACTOR_NONE, nullptr));
    krHostSetRoot(reinterpret_cast<vx_object*>(root));
    const struct {
        int id;
        vx_uint8 style;
    } cases[] = {{40009, 4}, {40010, 3}, {40011, 2}};
    for (const auto& c : cases) {
        command(c.id);
        EXPECT_EQ(one->render_style, c.style) << c.id;
        EXPECT_EQ(two->render_style, c.style) << c.id;
        // The styles act as a radio group: only the chosen style's item is checked, and the other
        // two are unchecked.
        for (const auto& other : cases)
            EXPECT_EQ(IsChecked(other.id), other.id == c.id) << c.id << " " << other.id;
    }
    krHostSetRoot(nullptr);
    VxActorFree(root);
}

TEST_F(MenuCommands, AboutShowsTheHelpBoxAndExitQuits)
{
    command(40012);
    const auto boxes = platform::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Sorry you're on your own.");
    EXPECT_EQ(boxes[0].caption, "Velmorrow Help");

    command(40001);
    MSG msg;
    // Exit posts WM_QUIT with exit code 0.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(MenuCommands, UnknownIdsAndUnusedOptionIdsDoNothing)
{
    vx_material* a = material("a", 0x1);
    // The ids lie outside the command set or on unused option ids; none may touch flags, show a
    // box or record a failure.
    for (int id : {0, 399, 405, 430, 431, 699, 1200, 40000, 40022, 65535})
        command(id);
    EXPECT_EQ(a->flags, 0x1u);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

TEST_F(MenuCommands, DebugPositionBoxShowsThePlayerAndTheCell)
{
    // Without a player: the origin, no turn.
    DebugPositionBox();
    // While this FollowCam exists, DebugPositionBox reports its position and orientation, as the
    // second box shows.
    auto* hero = new FollowCam({0, 0, 0}, {0, 0, 0, 1}, 0, 3, 1000, 1, 10, 0.5f, 0, 0.9f, 0.1f, 0, 2, 4, 2, 3,
                               {0, 1, 0}, 2, 1, 0, 1.5f, 3, 1.1f, 1, 0);
    hero->position = KrVector3(1.5f, -2.0f, 3.0f);
    hero->orientation = KrRotation(0.0f, 0.6f, 0.0f, 0.8f);
    DebugPositionBox();
    delete hero;
    const auto boxes = platform::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Position");
    // Each value is printed with six decimals, and the cell name is empty because no portal cell
    // is set.
    EXPECT_EQ(boxes[0].text,
              "Position: 0.000000 0.000000 0.000000\nOrientation: 0.000000 0.000000 0.000000 1.000000\n"
              "Portal Cell Name: ");
    EXPECT_EQ(boxes[1].caption, "Position");
    EXPECT_EQ(boxes[1].text,
              "Position: 1.500000 -2.000000 3.000000\nOrientation: 0.000000 0.600000 0.000000 0.800000\n"
              "Portal Cell Name: ");
}

}  // namespace
