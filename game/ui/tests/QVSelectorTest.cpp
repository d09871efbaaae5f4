#include "game/ui/QVSelector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/QVActorHold.h"
#include "game/base/QvText.h"
#include "game/media/QVModelHeader.h"
#include "platform/Input.h"

namespace {

char rootName[] = "Root";
char cameraName[] = "camera";

// An exact-name search of the tree, standing in for the world's finder.
vx_actor* FindByName(vx_actor* root, const char* name)
{
    if (root->identifier != nullptr && std::strcmp(root->identifier, name) == 0) return root;
    for (vx_simple_node* node = root->children.head; node != nullptr; node = node->next) {
        if (vx_actor* found = FindByName(reinterpret_cast<vx_actor*>(node), name)) return found;
    }
    return nullptr;
}

int Passes(KrSchedPhase* phase, void* tag)
{
    int n = 0;
    for (KrSchedItem* item = phase->next; item != nullptr; item = item->next)
        if (item->tag == tag) ++n;
    return n;
}

// Counts the engine's failure reports while alive.
class DiagCount {
public:
    DiagCount()
    {
        reports = 0;
        previous = VxDiagHandlerSet(&handler);
    }
    ~DiagCount() { VxDiagHandlerSet(previous); }
    DiagCount(const DiagCount&) = delete;
    DiagCount& operator=(const DiagCount&) = delete;
    int count() const { return reports; }

private:
    static inline int reports = 0;
    static void Report(const char*) { ++reports; }
    vx_diaghandler handler{"count", &Report, &Report};
    vx_diaghandler* previous = nullptr;
};

// A scene as the game has it: the host's root with "camera" below it, and
// model actors made of the engine's 2-unit cube, looked at along -z.
class QVSelectorTest : public krtest::DisplayTest {
protected:
    vx_actor* root = nullptr;
    vx_actor* camera = nullptr;
    std::deque<std::string> names;  // the actors' identifiers

    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_EQ(openStage(), 0);
        root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        root->identifier = rootName;
        camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
        camera->identifier = cameraName;
        Lens()->yon_z = 100.0f;
        VxActorAdd(root, camera);
        krHostSetRoot(reinterpret_cast<vx_object*>(root));
        QVSelector::SetActorFinder(&FindByName);
        EnterCrosshairMode();
        Release();
    }
    void TearDown() override
    {
        levelSelector.Clear();
        QVSelector::SetActorFinder(nullptr);
        krHostSetRoot(nullptr);
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
        VxActorFree(root);
        EnterCrosshairMode();
        DisplayTest::TearDown();
    }
    vx_camera* Lens() { return static_cast<vx_camera*>(camera->type_data); }
    void PlaceCamera(float z)
    {
        camera->t.type = VX_TRANSFORM_TRANSLATION;
        camera->t.t.translate.t = vx_vector3{{0.0f, 0.0f, z}};
    }
    // A cube of its own (so that its colours are its own) centred at z,
    // every vertex coloured (r, g, b).
    vx_actor* Cube(const char* name, float z, std::uint8_t r = 10, std::uint8_t g = 100, std::uint8_t b = 200,
                   bool updateable = true)
    {
        const vx_model* shape = VxObjDbDefaultModel();
        names.emplace_back(name);
        vx_model* model = VxModelAllocate(name, shape->nvertices, shape->nfaces);
        std::memcpy(model->vertices, shape->vertices, sizeof(vx_vertex) * shape->nvertices);
        std::memcpy(model->faces, shape->faces, sizeof(vx_face) * shape->nfaces);
        for (int i = 0; i < model->nvertices; ++i) {
            model->vertices[i].red = r;
            model->vertices[i].grn = g;
            model->vertices[i].blu = b;
        }
        // Without the flag the engine drops the arrays once the model is
        // prepared, as it does for models added to its registry.
        model->flags |= VX_MODF_UPDATEABLE;
        VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
        if (!updateable) model->flags &= static_cast<vx_uint16>(~VX_MODF_UPDATEABLE);
        vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        actor->identifier = names.back().data();
        actor->model = model;
        actor->t.type = VX_TRANSFORM_TRANSLATION;
        actor->t.t.translate.t = vx_vector3{{0.0f, 0.0f, z}};
        VxActorAdd(root, actor);
        return actor;
    }
    static void ExpectColour(const vx_actor* actor, int r, int g, int b, const char* what)
    {
        for (int i = 0; i < actor->model->nvertices; ++i) {
            const vx_vertex& v = actor->model->vertices[i];
            ASSERT_EQ(v.red, r) << what << " vertex " << i;
            ASSERT_EQ(v.grn, g) << what << " vertex " << i;
            ASSERT_EQ(v.blu, b) << what << " vertex " << i;
        }
    }
    // One pass with the buttons as given, through the click pick.
    vx_actor* Click(bool left, bool right, float* distance = nullptr)
    {
        krHostSetLeftButton(left ? 1 : 0);
        krHostSetRightButton(right ? 1 : 0);
        float d = 0.0f;
        vx_actor* hit = levelSelector.PickObject(root, camera, &d);
        if (distance != nullptr) *distance = d;
        return hit;
    }
    // Both counters back to 0.
    void Release() { Click(false, false); }
};

