/*
 * Tests the inventory carousel and the QVDaily phase helper against a real 320 by 240 RGB 565
 * display. The fixture builds the display, the image manager and the 3D forum, plus a temporary
 * install folder holding arrow and lamp pictures. It also makes a FollowCam player and four
 * master-object records, and installs pause services that log into `pauses`. Each test carries
 * items in gameBackpack, builds a carousel and drives it with the helpers: simulated clicks, one
 * scheduler pass of the carousel's phase, and pixel reads from the back buffer. The carousel's
 * effects are checked through pauses, crosshair mode, the call journal and script variables.
 */
#include "game/screens/InventoryInterface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QVStatus.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/QVImageBar.h"
#include "game/ui/QVImageGeometryPixelMap.h"
#include "game/ui/QVSelector.h"
#include "game/world/logic/QVGameObjs.h"
#include "platform/FileSystem.h"

namespace {

using Ticket = QVImageManager::Ticket;

// Full red and full green in the 16-bit RGB 565 back buffer that SetUp asserts. The lamp picture
// is red and the arrows are green.
constexpr vx_uint32 kRed = 0xF800, kGreen = 0x07E0;

// The services from SetUp append "suspend" or "resume" here, so a test can check both the count
// and the order of pauses.
std::vector<std::string> pauses;

// rfind at position 0 is a starts-with test: only journal lines beginning with prefix are
// returned.
std::vector<std::string> Journal(const char* prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : QVCallJournal::Lines())
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// A 320 by 240 display with the 3D forum (the floating pictures hang below
// its camera), the overlay images, a player, and an install folder with
// "data" as the working directory and the inventory pictures under
// "Media".
class InventoryTest : public krtest::DisplayTest {
protected:
    vx_pixelmap* back = nullptr;
    std::unique_ptr<FollowCam> hero;
    // base is the temporary install folder and dir its "data" child, which becomes the working
    // directory.
    std::filesystem::path base, dir;
    std::string previousDir;
    KrTitleServices titleServices{};

    void SetUp() override
    {
        DisplayTest::SetUp();
        // Every pixel figure in these tests assumes this 320 by 240 size.
        useRecord(320, 240, 16, "WINDOWED");
        ASSERT_EQ(openStage(), 0);
        back = krHostBackBuffer();
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->type, VX_PMT_RGB_565);
        processScreenSpec.SetPixelMap(nullptr);
        QVImageManagerOpen(nullptr);
        // The title's overlay pass, ahead of every text item.
        titleServices.drawImages = QVImageManagerDraw;
        krTitleSetServices(&titleServices);
        // The title's render tick in the presentation phase lets runPhase(krThePresentationPhase)
        // draw the overlay images for the frame test.
        title.scheduler->insertFunc(krThePresentationPhase, krTitleRenderTick, nullptr, nullptr, 1, 1, nullptr);
        ASSERT_NE(krtest::Install3dForum(320.0f / 240.0f), nullptr);

        // The process id in the name keeps concurrent test runs from sharing a folder.
        base = std::filesystem::temp_directory_path() / ("qvinventory-" + std::to_string(::getpid()));
        dir = base / "data";
        std::filesystem::create_directories(dir);
        std::filesystem::create_directories(base / "Media" / "Objects" / "Inventory2");
        previousDir = platform::GetCurrentDirectory();
        // With "data" as the working directory, the arrows are found there and the lamp picture
        // under ../Media/Objects/Inventory2.
        ASSERT_TRUE(platform::SetCurrentDirectory(dir.string()));
        Picture(dir / "LeftArrow.pix", kGreen);
        Picture(dir / "RightArrow.pix", kGreen);
        Picture(base / "Media" / "Objects" / "Inventory2" / "lamp.pix", kRed);

