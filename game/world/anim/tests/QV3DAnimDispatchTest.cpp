// The animation dispatcher: the two passes over a level's map file (the
// progress shown, the devices, the flip-books and their limits, the
// creature manager's records), the tick just before the collision pass, and the
// device state text written and read back.
#include "game/world/anim/QV3DAnimDispatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/Vta.h"
#include "game/world/anim/tests/AnimTestSupport.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "platform/CRuntime.h"

namespace {

using animtest::Lines;
using animtest::Reports;
using animtest::Transform;
using animtest::Translation;

// The status line's recorder is the animation world's.
Lines& Shown() { return animtest::StatusLines(); }
Lines& Traced()
{
    static Lines lines;
    return lines;
}

// What the fake creature manager was handed: the record and where the
// file stood.
struct Handed {
    std::string kind;
    long at;
    std::string record;
};
std::vector<Handed>& HandedRecords()
{
    static std::vector<Handed> handed;
    return handed;
}
int& ManagersAlive()
{
    static int alive = 0;
    return alive;
}

// Consumes the record's keyword and its one argument.
void Consume(const char* kind, std::FILE* file)
{
    const long at = std::ftell(file);
    char keyword[64] = "", argument[64] = "";
    if (std::fscanf(file, " %63s %63s", keyword, argument) != 2) argument[0] = '\0';
    HandedRecords().push_back({kind, at, std::string(keyword) + " " + argument});
}

class QV3DAnimDispatchTest : public animtest::AnimWorld {
protected:
    void SetUp() override
    {
        AnimWorld::SetUp();
        Traced().clear();
        HandedRecords().clear();
        ManagersAlive() = 0;
        static const QV3DAnimDispatchTestServices recorders{[](const char* t) { Traced().emplace_back(t); }};
        QV3DAnimDispatch::SetTestServices(&recorders);
    }
    void TearDown() override
    {
        dispatch_.Clear();
        levelAnimDispatch.Clear();
        QV3DAnimDispatch::SetServices(nullptr);
        QV3DAnimDispatch::SetTestServices(nullptr);
        AnimWorld::TearDown();
    }

    // A part rising 1 a frame over `frames` frames, in the file `file`.
    void Rising(const char* part, const char* file, int frames)
    {
        Part(part);
        std::string text = "PELORA_3DA_A_001\nframecount " + std::to_string(frames) + "\nnodecount 1\n";
        for (int f = 0; f < frames; ++f)
            text += "frame " + std::to_string(f) + "\n" + Transform(part, Translation(0, static_cast<float>(f), 0));
        Write(file, text);
    }
    // Loads the map text through the platform's text-mode file.
    void Load(const std::string& text)
    {
        Write("level.map", text);
        std::FILE* file = crt::fopen("level.map", "r");
        ASSERT_NE(file, nullptr);
        dispatch_.Load(file);
        std::fclose(file);
    }
    // The door waits closed on "slide" (5 frames); the lift loops "rise"
    // (4 frames).
    void DoorAndLift()
    {
        Rising("door_panel", "door.3da", 5);
        Rising("lift_deck", "lift.3da", 4);
        Load(
            "DEVICE door\naction slide WAIT door.3da\nSTART-ACTION\n"
            "DEVICE lift\naction rise LOOP lift.3da\n");
        ASSERT_EQ(dispatch_.DeviceCount(), 2);
    }

