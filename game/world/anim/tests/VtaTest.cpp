// Single flip-books: loading the frames and binding the actor by the first
// frame's name, the stepping of every play code frame by frame, jumps,
// the actor's style and placement, the warnings for a missing file, no
// frames, a name too short to name an actor and an actor found nowhere,
// and freeing the frames but the one shown.
#include "game/world/anim/Vta.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxObjRegistry.h"
#include "game/base/QVStatus.h"
#include "game/media/QVMediaHolds.h"
#include "game/world/anim/tests/VtaTestSupport.h"

namespace {

using vtatest::FlipBookWorld;
using vtatest::StatusLines;
using vtatest::Warnings;
using Strings = std::vector<std::string>;

class VtaTest : public FlipBookWorld {
protected:
    // A five-frame flip-book of the actor "door", which stands in a group
    // moved to (10, 0, 0).
    std::string DoorFrames()
    {
        group_ = Actor("hall");
        group_->t.type = VX_TRANSFORM_TRANSLATION;
        group_->t.t.translate.t = vx_vector3{{10.0f, 0.0f, 0.0f}};
        door_ = Actor("door", group_);
        door_->t.type = VX_TRANSFORM_TRANSLATION;
        door_->t.t.translate.t = vx_vector3{{1.0f, 2.0f, 3.0f}};
        return WriteFrames("door.mod", FrameNames("door", 5));
    }
    vx_actor* group_ = nullptr;
    vx_actor* door_ = nullptr;
};

TEST_F(VtaTest, ClampIntClampsIntoTheRangeAndTellsWhetherItChanged)
{
    struct Case {
        int min, value, max;
        int clamped;
        bool changed;
    };
    const Case cases[] = {
        {0, 99, 4, 4, true}, {0, -3, 4, 0, true}, {0, 2, 4, 2, false},
        {0, 0, 4, 0, false}, {0, 4, 4, 4, false}, {-5, -6, 5, -5, true},
    };
    for (const Case& c : cases) {
        int value = c.value;
        EXPECT_EQ(ClampInt(c.min, value, c.max), c.changed) << c.value;
        EXPECT_EQ(value, c.clamped) << c.value;
    }
}

TEST_F(VtaTest, TheFramesAnimateTheActorNamedByTheFirstFrameUnderTheAnimsGroup)
{
    const std::string file = DoorFrames();
    Vta vta(file.c_str(), "front door");

    EXPECT_EQ(vta.frameCount, 5);
    EXPECT_STREQ(vta.name, "front door");
    EXPECT_EQ(vta.currentFrame, 0);
    EXPECT_EQ(vta.loopType, LOOP);
    EXPECT_EQ(vta.direction, 0);
    EXPECT_FALSE(vta.paused);
    EXPECT_EQ(vta.turns, 0);
    ASSERT_EQ(vta.actor, door_);
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(ModelName(vta, i), FrameNames("door", 5)[static_cast<std::size_t>(i)].c_str());
        EXPECT_EQ(VxModelFind(ModelName(vta, i)), vta.models[i]) << "frame " << i << " registered";
    }
    // Moved under the anims group where it stood in the world.
    EXPECT_EQ(door_->parent, forum_->anims);
    vx_matrix34 world;
    ASSERT_EQ(VxActorToRoot(door_, nullptr, &world), 1);
    EXPECT_FLOAT_EQ(world.m[3][0], 11.0f);
    EXPECT_FLOAT_EQ(world.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(world.m[3][2], 3.0f);
    // The actor keeps its own model until the first step.
    EXPECT_EQ(Shown(vta), -1);
    EXPECT_TRUE(StatusLines().empty());
    EXPECT_TRUE(Warnings().empty());
}

// Frame by frame from a fresh five-frame flip-book: each row's play code,
// then twelve steps, the frame each shows, and whether it ends paused.
TEST_F(VtaTest, EachPlayCodeStepsItsFramesExactly)
{
    struct Case {
        int code;
        std::vector<int> frames;
        bool pausedAtEnd;
    };
    const Case cases[] = {
        // Played once: to the end and back, each end shown twice, then paused at 0.
        {PLAY_ONCE, {1, 2, 3, 4, 4, 3, 2, 1, 0, 0, 0, 0}, true},
        {PING_PONG, {1, 2, 3, 4, 4, 3, 2, 1, 0, 0, 0, 0}, true},
        {LOOP, {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2}, false},
        {PING, {1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4}, true},
        {PONG, {3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        // Any other loop type wraps like LOOP.
        {WAIT, {1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2}, false},
        {STOP, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {PAUSE, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
    };
    const std::string file = DoorFrames();
    for (const Case& c : cases) {
        Vta vta(file.c_str(), "door");
        ASSERT_EQ(vta.actor, door_);
        vta.SetAction(c.code);
        std::vector<int> shown;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            vta.Step();
            shown.push_back(Shown(vta));
            if (c.code == STOP || c.code == PAUSE) shown.back() = vta.currentFrame;
        }
        EXPECT_EQ(shown, c.frames) << "code " << c.code;
        EXPECT_EQ(vta.paused, c.pausedAtEnd) << "code " << c.code;
    }
}

TEST_F(VtaTest, PlayOnceRestartsFromFrameZeroWithItsTurnsCountedAgain)
{
    const std::string file = DoorFrames();
    Vta vta(file.c_str(), "door");
    vta.SetAction(PLAY_ONCE);
    for (int i = 0; i < 10; ++i)
        vta.Step();
    ASSERT_TRUE(vta.paused);
    EXPECT_EQ(vta.turns, 2);
    vta.SetAction(PLAY_ONCE);
    EXPECT_FALSE(vta.paused);
    EXPECT_EQ(vta.turns, 0);
    EXPECT_EQ(vta.currentFrame, 0);
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i) {
        vta.Step();
        shown.push_back(Shown(vta));
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 4, 3, 2, 1, 0, 0}));
    EXPECT_TRUE(vta.paused);
}

TEST_F(VtaTest, PauseHoldsTheFrameAndResumeGoesOnByDirection)
{
    const std::string file = DoorFrames();
    Vta vta(file.c_str(), "door");
    vta.Step();
    vta.Step();
    vta.SetAction(PAUSE);
    vta.Step();
    EXPECT_EQ(vta.currentFrame, 2);
    vta.SetAction(RESUME);
    vta.SetDirection(1);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        vta.Step();
        shown.push_back(Shown(vta));
    }
    // Backwards in LOOP wraps to the last frame.
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 4, 3}));
    EXPECT_EQ(vta.loopType, LOOP);
}