TEST_F(QVSelectorTest, InitSchedulesOneUpdateAndKeepsOneHiddenHint)
{
    EXPECT_EQ(levelSelector.GetList(), nullptr);  // as built statically
    levelSelector.Init();
    ASSERT_NE(levelSelector.GetList(), nullptr);
    EXPECT_EQ(levelSelector.GetCount(), 0);
    QvText* hint = levelSelector.GetHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_STREQ(hint->GetText(), "Object Selectable");
    EXPECT_FLOAT_EQ(hint->GetX(), 0.3f);
    EXPECT_FLOAT_EQ(hint->GetY(), 0.6f);
    EXPECT_EQ(hint->MarqueeColour(), 0xFFFFFFu);
    EXPECT_FALSE(hint->IsVisible());
    EXPECT_EQ(Passes(krTheActorPhase, &levelSelector), 1);

    // Level after level (and a repeated Init): the same hint, one task.
    for (int level = 0; level < 3; ++level) {
        levelSelector.Clear();
        EXPECT_EQ(Passes(krTheActorPhase, &levelSelector), 0);
        levelSelector.Init();
        levelSelector.Init();
        EXPECT_EQ(levelSelector.GetHint(), hint);
        EXPECT_EQ(Passes(krTheActorPhase, &levelSelector), 1);
        EXPECT_EQ(Passes(krThePresentationPhase, hint), 1);
    }
}

TEST_F(QVSelectorTest, RegisteredEntriesGoAtTheHeadWithTheirSavedColours)
{
    Cube("crate", 0.0f, 1, 2, 3);
    levelSelector.Init();
    levelSelector.RegisterSelectable("crate");
    levelSelector.RegisterSelectable("nothing here");
    EXPECT_EQ(levelSelector.GetCount(), 2);
    const QVSelectable* first = levelSelector.GetList()->GetHead()->GetItem();
    const QVSelectable* second = levelSelector.GetList()->GetTail()->GetItem();
    EXPECT_EQ(first->name, "nothing here");
    EXPECT_EQ(first->actor, nullptr);
    EXPECT_TRUE(first->red.empty());
    EXPECT_EQ(second->name, "crate");
    ASSERT_NE(second->actor, nullptr);
    ASSERT_EQ(second->red.size(), std::size_t(second->actor->model->nvertices));
    EXPECT_EQ(second->red[0], 1);
    EXPECT_EQ(second->green[0], 2);
    EXPECT_EQ(second->blue[0], 3);
    EXPECT_EQ(second->glow, 0.0f);
    levelSelector.Clear();
    EXPECT_EQ(levelSelector.GetList(), nullptr);
    EXPECT_EQ(levelSelector.GetCount(), 0);
}

