// The demo as the player first sees it: a freshly generated game root is
// played from its data/ folder on the headless display. Each level's fixed
// elements are loaded from its map file through the game's media loader,
// the player is put at the level's camera prop, and the 3D forum renders
// one frame: the rooms hang under the fixed element's actor, level 2's
// cells are rebuilt into cell groups and its start cell is the current
// portal cell, the camera stands at the start,
// level 1 opens the menu, and the frame shows the room (not black).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/VxEngine.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "framework/forum3d/Kr3dWorldServices.h"
#include "game/base/GameLevel.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QVStatus.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/Main.h"
#include "game/shell/Wiring.h"
#include "game/world/logic/QVLadder.h"
#include "game/world/render/Fixelem.h"
#include "game/world/render/QVPortalRenderer.h"
#include "game/world/scene/CameraProp.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"
#include "tools/demogen/DemoGen.h"
#include "tools/demogen/tests/DemoBootSupport.h"

namespace fs = std::filesystem;

namespace {

// The fixed element the view test loads, which the 3D forum draws in a
// level without portal cells, as the game's draws the level record's.
const QVLevelHolder* g_viewed = nullptr;
vx_actor* ViewedFixedElement()
{
    return g_viewed != nullptr && g_viewed->fixelem != nullptr ? g_viewed->fixelem->GetActor() : nullptr;
}

class DemoView : public krtest::DisplayTest {
protected:
    fs::path dir;
    std::string previous;
    Kr3dForum* forum = nullptr;
    FollowCam* hero = nullptr;
    CameraPropMap* props = nullptr;
    // The fixed element the test loads, as the level's record does.
    QVLevelHolder holder;

    void SetUp() override
    {
        DisplayTest::SetUp();
        dir = fs::temp_directory_path() / ("demoview-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        std::string error;
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        const bool written = DemoGenerate(dir.string(), error);
        VxObjDbEnd();
        VxFwEnd();
        ASSERT_TRUE(written) << error;

        // The game's working folder and its level table.
        previous = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory((dir / "data").string()));
        StartMap.Read("startup.map");
        ASSERT_EQ(StartMap.GetStartupSceneMgr()->numMapFiles, 2);
        // Each level's start, read once as the game does at start-up.
        props = new CameraPropMap;

        useRecord(160, 120, Bits(), "WINDOWED");
        ASSERT_EQ(openStage(), 0);
        krHostSetCrosshairMode(0);
        kr3dInstallForums();
        // The player reaches the game's menu as in the game.
        WireGameServices();
        Kr3dWorldServices world = kr3dWorldServices();
        world.fixedElementActor = &ViewedFixedElement;
        kr3dSetWorldServices(&world);
        g_viewed = &holder;
        hero = new FollowCam({0, 0, 0}, {0, 0, 0, 1}, 0, 3, 1000, 1, 10, 0.5f, 0, 0.9f, 0.1f, 0, 2, 4, 2, 3, {0, 1, 0},
                             2, 1, 0, 1.5f, 3, 1.1f, 1, 0);
        forum = dynamic_cast<Kr3dForum*>(hero->forum);
        ASSERT_NE(forum, nullptr);
        hero->init();
    }
    // The display's colour depth.
    virtual int Bits() const { return 16; }

    void TearDown() override
    {
        UnloadLevelFixelem(holder);
        g_viewed = nullptr;
        delete props;
        delete hero;
        // The status line drew the level's loading through this forum's
        // camera; the next test's forum is another.
        Status.Destroy();
        WithdrawGameServices();
        GameLevel::Set(GameLevel::First);
        // The menu's panel measured the screen by the back buffer that goes
        // with the stage: a later boot in this process must not find it.
        processScreenSpec.SetPixelMap(nullptr);
        krRTDeleteForums();
        kr3dRenderMode = 0;
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        StartMap.Release();
        if (!previous.empty()) platform::SetCurrentDirectory(previous);
        DisplayTest::TearDown();
        fs::remove_all(dir);
    }

