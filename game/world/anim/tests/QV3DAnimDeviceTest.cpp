// Animated devices: the DEVICE record (its clauses, the loop keywords, the
// moving sound, the word left for the next reader), the state codes, the
// playing query, pause frames, jumps, hiding, and the collidable parts;
// the device registers with the collision engine.
#include "game/world/anim/QV3DAnimDevice.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/QVStatus.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/scene/ActorBinding.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

Lines& Reports()
{
    static Lines lines;
    return lines;
}

// The 3D forum (whose root the 3DA reader binds node names below) with a
// level's scene group at its root, a collision engine, and a folder for
// the map and 3DA files.
class QV3DAnimDeviceTest : public krtest::BackBufferTest {
protected:
    void SetUp() override
    {
        BackBufferTest::SetUp();
        forum = krtest::Install3dForum(1.0f);
        ASSERT_NE(forum, nullptr);
        scene_ = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        scene_->identifier = VxResStrDup(scene_, "scene");
        VxActorAdd(forum->root, scene_);
        Reports().clear();
        diag_.warning = [](const char* m) { Reports().emplace_back(m); };
        diag_.failure = [](const char* m) { Reports().emplace_back(m); };
        previousDiag_ = VxDiagHandlerSet(&diag_);
        saved_ = processCollDispatch;
        engine_ = std::make_unique<QV3DCollDispatch>();
        processCollDispatch = engine_.get();
        dir_ = fs::temp_directory_path() / ("qel-device-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        devices_.clear();
        engine_.reset();
        VxActorRemove(scene_);
        VxActorFree(scene_);
        processCollDispatch = saved_;
        for (vx_model* m : models_) {
            VxModelRemove(m);
            VxModelFree(m);
        }
        VxDiagHandlerSet(previousDiag_);
        fs::remove_all(dir_);
        // The status line's actor hangs under this test's root: it goes
        // with the engine, not kept for the next test's status text.
        Status.Destroy();
        krtest::Remove3dForums();
        BackBufferTest::TearDown();
    }

    // A flat square part named `name` in the level's scene, made by its
    // files (the devices move the level's own actors, never the game's).
    vx_actor* Part(const char* name)
    {
        vx_model* m = VxModelAllocate(name, 4, 2);
        const float c[4][3] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}, {1, 0, 1}};
        for (int i = 0; i < 4; ++i)
            VxVector3Set(&m->vertices[i].p, c[i][0], c[i][1], c[i][2]);
        const int f[2][3] = {{0, 1, 2}, {2, 1, 3}};
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k)
                m->faces[i].vertices[k] = static_cast<vx_uint16>(f[i][k]);
        m->flags |= VX_MODF_UPDATEABLE;
        VxModelUpdate(m, 0x7FFF);
        models_.push_back(m);
        vx_actor* a = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        a->identifier = VxResStrDup(a, name);
        a->model = m;
        VxActorAdd(scene_, a);
        MarkMadeBy(&a, 1, ActorMaker::LevelScene);
        return a;
    }
    // A 3DA text file of `frames` frames moving each node up by 1 per frame.
    std::string Anim(const char* file, const std::vector<std::string>& nodes, int frames)
    {
        const fs::path path = dir_ / file;
        std::ofstream out(path);
        out << "PELORA_3DA_A_001\nframecount " << frames << "\nnodecount " << nodes.size() << "\n";
        for (int f = 0; f < frames; ++f) {
            out << "frame " << f << "\n";
            for (const std::string& n : nodes)
                out << "transform \"" << n << "\" 1 0 0 0 1 0 0 0 1 0 " << f << " 0\n";
        }
        return path.string();
    }
    // Reads one device from the text; `next` receives the word the next
    // reader finds.
    QV3DAnimDevice* Read(const std::string& text, std::string* next = nullptr)
    {
        const fs::path path = dir_ / "level.map";
        std::ofstream(path) << text;
        std::FILE* map = std::fopen(path.string().c_str(), "rb");
        devices_.push_back(std::make_unique<QV3DAnimDevice>(map));
        if (next != nullptr) {
            char word[128] = "";
            *next = std::fscanf(map, " %127s", word) == 1 ? word : "(end)";
        }
        std::fclose(map);
        return devices_.back().get();
    }

    Kr3dForum* forum = nullptr;
    vx_actor* scene_ = nullptr;
    fs::path dir_;
    std::unique_ptr<QV3DCollDispatch> engine_;
    QV3DCollDispatch* saved_ = nullptr;
    std::vector<std::unique_ptr<QV3DAnimDevice>> devices_;
    std::vector<vx_model*> models_;
    vx_diaghandler diag_{};
    vx_diaghandler* previousDiag_ = nullptr;
};