// The view centre on a selectable 5 units away: +30 a pass, the colours
// showing 0, 30, ..., 150 added (clamped to 255), then no more; looking
// away restores the saved colours at once. 12 units away: no glow.
TEST_F(QVSelectorTest, GlowGrowsBy30PerPassUpTo150WithinReachAndStopsAtOnce)
{
    vx_actor* crate = Cube("crate", 0.0f);
    PlaceCamera(6.0f);  // the near face is at z = 1
    levelSelector.Init();
    levelSelector.RegisterSelectable("crate");
    QVSelectable* entry = levelSelector.GetList()->GetHead()->GetItem();
    const struct {
        float glowAfter;
        int added;
    } passes[] = {{30, 0}, {60, 30}, {90, 60}, {120, 90}, {150, 120}, {180, 150}, {180, 150}, {180, 150}};
    for (const auto& pass : passes) {
        title.scheduler->runPhase(krTheActorPhase);
        EXPECT_EQ(entry->glow, pass.glowAfter);
        ExpectColour(crate, 10 + pass.added, 100 + pass.added, std::min(255, 200 + pass.added), "glowing");
    }
    EXPECT_FALSE(levelSelector.GetHint()->IsVisible());

    camera->t.t.translate.t.v[0] = 5.0f;  // looking past it
    title.scheduler->runPhase(krTheActorPhase);
    EXPECT_EQ(entry->glow, 0.0f);
    ExpectColour(crate, 10, 100, 200, "restored");

    PlaceCamera(13.0f);  // 12 units from the near face
    EXPECT_EQ(QVSelector::PickNearest(root, camera, krHostBackBuffer(), 0, 0).actor, crate);
    for (int i = 0; i < 3; ++i)
        title.scheduler->runPhase(krTheActorPhase);
    EXPECT_EQ(entry->glow, 0.0f);
    ExpectColour(crate, 10, 100, 200, "out of reach");
}

// A registered model is kept updateable, so that glowing it again and
// again keeps its vertices to restore and its faces to pick; a model whose
// arrays are already gone never glows and raises no engine failure.
TEST_F(QVSelectorTest, GlowingKeepsTheModelsArraysAndSkipsModelsWithout)
{
    PlaceCamera(6.0f);
    vx_actor* crate = Cube("crate", 0.0f, 10, 100, 200, false);
    levelSelector.Init();
    levelSelector.RegisterSelectable("crate");
    for (int i = 0; i < 3; ++i)
        title.scheduler->runPhase(krTheActorPhase);
    ASSERT_NE(crate->model->vertices, nullptr);
    ExpectColour(crate, 70, 160, 255, "third pass");
    camera->t.t.translate.t.v[0] = 5.0f;
    title.scheduler->runPhase(krTheActorPhase);
    ExpectColour(crate, 10, 100, 200, "restored");

    levelSelector.Clear();
    vx_actor* stripped = Cube("stripped", 0.0f, 10, 100, 200, false);
    VxActorRemove(crate);
    VxActorFree(crate);
    VxModelUpdate(stripped->model, VX_MODEL_UPDATE_ALL);  // the engine drops its arrays
    ASSERT_EQ(stripped->model->vertices, nullptr);
    DiagCount failures;
    levelSelector.Init();
    levelSelector.RegisterSelectable("stripped");
    camera->t.t.translate.t.v[0] = 0.0f;
    for (int i = 0; i < 3; ++i)
        title.scheduler->runPhase(krTheActorPhase);
    EXPECT_EQ(failures.count(), 0);
}

// A selectable whose actor goes while it glows (a game object's copy that
// a script destroys as the player looks at it: taken out of the tree, and
// freed at the pass's end) is let go of at the gate: the passes after read
// nothing of it, and the others glow on.
TEST_F(QVSelectorTest, AnEntryWhoseActorGoesWhileItGlowsIsLetGoOf)
{
    PlaceCamera(6.0f);
    vx_actor* key = Cube("key", 0.0f);
    vx_actor* gem = Cube("gem", -20.0f);
    levelSelector.Init();
    levelSelector.RegisterSelectable("gem");
    levelSelector.RegisterSelectable("key");
    QVSelectable* entry = levelSelector.GetList()->GetHead()->GetItem();
    QVSelectable* other = levelSelector.GetList()->GetHead()->GetCellTailwise()->GetItem();
    for (int i = 0; i < 2; ++i)
        title.scheduler->runPhase(krTheActorPhase);
    ASSERT_EQ(entry->actor.Get(), key);
    ASSERT_EQ(entry->glow, 60.0f);
    vx_model* model = key->model;
    QVActorHold::Unlink(key);
    QVActorHold::Free(key);
    VxModelFree(model);
    EXPECT_EQ(entry->actor.Get(), nullptr);
    EXPECT_EQ(other->actor.Get(), gem);
    // Under ASan a read of the freed actor or its model ends the test.
    for (int i = 0; i < 3; ++i)
        title.scheduler->runPhase(krTheActorPhase);
    EXPECT_EQ(other->actor.Get(), gem);
}