    QV3DAnimDispatch dispatch_;
};

// ---- the passes ----

TEST_F(QV3DAnimDispatchTest, FourDevicesShowAQuarterAtATimeButNeverNothing)
{
    std::string map;
    for (const char* name : {"a", "b", "c", "d"}) {
        const std::string part = std::string(name) + "_part";
        Rising(part.c_str(), (std::string(name) + ".3da").c_str(), 2);
        map += "DEVICE " + std::string(name) + "\naction go LOOP " + name + ".3da\n";
    }
    Load(map);
    EXPECT_EQ(Shown(), (Lines{"Loading Animations: 25%", "Loading Animations: 50%", "Loading Animations: 75%",
                              "Loading Animations: Done"}));
    ASSERT_EQ(dispatch_.DeviceCount(), 4);
    EXPECT_EQ(dispatch_.FindDevice("c"), dispatch_.DeviceAt(2));
    EXPECT_EQ(dispatch_.FindDevice("C"), nullptr);
    EXPECT_EQ(processCollDispatch->DeviceCount(), 4);
}

TEST_F(QV3DAnimDispatchTest, ALevelWithoutRecordsHoldsNothingAndTicksNothing)
{
    Load("FIXELEM\nScene room\n");
    EXPECT_EQ(dispatch_.DeviceCount(), 0);
    EXPECT_EQ(dispatch_.AnimMeshCount(), 0);
    EXPECT_EQ(Shown(), (Lines{"Loading Animations: Done"}));
    dispatch_.Tick();
}

// Any word that begins with DEVICE counts, and starts a record.
TEST_F(QV3DAnimDispatchTest, AWordDevicesStartsARecord)
{
    Load("the DEVICES below\n");
    ASSERT_EQ(dispatch_.DeviceCount(), 1);
    EXPECT_EQ(dispatch_.DeviceAt(0)->name, "below");
    EXPECT_FALSE(dispatch_.DeviceAt(0)->hasActions);
}

// The dispatcher's tick is a task of the collision phase of its own,
// inserted as the game inserts it, just before the collision engine is
// made: it runs before the engine's pass moves anything, and leaves with
// RemoveTickTask.
TEST_F(QV3DAnimDispatchTest, TheCollisionPhaseStepsTheDevicesJustBeforeTheCollisionPass)
{
    Rising("lift_deck", "lift.3da", 4);
    Write("lift.map", "DEVICE lift\naction rise LOOP lift.3da\n");
    std::FILE* file = crt::fopen("lift.map", "r");
    ASSERT_NE(file, nullptr);
    levelAnimDispatch.Load(file);
    std::fclose(file);
    ASSERT_EQ(levelAnimDispatch.DeviceCount(), 1);

    KrSched sched(6, 16);
    sched.createStandardPhases();
    KrTitleEnv title{};
    title.scheduler = &sched;
    KrTitleEnv* const savedTitle = theTitle;
    theTitle = &title;
    levelAnimDispatch.InsertTickTask();
    auto engine = std::make_unique<QV3DCollDispatch>();
    auto tasks = [&] {
        std::vector<std::pair<KrSchedCallback, void*>> found;
        for (KrSchedItem* i = krTheCollisionPhase->next; i; i = i->next)
            found.emplace_back(i->callback, i->tag);
        return found;
    };
    using Tasks = std::vector<std::pair<KrSchedCallback, void*>>;
    EXPECT_EQ(tasks(), (Tasks{{&QV3DAnimDispatch::TickTask, &levelAnimDispatch},
                              {&QV3DCollDispatch::CollisionPass, engine.get()}}));
    // A pass run alone no longer ticks the machinery; the phase does.
    engine->RunPass();
    EXPECT_EQ(levelAnimDispatch.DeviceAt(0)->currentAction->currentFrame, 0);
    sched.runPhase(krTheCollisionPhase);
    sched.runPhase(krTheCollisionPhase);
    EXPECT_EQ(levelAnimDispatch.DeviceAt(0)->currentAction->currentFrame, 2);

    engine.reset();
    levelAnimDispatch.RemoveTickTask();
    EXPECT_EQ(tasks(), Tasks{});
    theTitle = savedTitle;
    levelAnimDispatch.Clear();
    EXPECT_EQ(processCollDispatch->DeviceCount(), 0);
}

TEST_F(QV3DAnimDispatchTest, ClearDeletesEverythingAndTakesTheDevicesOutOfTheCollisionEngine)
{
    DoorAndLift();
    dispatch_.Clear();
    EXPECT_EQ(dispatch_.DeviceCount(), 0);
    EXPECT_EQ(dispatch_.FindDevice("door"), nullptr);
    EXPECT_EQ(processCollDispatch->DeviceCount(), 0);
}

// ---- ANIMMESH ----

TEST_F(QV3DAnimDispatchTest, AnimatedMeshesBeyondTheLimitAreWarnedAboutAndSkipped)
{
    std::string map;
    for (int i = 0; i < QV3DAnimDispatch::MaxAnimMeshes + 2; ++i)
        map += "ANIMMESH m" + std::to_string(i) + " none.dat\n";
    Load(map);
    EXPECT_EQ(dispatch_.AnimMeshCount(), 256);
    EXPECT_NE(dispatch_.FindAnimMesh("m255"), nullptr);
    EXPECT_EQ(dispatch_.FindAnimMesh("m256"), nullptr);
    Lines skipped;
    for (const std::string& r : Reports())
        if (r.rfind("Warning: Exceeded", 0) == 0) skipped.push_back(r);
    EXPECT_EQ(skipped, (Lines{"Warning: Exceeded alloted memory for animated meshes: m256 skipped",
                              "Warning: Exceeded alloted memory for animated meshes: m257 skipped"}));
}

// Long words keep their first 127 characters; the rest is not taken for
// the next field.
TEST_F(QV3DAnimDispatchTest, LongAnimatedMeshWordsAreCutAt127Characters)
{
    const std::string name(300, 'n'), file(200, 'f');
    Load("ANIMMESH " + name + " " + file + "\nanimmesh short flip.dat\n");
    ASSERT_EQ(dispatch_.AnimMeshCount(), 2);
    EXPECT_EQ(std::string(dispatch_.AnimMeshAt(0)->name), std::string(127, 'n'));
    EXPECT_STREQ(dispatch_.AnimMeshAt(1)->name, "short");
    EXPECT_EQ(Shown().front(), "Error opening file: " + std::string(127, 'f'));
}

// ---- the creature manager ----

TEST_F(QV3DAnimDispatchTest, TheManagerIsHandedEachBeastRecordAndThePathRecordsAtTheirFirstWord)
{
    // The world knows the manager only by name: the count of managers
    // alive stands in for it.
    QV3DAnimDispatchServices services;
    services.createCreatureManager = [] {
        ++ManagersAlive();
        return static_cast<CreatureManager*>(static_cast<void*>(&ManagersAlive()));
    };
    services.deleteCreatureManager = [](CreatureManager* m) {
        EXPECT_EQ(static_cast<void*>(m), &ManagersAlive());
        --ManagersAlive();
    };
    services.loadBeasts = [](CreatureManager*, std::FILE* f) { Consume("beast", f); };
    services.loadPaths = [](CreatureManager*, std::FILE* f) { Consume("path", f); };
    QV3DAnimDispatch::SetServices(&services);
    const std::string map = "PATHWAY x\nBEAST dog\npath round\nbeasts rat\n";
    Load(map);
    EXPECT_EQ(ManagersAlive(), 1);
    ASSERT_EQ(HandedRecords().size(), 3u);
    const long beast = static_cast<long>(map.find("BEAST"));
    EXPECT_EQ(HandedRecords()[0].kind, "beast");
    EXPECT_EQ(HandedRecords()[0].record, "BEAST dog");
    EXPECT_EQ(HandedRecords()[0].at, beast);
    EXPECT_EQ(HandedRecords()[1].kind, "path");
    EXPECT_EQ(HandedRecords()[1].record, "path round");
    EXPECT_EQ(HandedRecords()[1].at, static_cast<long>(map.find("path")) - 1);
    EXPECT_EQ(HandedRecords()[2].record, "beasts rat");
    EXPECT_NE(dispatch_.CreatureManager(), nullptr);
    dispatch_.Clear();
    EXPECT_EQ(ManagersAlive(), 0);
    EXPECT_EQ(dispatch_.CreatureManager(), nullptr);
}

TEST_F(QV3DAnimDispatchTest, WithoutManagerServicesTheCreatureRecordsAreSkipped)
{
    Rising("lift_deck", "lift.3da", 4);
    Load("BEAST DEVICE\nPATH lift\nDEVICE lift\naction rise LOOP lift.3da\n");
    EXPECT_EQ(dispatch_.CreatureManager(), nullptr);
    // The word after BEAST is read as a word of its own: "DEVICE" starts a
    // record (that holds no actions: "PATH" ends it).
    ASSERT_EQ(dispatch_.DeviceCount(), 2);
    EXPECT_EQ(dispatch_.DeviceAt(0)->name, "PATH");
    EXPECT_EQ(dispatch_.DeviceAt(1)->name, "lift");
}

// ---- the state text ----

TEST_F(QV3DAnimDispatchTest, SaveClearLoadRestoreBringsTheDevicesBack)
{
    DoorAndLift();
    EXPECT_EQ(dispatch_.SaveState(), "\"slide\" 1 1 0 1 0 \"rise\" 2 0 0 1 0");
    dispatch_.FindDevice("door")->SetActionState("slide", PING);
    for (int i = 0; i < 3; ++i)
        dispatch_.Tick();
    dispatch_.FindDevice("lift")->currentAction->Reverse();
    const std::string text = dispatch_.SaveState();
    EXPECT_EQ(text, "\"slide\" 5 0 0 1 3 \"rise\" 2 0 0 -1 3");

    dispatch_.Clear();
    DoorAndLift();
    dispatch_.RestoreState(text.c_str());
    const QV3DAnimAction* slide = dispatch_.FindDevice("door")->currentAction;
    EXPECT_EQ(slide->loopType, PING);
    EXPECT_FALSE(slide->stopped);
    EXPECT_EQ(slide->currentFrame, 3);
    EXPECT_EQ(slide->nodes[0]->node->t.t.mat.m[3][1], 3.0f);
    const QV3DAnimAction* rise = dispatch_.FindDevice("lift")->currentAction;
    EXPECT_EQ(rise->direction, -1);
    EXPECT_EQ(rise->currentFrame, 3);
    EXPECT_EQ(dispatch_.SaveState(), text);
}

// Hidden 1 hides the action (render style, collision); 0 keeps it as
// loaded.
TEST_F(QV3DAnimDispatchTest, TheRestoredHiddenStateHidesTheWholeAction)
{
    struct Case {
        const char* text;
        std::uint8_t hidden;
        int style;
        std::uint8_t collidable;
    };
    for (const Case& c : {Case{"\"slide\" 1 1 1 1 0", 1, VX_RSTYLE_NONE, 0}, Case{"\"slide\" 1 1 0 1 0", 0, -1, 1}}) {
        SCOPED_TRACE(c.text);
        DoorAndLift();
        const QV3DAnimPoly* panel = dispatch_.FindDevice("door")->currentAction->nodes[0];
        const int loadedStyle = panel->node->render_style;
        dispatch_.RestoreState(c.text);
        EXPECT_EQ(panel->hidden, c.hidden);
        EXPECT_EQ(panel->node->render_style, c.style < 0 ? loadedStyle : c.style);
        EXPECT_EQ(panel->collidable, c.collidable);
        EXPECT_EQ(dispatch_.SaveState().substr(0, 17), c.text);
        dispatch_.Clear();
    }
}

// A text that ends before the last device leaves the rest as loaded.
TEST_F(QV3DAnimDispatchTest, AShortTextRestoresTheDevicesItHoldsAndNoMore)
{
    for (const char* text : {"\"slide\" 5 0 0 1 2", "\"slide\" 5 0 0 1 2 \"rise\" 4", "\"slide\" 5 0 0 1 2 junk"}) {
        SCOPED_TRACE(text);
        DoorAndLift();
        dispatch_.RestoreState(text);
        EXPECT_EQ(dispatch_.FindDevice("door")->currentAction->currentFrame, 2);
        const QV3DAnimAction* rise = dispatch_.FindDevice("lift")->currentAction;
        EXPECT_EQ(rise->loopType, LOOP);
        EXPECT_FALSE(rise->stopped);
        EXPECT_EQ(rise->currentFrame, 0);
        EXPECT_EQ(rise->direction, 1);
        dispatch_.Clear();
    }
}

// The store keeps the text between apostrophes: a name holding one (or a
// double quote, the text's own delimiter) is written as none, with a trace,
// and that device comes back as loaded.
TEST_F(QV3DAnimDispatchTest, AnActionNameWithAQuoteIsSavedAsNone)
{
    Rising("hatch_lid", "hatch.3da", 3);
    Rising("lift_deck", "lift.3da", 4);
    Load("DEVICE hatch\naction lid's PING hatch.3da\nDEVICE lift\naction rise LOOP lift.3da\n");
    ASSERT_EQ(dispatch_.DeviceCount(), 2);
    dispatch_.Tick();
    const std::string text = dispatch_.SaveState();
    EXPECT_EQ(text, "\"<NULL>\" 5 0 0 1 1 \"rise\" 2 0 0 1 1");
    EXPECT_EQ(Traced(), (Lines{"Warning: the action lid's of device hatch cannot be saved by its name; it is saved "
                               "as none.\n"}));
    dispatch_.Clear();
    Load("DEVICE hatch\naction lid's PING hatch.3da\nDEVICE lift\naction rise LOOP lift.3da\n");
    dispatch_.RestoreState(text.c_str());
    EXPECT_EQ(dispatch_.DeviceAt(0)->currentAction->currentFrame, 0);
    EXPECT_EQ(dispatch_.DeviceAt(1)->currentAction->currentFrame, 1);
}

// A door saved while it closes (PONG, going back from its end) comes back
// at the frame saved, not at its end: the PONG that the restore sets on
// the loaded, stopped action puts it at its last frame first.
TEST_F(QV3DAnimDispatchTest, ADoorSavedWhileItClosesComesBackAtTheFrameSaved)
{
    DoorAndLift();
    QV3DAnimDevice* door = dispatch_.FindDevice("door");
    door->SetActionState("slide", PING);
    for (int i = 0; i < 6; ++i)
        dispatch_.Tick();
    ASSERT_TRUE(door->currentAction->stopped) << "open";
    door->SetActionState("slide", PONG);
    dispatch_.Tick();
    const std::string text = dispatch_.SaveState();
    EXPECT_EQ(text.substr(0, 19), "\"slide\" 6 0 0 -1 3 ");

    dispatch_.Clear();
    DoorAndLift();
    dispatch_.RestoreState(text.c_str());
    const QV3DAnimAction* slide = dispatch_.FindDevice("door")->currentAction;
    EXPECT_EQ(slide->loopType, PONG);
    EXPECT_FALSE(slide->stopped);
    EXPECT_EQ(slide->direction, -1);
    EXPECT_EQ(slide->currentFrame, 3);
    EXPECT_EQ(slide->nodes[0]->node->t.t.mat.m[3][1], 3.0f);
    EXPECT_EQ(dispatch_.SaveState(), text);
    // A stopped action put back to an earlier frame than its loaded one.
    dispatch_.RestoreState("\"slide\" 1 1 0 1 1");
    EXPECT_EQ(slide->currentFrame, 1);
    EXPECT_EQ(slide->nodes[0]->node->t.t.mat.m[3][1], 1.0f);
}

// A door whose animation file holds no frames (an empty 3DA file), closed
// after it opened, saved, loaded and saved again: restoring PONG on the
// loaded, stopped action went to its end, frame -1, which the second save
// wrote and the load refused as damage. A frameless action stays at frame
// 0, and what the game writes it reads back.
TEST_F(QV3DAnimDispatchTest, AFramelessDeviceClosedIsSavedAsTheGameReadsItBack)
{
    Part("door_panel");
    Write("door.3da", "");
    const char* const map = "DEVICE door\naction slide WAIT door.3da\nSTART-ACTION\n";
    Load(map);
    ASSERT_EQ(dispatch_.DeviceCount(), 1);
    QV3DAnimDevice* door = dispatch_.FindDevice("door");
    ASSERT_NE(door->currentAction, nullptr);
    door->SetActionState("slide", PING);
    dispatch_.Tick();
    door->SetActionState("slide", PONG);
    dispatch_.Tick();
    const std::string text = dispatch_.SaveState();
    EXPECT_TRUE(QV3DAnimDispatch::IsStateText(text.c_str())) << text;
    dispatch_.Clear();
    Load(map);
    dispatch_.RestoreState(text.c_str());
    EXPECT_EQ(dispatch_.FindDevice("door")->currentAction->currentFrame, 0);
    const std::string again = dispatch_.SaveState();
    EXPECT_TRUE(QV3DAnimDispatch::IsStateText(again.c_str())) << again;
    EXPECT_EQ(again, text);
}

// The state texts the game writes, and what it never writes: a save that
// holds one of those is damaged. A direction other than 1 and -1 would
// skip frames (and 2147483647 overflow the frame); a loop type beyond
// PONG is a command, not a loop type.
TEST_F(QV3DAnimDispatchTest, OnlyTheValuesTheGameWritesAreAStateText)
{
    struct Case {
        const char* text;
        bool written;
    };
    const Case cases[] = {
        {"", true},
        {"  ", true},
        {"\"slide\" 1 1 0 1 0", true},
        {"\"slide\" 6 0 0 -1 3 \"rise\" 2 0 0 1 0", true},
        {"\"<NULL>\" 0 1 0 1 0", true},
        {"\"slide\" 1 1 1 1 2147483647", true},
        {"\"slide\" 5 0 0 2147483647 3", false},
        {"\"slide\" 5 0 0 -2147483648 3", false},
        {"\"slide\" 5 0 0 2 3", false},
        {"\"slide\" 5 0 0 0 3", false},
        {"\"slide\" 5 0 0 -2 3", false},
        {"\"slide\" 7 0 0 1 3", false},
        {"\"slide\" 9 0 0 1 3", false},
        {"\"slide\" -1 0 0 1 3", false},
        {"\"slide\" 5 2 0 1 3", false},
        {"\"slide\" 5 0 -1 1 3", false},
        {"\"slide\" 5 0 0 1 -1", false},
        {"\"slide\" 5 0 0 1 2147483648", false},
        {"\"slide\" 5 0 0 1.5 3", false},
        {"\"slide\" 5 0 0 1", false},
        {"\"slide\" 5 0 0 1 3 junk", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QV3DAnimDispatch::IsStateText(c.text), c.written) << c.text;
    EXPECT_FALSE(QV3DAnimDispatch::IsStateText(nullptr));
}

// Restoring stops at a device whose fields the game never writes: it and
// the devices after it keep their state, and no frame is skipped or
// overflowed on the steps that follow.
TEST_F(QV3DAnimDispatchTest, ARestoreStopsAtADirectionTheGameNeverWrites)
{
    for (const char* direction : {"2147483647", "-2147483648", "3", "0"}) {
        SCOPED_TRACE(direction);
        DoorAndLift();
        dispatch_.RestoreState((std::string("\"slide\" 5 0 0 ") + direction + " 2 \"rise\" 2 0 0 -1 3").c_str());
        const QV3DAnimAction* slide = dispatch_.FindDevice("door")->currentAction;
        EXPECT_EQ(slide->direction, 1);
        EXPECT_EQ(slide->currentFrame, 0);
        EXPECT_TRUE(slide->stopped);
        EXPECT_EQ(dispatch_.FindDevice("lift")->currentAction->direction, 1);
        for (int i = 0; i < 7; ++i)
            dispatch_.Tick();
        EXPECT_EQ(dispatch_.FindDevice("lift")->currentAction->currentFrame, 3);
        dispatch_.Clear();
    }
}

}  // namespace