// The record's clauses; the loop keywords in their order; the moving
// sound's loop letter; the word after the record stays for the next
// reader.
TEST_F(QV3DAnimDeviceTest, TheRecordIsReadClauseByClause)
{
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> actions;
        std::vector<enACTION> types;
        std::string sound;
        bool loops;
        std::string next;
    } kCases[] = {
        {"the demo's door",
         "CNTRLPAN x\nDEVICE door\naction slide WAIT a.3da\nMOVINGSOUND SND_door\n\nBEAST dog\n",
         {"slide"},
         {WAIT},
         "SND_door",
         false,
         "BEAST"},
        {"a looping sound",
         "device lift action rise LOOP a.3da MOVINGSOUND Ldoor",
         {"rise"},
         {LOOP},
         "door",
         true,
         "(end)"},
        {"a lower-case l loops too",
         "DEVICE lift action rise LOOP a.3da MOVINGSOUND lift POWERUP",
         {"rise"},
         {LOOP},
         "ift",
         true,
         "POWERUP"},
        {"keywords by their first letters",
         "DEVICE d action a ping_pong x action b PINGx x action c ONCE x action e Pong x action f loopy x",
         {"a", "b", "c", "e", "f"},
         {PING_PONG, PING, PLAY_ONCE, PONG, LOOP},
         "",
         false,
         "(end)"},
        {"START-ACTION is passed over",
         "DEVICE d action a LOOP x START-ACTION action b WAIT x Color",
         {"a", "b"},
         {LOOP, WAIT},
         "",
         false,
         "Color"},
        {"a later sound replaces an earlier one",
         "DEVICE d MOVINGSOUND one action a LOOP x MOVINGSOUND two next",
         {"a"},
         {LOOP},
         "two",
         false,
         "next"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::string next;
        QV3DAnimDevice* d = Read(c.text, &next);
        ASSERT_EQ(d->actions.size(), c.actions.size());
        for (std::size_t i = 0; i < c.actions.size(); ++i) {
            EXPECT_STREQ(d->actions[i]->Name(), c.actions[i].c_str());
            EXPECT_EQ(d->actions[i]->loopType, c.types[i]);
            EXPECT_EQ(d->actions[i]->soundName, c.sound);
        }
        EXPECT_EQ(d->movingSound, c.sound);
        EXPECT_EQ(d->movingSoundLoops, c.loops);
        EXPECT_EQ(d->hasActions, !c.actions.empty());
        EXPECT_EQ(d->currentAction, c.actions.empty() ? nullptr : d->actions.front());
        EXPECT_EQ(next, c.next);
    }
    EXPECT_EQ(engine_->DeviceCount(), static_cast<int>(std::size(kCases)));
}

// A clause whose "action" is not written in lower case is a syntax error:
// the action is kept without a name (and no lookup finds it); an unknown
// keyword keeps the name and no loop type; past 255 actions the rest are
// dropped with a warning.
TEST_F(QV3DAnimDeviceTest, BrokenClausesAreReportedAndKept)
{
    std::string next;
    QV3DAnimDevice* d = Read("DEVICE d ACTION a LOOP x action b SPIN x", &next);
    ASSERT_EQ(d->actions.size(), 1u);
    EXPECT_EQ(d->actions[0]->Name(), nullptr);
    EXPECT_EQ(d->FindAction("a"), nullptr);
    EXPECT_EQ(next, "a");
    EXPECT_NE(std::find(Reports().begin(), Reports().end(), "Warning: Syntax error in device specification: ACTION"),
              Reports().end())
        << ::testing::PrintToString(Reports());

    Reports().clear();
    d = Read("DEVICE d action b SPIN x");
    ASSERT_EQ(d->actions.size(), 1u);
    EXPECT_STREQ(d->actions[0]->Name(), "b");
    EXPECT_EQ(d->actions[0]->loopType, enACTION_NULL);
    EXPECT_NE(std::find(Reports().begin(), Reports().end(), "Warning: Unknown action type: SPIN"), Reports().end())
        << ::testing::PrintToString(Reports());

    std::string many = "DEVICE d";
    for (int i = 0; i < 257; ++i)
        many += " action a" + std::to_string(i) + " LOOP x";
    Reports().clear();
    d = Read(many + " end", &next);
    EXPECT_EQ(d->actions.size(), 255u);
    EXPECT_STREQ(d->actions.back()->Name(), "a254");
    EXPECT_EQ(std::count(Reports().begin(), Reports().end(), "Warning: Exceeded alloted memory for actions"), 2);
    EXPECT_EQ(next, "end");
}