TEST_F(VtaTest, JumpToFrameClampsIntoTheFramesAndShowsAtOnce)
{
    const std::string file = DoorFrames();
    Vta vta(file.c_str(), "door");
    struct Case {
        int asked, shown;
    };
    const Case cases[] = {{99, 4}, {-3, 0}, {2, 2}, {4, 4}, {0, 0}, {5, 4}};
    for (const Case& c : cases) {
        vta.JumpToFrame(c.asked);
        EXPECT_EQ(vta.currentFrame, c.shown) << c.asked;
        EXPECT_EQ(Shown(vta), c.shown) << c.asked;
    }
}

// A frame that is missing from the array (a file that gave fewer models
// than it was counted for) is passed over: the actor keeps what it shows.
TEST_F(VtaTest, AMissingFrameIsNeverPutOnTheActor)
{
    const std::string file = DoorFrames();
    Vta vta(file.c_str(), "door");
    // Out of the array only: the set registered it and lets go of it.
    vta.models[3] = nullptr;
    vta.JumpToFrame(2);
    vta.JumpToFrame(3);
    EXPECT_EQ(door_->model, vta.models[2]);
    vta.Step();
    EXPECT_EQ(door_->model, vta.models[4]);
    vta.Step();
    vta.Step();
    vta.Step();
    vta.Step();
    EXPECT_EQ(vta.currentFrame, 3);
    EXPECT_EQ(door_->model, vta.models[2]);
}