    // Starts the level as the scene manager does: the game's current level,
    // the player at the camera prop, the fixed elements loaded, the player
    // into the level; then one whole frame.
    void Play(int level)
    {
        GameLevel::Set(level);
        QvLevelMap map(level);
        ASSERT_TRUE(map.IsOpen());
        hero->setStartPos(CameraProp::GetPosition(level), CameraProp::GetOrientation(level));
        hero->GoToStart();
        UnloadLevelFixelem(holder);
        LoadLevelFixelem(holder, map);
        hero->StartIntoLevel(level);
        Frame();
    }
    // One whole frame on cleared buffers.
    void Frame()
    {
        VxPixelmapFill(krHostBackBuffer(), 0);
        VxPixelmapFill(krHostDepthBuffer(), 0xFFFFFFFF);
        kr3dRenderMode = 1;
        title.scheduler->runPhase(krThePresentationPhase);
        paint();
    }
    // Hides an actor of the level (the door, a room) from the render.
    void Hide(const char* path)
    {
        vx_actor* actor = VxActorSearch(forum->root, path);
        ASSERT_NE(actor, nullptr) << path;
        actor->render_style = VX_RSTYLE_NONE;
    }
    void ExpectCameraAt(float x, float y, float z)
    {
        KrVector3 where;
        ASSERT_EQ(kr3dGetPosition(forum, where), 0);
        EXPECT_FLOAT_EQ(where.x, x);
        EXPECT_FLOAT_EQ(where.y, y);
        EXPECT_FLOAT_EQ(where.z, z);
    }
    // Pixels are probed away from the middle, where the crosshair is drawn.
    static bool Lit(std::uint32_t pixel) { return pixel != 0u && pixel != 0xDEADBEEF; }
};

TEST_F(DemoView, LevelTwoShowsTheStoneCellFromItsStart)
{
    Play(2);
    // Each cell is a group under the forum's root with its portals, its
    // static pieces, its animated ones and its ghosts; the start cell of
    // the level's camera prop is current and the camera stands at the prop.
    EXPECT_STREQ(CameraProp::GetStartCell(2), "cell_a");
    vx_actor* cell = VxActorSearch(forum->root, "cell_a");
    vx_actor* metal = VxActorSearch(forum->root, "cell_b");
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(metal, nullptr);
    EXPECT_STREQ(GetPortalGroup(cell)->identifier, "portals");
    EXPECT_STREQ(GetStaticGroup(cell)->identifier, "static");
    EXPECT_STREQ(GetDynamicGroup(cell)->identifier, "dynamic");
    EXPECT_STREQ(GetGhostGroup(cell)->identifier, "ghost");
    for (const char* piece : {"static/stone_room_a", "static/door_panel", "static/lift_deck", "static/ledge_a",
                              "static/ladder_a", "static/lamp_a"})
        EXPECT_NE(VxActorSearch(cell, piece), nullptr) << piece;
    vx_actor* portal = VxActorSearch(cell, "portals/portal_a_cell_b");
    ASSERT_NE(portal, nullptr);
    ASSERT_NE(GetPortalInfo(portal->model), nullptr);
    EXPECT_EQ(GetPortalInfo(portal->model)->neighborCell, metal);
    EXPECT_EQ(GetPortalInfo(VxActorSearch(metal, "portals/portal_b_cell_a")->model)->neighborCell, cell);
    EXPECT_EQ(VxActorSearch(forum->root, "Transform*/cell_a"), nullptr);
    EXPECT_EQ(QVPortalRenderer::CleanupCount(), 10);
    EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), cell);
    EXPECT_STREQ(QVPortalRenderer::GetCurrentCellName(), "cell_a");
    EXPECT_NE(ViewedFixedElement(), nullptr);
    EXPECT_NE(VxModelFind("stone_room_a"), nullptr);
    ExpectCameraAt(-8.0f, 7.0f, 0.0f);  // the eyes, 5 above the start
    // Cells are found by name, letter case aside.
    EXPECT_EQ(QVPortalRenderer::SetCurrentCell("CELL_B"), metal);
    EXPECT_EQ(QVPortalRenderer::SetCurrentCell("cell_a"), cell);

    ASSERT_FALSE(frames().empty());
    EXPECT_TRUE(Lit(framePixel(40, 30))) << std::hex << framePixel(40, 30);

    // Unloading takes the scene out of the tree and the engine's registry.
    UnloadLevelFixelem(holder);
    EXPECT_EQ(VxActorSearch(forum->root, "cell_a"), nullptr);
    EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), nullptr);
    EXPECT_EQ(QVPortalRenderer::CleanupCount(), 0);
    EXPECT_EQ(VxModelFind("stone_room_a"), nullptr);
    EXPECT_EQ(ViewedFixedElement(), nullptr);
    EXPECT_EQ(VxActorSearch(forum->root, "top_clip"), nullptr);
}