TEST_F(QVSelectorTest, AnEntryWhoseActorIsMissingNeverGlows)
{
    PlaceCamera(6.0f);
    Cube("crate", 0.0f);
    levelSelector.Init();
    levelSelector.RegisterSelectable("elsewhere");
    title.scheduler->runPhase(krTheActorPhase);
    EXPECT_EQ(levelSelector.GetList()->GetHead()->GetItem()->glow, 0.0f);
}

// Models named as overlay pictures, portals, flares or beams are never the
// nearest hit, even in front of another model.
TEST_F(QVSelectorTest, ImageGeometryPortalsFlaresAndBeamsAreSeenThrough)
{
    PlaceCamera(10.0f);
    vx_actor* crate = Cube("crate", 0.0f);
    const struct {
        const char* name;
        bool seenThrough;
    } cases[] = {
        {"hud_qvImageGeometry_3", true},
        {"cell2portal", true},
        {"sunflare", true},
        {"lightbeam7", true},
        {"wall", false},
        {"Portal", false},  // the test is case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vx_actor* front = Cube(c.name, 4.0f);
        const QVPickRecord record = QVSelector::PickNearest(root, camera, krHostBackBuffer(), 0, 0);
        EXPECT_EQ(record.actor, c.seenThrough ? crate : front);
        EXPECT_EQ(record.model, record.actor->model);
        EXPECT_FLOAT_EQ(record.z, 1.0f);  // the near face, in the model's frame
        EXPECT_GT(record.distance, 0.0f);
        VxActorRemove(front);
        VxActorFree(front);
    }
}

// A model the game marks as an effect (a particle's) is seen through, in
// front of another model, by the nearest pick and by the click; the mark
// decides, not the name: a level's piece named "particle" stays pickable.
TEST_F(QVSelectorTest, ModelsMarkedAsEffectsAreSeenThroughByTheirMarkNotTheirName)
{
    PlaceCamera(10.0f);
    vx_actor* gem = Cube("gem", 0.0f);
    const struct {
        const char* name;
        bool marked;
    } cases[] = {
        {"particle", true},
        {"spark", true},
        {"particle", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.marked ? " marked" : " unmarked"));
        vx_actor* front = Cube(c.name, 4.0f);
        if (c.marked) front->model->user = new QVModelHeader(QVModelHeader::Effect);
        EXPECT_EQ(IsEffectModel(front->model), c.marked);
        vx_actor* wanted = c.marked ? gem : front;
        EXPECT_EQ(QVSelector::PickNearest(root, camera, krHostBackBuffer(), 0, 0).actor, wanted);
        Release();
        EXPECT_EQ(Click(true, false), wanted);
        Release();
        delete static_cast<QVModelHeader*>(front->model->user);
        front->model->user = nullptr;
        VxActorRemove(front);
        VxActorFree(front);
    }
}

TEST_F(QVSelectorTest, NearestPickUsesFieldOfView8190AndAspect1AndPutsTheCameraBack)
{
    PlaceCamera(10.0f);
    Cube("crate", 0.0f);
    const vx_pixelmap* back = krHostBackBuffer();
    // What the pick sees off-centre with the camera already at its values.
    Lens()->field_of_view = 8190;
    Lens()->aspect = 1.0f;
    const QVPickRecord wanted = QVSelector::PickNearest(root, camera, back, 5, -4);
    ASSERT_NE(wanted.actor, nullptr);
    ASSERT_NE(wanted.x, 0.0f);
    ASSERT_NE(wanted.y, 0.0f);
    // Any other camera gives the same pick and keeps its own values.
    Lens()->field_of_view = 16000;
    Lens()->aspect = 1.6f;
    const QVPickRecord got = QVSelector::PickNearest(root, camera, back, 5, -4);
    EXPECT_EQ(got.actor, wanted.actor);
    EXPECT_FLOAT_EQ(got.x, wanted.x);
    EXPECT_FLOAT_EQ(got.y, wanted.y);
    EXPECT_FLOAT_EQ(got.distance, wanted.distance);
    EXPECT_EQ(Lens()->field_of_view, 16000);
    EXPECT_EQ(Lens()->aspect, 1.6f);
}