TEST_F(VtaTest, HideShowAndThePlacementChangeTheActor)
{
    const std::string file = DoorFrames();
    Vta vta(file.c_str(), "door");
    vta.Hide();
    EXPECT_EQ(door_->render_style, VX_RSTYLE_NONE);
    vta.Show();
    EXPECT_EQ(door_->render_style, VX_RSTYLE_FACES);
    vx_matrix34 m;
    VxMatrix34Identity(&m);
    m.m[0][0] = 0.0f;
    m.m[0][2] = -1.0f;
    m.m[2][0] = 1.0f;
    m.m[2][2] = 0.0f;
    m.m[3][0] = 4.0f;
    m.m[3][1] = 5.0f;
    m.m[3][2] = 6.0f;
    vta.SetActorMatrix(m);
    EXPECT_EQ(door_->t.type, VX_TRANSFORM_MATRIX34);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(door_->t.t.mat.m[r][c], m.m[r][c]) << r << "," << c;
}

TEST_F(VtaTest, AMissingFileIsReportedAndTheFlipBookOnlyCounts)
{
    const std::string file = Path("nowhere.mod");
    Vta vta(file.c_str(), "door");
    EXPECT_EQ(StatusLines(),
              (Strings{"Error opening file: " + file, "WARNING: There are no models to animate in file: " + file}));
    EXPECT_EQ(Warnings(), (Strings{"Warning: Error opening file: " + file,
                                   "Warning: There are no models to animate in file: " + file}));
    EXPECT_EQ(vta.frameCount, 0);
    EXPECT_EQ(vta.actor, nullptr);
    vta.SetAction(PLAY_ONCE);
    for (int i = 0; i < 6; ++i)
        vta.Step();
    vta.JumpToFrame(3);
    vta.Hide();
    vta.Show();
    vx_matrix34 m;
    VxMatrix34Identity(&m);
    vta.SetActorMatrix(m);
    EXPECT_EQ(vta.actor, nullptr);
}

TEST_F(VtaTest, AFileWithoutModelsIsReported)
{
    const std::string file = WriteText("empty.mod", "");
    Vta vta(file.c_str(), "door");
    EXPECT_EQ(StatusLines(), (Strings{"WARNING: There are no models to animate in file: " + file}));
    EXPECT_EQ(Warnings(), (Strings{"Warning: There are no models to animate in file: " + file}));
    EXPECT_EQ(vta.actor, nullptr);
}

// A first frame's name of 8 characters or fewer names no actor: the
// warning gives the whole name and nothing is bound or registered, even
// with actors about whose names a shorter cut would give.
TEST_F(VtaTest, AFirstFrameNameOfEightCharactersOrFewerNamesNoActor)
{
    Actor("");
    Actor("a");
    struct Case {
        const char* firstName;
        const char* actor;  // bound, or null
        const char* warned;
    };
    const Case cases[] = {
        {"abcdefgh", nullptr, "abcdefgh"}, {"frm00001", nullptr, "frm00001"}, {"a", nullptr, "a"},
        {"ab_frm01", nullptr, "ab_frm01"}, {"a_frm0001", "a", nullptr},
    };
    for (const Case& c : cases) {
        StatusLines().clear();
        Warnings().clear();
        const std::string file = WriteFrames("short.mod", {c.firstName, "second_frame"});
        Vta vta(file.c_str(), "short");
        EXPECT_EQ(vta.frameCount, 2) << c.firstName;
        if (c.actor != nullptr) {
            ASSERT_NE(vta.actor, nullptr) << c.firstName;
            EXPECT_STREQ(vta.actor->identifier, c.actor);
            EXPECT_TRUE(Warnings().empty()) << c.firstName;
        } else {
            EXPECT_EQ(vta.actor, nullptr) << c.firstName;
            EXPECT_EQ(VxModelFind(c.firstName), nullptr) << c.firstName;
            EXPECT_EQ(StatusLines(),
                      (Strings{std::string("WARNING: Can't find model to (vertex) animate: ") + c.warned}));
            EXPECT_EQ(Warnings(), (Strings{std::string("Warning: Can't find model to (vertex) animate: ") + c.warned}));
        }
    }
}