        hero.reset(new FollowCam({0, 0, 0}, {0, 0, 0, 1}, 0, 3, 1000, 1, 10, 0.5f, 0, 0.9f, 0.1f, 0, 2, 4, 2, 3,
                                 {0, 1, 0}, 2, 1, 0, 1.5f, 3, 1.1f, 1, 0));
        // Four masters: lamp is used and has a picture, key is applied, rock is dropped and
        // feather does nothing. "scroll" has no record, which the bar and no-master cases rely on.
        char records[] =
            "OBJECT lamp\nInventoryFilename: lamp.pix\nProcedure: Use\nOBJECT key\nProcedure: Apply\n"
            "OBJECT rock\nProcedure: Drop\nOBJECT feather\nProcedure: None\n";
        // Minus one keeps the array's terminating NUL out of the stream.
        std::FILE* map = fmemopen(records, sizeof records - 1, "r");
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(GameObjs.ReadMasters(map), 4);
        std::fclose(map);
        gameBackpack.Reset();
        pauses.clear();
        InventoryInterfaceServices pause;
        pause.suspendGame = [] { pauses.push_back("suspend"); };
        pause.resumeGame = [] { pauses.push_back("resume"); };
        InventoryInterface::SetServices(&pause);
        // Crosshair mode is on and the glyph queue empty, so each test can see the carousel leave
        // the mode and return to it.
        EnterCrosshairMode();
        CrosshairQueue::Clear();
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
        // Cleared last, so SetUp's own calls never show in a test's journal checks.
        QVCallJournal::Clear();
    }

    void TearDown() override
    {
        // Pause services are removed before objects are destroyed, so teardown records nothing
        // into pauses.
        InventoryInterface::SetServices(nullptr);
        gameBackpack.Reset();
        GameObjs.Destroy();
        GameEngine.Destroy();
        hero.reset();
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
        EnterCrosshairMode();
        QVImageManagerClose();
        krTitleSetServices(nullptr);
        // The status line's actor hangs under this test's root: it goes
        // with the engine, not kept for the next test's status text.
        Status.Destroy();
        krtest::Remove3dForums();
        processScreenSpec.SetPixelMap(nullptr);
        // The directory is restored before remove_all, so the folder being deleted is not the
        // working directory.
        platform::SetCurrentDirectory(previousDir);
        std::filesystem::remove_all(base);
        DisplayTest::TearDown();
    }

    static void Picture(const std::filesystem::path& file, vx_uint32 colour)
    {
        // An 8 by 8 picture in one colour; a save result other than 1 fails the test.
        vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_RGB_565, 8, 8, nullptr, 0);
        ASSERT_NE(pm, nullptr);
        VxPixelmapFill(pm, colour);
        ASSERT_EQ(VxPixelmapSave(file.string().c_str(), pm), 1u);
        VxPixelmapFree(pm);
    }

    // Carries the names, the last one newest (at the head).
    static void Carry(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            ASSERT_TRUE(gameBackpack.AddItem(name, 1));
    }

    // Empty slots read "<empty>", so a vector comparison covers all seven slots.
    static std::vector<std::string> Shown(const InventoryInterface& carousel)
    {
        std::vector<std::string> out;
        for (int i = 0; i < InventoryInterface::SlotCount; ++i) {
            const char* name = carousel.GetSlot(i).GetName();
            out.push_back(name != nullptr ? name : "<empty>");
        }
        return out;
    }

    // One pass of the carousel's own phase.
    void pass(InventoryInterface& carousel) { title.scheduler->runPhase(carousel.GetMyPhase()); }

    // Clicks at the centre of slot i (or the pixel given).
    void clickAt(InventoryInterface& carousel, int x, int y, bool right = false)
    {
        // The button stays down for one pass; the carousel is expected to take the press, which
        // ClickingASideSlotOrAnArrowRecentres checks.
        krHostSetMousePos(x, y);
        if (right)
            krHostSetRightButton(1);
        else
            krHostSetLeftButton(1);
        pass(carousel);
    }
    void clickSlot(InventoryInterface& carousel, int i)
    {
        const auto& slot = carousel.GetSlot(i);
        // The slot's centre in screen pixels, for example (64, 196) for slot 0 at 320 by 240.
        clickAt(carousel, int((slot.X[0] + slot.X[1]) / 2), int((slot.Y[0] + slot.Y[1]) / 2));
    }

    // Screen coordinates are shifted by the back buffer's origin before the query.
    vx_uint32 at(int x, int y) const { return VxPixelmapPixelQuery(back, x - back->origin_x, y - back->origin_y); }
};

// Counts the tasks in a phase's item list whose tag is the given pointer.
int Tasks(KrSchedPhase* phase, const void* tag)
{
    int n = 0;
    for (KrSchedItem* item = phase->next; item != nullptr; item = item->next)
        if (item->tag == tag) ++n;
    return n;
}

// -1 when the phase is not in the scheduler.
int IndexOf(const KrSched* scheduler, const KrSchedPhase* phase)
{
    for (std::uint32_t i = 0; i < scheduler->phaseCount(); ++i)
        if (scheduler->phaseAt(i) == phase) return int(i);
    return -1;
}