// Level 2's ladder stands in the stone cell against the ledge's +z face
// (x -4 to -2, its front at z -4.25, its top 1.25 high): the only ladder of the level, found
// by a body that walks up to it and faces it, and by no other.
TEST_F(DemoView, LevelTwosLadderIsFoundAheadOfABodyFacingIt)
{
    Play(2);
    QVLadder::Init();
    ASSERT_EQ(QVLadder::LadderCount(), 1);
    EXPECT_STREQ(QVLadder::Ladder(0)->identifier, "ladder_a");
    struct Case {
        const char* what;
        KrVector3 at, facing;
        bool found;
    } const cases[] = {
        {"a step away, facing it", {-3, 2, -1}, {0, 0, -1}, true},
        {"from the walk along z = 0, facing it", {-3, 2, 0}, {0, 0, -1}, false},
        {"a step away, turned from it", {-3, 2, -1}, {0, 0, 1}, false},
        {"to its side, facing the same way", {-8, 2, -1}, {0, 0, -1}, false},
        {"at the start, facing the doorway", {-8, 2, 0}, {1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KrVector3 normal(7, 7, 7);
        EXPECT_EQ(QVLadder::FindLadderAhead(c.at, c.facing, normal), c.found);
        if (!c.found) continue;
        // The ladder's top (1.25) lies 0.75 below the body's middle: the
        // sphere ahead meets its top front edge, and the normal points
        // from that edge to the sphere's centre.
        EXPECT_FLOAT_EQ(normal.x, 0.0f);
        EXPECT_NEAR(normal.y, 0.75f / 2.1f, 1e-5f);
        EXPECT_NEAR(normal.z, std::sqrt(2.1f * 2.1f - 0.75f * 0.75f) / 2.1f, 1e-5f);
    }
    QVLadder::Destroy();
}

// Level 2 is drawn cell by cell. From the start the closed door fills the
// doorway; with the door out of the way the metal cell shows through it,
// and with the stone room hidden as well only the doorway's outline shows
// anything: the metal cell is clipped to the portal. From behind the
// portal (the player past its plane) the metal cell is not drawn at all.
TEST_F(DemoView, LevelTwoShowsTheMetalCellOnlyThroughTheDoorway)
{
    Play(2);
    // (60, 80) looks through the doorway, the others beside, above and
    // below its outline (x 44 to 118, y from 36 down).
    const std::uint32_t door = framePixel(60, 80);
    EXPECT_TRUE(Lit(door)) << std::hex << door;
    Hide("cell_a/static/door_panel");
    Frame();
    const std::uint32_t metal = framePixel(60, 80);
    EXPECT_TRUE(Lit(metal)) << std::hex << metal;
    EXPECT_NE(metal, door);

    Hide("cell_a/static/stone_room_a");
    Frame();
    EXPECT_EQ(framePixel(60, 80), metal) << std::hex << framePixel(60, 80);
    for (const auto& [x, y] : {std::pair{20, 80}, std::pair{140, 80}, std::pair{60, 20}, std::pair{100, 30}})
        EXPECT_EQ(framePixel(x, y), 0u) << x << ", " << y << ": " << std::hex << framePixel(x, y);

    hero->position.x = 8.0f;
    Frame();
    EXPECT_EQ(framePixel(60, 80), 0u) << std::hex << framePixel(60, 80);
}

// Level 2's lit materials with an ambient factor that is not a number, at
// each colour depth of the display: the stone cell is drawn as with no
// ambient light at all (its lamps are off), black, and the 8-bit frame
// looks its black up in the inverse colour cube like any other colour
// instead of far before it.
class DemoViewDepths : public DemoView, public ::testing::WithParamInterface<int> {
protected:
    int Bits() const override { return GetParam(); }

    // Rewrites level 2's materials with the ambient factor ka.
    void Ambient(float ka)
    {
        const std::string file = (dir / "media" / "demo2.mat").string();
        vx_material* materials[4] = {};
        ASSERT_EQ(VxMaterialLoadMany(file.c_str(), materials, 4), 3u);
        for (vx_material* m : {materials[0], materials[1], materials[2]}) {
            EXPECT_TRUE(m->flags & VX_MATF_LIGHT);
            m->ka = ka;
        }
        EXPECT_EQ(VxMaterialSaveMany(file.c_str(), materials, 3), 3u);
        for (vx_material* m : {materials[0], materials[1], materials[2]})
            VxMaterialFree(m);
    }
};

TEST_P(DemoViewDepths, LevelTwoWithANanAmbientFactorIsDrawnBlack)
{
    Ambient(0.0f);
    Play(2);
    ASSERT_FALSE(frames().empty());
    const std::uint32_t black = framePixel(40, 30);
    if (GetParam() != 8) {
        EXPECT_EQ(black, 0u) << std::hex << black;
    }
    EXPECT_EQ(framePixel(120, 90), black) << std::hex << framePixel(120, 90);

    Ambient(std::numeric_limits<float>::quiet_NaN());
    Play(2);
    ASSERT_NE(VxActorSearch(forum->root, "cell_a"), nullptr);
    EXPECT_EQ(framePixel(40, 30), black) << std::hex << framePixel(40, 30);
    EXPECT_EQ(framePixel(120, 90), black) << std::hex << framePixel(120, 90);
}

INSTANTIATE_TEST_SUITE_P(Bits, DemoViewDepths, ::testing::Values(8, 15, 16),
                         [](const auto& info) { return std::to_string(info.param); });

TEST_F(DemoView, LevelOneShowsTheMenuRoomWithoutACell)
{
    Play(1);
    // No start cell: the room stays under the fixed element's actor, which
    // the forum draws, and no cell is current.
    ASSERT_NE(ViewedFixedElement(), nullptr);
    EXPECT_NE(VxActorSearch(ViewedFixedElement(), "menu_stone_room"), nullptr);
    EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), nullptr);
    EXPECT_EQ(QVPortalRenderer::CleanupCount(), 0);
    ExpectCameraAt(0.0f, 7.0f, -6.0f);
    // The menu level opens the game's menu at its main page.
    EXPECT_TRUE(processMenu.IsOpen());
    EXPECT_EQ(processMenu.GetPage(), QVMenu::MainPage);
    ASSERT_FALSE(frames().empty());
    // Turned round over the room: the unlit ceiling (0xB8AC98) above the
    // menu, a side wall (0x8C7B64) beside it and the floor (0x5A4A3A)
    // below, as the 16-bit display shows them.
    EXPECT_EQ(framePixel(80, 5), 0xBDAE9Cu) << std::hex << framePixel(80, 5);
    EXPECT_EQ(framePixel(10, 75), 0x8C7963u) << std::hex << framePixel(10, 75);
    EXPECT_EQ(framePixel(80, 115), 0x5A4939u) << std::hex << framePixel(80, 115);

    // The next level replaces it.
    Play(2);
    EXPECT_EQ(VxActorSearch(forum->root, "Transform*/menu_stone_room"), nullptr);
    EXPECT_NE(VxActorSearch(forum->root, "cell_a"), nullptr);
}

}  // namespace