TEST_F(VtaTest, AnActorFoundNowhereIsReportedByItsDerivedName)
{
    const std::string file = WriteFrames("lift.mod", FrameNames("lift_cage", 3));
    Vta vta(file.c_str(), "lift");
    EXPECT_EQ(vta.actor, nullptr);
    EXPECT_EQ(vta.frameCount, 3);
    EXPECT_EQ(StatusLines(), (Strings{"WARNING: Can't find model to (vertex) animate: lift_cage"}));
    EXPECT_EQ(Warnings(), (Strings{"Warning: Can't find model to (vertex) animate: lift_cage"}));
    EXPECT_EQ(VxModelFind("lift_cage_frm0000"), nullptr);
    vta.Step();
    EXPECT_EQ(vta.currentFrame, 1);
}

// Two ANIMMESH records over one mesh in one level: the first hangs the
// door under the anims group; the second, of frames of its own, binds the
// same door there (the level's piece wherever its own flip-book hung it)
// and shows its frames when played. A flip-book naming the camera, the
// objects' group or a particle is refused still.
TEST_F(VtaTest, ASecondFlipBookOverTheMeshBindsItWhereTheFirstHungIt)
{
    const std::string file = DoorFrames();
    Vta first(file.c_str(), "door");
    ASSERT_EQ(first.actor, door_);
    ASSERT_EQ(door_->parent, forum_->anims);
    const std::string other = WriteFrames("door_alt.mod", FrameNames("door", 3, "_alt"));
    Vta second(other.c_str(), "door alt");
    ASSERT_EQ(second.actor, door_);
    EXPECT_EQ(door_->parent, forum_->anims);
    EXPECT_TRUE(Warnings().empty());
    second.SetAction(PLAY_ONCE);
    Strings shown;
    for (int i = 0; i < 2; ++i) {
        second.Step();
        shown.push_back(door_->model != nullptr ? door_->model->identifier : "(none)");
    }
    EXPECT_EQ(shown, (Strings{"door_alt0001", "door_alt0002"}));
    // Each frame keeps its faces, by which the selector picks the door.
    for (int i = 0; i < second.frameCount; ++i)
        EXPECT_TRUE(second.models[i]->vertices != nullptr && second.models[i]->faces != nullptr) << i;
    Actor("particle", forum_->objects, ActorMaker::Game);
    for (const char* name : {"camera", "Objects", "particle"}) {
        Warnings().clear();
        const std::string made = WriteFrames("made.mod", FrameNames(name, 2));
        Vta vta(made.c_str(), "made");
        EXPECT_EQ(vta.actor, nullptr) << name;
        EXPECT_EQ(Warnings(), (Strings{"Warning: Flip-book " + made + " names " + name +
                                       ", not an actor it may animate; it is left out"}));
    }
}

// An actor that holds the anims group cannot go under it.
TEST_F(VtaTest, AnActorHoldingTheAnimsGroupIsNotMoved)
{
    const std::string file = WriteFrames("globals.mod", FrameNames("Globals", 2));
    Vta vta(file.c_str(), "globals");
    EXPECT_EQ(vta.actor, nullptr);
    EXPECT_EQ(forum_->anims->parent, forum_->globals);
    EXPECT_EQ(forum_->globals->parent, forum_->root);
    const std::string line = "Flip-book " + file + " names Globals, not an actor it may animate; it is left out";
    EXPECT_EQ(Warnings(), (Strings{"Warning: " + line}));
}