// The state codes on a three-frame action; the playing query; pause
// frames within the frames only; a jump only forwards.
TEST_F(QV3DAnimDeviceTest, StateCodesDriveTheCurrentAction)
{
    vx_actor* deck = Part("deck");
    const std::string file = Anim("deck.3da", {"deck"}, 3);
    QV3DAnimDevice* d = Read("DEVICE lift action rise WAIT " + file + " action fall LOOP " + file);
    ASSERT_EQ(d->actions.size(), 2u);
    QV3DAnimAction* rise = d->FindAction("rise");
    ASSERT_NE(rise, nullptr);
    EXPECT_EQ(d->currentAction, rise);
    EXPECT_TRUE(rise->stopped);
    EXPECT_EQ(d->IsActionPlaying("rise"), 0);
    EXPECT_EQ(d->IsActionPlaying("nothing"), -1);
    EXPECT_EQ(d->SetActionState("nothing", PING), nullptr);

    // PING on a stopped action rewinds and plays forwards to its end,
    // where it waits.
    EXPECT_EQ(d->SetActionState("rise", PING), rise);
    EXPECT_EQ(d->IsActionPlaying("rise"), 1);
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        d->Tick();
        frames.push_back(rise->currentFrame);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 2, 2}));
    EXPECT_EQ(rise->loopType, WAIT);
    EXPECT_EQ(d->IsActionPlaying("rise"), 0);
    EXPECT_EQ(deck->t.t.mat.m[3][1], 2.0f);

    // PONG on it: to the end, backwards.
    d->SetActionState("rise", PONG);
    EXPECT_EQ(rise->direction, -1);
    d->Tick();
    EXPECT_EQ(rise->currentFrame, 1);
    // Switching a running PONG to PING only reverses it.
    d->SetActionState("rise", PING);
    EXPECT_EQ(rise->direction, 1);
    EXPECT_EQ(rise->currentFrame, 1);

    d->SetActionState("rise", STOP);
    EXPECT_EQ(rise->currentFrame, 0);
    EXPECT_TRUE(rise->stopped);
    d->SetActionState("rise", RESUME);
    EXPECT_FALSE(rise->stopped);
    d->SetActionState("rise", PAUSE);
    EXPECT_TRUE(rise->stopped);
    Reports().clear();
    d->SetActionState("rise", 12);
    EXPECT_EQ(Reports(), (Lines{"Warning: Unknown animation loop type."}));

    EXPECT_EQ(d->SetPauseFrame("rise", 5), rise);
    EXPECT_EQ(rise->pauseFrame, -1);
    d->SetPauseFrame("rise", 1);
    EXPECT_EQ(rise->pauseFrame, 1);

    rise->JumpToFrame(2);
    EXPECT_EQ(rise->currentFrame, 2);
    rise->JumpToFrame(1);
    EXPECT_EQ(rise->currentFrame, 2);
    EXPECT_EQ(deck->t.t.mat.m[3][1], 2.0f);

    // Another action becomes current by its state.
    EXPECT_EQ(d->SetActionState("fall", enACTION_NULL), d->FindAction("fall"));
    EXPECT_EQ(d->currentAction, d->FindAction("fall"));
}

// Parts whose actors have a capital G in their names never collide; the
// first node keeps the centres of its moves (for the moving sound) even
// then; hiding takes the parts out of the collision and the render.
TEST_F(QV3DAnimDeviceTest, NodesWithAGInTheirNamesDoNotCollide)
{
    Part("Gate_frame");
    Part("gate_bar");
    Part("Grille");
    const std::string file = Anim("gate.3da", {"Gate_frame", "gate_bar", "Grille"}, 4);
    QV3DAnimDevice* d = Read("DEVICE gate action swing LOOP " + file);
    QV3DAnimAction* swing = d->FindAction("swing");
    ASSERT_NE(swing, nullptr);
    ASSERT_EQ(swing->nodes.size(), 3u);
    ASSERT_EQ(d->CollidableParts().size(), 1u);
    EXPECT_EQ(d->CollidableParts()[0], swing->nodes[1]);
    EXPECT_EQ(swing->nodes[0]->collidable, 0);
    EXPECT_EQ(swing->nodes[2]->collidable, 0);
    EXPECT_TRUE(swing->nodes[1]->HasCollisionData());
    EXPECT_FALSE(swing->nodes[0]->HasCollisionData());
    EXPECT_EQ(swing->nodes[0]->moveBoundsCentres.size(), 4u);
    EXPECT_FALSE(swing->nodes[2]->HasCollisionData());

    swing->Hide();
    EXPECT_EQ(swing->nodes[1]->collidable, 0);
    EXPECT_EQ(swing->nodes[1]->node->render_style, VX_RSTYLE_NONE);
    swing->Reveal();
    EXPECT_EQ(swing->nodes[1]->collidable, 1);
    EXPECT_EQ(swing->nodes[1]->node->render_style, VX_RSTYLE_FACES);
}

}  // namespace