namespace {

// The game itself on the build's demo root (whose start-up map names the
// build's driver folder): it boots into the menu level, draws the menu room
// with the menu over it, shows no warning, and closes with the window.
TEST(DemoBoot, QelShowsTheMenuRoom)
{
    demotest::DemoRootBoot boot("demoboot");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    EXPECT_EQ(boot.Run(2000), 0);
    const auto frames = platform::headless::Frames(1);
    ASSERT_FALSE(frames.empty());
    const platform::FrameImage& image = frames.back().image;
    ASSERT_EQ(image.width, 640);
    auto pixel = [&](int x, int y) {
        return image.pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
    };
    // Outside the menu panel: the room's ceiling, a side wall and the floor.
    EXPECT_EQ(pixel(320, 20), 0xBDAE9Cu);
    EXPECT_EQ(pixel(40, 300), 0x8C7963u);
    EXPECT_EQ(pixel(320, 460), 0x5A4939u);
    // The menu's pictures cover part of the panel in the middle.
    int menu = 0;
    for (int y = 96; y < 384; ++y)
        for (int x = 160; x < 480; ++x)
            if (pixel(x, y) != 0x8C7963u) ++menu;
    EXPECT_GT(menu, 1000);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << platform::headless::MessageBoxes().front().text;
}

}  // namespace