// A flip-book of an ANIMMESH record animates only a piece of the level's
// scene: frames named after an actor the game made (the camera, its
// groups, a game object's copy, a particle, the status line's root) are
// refused with one warning naming the file and the actor, and the actor
// stays where it was.
TEST_F(VtaTest, FramesNamingAnActorTheGameMadeAreRefusedNamingTheFile)
{
    vx_actor* key = Actor("key", forum_->objects, ActorMaker::Game);
    vx_actor* particle = Actor("particle", forum_->objects, ActorMaker::Game);
    // The status line makes its root as it draws its first message.
    Status.RenderText("loading");
    vx_actor* status = Status.GetStatusActor();
    struct Case {
        const char* name;
        vx_actor* actor;
    } const cases[] = {
        {"camera", forum_->camera},
        {"Objects", forum_->objects},
        {"Creatures", forum_->creatures},
        {"LensFlares", forum_->lensFlares},
        {"key", key},
        {"particle", particle},
        {"Status Root", status},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.actor, nullptr);
        StatusLines().clear();
        Warnings().clear();
        vx_actor* parent = c.actor->parent;
        const std::string file = WriteFrames("made.mod", FrameNames(c.name, 2));
        {
            Vta vta(file.c_str(), "made");
            EXPECT_EQ(vta.actor, nullptr);
        }
        EXPECT_EQ(c.actor->parent, parent);
        const std::string line =
            "Flip-book " + file + " names " + c.name + ", not an actor it may animate; it is left out";
        EXPECT_EQ(StatusLines(), (Strings{"WARNING: " + line}));
        EXPECT_EQ(Warnings(), (Strings{"Warning: " + line}));
    }
    Status.Destroy();
}

TEST_F(VtaTest, FreeModelsFreesEveryFrameButTheOneShown)
{
    const std::string file = DoorFrames();
    const Strings names = FrameNames("door", 5);
    {
        Vta vta(file.c_str(), "door");
        vta.JumpToFrame(2);
        vx_model* shown = vta.models[2];
        vta.FreeModels();
        EXPECT_EQ(vta.models, nullptr);
        EXPECT_EQ(vta.name, nullptr);
        EXPECT_EQ(door_->model, shown);
        EXPECT_STREQ(door_->model->identifier, names[2].c_str());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(VxModelFind(names[static_cast<std::size_t>(i)].c_str()) != nullptr, i == 2) << i;
        // A second call (the destructor's) finds nothing left to free.
        vta.FreeModels();
        EXPECT_EQ(door_->model, shown);
    }
    // The destructor frees likewise; the actor keeps the frame it shows.
    {
        Vta vta(file.c_str(), "door");
        vta.JumpToFrame(4);
        vx_model* other = vta.models[3];
        ASSERT_EQ(VxModelFind(names[3].c_str()), other);
    }
    EXPECT_STREQ(door_->model->identifier, names[4].c_str());
    EXPECT_EQ(VxModelFind(names[3].c_str()), nullptr);
}

// A frame is registered by its name, and whatever loads later may find
// it there (an object's master naming the same model): a borrower's hold
// is taken, and the flip-book's end leaves the frame to it.
TEST_F(VtaTest, AFrameABorrowerHoldsOutlivesTheFlipBook)
{
    const std::string file = DoorFrames();
    const Strings names = FrameNames("door", 5);
    QVMediaHolds master;
    {
        Vta vta(file.c_str(), "door");
        ASSERT_TRUE(master.Hold(VxModelFind(names[3].c_str())));
    }
    EXPECT_NE(VxModelFind(names[3].c_str()), nullptr);
    EXPECT_EQ(VxModelFind(names[1].c_str()), nullptr);
    master.LetGoAll();
    EXPECT_EQ(VxModelFind(names[3].c_str()), nullptr);
}

TEST_F(VtaTest, FreeModelsWithoutAnActorFreesEveryFrame)
{
    const std::string file = WriteFrames("lift.mod", FrameNames("lift_cage", 3));
    Vta vta(file.c_str(), "lift");
    ASSERT_EQ(vta.actor, nullptr);
    vta.FreeModels();
    EXPECT_EQ(vta.models, nullptr);
    EXPECT_EQ(VxModelCount("*"), 0);
}

}  // namespace