// A daily object that counts how many times its Daily runs.
struct Counter : QVDaily {
    using QVDaily::QVDaily;
    int days = 0;
    void Daily() override { ++days; }
};

TEST_F(InventoryTest, ADailyObjectRunsInAPhaseOfItsOwnBeforePresentation)
{
    KrSched* scheduler = title.scheduler;
    const std::uint32_t phases = scheduler->phaseCount();
    {
        Counter counter;
        KrSchedPhase* own = counter.GetMyPhase();
        ASSERT_NE(own, nullptr);
        // An own phase is added for the object's lifetime, just before presentation, with one task
        // tagged by the object.
        EXPECT_EQ(scheduler->phaseCount(), phases + 1);
        EXPECT_EQ(IndexOf(scheduler, own) + 1, IndexOf(scheduler, krThePresentationPhase));
        EXPECT_EQ(Tasks(own, &counter), 1);
        scheduler->runAllPhases();
        scheduler->runAllPhases();
        EXPECT_EQ(counter.days, 2);
    }
    // Destroying the object takes its phase with it.
    EXPECT_EQ(scheduler->phaseCount(), phases);
    {
        // Given a phase, it makes none and leaves it in place.
        Counter counter(krTheAnchorPhase);
        EXPECT_EQ(counter.GetMyPhase(), nullptr);
        EXPECT_EQ(scheduler->phaseCount(), phases);
        EXPECT_EQ(Tasks(krTheAnchorPhase, &counter), 1);
    }
    EXPECT_EQ(Tasks(krTheAnchorPhase, nullptr), 0);
    EXPECT_EQ(scheduler->phaseCount(), phases);
}

TEST_F(InventoryTest, TheCarouselsPhaseAndPicturesGoWithIt)
{
    Carry({"lamp", "scroll"});
    const std::uint32_t phases = title.scheduler->phaseCount();
    const std::size_t imagesBefore = processImageManager.ImageCount();
    {
        InventoryInterface carousel;
        ASSERT_NE(carousel.GetMyPhase(), nullptr);
        EXPECT_EQ(IndexOf(title.scheduler, carousel.GetMyPhase()) + 1,
                  IndexOf(title.scheduler, krThePresentationPhase));
        // Made and released with the carousel, like its phase at the end of this test.
        EXPECT_EQ(processImageManager.ImageCount(), imagesBefore + 9);  // seven slots and two arrows
    }
    EXPECT_EQ(title.scheduler->phaseCount(), phases);
    EXPECT_EQ(processImageManager.ImageCount(), imagesBefore);
}

TEST_F(InventoryTest, SlotsAreSquareFromFifteenPercentInTenthsWithTheirOpacities)
{
    Carry({"lamp"});
    InventoryInterface carousel;
    // The slot height as a fraction of the height, 0.1333. It makes slots square: 0.1 × 320 = 32
    // pixels wide and 0.1333 × 240 = 32 pixels high.
    const float s = 0.1f * 320.0f / 240.0f;
    // Opacities fall off on both sides of the fully opaque centre slot 3.
    const std::int32_t opacities[] = {1, 2, 4, 255, 4, 2, 1};
    for (int i = 0; i < InventoryInterface::SlotCount; ++i) {
        const auto& slot = carousel.GetSlot(i);
        // Slot i starts at 0.15 + 0.1i: slot 0 spans pixels 48 to 80 and slot 6 spans 240 to 272,
        // all at rows 180 to 212.
        const float x = 0.15f + 0.1f * float(i);
        EXPECT_NEAR(slot.X[0], x * 320.0f, 1e-3) << i;
        EXPECT_NEAR(slot.X[1], (x + 0.1f) * 320.0f, 1e-3) << i;
        EXPECT_NEAR(slot.Y[0], 0.75f * 240.0f, 1e-3) << i;
        EXPECT_NEAR(slot.Y[1], (0.75f + s) * 240.0f, 1e-3) << i;
        EXPECT_NEAR(slot.Y[1] - slot.Y[0], slot.X[1] - slot.X[0], 1e-3) << "square";
        EXPECT_EQ(slot.OpacityLevel, opacities[i]);
        // The count text sits centred under each slot, 0.02 below its bottom edge.
        EXPECT_NEAR(slot.Multiple.GetX(), x + 0.05f, 1e-6);
        EXPECT_NEAR(slot.Multiple.GetY(), 0.75f + s + 0.02f, 1e-6);
        // One carried item fills all seven slots.
        EXPECT_STREQ(slot.GetName(), "lamp");
        auto* quad = dynamic_cast<QVImageGeometryPixelMap*>(processImageManager.GetImage(slot.Image));
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad->GetMaterial()->opacity, opacities[i]);
        EXPECT_STREQ(slot.Multiple.GetText(), "1");
        EXPECT_TRUE(slot.Multiple.IsVisible());
    }
    // The arrows over x 0.1 to 0.15 and 0.85 to 0.9 at the slots' height.
    EXPECT_EQ(processImageManager.GetCoordinate(carousel.GetLeftArrow(), QV_COORD_LEFT | QV_COORD_PIXELS), 32.0f);
    EXPECT_EQ(processImageManager.GetCoordinate(carousel.GetLeftArrow(), QV_COORD_TOP | QV_COORD_PIXELS), 180.0f);
    EXPECT_EQ(processImageManager.GetCoordinate(carousel.GetRightArrow(), QV_COORD_LEFT | QV_COORD_PIXELS), 272.0f);
    // Building a carousel with items suspends the game once and leaves crosshair mode.
    EXPECT_EQ(pauses, std::vector<std::string>{"suspend"});
    EXPECT_FALSE(IsCrosshairMode());
    EXPECT_FALSE(carousel.IsFinished());
}