TEST_F(QVSelectorTest, NothingUnderThePointGivesAnEmptyRecord)
{
    PlaceCamera(10.0f);
    const QVPickRecord record = QVSelector::PickNearest(root, camera, krHostBackBuffer(), 0, 0);
    EXPECT_EQ(record.actor, nullptr);
    EXPECT_EQ(record.distance, FLT_MAX);
}

// A click picks on the pass where a button's count of passes held becomes
// exactly 1: holding picks once, releasing and pressing again picks again,
// and the other button's fresh press picks while the first is held.
TEST_F(QVSelectorTest, AClickPicksWhenAButtonCounterIsExactlyOne)
{
    PlaceCamera(6.0f);
    vx_actor* crate = Cube("crate", 0.0f);
    const struct {
        bool left, right, picks;
    } passes[] = {
        {true, false, true}, {true, false, false}, {true, false, false}, {false, false, false}, {true, false, true},
        {true, true, true},  {true, true, false},  {false, true, false}, {false, false, false}, {false, true, true},
    };
    int pass = 0;
    for (const auto& p : passes) {
        SCOPED_TRACE(pass++);
        float distance = 0.0f;
        vx_actor* hit = Click(p.left, p.right, &distance);
        EXPECT_EQ(hit, p.picks ? crate : nullptr);
        EXPECT_FLOAT_EQ(distance, p.picks ? 5.0f : QVSelector::NoHit);
    }
}

TEST_F(QVSelectorTest, AClickOnNothingAnswersNoHit)
{
    PlaceCamera(6.0f);
    float distance = 0.0f;
    EXPECT_EQ(Click(true, false, &distance), nullptr);
    EXPECT_EQ(distance, QVSelector::NoHit);
}

// Out of crosshair mode the click picks under the mouse, scaled to the
// back buffer; in crosshair mode at the view centre whatever the mouse.
TEST_F(QVSelectorTest, TheClickPicksAtTheCentreInCrosshairModeElseUnderTheMouse)
{
    PlaceCamera(6.0f);
    vx_actor* crate = Cube("crate", 0.0f);
    const vx_pixelmap* back = krHostBackBuffer();
    krHostSetMousePos(0, 0);  // the top-left corner: beside the cube
    EXPECT_EQ(Click(true, false), crate);
    Release();
    LeaveCrosshairMode();
    EXPECT_EQ(Click(true, false), nullptr);
    Release();
    krHostSetMousePos(back->origin_x, back->origin_y);
    EXPECT_EQ(Click(true, false), crate);
}

TEST_F(QVSelectorTest, MousePositionsAreScaledToTheBackBufferLessItsOrigin)
{
    const struct {
        int backW, backH, screenW, screenH, mouseX, mouseY, x, y;
    } cases[] = {
        {640, 480, 640, 480, 320, 240, 0, 0},    {320, 240, 640, 480, 639, 479, 159, 119},
        {320, 240, 640, 480, 1, 1, -160, -120},  // truncated
        {320, 240, 640, 480, 3, 5, -159, -118},  {640, 480, 320, 240, 100, 50, -120, -140},
        {512, 384, 800, 600, 799, 0, 255, -192},
    };
    for (const auto& c : cases) {
        vx_pixelmap back{}, screen{};
        back.width = static_cast<vx_uint16>(c.backW);
        back.height = static_cast<vx_uint16>(c.backH);
        back.origin_x = static_cast<vx_int16>(c.backW / 2);
        back.origin_y = static_cast<vx_int16>(c.backH / 2);
        screen.width = static_cast<vx_uint16>(c.screenW);
        screen.height = static_cast<vx_uint16>(c.screenH);
        int x = 0, y = 0;
        QVSelector::MouseToPickPoint(&back, &screen, c.mouseX, c.mouseY, x, y);
        EXPECT_EQ(x, c.x) << c.mouseX << "," << c.mouseY;
        EXPECT_EQ(y, c.y) << c.mouseX << "," << c.mouseY;
    }
}