TEST_F(InventoryTest, TheCarouselStartsThreePlacesBeforeTheSelectedItemAndWraps)
{
    // In each case the names are carried oldest first, so the last one is the backpack's head.
    // shown lists all seven slots, centre (slot 3) included.
    const struct {
        const char* name;
        std::vector<const char*> carried;  // oldest first
        const char* select;                // null: the default
        std::vector<std::string> shown;
    } cases[] = {
        {"one item everywhere", {"lamp"}, nullptr, {"lamp", "lamp", "lamp", "lamp", "lamp", "lamp", "lamp"}},
        {"P newest, Q, R selected", {"R", "Q", "P"}, "R", {"R", "P", "Q", "R", "P", "Q", "R"}},
        {"by default the oldest", {"R", "Q", "P"}, nullptr, {"R", "P", "Q", "R", "P", "Q", "R"}},
        {"the newest selected", {"R", "Q", "P"}, "P", {"P", "Q", "R", "P", "Q", "R", "P"}},
        {"two items", {"B", "A"}, "A", {"B", "A", "B", "A", "B", "A", "B"}},
        {"eight items", {"h", "g", "f", "e", "d", "c", "b", "a"}, "a", {"f", "g", "h", "a", "b", "c", "d"}},
        {"not carried: the oldest", {"R", "Q", "P"}, "Z", {"R", "P", "Q", "R", "P", "Q", "R"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameBackpack.Reset();
        for (const char* name : c.carried)
            ASSERT_TRUE(gameBackpack.AddItem(name, 1));
        InventoryInterface carousel = c.select != nullptr ? InventoryInterface(c.select) : InventoryInterface();
        EXPECT_EQ(Shown(carousel), c.shown);
    }
}

TEST_F(InventoryTest, ClickingASideSlotOrAnArrowRecentres)
{
    Carry({"R", "Q", "P"});
    InventoryInterface carousel("R");
    ASSERT_EQ(Shown(carousel), (std::vector<std::string>{"R", "P", "Q", "R", "P", "Q", "R"}));
    // Clicking slot 2 brings its item to the centre; the others shift with the same wrap.
    clickSlot(carousel, 2);  // Q
    EXPECT_STREQ(carousel.CurrentlySelected(), "Q");
    EXPECT_EQ(Shown(carousel), (std::vector<std::string>{"Q", "R", "P", "Q", "R", "P", "Q"}));
    EXPECT_EQ(krHostLeftButton(), 0) << "the click is taken";
    EXPECT_FALSE(carousel.IsFinished());

    clickSlot(carousel, 4);  // R
    EXPECT_STREQ(carousel.CurrentlySelected(), "R");
    // The left arrow brings slot 2's item to the centre, the right one
    // slot 4's.
    clickAt(carousel, 40, 190);
    EXPECT_STREQ(carousel.CurrentlySelected(), "Q");
    clickAt(carousel, 280, 190);
    EXPECT_STREQ(carousel.CurrentlySelected(), "R");
    // Nowhere: nothing.
    clickAt(carousel, 5, 5);
    EXPECT_STREQ(carousel.CurrentlySelected(), "R");
    // Recentring never resumes the game; only finishing does.
    EXPECT_TRUE(pauses == std::vector<std::string>{"suspend"});
}

TEST_F(InventoryTest, AnEmptyBackpackResumesTheGameAtOnce)
{
    // With nothing carried, the carousel finishes inside its constructor, resumes the game and
    // restores crosshair mode.
    InventoryInterface carousel;
    EXPECT_TRUE(carousel.IsFinished());
    EXPECT_EQ(pauses, (std::vector<std::string>{"suspend", "resume"}));
    EXPECT_TRUE(IsCrosshairMode());
    EXPECT_EQ(Shown(carousel), std::vector<std::string>(7, "<empty>"));
    // Every slot empty: no name either way, and rolling does nothing.
    EXPECT_EQ(carousel.FetchNameToLeft(2), nullptr);
    EXPECT_EQ(carousel.FetchNameToRight(4), nullptr);
    carousel.RollLeft();
    carousel.RollRight();
    // PreDelete on a finished carousel must not resume a second time.
    carousel.PreDelete();
    EXPECT_EQ(pauses.size(), 2u) << "resumed once";
}

TEST_F(InventoryTest, TheRightButtonCloses)
{
    Carry({"lamp"});
    InventoryInterface carousel;
    // The right button closes wherever it is pressed and is cleared after.
    clickAt(carousel, 5, 5, true);
    EXPECT_TRUE(carousel.IsFinished());
    EXPECT_EQ(pauses, (std::vector<std::string>{"suspend", "resume"}));
    EXPECT_TRUE(IsCrosshairMode());
    EXPECT_EQ(krHostRightButton(), 0);
}

// Each kind of item, clicked in the centre.
TEST_F(InventoryTest, TheCentreItemIsUsedDroppedOrNothingByItsKind)
{
    // Both rules set Used. Only the Use-kind lamp reaches its rule, so Used staying 0 for the rock
    // shows a Drop item is dropped, not used.
    std::ofstream(dir / "inventory.gem") << "WHEN USE lamp DEFINE Used Used+1\n"
                                            "WHEN USE rock DEFINE Used 100\n";
    ASSERT_TRUE(GameEngine.AddEntriesFromFile(GEM::Global, "inventory.gem"));
    using Letters = GEM::Grammar::Letters;
    const auto used = [] {
        const GEM::Variable* v = GameEngine.GetVariable(Letters("Used"));
        return v != nullptr ? v->Float : 0.0f;
    };
    const struct {
        const char* item;
        float used;
        std::vector<std::string> drops;
    } cases[] = {
        {"lamp", 1.0f, {}},
        {"rock", 0.0f, {"FollowCam::DropObject rock"}},
        {"feather", 0.0f, {}},
        {"scroll", 0.0f, {}},  // no master object: as nothing
    };
    // Every kind finishes the carousel, resumes once and leaves no glyph queued; only the effects
    // on Used and on the drop journal differ.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        gameBackpack.Reset();
        // Used goes back to 0 each round, so one case's rule cannot leak into the next case's
        // check.
        GameEngine.SetVariable(GEM::Global, "Used", 0.0f);
        QVCallJournal::Clear();
        pauses.clear();
        Carry({c.item});
        InventoryInterface carousel;
        clickSlot(carousel, InventoryInterface::CentreSlot);
        EXPECT_TRUE(carousel.IsFinished());
        EXPECT_EQ(pauses, (std::vector<std::string>{"suspend", "resume"}));
        EXPECT_EQ(used(), c.used);
        EXPECT_EQ(Journal("FollowCam::DropObject"), c.drops);
        EXPECT_EQ(CrosshairQueue::Count(), 0);
        EXPECT_TRUE(IsCrosshairMode());
    }
}

// An item without a master object shows the bar in colour 534 and its
// count.
TEST_F(InventoryTest, AnItemWithoutAMasterObjectShowsABar)
{
    // Carrying scroll twice stacks it: one slot entry with a count of 2.
    Carry({"scroll", "scroll"});
    InventoryInterface carousel;
    const auto& centre = carousel.GetSlot(InventoryInterface::CentreSlot);
    EXPECT_EQ(centre.Item, nullptr);
    EXPECT_STREQ(centre.GetName(), "scroll");
    auto* bar = dynamic_cast<QVImageBar*>(processImageManager.GetImage(centre.Image));
    ASSERT_NE(bar, nullptr);
    processImageManager.DrawAll();
    // Two pixels in from the corner lies inside the bar's fill, clear of its edge.
    EXPECT_EQ(at(int(centre.X[0]) + 2, int(centre.Y[0]) + 2), InventoryInterface::NoPictureColour);
    EXPECT_STREQ(centre.Multiple.GetText(), "2");
}

// Applying: the glyph is pushed, the next click picks the actor, and its
// name with blanks as underscores goes with the item to the script engine.
class InventoryApplyTest : public InventoryTest {
protected:
    vx_actor* root = nullptr;
    vx_actor* camera = nullptr;
    vx_object* previousRoot = nullptr;
    // A deque never moves its strings when it grows, so the identifier pointers taken from
    // names.back() stay valid.
    std::deque<std::string> names;

    void SetUp() override
    {
        InventoryTest::SetUp();
        // The previous root is saved and restored in TearDown, so the base fixture's root survives
        // this test.
        previousRoot = reinterpret_cast<vx_object*>(krHostRoot());
        root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        names.emplace_back("Root");
        root->identifier = names.back().data();
        camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
        names.emplace_back("camera");
        camera->identifier = names.back().data();
        // The camera sits at z 6 with a far plane of 100, so a cube at the origin lies in its
        // view.
        static_cast<vx_camera*>(camera->type_data)->yon_z = 100.0f;
        camera->t.type = VX_TRANSFORM_TRANSLATION;
        camera->t.t.translate.t = vx_vector3{{0.0f, 0.0f, 6.0f}};
        VxActorAdd(root, camera);
        krHostSetRoot(reinterpret_cast<vx_object*>(root));
        // The selector's press counters start released.
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
        float distance = 0.0f;
        levelSelector.PickObject(root, camera, &distance);
    }
    void TearDown() override
    {
        krHostSetRoot(previousRoot);
        VxActorFree(root);
        InventoryTest::TearDown();
    }
    void Cube(const char* name)
    {
        // Each cube copies the default model's vertices and faces into a model of its own, made
        // updateable before VxModelUpdate.
        const vx_model* shape = VxObjDbDefaultModel();
        names.emplace_back(name);
        vx_model* model = VxModelAllocate(name, shape->nvertices, shape->nfaces);
        std::memcpy(model->vertices, shape->vertices, sizeof(vx_vertex) * shape->nvertices);
        std::memcpy(model->faces, shape->faces, sizeof(vx_face) * shape->nfaces);
        model->flags |= VX_MODF_UPDATEABLE;
        VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
        vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        actor->identifier = names.back().data();
        actor->model = model;
        VxActorAdd(root, actor);
    }
};

TEST_F(InventoryApplyTest, AnAppliedItemGoesToThePickedActorByItsUnderscoredName)
{
    // The rule names the actor with underscores for blanks; the cube below is named with blanks.
    std::ofstream(dir / "inventory.gem") << "WHEN MOUSEAPPLY key old_oak_tree DEFINE Applied 1\n";
    ASSERT_TRUE(GameEngine.AddEntriesFromFile(GEM::Global, "inventory.gem"));
    Cube("old oak tree");
    Carry({"key"});
    InventoryInterface carousel;
    clickSlot(carousel, InventoryInterface::CentreSlot);
    // Centre-clicking an Apply-kind item does not finish: it switches to Applying and queues one
    // crosshair glyph for the next click.
    EXPECT_EQ(carousel.GetState(), InventoryInterface::Applying);
    EXPECT_EQ(CrosshairQueue::Count(), 1);
    EXPECT_FALSE(carousel.IsFinished());

    // The next click, at the view centre where the tree stands.
    clickAt(carousel, back->origin_x, back->origin_y);
    using Letters = GEM::Grammar::Letters;
    const GEM::Variable* applied = GameEngine.GetVariable(Letters("Applied"));
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(applied->Float, 1.0f);
    // The pick runs the rule, pops the glyph and finishes with one resume.
    EXPECT_EQ(carousel.GetState(), InventoryInterface::Usual);
    EXPECT_EQ(CrosshairQueue::Count(), 0);
    EXPECT_TRUE(carousel.IsFinished());
    EXPECT_EQ(pauses, (std::vector<std::string>{"suspend", "resume"}));
}

TEST_F(InventoryApplyTest, TheRightButtonCancelsAnApply)
{
    Carry({"key"});
    InventoryInterface carousel;
    clickSlot(carousel, InventoryInterface::CentreSlot);
    ASSERT_EQ(carousel.GetState(), InventoryInterface::Applying);
    // In Applying, the right button only cancels: the glyph is popped and choosing goes on.
    clickAt(carousel, 5, 5, true);
    EXPECT_EQ(carousel.GetState(), InventoryInterface::Usual);
    EXPECT_EQ(CrosshairQueue::Count(), 0);
    EXPECT_FALSE(carousel.IsFinished()) << "back to choosing";
    // The right button now closes.
    clickAt(carousel, 5, 5, true);
    EXPECT_TRUE(carousel.IsFinished());
}

TEST_F(InventoryApplyTest, ApplyingShowsTheCarouselsOwnGlyph)
{
    Carry({"key"});
    InventoryInterface carousel;
    clickSlot(carousel, InventoryInterface::CentreSlot);
    ASSERT_EQ(CrosshairQueue::Count(), 1);
    const CrosshairGlyph* glyph = CrosshairQueue::Pop();
    ASSERT_EQ(glyph, &InventoryInterface::ApplyGlyph);
    // 5 by 5 gives 25 pattern characters; the -2 offsets put the middle cell on the pointer.
    EXPECT_STREQ(glyph->pattern, "......   .. . ..   ......");
    EXPECT_EQ(glyph->width, 5);
    EXPECT_EQ(glyph->height, 5);
    EXPECT_EQ(glyph->xOffset, -2);
    EXPECT_EQ(glyph->yOffset, -2);
    // The glyph is pushed back so the cancel has it to pop; a count of 0 after shows the cancel
    // removed it.
    CrosshairQueue::Push(glyph);
    clickAt(carousel, 5, 5, true);
    EXPECT_EQ(CrosshairQueue::Count(), 0);
}

// One frame as the game draws it: the pictures on their quads, the bar, the
// arrows and the counts under the slots.
TEST_F(InventoryTest, AFrameShowsThePicturesBarsArrowsAndCounts)
{
    // Lamp is carried twice, so it counts 2 and is the head. The slots alternate scroll and lamp
    // with lamp in the centre.
    Carry({"scroll", "lamp", "lamp"});  // lamp newest, two units
    InventoryInterface carousel("lamp");
    ASSERT_EQ(Shown(carousel),
              (std::vector<std::string>{"scroll", "lamp", "scroll", "lamp", "scroll", "lamp", "scroll"}));
    kr3dRenderMode = 1;
    // A black frame, so any non-zero pixel under a slot must come from its count text.
    VxPixelmapFill(back, 0);
    title.scheduler->runPhase(krThePresentationPhase);
    kr3dRenderMode = 0;
    const auto& centre = carousel.GetSlot(3);
    const int cx = int((centre.X[0] + centre.X[1]) / 2), cy = int((centre.Y[0] + centre.Y[1]) / 2);
    // The centre slot is fully opaque, so the lamp's red shows unblended.
    EXPECT_EQ(at(cx, cy), kRed) << "the opaque lamp in the centre";
    const auto& bar = carousel.GetSlot(2);
    EXPECT_EQ(at(int(bar.X[0]) + 3, int(bar.Y[0]) + 3), InventoryInterface::NoPictureColour);
    EXPECT_EQ(at(40, 190), kGreen) << "the left arrow";
    EXPECT_EQ(at(280, 190), kGreen) << "the right arrow";
    // The counts: text drawn below each slot.
    for (int i = 0; i < InventoryInterface::SlotCount; ++i) {
        const auto& slot = carousel.GetSlot(i);
        // Odd slots hold the lamp and show 2; even ones hold the scroll and show 1.
        EXPECT_STREQ(slot.Multiple.GetText(), i % 2 == 1 ? "2" : "1");
        int lit = 0;
        const int top = int(slot.Y[1]);
        // Scans the 20 rows under the slot's bottom edge, cut at the buffer's last row 239.
        for (int y = top; y < std::min(240, top + 20); ++y)
            for (int x = int(slot.X[0]); x < int(slot.X[1]); ++x)
                if (at(x, y) != 0) ++lit;
        EXPECT_GT(lit, 0) << "count under slot " << i;
    }
}

}  // namespace