TEST_F(QVSelectorTest, VertexPickAnswersTheHitFacesNearestCorner)
{
    PlaceCamera(6.0f);
    vx_actor* crate = Cube("crate", 0.0f);
    LeaveCrosshairMode();
    krHostSetMousePos(krHostBackBuffer()->origin_x + 6, krHostBackBuffer()->origin_y - 6);
    krHostSetLeftButton(1);
    float distance = 0.0f;
    const int vertex = levelSelector.PickVertex(root, camera, &distance);
    ASSERT_GE(vertex, 0);
    const vx_vector3& p = crate->model->vertices[vertex].p;
    // Right of and above the centre: the near face's top-right corner.
    EXPECT_EQ(p.v[0], 1.0f);
    EXPECT_EQ(p.v[1], 1.0f);
    EXPECT_EQ(p.v[2], 1.0f);
    EXPECT_GT(distance, 5.0f);
    Release();
    EXPECT_EQ(levelSelector.PickVertex(root, camera, &distance), -1);  // not a fresh press
    EXPECT_EQ(distance, QVSelector::NoHit);
}

TEST_F(QVSelectorTest, CrosshairModeSetsTheHostAndTheRelativeMouseAndLeavingParksTheCursor)
{
    LeaveCrosshairMode();
    EXPECT_FALSE(IsCrosshairMode());
    EXPECT_EQ(krHostCrosshairMode(), 0);
    EXPECT_FALSE(platform::input::RelativeMouse());
    win32::POINT cursor{};
    win32::GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, krHostBackBuffer()->origin_x);
    EXPECT_EQ(cursor.y, krHostBackBuffer()->origin_y);
    EnterCrosshairMode();
    EXPECT_TRUE(IsCrosshairMode());
    EXPECT_EQ(krHostCrosshairMode(), 1);
    EXPECT_TRUE(platform::input::RelativeMouse());
}

TEST_F(QVSelectorTest, ClientClipTakesTheBorderFromTheSidesAndBottomAndTheCaptionFromTheTop)
{
    const struct {
        win32::RECT window;
        int clientW, clientH;
        win32::RECT clip;
    } cases[] = {
        {{100, 50, 748, 557}, 640, 480, {104, 73, 744, 553}},  // 4-pixel frame, 19-pixel caption
        {{0, 0, 320, 240}, 320, 240, {0, 0, 320, 240}},        // no frame
        {{-8, -30, 1032, 776}, 1024, 768, {0, 0, 1024, 768}},
    };
    for (const auto& c : cases) {
        const win32::RECT r = ClientClipRect(c.window, c.clientW, c.clientH);
        EXPECT_EQ(r.left, c.clip.left);
        EXPECT_EQ(r.top, c.clip.top);
        EXPECT_EQ(r.right, c.clip.right);
        EXPECT_EQ(r.bottom, c.clip.bottom);
        EXPECT_EQ(r.right - r.left, c.clientW);
        EXPECT_EQ(r.bottom - r.top, c.clientH);
    }
}

TEST_F(QVSelectorTest, CursorClipsToTheActiveWindowsClientAreaAndBack)
{
    win32::RECT saved{};
    GetCursorClip(&saved);
    win32::HWND window = win32::GetActiveWindow();
    ASSERT_NE(window, nullptr);
    ClipCursorToClient();
    win32::RECT client{};
    win32::GetClientRect(window, &client);
    win32::POINT corner{0, 0};
    win32::ClientToScreen(window, &corner);
    win32::RECT clip{};
    GetCursorClip(&clip);
    EXPECT_EQ(clip.left, corner.x);
    EXPECT_EQ(clip.top, corner.y);
    EXPECT_EQ(clip.right, corner.x + client.right);
    EXPECT_EQ(clip.bottom, corner.y + client.bottom);
    SetCursorClip(&saved);
    GetCursorClip(&clip);
    EXPECT_EQ(clip.right, saved.right);
    EXPECT_EQ(clip.bottom, saved.bottom);
    SetCursorClip(nullptr);
}

}  // namespace
