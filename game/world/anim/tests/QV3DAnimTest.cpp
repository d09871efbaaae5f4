// 3DA files and node animation: the three file forms read alike, binding
// (frame 0 of the text forms, the binary names through the preloader and
// the tree, the "used" mark), the parents the two readers choose, the
// preparation of the nodes, the messages of each reader, the broken files
// of either form, and the frame state's stepping and loop-type rules.
#include "game/base/GameLevel.h"
#include "game/world/anim/QV3DAnim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/anim/QV3DAnimPreLoader.h"
#include "game/world/anim/tests/AnimTestSupport.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/render/QVPortalRenderer.h"
#include "game/world/scene/CameraProp.h"

namespace {

using animtest::Lines;
using animtest::Matrix;
using animtest::Reports;
using animtest::Same;
using animtest::StatusLines;
using animtest::Transform;
using animtest::Translation;

// The lift: a platform rising 1.5 a frame, a node the level lacks, and a
// cage turning a quarter about y on odd frames while it rises with the
// platform.
constexpr int LiftFrames = 4;
const std::vector<std::string> LiftNames = {"lift_platform", "lift_missing", "lift_cage"};

Matrix LiftMatrix(int frame, int node)
{
    const float y = 1.5f * static_cast<float>(frame);
    if (node != 2) return Translation(2.0f, y, -0.25f * static_cast<float>(frame));
    if (frame % 2 == 0) return Translation(-3.0f, y, 6.0f);
    return {0, 0, -1, 0, 1, 0, 1, 0, 0, -3.0f, y, 6.0f};
}

std::vector<std::vector<Matrix>> LiftMatrices()
{
    std::vector<std::vector<Matrix>> m(LiftFrames);
    for (int f = 0; f < LiftFrames; ++f)
        for (int n = 0; n < 3; ++n)
            m[static_cast<std::size_t>(f)].push_back(LiftMatrix(f, n));
    return m;
}

std::string LiftText(bool magic)
{
    std::string t = magic ? "PELORA_3DA_A_001 exported\n" : "";
    t += "framecount 4\nnodecount 3\n";
    for (int f = 0; f < LiftFrames; ++f) {
        // Frame 0's transforms come before any "frame" line.
        if (f > 0) t += "frame " + std::to_string(f) + "\n";
        for (int n = 0; n < 3; ++n)
            t += Transform(f == 0 ? LiftNames[static_cast<std::size_t>(n)] : "ignored", LiftMatrix(f, n));
    }
    return t;
}

enum class Form { Text, OldText, Binary };

std::string LiftFile(Form form)
{
    switch (form) {
    case Form::Text: return LiftText(true);
    case Form::OldText: return LiftText(false);
    case Form::Binary: break;
    }
    return animtest::BinaryForm(LiftFrames, LiftNames, LiftMatrices());
}

class QV3DAnimTest : public animtest::AnimWorld {
protected:
    // The reports of one node name the level lacks, as the form gives them.
    static Lines MissingNodeReports(Form form)
    {
        if (form == Form::Binary) return {"Warning: Can't find model to animate: lift_missing"};
        return {"Warning: Invalid object name: lift_missing, in 3DA file lift.3da"};
    }
    vx_actor* Child(vx_actor* parent) const { return reinterpret_cast<vx_actor*>(parent->children.head); }
};

class QV3DAnimFormTest : public QV3DAnimTest, public ::testing::WithParamInterface<Form> {};

// The same animation in each form binds the same nodes and gives the same
// matrices frame by frame; the unbound name keeps its slot (the cage is
// node 2); every bound node is hung under "/Globals/Anims" (no cells) and
// prepared: the actor shows frame 0 and its model is moved into frame 0's
// space.
TEST_P(QV3DAnimFormTest, EveryFormGivesTheSameMatricesFrameByFrame)
{
    vx_actor* platform = Part("lift_platform");
    vx_actor* cage = Part("lift_cage");
    Write("lift.3da", LiftFile(GetParam()));

    QV3DAnimFrames anim;
    ASSERT_TRUE(anim.Load("lift.3da", QV3DAnimReader::Action, true));
    EXPECT_EQ(anim.frameCount, LiftFrames);
    EXPECT_EQ(anim.endFrame, LiftFrames - 1);
    EXPECT_EQ(anim.currentFrame, 0);
    EXPECT_EQ(anim.direction, 1);
    EXPECT_EQ(anim.pauseFrame, -1);
    EXPECT_FALSE(anim.stopped);
    ASSERT_EQ(anim.nodeCount, 3);
    ASSERT_EQ(anim.nodes.size(), 3u);
    ASSERT_NE(anim.nodes[0], nullptr);
    EXPECT_EQ(anim.nodes[1], nullptr);
    ASSERT_NE(anim.nodes[2], nullptr);
    EXPECT_EQ(anim.nodes[0]->node, platform);
    EXPECT_EQ(anim.nodes[2]->node, cage);
    for (int n : {0, 2})
        for (int f = 0; f < LiftFrames; ++f)
            EXPECT_TRUE(
                Same(anim.nodes[static_cast<std::size_t>(n)]->matrices[static_cast<std::size_t>(f)], LiftMatrix(f, n)))
                << "node " << n << " frame " << f;

    EXPECT_EQ(platform->parent, anims_);
    EXPECT_EQ(cage->parent, anims_);
    EXPECT_TRUE(Same(cage->t.t.mat, LiftMatrix(0, 2)));
    // The cage's corner (4, 0, 0) less frame 0's translation (-3, 0, 6).
    EXPECT_FLOAT_EQ(cage->model->vertices[1].p.v[0], 7.0f);
    EXPECT_FLOAT_EQ(cage->model->vertices[1].p.v[2], -6.0f);
    EXPECT_EQ(Reports(), MissingNodeReports(GetParam()));
    if (GetParam() == Form::Binary)
        EXPECT_EQ(StatusLines(), Lines{"ERROR: Can't find model to animate: lift_missing"});
    else
        EXPECT_TRUE(StatusLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Forms, QV3DAnimFormTest, ::testing::Values(Form::Text, Form::OldText, Form::Binary));

// A binary file whose frame count is 10 starts its counts with a newline
// byte: the magic line ends at the first newline and the count is read
// whole.
TEST_F(QV3DAnimTest, ABinaryFrameCountOfTenIsNotTakenForTheMagicLinesEnd)
{
    Part("door_panel");
    std::vector<std::vector<Matrix>> m;
    for (int f = 0; f < 10; ++f)
        m.push_back({Translation(0, 0, static_cast<float>(f))});
    const std::string bytes = animtest::BinaryForm(10, {"door_panel"}, m);
    ASSERT_EQ(bytes[17], '\n');
    Write("door.3da", bytes);
    QV3DAnimFrames anim;
    ASSERT_TRUE(anim.Load("door.3da", QV3DAnimReader::Action, true));
    EXPECT_EQ(anim.frameCount, 10);
    ASSERT_NE(anim.nodes[0], nullptr);
    EXPECT_TRUE(Same(anim.nodes[0]->matrices[9], Translation(0, 0, 9)));
    EXPECT_TRUE(Reports().empty());
}

// Binary files that break the form's rules are load failures reported as
// unrecognised, never an abort: nothing is bound, the actor keeps its name
// and place, and stepping moves nothing.
TEST_F(QV3DAnimTest, ABrokenBinaryFileFailsToLoadAndChangesNothing)
{
    const std::vector<std::vector<Matrix>> two = {{Translation(0, 0, 0)}, {Translation(0, 1, 0)}};
    const std::string good = animtest::BinaryForm(2, {"gate"}, two);
    auto withCounts = [&](std::uint32_t frames, std::uint32_t nodes) {
        std::string b = good;
        for (int k = 0; k < 4; ++k) {
            b[static_cast<std::size_t>(17 + k)] = static_cast<char>(frames >> (8 * k) & 0xFF);
            b[static_cast<std::size_t>(21 + k)] = static_cast<char>(nodes >> (8 * k) & 0xFF);
        }
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"one byte after the matrices", good + "x"},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"no matrices", good.substr(0, good.size() - 96)},
        {"frame count 0", withCounts(0, 1)},
        {"negative frame count", withCounts(0xFFFFFFFFu, 1)},
        {"node count 0", withCounts(2, 0)},
        {"frame count beyond the file", withCounts(0x7FFFFFFF, 1)},
        {"node count beyond the file", withCounts(2, 0x7FFFFFFF)},
        {"frames times nodes overflowing", withCounts(0x40000000, 0x40000000)},
        {"separator 13", animtest::BinaryForm(2, {"gate"}, two, '\r')},
        {"counts cut short", std::string("PELORA_3DA_B_001\n\x02\x00\x00", 20)},
        {"name without its newline", std::string("PELORA_3DA_B_001\n\x01\x00\x00\x00\x01\x00\x00\x00\ngate", 30)},
        {"name of 256 characters", animtest::BinaryForm(1, {std::string(256, 'n')}, {{Translation(0, 0, 0)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatusLines().clear();
        Reports().clear();
        vx_actor* gate = Part("gate");
        vx_actor* parent = gate->parent;
        Write("gate.3da", c.bytes);
        QV3DAnimFrames anim;
        EXPECT_FALSE(anim.Load("gate.3da", QV3DAnimReader::Action, true));
        EXPECT_EQ(anim.frameCount, 0);
        EXPECT_EQ(anim.endFrame, -1);
        EXPECT_TRUE(anim.nodes.empty());
        EXPECT_FALSE(anim.Step());
        EXPECT_STREQ(gate->identifier, "gate");
        EXPECT_EQ(gate->parent, parent);
        EXPECT_EQ(StatusLines(), Lines{"ERROR: Obsolete or unrecognized animation format in file: gate.3da"});
        EXPECT_EQ(Reports(), Lines{"Warning: Obsolete or unrecognized animation format in file: gate.3da"});
        // The next case's actor of the same name is found first.
        VxActorFree(gate);
    }
}

// A name of 255 characters is the longest a binary file may give.
TEST_F(QV3DAnimTest, ABinaryNameOf255CharactersIsRead)
{
    const std::string name(255, 'n');
    Part(name.c_str());
    Write("long.3da", animtest::BinaryForm(1, {name}, {{Translation(1, 2, 3)}}));
    QV3DAnimFrames anim;
    ASSERT_TRUE(anim.Load("long.3da", QV3DAnimReader::Action, true));
    ASSERT_NE(anim.nodes[0], nullptr);
    EXPECT_TRUE(Same(anim.nodes[0]->matrices[0], Translation(1, 2, 3)));
}

// A binary name is looked up in the preloader's cache first, then in the
// tree; the bound actor takes the new identifier "used" (its old one
// freed), so the same name further down the file binds nothing.
TEST_F(QV3DAnimTest, ABinaryNameBindsOnceThroughTheCacheThenTheTree)
{
    // Two actors named "HatchA", one inside the other: the tree's
    // depth-first search finds the outer one, the cache (children first)
    // holds the inner one first.
    vx_actor* outer = Part("HatchA");
    vx_actor* inner = Part("HatchA", outer);
    const std::vector<std::vector<Matrix>> m = {{Translation(0, 0, 0), Translation(0, 0, 0), Translation(0, 0, 0)}};
    Write("hatch.3da", animtest::BinaryForm(1, {"HatchA", "HatchA", "HatchA"}, m));

    auto resources = [](vx_actor* a) {
        int count = 0;
        VxResChildEnum(
            a,
            [](void*, void* n) -> vx_uint32 {
                ++*static_cast<int*>(n);
                return 0;
            },
            &count);
        return count;
    };
    const int innerResources = resources(inner);
    levelAnimPreLoader.Preload();
    char* innerName = inner->identifier;
    {
        QV3DAnimFrames anim;
        ASSERT_TRUE(anim.Load("hatch.3da", QV3DAnimReader::Action, true));
        ASSERT_EQ(anim.nodes.size(), 3u);
        ASSERT_NE(anim.nodes[0], nullptr);
        ASSERT_NE(anim.nodes[1], nullptr);
        EXPECT_EQ(anim.nodes[0]->node, inner);
        EXPECT_EQ(anim.nodes[1]->node, outer);
        EXPECT_EQ(anim.nodes[2], nullptr);
    }
    levelAnimPreLoader.Clear();
    EXPECT_STREQ(inner->identifier, "used");
    EXPECT_STREQ(outer->identifier, "used");
    EXPECT_NE(inner->identifier, innerName);
    // The old name is freed with the renaming.
    EXPECT_EQ(resources(inner), innerResources);
    EXPECT_EQ(StatusLines(), Lines{"ERROR: Can't find model to animate: HatchA"});
    EXPECT_EQ(Reports(), Lines{"Warning: Can't find model to animate: HatchA"});
}

// Without the cache the tree's first actor of the name is bound; a short
// name ("ab", shorter than the mark) is renamed just the same.
TEST_F(QV3DAnimTest, WithoutTheCacheTheTreeBindsAndShortNamesAreRenamed)
{
    // The creature's own files made its parts.
    PartsMadeBy(ActorMaker::Creature);
    vx_actor* outer = Part("ab");
    Part("ab", outer);
    Write("ab.3da", animtest::BinaryForm(1, {"ab"}, {{Translation(0, 0, 0)}}));
    QV3DAnimFrames anim;
    ASSERT_TRUE(anim.Load("ab.3da", QV3DAnimReader::Creature, false, &root_, 1));
    ASSERT_NE(anim.nodes[0], nullptr);
    EXPECT_EQ(anim.nodes[0]->node, outer);
    EXPECT_STREQ(outer->identifier, "used");
}

// The text forms never rename.
TEST_F(QV3DAnimTest, TheTextFormsKeepTheNames)
{
    vx_actor* outer = Part("HatchA");
    Part("HatchA", outer);
    levelAnimPreLoader.Preload();
    Write("hatch.3da", "framecount 1\nnodecount 1\n" + Transform("HatchA", Translation(0, 0, 0)));
    QV3DAnimFrames anim;
    ASSERT_TRUE(anim.Load("hatch.3da", QV3DAnimReader::Action, true));
    levelAnimPreLoader.Clear();
    EXPECT_EQ(anim.nodes[0]->node, outer);
    EXPECT_STREQ(outer->identifier, "HatchA");
}

// Text files that name a frame at or beyond the count, give more
// transforms in a frame than nodes, or have no "framecount" line: the
// extra lines are reported and passed over, nothing is stored outside the
// arrays; without "nodecount" the file is not a 3DA file.
TEST_F(QV3DAnimTest, TextLinesOutsideTheCountsArePassedOver)
{
    // The creature's own files made its parts.
    PartsMadeBy(ActorMaker::Creature);
    const std::string head = "PELORA_3DA_A_001\n";
    struct Case {
        const char* what;
        std::string text;
        bool loads;
        int frames;
        std::vector<Matrix> stored;  // the door's frames
        bool spareBound;
        Lines reports;
    };
    const Case cases[] = {
        {"a frame at the count",
         head + "framecount 2\nnodecount 1\nframe 0\n" + Transform("door", Translation(0, 0, 0)) + "frame 2\n" +
             Transform("door", Translation(9, 9, 9)) + "frame 1\n" + Transform("door", Translation(0, 0, 1)),
         true,
         2,
         {Translation(0, 0, 0), Translation(0, 0, 1)},
         false,
         {"Warning: Too many frames defined in t.3da"}},
        {"a negative frame",
         head + "framecount 2\nnodecount 1\n" + Transform("door", Translation(0, 0, 0)) + "frame 1\n" +
             Transform("door", Translation(0, 0, 1)) + "frame -1\n" + Transform("door", Translation(9, 9, 9)),
         true,
         2,
         {Translation(0, 0, 0), Translation(0, 0, 1)},
         false,
         {"Warning: Too many frames defined in t.3da"}},
        {"more transforms than nodes",
         head + "framecount 2\nnodecount 1\nframe 0\n" + Transform("door", Translation(0, 0, 0)) +
             Transform("spare", Translation(9, 9, 9)) + "frame 1\n" + Transform("door", Translation(0, 0, 1)) +
             Transform("spare", Translation(9, 9, 9)) + Transform("spare", Translation(9, 9, 9)),
         true,
         2,
         {Translation(0, 0, 0), Translation(0, 0, 1)},
         false,
         {"Warning: Too many nodes defined in t.3da", "Warning: Too many nodes defined in t.3da"}},
        {"no framecount",
         head + "nodecount 1\n" + Transform("door", Translation(0, 0, 0)) + "frame 1\n" +
             Transform("door", Translation(0, 0, 1)),
         true,
         0,
         {},
         false,
         {"Warning: Too many frames defined in t.3da"}},
        {"no nodecount",
         head + "framecount 1\n" + Transform("door", Translation(0, 0, 0)),
         false,
         0,
         {},
         false,
         {"Warning: Obsolete or unrecognized animation format in file: t.3da"}},
        {"node count 0",
         head + "framecount 1\nnodecount 0\n" + Transform("door", Translation(0, 0, 0)),
         false,
         0,
         {},
         false,
         {"Warning: Obsolete or unrecognized animation format in file: t.3da"}},
        {"frame count beyond the file",
         head + "framecount 2000000000\nnodecount 1\n" + Transform("door", Translation(0, 0, 0)),
         false,
         0,
         {},
         false,
         {"Warning: Obsolete or unrecognized animation format in file: t.3da"}},
        {"more frames times nodes than the file holds",
         head + "framecount 100\nnodecount 100\n" + Transform("door", Translation(0, 0, 0)),
         false,
         0,
         {},
         false,
         {"Warning: Obsolete or unrecognized animation format in file: t.3da"}},
        {"only the magic",
         head,
         false,
         0,
         {},
         false,
         {"Warning: Obsolete or unrecognized animation format in file: t.3da"}},
        {"an empty file",
         "",
         false,
         0,
         {},
         false,
         {"Warning: Obsolete or unrecognized animation format in file: t.3da"}},
        {"another first line",
         "PELORA_3DA_C_001\nframecount 1\nnodecount 1\n",
         false,
         0,
         {},
         false,
         {"Warning: Obsolete or unrecognized animation format in file: t.3da"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reports().clear();
        vx_actor* door = Part("door");
        vx_actor* spare = Part("spare");
        Write("t.3da", c.text);
        {
            QV3DAnimFrames anim;
            EXPECT_EQ(anim.Load("t.3da", QV3DAnimReader::Creature, false, &root_, 1), c.loads);
            EXPECT_EQ(anim.frameCount, c.frames);
            EXPECT_EQ(anim.endFrame, c.frames - 1);
            if (c.stored.empty()) {
                for (QV3DAnimPoly* node : anim.nodes)
                    EXPECT_EQ(node, nullptr);
                EXPECT_EQ(door->parent, root_);
            } else {
                ASSERT_EQ(anim.nodes.size(), 1u);
                ASSERT_NE(anim.nodes[0], nullptr);
                ASSERT_EQ(anim.nodes[0]->matrices.size(), c.stored.size());
                for (std::size_t f = 0; f < c.stored.size(); ++f)
                    EXPECT_TRUE(Same(anim.nodes[0]->matrices[f], c.stored[f])) << "frame " << f;
            }
            EXPECT_EQ(spare->parent != root_, c.spareBound);
            EXPECT_EQ(Reports(), c.reports);
            anim.Start();
            anim.SetLoopType(LOOP);
            if (c.frames == 0) {
                EXPECT_FALSE(anim.Step());
            }
        }
        VxActorFree(door);
        VxActorFree(spare);
    }
}

// A node whose actor has no model is still made, with no counts and no
// collision data; the action reader also writes the status line.
TEST_F(QV3DAnimTest, ANodeWithoutAModelIsMadeWithoutData)
{
    vx_actor* hinge = Group("hinge", root_);
    MarkMadeBy(&hinge, 1, ActorMaker::LevelScene);
    Write("hinge.3da", "PELORA_3DA_A_001\nframecount 1\nnodecount 1\n" + Transform("hinge", Translation(0, 1, 0)));
    QV3DAnimFrames anim;
    ASSERT_TRUE(anim.Load("hinge.3da", QV3DAnimReader::Action, true));
    ASSERT_NE(anim.nodes[0], nullptr);
    EXPECT_EQ(anim.nodes[0]->vertexCount, 0);
    EXPECT_EQ(anim.nodes[0]->faceCount, 0);
    EXPECT_FALSE(anim.nodes[0]->HasCollisionData());
    EXPECT_EQ(hinge->parent, anims_);
    EXPECT_TRUE(Same(hinge->t.t.mat, Translation(0, 1, 0)));
    EXPECT_EQ(StatusLines(), Lines{"ERROR: There is no model attached to actor: hinge"});
    EXPECT_EQ(Reports(), Lines{"Warning: There is no model attached to actor: hinge"});
}

// An action's node whose collision tables (its frames times its model's
// vertices and faces) would take more than a node may is left out, named
// with its file, and its actor stays where it was; the file's other nodes
// are bound.
TEST_F(QV3DAnimTest, AnActionsNodeWhoseTablesWouldBeTooLargeIsLeftOut)
{
    std::vector<vx_vector3> points(6000, colltest::V3(0, 0, 0));
    points[1] = colltest::V3(4, 0, 0);
    points[2] = colltest::V3(0, 0, 4);
    vx_actor* slab = Surface("slab", points, {{0, 1, 2}}, nullptr);
    MarkMadeBy(&slab, 1, ActorMaker::LevelScene);
    vx_actor* const home = slab->parent;
    vx_actor* door = Part("door");
    std::string text = "PELORA_3DA_A_001\nframecount 1000\nnodecount 2\nframe 0\n" +
                       Transform("slab", Translation(1, 0, 0)) + Transform("door", Translation(1, 0, 0));
    text += std::string(2000, '\n');
    Write("slab.3da", text);
    QV3DAnimFrames anim;
    ASSERT_TRUE(anim.Load("slab.3da", QV3DAnimReader::Action, true));
    ASSERT_EQ(anim.nodes.size(), 2u);
    EXPECT_EQ(anim.nodes[0], nullptr);
    ASSERT_NE(anim.nodes[1], nullptr);
    EXPECT_EQ(slab->parent, home);
    EXPECT_EQ(door->parent, anims_);
    const std::string said = "3DA file slab.3da: 1000 frames of slab's 6000 vertices are too many; it is left out";
    EXPECT_EQ(Reports(), Lines{"Warning: " + said});
    EXPECT_EQ(StatusLines(), Lines{"ERROR: " + said});
}

// More matrices (frames times nodes) than a file may give are refused
// even where the file is long enough to name them all.
TEST_F(QV3DAnimTest, MoreMatricesThanAFileMayGiveAreRefused)
{
    Part("door");
    const std::string counts =
        "PELORA_3DA_A_001\nframecount 1048577\nnodecount 1\nframe 0\n" + Transform("door", Translation(1, 0, 0));
    Write("long.3da", counts + std::string(1048577, '\n'));
    QV3DAnimFrames anim;
    EXPECT_FALSE(anim.Load("long.3da", QV3DAnimReader::Action, true));
    EXPECT_TRUE(anim.nodes.empty());
    EXPECT_EQ(Reports(), Lines{"Warning: Obsolete or unrecognized animation format in file: long.3da"});
}

// A frame-0 matrix that cannot be inverted drops that node's preparation
// (reported as the engine failure); the other nodes load and are prepared.
TEST_F(QV3DAnimTest, ASingularFrameZeroMatrixDropsOnlyThatNodesPreparation)
{
    vx_actor* flat = Part("flat");
    vx_actor* door = Part("door");
    const Matrix zero{};
    Write("two.3da", "PELORA_3DA_A_001\nframecount 2\nnodecount 2\nframe 0\n" + Transform("flat", zero) +
                         Transform("door", Translation(1, 0, 0)) + "frame 1\n" + Transform("flat", zero) +
                         Transform("door", Translation(2, 0, 0)));
    QV3DAnimFrames anim;
    ASSERT_TRUE(anim.Load("two.3da", QV3DAnimReader::Action, true));
    ASSERT_NE(anim.nodes[0], nullptr);
    ASSERT_NE(anim.nodes[1], nullptr);
    EXPECT_EQ(Reports(), Lines{"Failure: Inversion failed on matrix for actor flat (reading two.3da)"});
    // The flat node's model is as it was; the door's is moved back by 1.
    EXPECT_FLOAT_EQ(flat->model->vertices[1].p.v[0], 4.0f);
    EXPECT_FLOAT_EQ(door->model->vertices[1].p.v[0], 3.0f);
    EXPECT_TRUE(Same(door->t.t.mat, Translation(1, 0, 0)));
    anim.SetLoopType(LOOP);
    EXPECT_TRUE(anim.Step());
    EXPECT_TRUE(Same(door->t.t.mat, Translation(2, 0, 0)));
}

// A matrix holding a number that is not finite places nothing: its frame
// keeps the identity, in either form, and the file is named once.
TEST_F(QV3DAnimTest, AMatrixThatIsNotFiniteLeavesItsFrameAtTheIdentity)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Matrix identity = Translation(0, 0, 0);
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Reports().clear();
        Part("door");
        Matrix broken = Translation(2, 0, 0);
        broken[9] = nan;
        Matrix infinite = Translation(3, 0, 0);
        infinite[4] = inf;
        const std::vector<std::vector<Matrix>> frames = {{Translation(1, 0, 0)}, {broken}, {infinite}};
        if (binary) {
            Write("nan.3da", animtest::BinaryForm(3, {"door"}, frames));
        } else {
            std::string text = "PELORA_3DA_A_001\nframecount 3\nnodecount 1\n";
            for (std::size_t f = 0; f < frames.size(); ++f)
                text += "frame " + std::to_string(f) + "\n" + Transform("door", frames[f][0]);
            Write("nan.3da", text);
        }
        QV3DAnimFrames anim;
        ASSERT_TRUE(anim.Load("nan.3da", QV3DAnimReader::Action, false));
        ASSERT_NE(anim.nodes[0], nullptr);
        EXPECT_TRUE(Same(anim.nodes[0]->matrices[0], Translation(1, 0, 0)));
        EXPECT_TRUE(Same(anim.nodes[0]->matrices[1], identity));
        EXPECT_TRUE(Same(anim.nodes[0]->matrices[2], identity));
        EXPECT_EQ(Reports(), Lines{"Warning: A matrix of frame 1 in 3DA file nan.3da holds a number that is not "
                                   "finite; it is ignored"});
        levelAnimPreLoader.Clear();
    }
}

// The creature reader prepares only when asked; the action reader always.
TEST_F(QV3DAnimTest, TheCreatureReaderPreparesOnlyWhenAsked)
{
    // The creature's own files made its parts.
    PartsMadeBy(ActorMaker::Creature);
    vx_actor* wing = Part("wing");
    Write("wing.3da", "framecount 1\nnodecount 1\n" + Transform("wing", Translation(1, 0, 0)));
    QV3DAnimFrames anim;
    ASSERT_TRUE(anim.Load("wing.3da", QV3DAnimReader::Creature, false, &root_, 1));
    EXPECT_FLOAT_EQ(wing->model->vertices[1].p.v[0], 4.0f);
    EXPECT_EQ(wing->parent, anims_);
}

// The two readers' reports: the action reader writes the status line as
// well as the warning box, the creature reader only the box.
TEST_F(QV3DAnimTest, OnlyTheActionReaderWritesTheStatusLine)
{
    Write("old.3da", "PELORA_3DA_0\n");
    Write("bin.3da", animtest::BinaryForm(1, {"nowhere"}, {{Translation(0, 0, 0)}}));
    Write("txt.3da", "framecount 1\nnodecount 1\n" + Transform("nowhere", Translation(0, 0, 0)));
    struct Case {
        const char* file;
        Lines status;
        Lines reports;
    };
    const Case cases[] = {
        {"absent.3da", {"ERROR: Error opening file: absent.3da"}, {"Warning: Error opening file: absent.3da"}},
        {"old.3da",
         {"ERROR: Obsolete or unrecognized animation format in file: old.3da"},
         {"Warning: Obsolete or unrecognized animation format in file: old.3da"}},
        {"bin.3da", {"ERROR: Can't find model to animate: nowhere"}, {"Warning: Can't find model to animate: nowhere"}},
        {"txt.3da", {}, {"Warning: Invalid object name: nowhere, in 3DA file txt.3da"}},
    };
    for (const Case& c : cases) {
        for (QV3DAnimReader reader : {QV3DAnimReader::Action, QV3DAnimReader::Creature}) {
            SCOPED_TRACE(std::string(c.file) + (reader == QV3DAnimReader::Action ? " action" : " creature"));
            StatusLines().clear();
            Reports().clear();
            QV3DAnimFrames anim;
            anim.Load(c.file, reader, true);
            EXPECT_EQ(StatusLines(), reader == QV3DAnimReader::Action ? c.status : Lines{});
            EXPECT_EQ(Reports(), c.reports);
        }
    }
}

// A creature's animation: loaded with its nodes prepared, looping.
TEST_F(QV3DAnimTest, ACreaturesAnimationIsPreparedAndLoops)
{
    // The creature's own files made its parts.
    PartsMadeBy(ActorMaker::Creature);
    vx_actor* tail = Part("tail");
    Write("tail.3da", "framecount 2\nnodecount 1\n" + Transform("tail", Translation(1, 0, 0)) + "frame 1\n" +
                          Transform("tail", Translation(2, 0, 0)));
    QV3DAnim anim("tail.3da", &root_, 1);
    EXPECT_EQ(anim.loopType, LOOP);
    EXPECT_EQ(tail->parent, anims_);
    EXPECT_FLOAT_EQ(tail->model->vertices[1].p.v[0], 3.0f);
    EXPECT_TRUE(anim.Step());
    EXPECT_EQ(anim.currentFrame, 1);
    EXPECT_TRUE(anim.Step());
    EXPECT_EQ(anim.currentFrame, 0);
    EXPECT_TRUE(Same(tail->t.t.mat, Translation(1, 0, 0)));
}

// The level's list of the animation files loaded, as the creature manager
// keeps it for the dispatcher.
using NotedFiles = std::vector<std::string>;

// The world knows the creature manager only by name: the list stands in
// for it.
CreatureManager* AsManager(NotedFiles* noted) { return static_cast<CreatureManager*>(static_cast<void*>(noted)); }
NotedFiles* AsNoted(CreatureManager* manager) { return static_cast<NotedFiles*>(static_cast<void*>(manager)); }

bool NoteFile(CreatureManager* manager, const char* path)
{
    auto& noted = *AsNoted(manager);
    if (std::find(noted.begin(), noted.end(), path) != noted.end()) return false;
    noted.emplace_back(path);
    return true;
}

class QV3DAnimLevelTest : public QV3DAnimTest {
protected:
    void SetUp() override
    {
        QV3DAnimTest::SetUp();
        QV3DAnimDispatchServices services;
        services.createCreatureManager = [] { return AsManager(new NotedFiles); };
        services.deleteCreatureManager = [](CreatureManager* manager) { delete AsNoted(manager); };
        services.noteLoadedFile = &NoteFile;
        QV3DAnimDispatch::SetServices(&services);
    }
    void TearDown() override
    {
        levelAnimDispatch.Clear();
        QV3DAnimDispatch::SetServices(nullptr);
        QV3DAnimTest::TearDown();
    }
    // A level without a map file: the dispatcher makes its manager.
    static void StartLevel() { levelAnimDispatch.Load(static_cast<std::FILE*>(nullptr)); }
};

// Creatures of one kind share their animation's nodes: the second load of
// a file in the level leaves the model as the first one prepared it (frame
// 0 moves the node by 5, so its vertex at the origin is at -5 in the
// animation's space, not at -10). The next level's manager starts a new
// list, and a file loaded with no manager at all is always prepared.
TEST_F(QV3DAnimLevelTest, OnlyTheFirstLoadOfAFileInALevelPreparesItsNodes)
{
    // The creature's own files made its parts.
    PartsMadeBy(ActorMaker::Creature);
    vx_actor* leg = Part("leg");
    Write("leg.3da", "framecount 1\nnodecount 1\n" + Transform("leg", Translation(5, 0, 0)));
    const auto corner = [leg] { return leg->model->vertices[0].p.v[0]; };

    StartLevel();
    QV3DAnim first("leg.3da", &root_, 1);
    EXPECT_FLOAT_EQ(corner(), -5.0f);
    QV3DAnim second("leg.3da", &root_, 1);
    EXPECT_FLOAT_EQ(corner(), -5.0f) << "prepared once more";
    EXPECT_EQ(second.loopType, LOOP);
    EXPECT_TRUE(Same(leg->t.t.mat, Translation(5, 0, 0)));

    // The next level notes its files afresh.
    levelAnimDispatch.Clear();
    StartLevel();
    QV3DAnim next("leg.3da", &root_, 1);
    EXPECT_FLOAT_EQ(corner(), -10.0f);

    // Without a manager every load prepares.
    levelAnimDispatch.Clear();
    QV3DAnim loose("leg.3da", &root_, 1);
    EXPECT_FLOAT_EQ(corner(), -15.0f);
}

// The depth-first search: the root itself, then each child's subtree in
// list order (the last added first), exact names.
TEST_F(QV3DAnimTest, FindActorByNameSearchesDepthFirst)
{
    vx_actor* b = Group("b", root_);
    vx_actor* a = Group("a", root_);
    vx_actor* deep = Group("x", Group("y", a));
    vx_actor* later = Group("x", b);
    vx_actor* named = Group("Name", root_);
    EXPECT_EQ(FindActorByName(root_, "x"), deep);
    EXPECT_EQ(FindActorByName(b, "x"), later);
    EXPECT_EQ(FindActorByName(a, "a"), a);
    EXPECT_EQ(FindActorByName(root_, "Name"), named);
    EXPECT_EQ(FindActorByName(root_, "name"), nullptr);
    EXPECT_EQ(FindActorByName(root_, "z"), nullptr);
    EXPECT_EQ(FindActorByName(nullptr, "x"), nullptr);
}

// In a level with cells, the action reader hangs a node in the "dynamic"
// group of the cell that holds it, but a "glb_" node under
// "/Globals/Anims", in either form; the creature reader always under
// "/Globals/Anims".
class QV3DAnimCellTest : public QV3DAnimTest {
protected:
    static constexpr int Level = 7;
    void SetUp() override
    {
        QV3DAnimTest::SetUp();
        GameLevel::Set(Level);
        CameraProp::SetStart(Level, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, "cell_a");
        // The level's files' pieces, marked as the fixed element marks them
        // once the cells are made; what a test makes later is the game's
        // unless it says otherwise.
        PartsMadeBy(ActorMaker::Game);
        vx_actor* cell = Group("cell_a", Group("scene", root_));
        for (const char* name : {"gate", "glb_door", "beak", "glb_lamp", "fin"})
            Part(name, cell);
        QVPortalRenderer::Init(root_);
        ASSERT_TRUE(QVPortalRenderer::LevelHasPortals());
        ASSERT_NE(QVPortalRenderer::GetCurrentCell(), nullptr);
        ActorBinding::MarkLevelScene(parts_.data(), static_cast<std::int32_t>(parts_.size()));
        dynamic_ = GetDynamicGroup(QVPortalRenderer::GetCurrentCell());
        ASSERT_NE(dynamic_, nullptr);
    }
    void TearDown() override
    {
        QVPortalRenderer::FreeCleanupList();
        CameraProp::ClearStarts();
        GameLevel::Set(GameLevel::First);
        QV3DAnimTest::TearDown();
    }
    vx_actor* dynamic_ = nullptr;
};

TEST_F(QV3DAnimCellTest, ActionNodesGoToTheirCellsDynamicGroupButGlobalOnes)
{
    Write("a.3da", "framecount 1\nnodecount 2\n" + Transform("gate", Translation(0, 0, 0)) +
                       Transform("glb_door", Translation(0, 0, 0)));
    Write("b.3da", animtest::BinaryForm(1, {"beak", "glb_lamp"}, {{Translation(0, 0, 0), Translation(0, 0, 0)}}));
    Write("c.3da", "framecount 1\nnodecount 1\n" + Transform("fin", Translation(0, 0, 0)));
    vx_actor* gate = FindActorByName(root_, "gate");
    vx_actor* door = FindActorByName(root_, "glb_door");
    vx_actor* beak = FindActorByName(root_, "beak");
    vx_actor* lamp = FindActorByName(root_, "glb_lamp");
    vx_actor* fin = FindActorByName(root_, "fin");
    QV3DAnimFrames text, binary, creature;
    ASSERT_TRUE(text.Load("a.3da", QV3DAnimReader::Action, true));
    ASSERT_TRUE(binary.Load("b.3da", QV3DAnimReader::Action, true));
    vx_actor* cell = QVPortalRenderer::GetCurrentCell();
    // The fin stands for the creature's own part.
    MarkMadeBy(&fin, 1, ActorMaker::Creature);
    ASSERT_TRUE(creature.Load("c.3da", QV3DAnimReader::Creature, true, &cell, 1));
    EXPECT_EQ(gate->parent, dynamic_);
    EXPECT_EQ(door->parent, anims_);
    EXPECT_EQ(beak->parent, dynamic_);
    EXPECT_EQ(lamp->parent, anims_);
    EXPECT_EQ(fin->parent, anims_);
    EXPECT_TRUE(Reports().empty());
}

// What the game or the renderer made is never a node, nor in a level of
// portals a piece of the level outside every cell: a name that finds only
// such an actor is left out with one warning naming the file and the node
// (the action reader also says it on the status line), in either form, and
// the tree keeps its shape; the other names of the file bind.
TEST_F(QV3DAnimCellTest, NamesOfTheGamesActorsAndTheCellGroupsAreLeftOut)
{
    vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    camera->identifier = VxResStrDup(camera, "camera");
    VxActorAdd(root_, camera);
    // Made by the level's files outside every cell: the level does not
    // play it.
    vx_actor* loose = Part("loose", Group("outside", Group("scene2", root_)));
    ActorBinding::MarkLevelScene(&loose, 1);
    const std::vector<std::string> refused = {"camera", "portals", "static", "dynamic",  "ghost",
                                              "cell_a", "Globals", "Anims",  "top_clip", "loose"};
    std::string text = "framecount 1\nnodecount " + std::to_string(refused.size() + 1) + "\n";
    for (const std::string& name : refused)
        text += Transform(name, Translation(0, 0, 0));
    text += Transform("gate", Translation(0, 0, 0));
    Write("a.3da", text);
    std::vector<std::string> names = refused;
    names.push_back("beak");
    Write("b.3da", animtest::BinaryForm(1, names, {std::vector<Matrix>(names.size(), Translation(0, 0, 0))}));
    vx_actor* cell = QVPortalRenderer::GetCurrentCell();
    vx_actor* gate = FindActorByName(root_, "gate");
    vx_actor* beak = FindActorByName(root_, "beak");

    QV3DAnimFrames textForm, binaryForm;
    ASSERT_TRUE(textForm.Load("a.3da", QV3DAnimReader::Action, true));
    ASSERT_TRUE(binaryForm.Load("b.3da", QV3DAnimReader::Action, true));
    Lines expected;
    for (const char* file : {"a.3da", "b.3da"})
        for (const std::string& name : refused)
            expected.push_back(std::string("3DA file ") + file + " names " + name +
                               ", not an actor of the level; it is left out");
    Lines status;
    Lines warnings;
    for (const std::string& line : expected) {
        status.push_back("ERROR: " + line);
        warnings.push_back("Warning: " + line);
    }
    EXPECT_EQ(Reports(), warnings);
    EXPECT_EQ(StatusLines(), status);
    for (const QV3DAnimFrames* state : {&textForm, &binaryForm}) {
        ASSERT_EQ(state->nodes.size(), refused.size() + 1);
        for (std::size_t i = 0; i < refused.size(); ++i)
            EXPECT_EQ(state->nodes[i], nullptr) << refused[i];
        ASSERT_NE(state->nodes.back(), nullptr);
    }
    EXPECT_EQ(textForm.nodes.back()->node, gate);
    EXPECT_EQ(binaryForm.nodes.back()->node, beak);

    // The tree as the renderer made it: the cell's four groups in order,
    // the moving parts in its dynamic group, the rest where it was.
    std::vector<std::string> groups;
    for (vx_actor* g = Child(cell); g != nullptr; g = reinterpret_cast<vx_actor*>(g->node.next))
        groups.emplace_back(g->identifier);
    EXPECT_EQ(groups, (std::vector<std::string>{"portals", "static", "dynamic", "ghost"}));
    EXPECT_EQ(gate->parent, dynamic_);
    EXPECT_EQ(beak->parent, dynamic_);
    EXPECT_EQ(camera->parent, root_);
    EXPECT_EQ(loose->parent, FindActorByName(root_, "outside"));
    EXPECT_EQ(anims_->parent, FindActorByName(root_, "Globals"));
    EXPECT_EQ(Child(anims_), nullptr);
    EXPECT_EQ(std::string(camera->identifier), "camera");
}

// A name that finds an actor it may not move and then one of the level's
// binds the level's: the search goes on past the first.
TEST_F(QV3DAnimCellTest, ANameBindsTheLevelsActorPastTheGamesOwn)
{
    vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    camera->identifier = VxResStrDup(camera, "camera");
    VxActorAdd(root_, camera);
    // A piece of the cell named as the camera is, hung there after the set-up
    // as the flattening would have.
    vx_actor* piece = Part("camera", GetStaticGroup(QVPortalRenderer::GetCurrentCell()));
    ActorBinding::MarkLevelScene(&piece, 1);
    Write("a.3da", "framecount 1\nnodecount 1\n" + Transform("camera", Translation(0, 0, 0)));
    QV3DAnimFrames anim;
    ASSERT_TRUE(anim.Load("a.3da", QV3DAnimReader::Action, true));
    ASSERT_NE(anim.nodes[0], nullptr);
    EXPECT_EQ(anim.nodes[0]->node, piece);
    EXPECT_EQ(piece->parent, dynamic_);
    EXPECT_EQ(camera->parent, root_);
    EXPECT_TRUE(Reports().empty());
}

// The creature reader moves only its creature's own parts, never what
// the game or the renderer made, nor a portal, nor a piece of the level,
// another creature's part, a game object or a particle: each of those
// names gets one warning naming the file and is left out.
TEST_F(QV3DAnimCellTest, TheCreatureReaderTakesOnlyItsCreaturesOwnParts)
{
    vx_actor* globals = FindActorByName(root_, "Globals");
    vx_actor* creatures = Group("Creatures", globals);
    vx_actor* objects = Group("Objects", globals);
    vx_actor* dog = Group("dog", creatures);
    vx_actor* paw = Part("paw", Group("pup", creatures));
    MarkMadeBy(&paw, 1, ActorMaker::Creature);
    Part("key", objects);
    Part("particle", objects);
    // A portal, as the renderer hangs it in its cell's portal group.
    Part("portal_x", GetPortalGroup(QVPortalRenderer::GetCurrentCell()));
    const std::vector<std::string> refused = {"Globals",  "Anims", "Creatures", "cell_a", "ghost",    "dynamic",
                                              "portal_x", "gate",  "paw",       "key",    "particle", "Objects"};
    std::string text = "framecount 1\nnodecount " + std::to_string(refused.size() + 1) + "\n";
    for (const std::string& name : refused)
        text += Transform(name, Translation(0, 0, 0));
    text += Transform("leg", Translation(0, 0, 0));
    Write("dog.3da", text);
    std::vector<std::string> names = refused;
    names.push_back("leg");
    Write("dogb.3da", animtest::BinaryForm(1, names, {std::vector<Matrix>(names.size(), Translation(0, 0, 0))}));
    for (const char* file : {"dog.3da", "dogb.3da"}) {
        SCOPED_TRACE(file);
        Reports().clear();
        // Each file moves its leg under "Globals/Anims": the dog grows one
        // for the next.
        vx_actor* leg = Part("leg", dog);
        MarkMadeBy(&leg, 1, ActorMaker::Creature);
        QV3DAnimFrames anim;
        ASSERT_TRUE(anim.Load(file, QV3DAnimReader::Creature, true, &dog, 1));
        ASSERT_EQ(anim.nodes.size(), refused.size() + 1);
        for (std::size_t i = 0; i < refused.size(); ++i)
            EXPECT_EQ(anim.nodes[i], nullptr) << refused[i];
        ASSERT_NE(anim.nodes.back(), nullptr);
        EXPECT_EQ(anim.nodes.back()->node, leg);
        Lines expected;
        for (const std::string& name : refused)
            expected.push_back("Warning: 3DA file " + std::string(file) + " names " + name +
                               ", not a part of its creature; it is left out");
        EXPECT_EQ(Reports(), expected);
        EXPECT_EQ(leg->parent, anims_);
    }
    EXPECT_TRUE(StatusLines().empty());
    EXPECT_EQ(creatures->parent, globals);
    EXPECT_EQ(objects->parent, globals);
    EXPECT_EQ(FindActorByName(objects, "particle")->parent, objects);
    EXPECT_EQ(FindActorByName(root_, "gate")->parent, GetStaticGroup(QVPortalRenderer::GetCurrentCell()));
    EXPECT_TRUE(IsCellGroup(QVPortalRenderer::GetCurrentCell()));
}

// In a level without portals the action reader moves any piece the
// level's files made, also one its own flip-book hung under
// "/Globals/Anims": the camera, "Globals" and what the game hung below it
// are left out.
TEST_F(QV3DAnimTest, WithoutCellsTheActionReaderLeavesTheGamesOwnActors)
{
    vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    camera->identifier = VxResStrDup(camera, "camera");
    VxActorAdd(root_, camera);
    vx_actor* flag = Part("flag", anims_);
    vx_actor* gate = Part("gate", Group("room", root_));
    vx_actor* token = Part("token", anims_);
    MarkMadeBy(&token, 1, ActorMaker::Game);
    Write("a.3da", "framecount 1\nnodecount 5\n" + Transform("camera", Translation(0, 0, 0)) +
                       Transform("Globals", Translation(0, 0, 0)) + Transform("token", Translation(0, 0, 0)) +
                       Transform("gate", Translation(0, 0, 0)) + Transform("flag", Translation(0, 0, 0)));
    QV3DAnimFrames anim;
    ASSERT_TRUE(anim.Load("a.3da", QV3DAnimReader::Action, true));
    EXPECT_EQ(anim.nodes[0], nullptr);
    EXPECT_EQ(anim.nodes[1], nullptr);
    EXPECT_EQ(anim.nodes[2], nullptr);
    ASSERT_NE(anim.nodes[3], nullptr);
    ASSERT_NE(anim.nodes[4], nullptr);
    EXPECT_EQ(anim.nodes[4]->node, flag);
    EXPECT_EQ(gate->parent, anims_);
    EXPECT_EQ(flag->parent, anims_);
    EXPECT_EQ(token->parent, anims_);
    EXPECT_EQ(camera->parent, root_);
    Lines expected;
    for (const char* name : {"camera", "Globals", "token"})
        expected.push_back(std::string("Warning: 3DA file a.3da names ") + name +
                           ", not an actor of the level; it is left out");
    EXPECT_EQ(Reports(), expected);
}

// ---- The frame state ----

// A frame state over one node of a 3-frame file, counting the ends it
// reaches.
struct Counting : QV3DAnimFrames {
    int ends = 0;

protected:
    void ReachedEnd() override { ++ends; }
};

class QV3DAnimStepTest : public QV3DAnimTest {
protected:
    void SetUp() override
    {
        QV3DAnimTest::SetUp();
        PartsMadeBy(ActorMaker::Creature);
        bell_ = Part("bell");
        std::string t = "framecount 3\nnodecount 1\n";
        for (int f = 0; f < 3; ++f)
            t += "frame " + std::to_string(f) + "\n" + Transform("bell", Translation(0, static_cast<float>(f), 0));
        Write("bell.3da", t);
        ASSERT_TRUE(anim_.Load("bell.3da", QV3DAnimReader::Creature, false, &root_, 1));
        ASSERT_NE(anim_.nodes[0], nullptr);
    }
    vx_actor* bell_ = nullptr;
    Counting anim_;
};

// Each step's (result, frame shown): LOOP jumps back without a step,
// PING_PONG turns in a step where the frame stays, the single plays stop
// at their end without applying a frame.
TEST_F(QV3DAnimStepTest, StepsFollowTheLoopType)
{
    struct Case {
        enACTION type;
        int from;
        int direction;
        std::vector<int> frames;  // -1: the step returns false
        int ends;
    };
    const Case cases[] = {
        {LOOP, 0, 1, {1, 2, 0, 1, 2, 0}, 0},
        {LOOP, 2, -1, {1, 0, 2, 1, 0, 2}, 0},
        {PING_PONG, 0, 1, {1, 2, 2, 1, 0, 0, 1}, 0},
        {PLAY_ONCE, 0, 1, {1, 2, -1, -1}, 1},
        {PING, 0, 1, {1, 2, -1}, 1},
        {PONG, 2, -1, {1, 0, -1}, 1},
        {WAIT, 1, 1, {2, 2, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        anim_.Start();
        anim_.loopType = c.type;
        anim_.currentFrame = c.from;
        anim_.direction = c.direction;
        anim_.ends = 0;
        anim_.ApplyFrame(c.from);
        int shown = c.from;
        for (int expected : c.frames) {
            const bool moved = anim_.Step();
            EXPECT_EQ(moved, expected >= 0);
            if (expected >= 0) {
                EXPECT_EQ(anim_.currentFrame, expected);
                shown = expected;
            }
            EXPECT_EQ(anim_.nodes[0]->currentFrame, shown);
            EXPECT_TRUE(Same(bell_->t.t.mat, Translation(0, static_cast<float>(shown), 0)));
        }
        EXPECT_EQ(anim_.ends, c.ends);
        EXPECT_EQ(anim_.stopped, c.ends > 0);
        EXPECT_EQ(anim_.nodes[0]->stopped, c.ends > 0 ? 1 : 0);
    }
}

// The step that finds the pause frame stops; a stopped state or one
// without frames moves nothing.
TEST_F(QV3DAnimStepTest, APauseFrameStopsTheStepThatFindsIt)
{
    anim_.SetLoopType(LOOP);
    anim_.pauseFrame = 1;
    EXPECT_TRUE(anim_.Step());
    EXPECT_EQ(anim_.currentFrame, 1);
    EXPECT_FALSE(anim_.Step());
    EXPECT_TRUE(anim_.stopped);
    EXPECT_EQ(anim_.nodes[0]->stopped, 1);
    EXPECT_EQ(anim_.currentFrame, 1);
    anim_.Start();
    EXPECT_EQ(anim_.pauseFrame, -1);
    EXPECT_EQ(anim_.nodes[0]->stopped, 0);
    EXPECT_TRUE(anim_.Step());
    EXPECT_EQ(anim_.currentFrame, 2);

    QV3DAnimFrames empty;
    empty.loopType = LOOP;
    EXPECT_FALSE(empty.Step());
}

// Set loop type: PING and PONG swap by reversing; a stopped state set to
// PING rewinds forwards, to PONG goes to the end backwards; otherwise the
// place stays.
TEST_F(QV3DAnimStepTest, SetLoopTypeFollowsTheRules)
{
    struct Case {
        enACTION from;
        enACTION to;
        bool stopped;
        int direction;
        int frame;  // the state's and the node's after the change
    };
    const Case cases[] = {
        {PING, PONG, false, -1, 1}, {PONG, PING, false, -1, 1},    {PING, PONG, true, -1, 1},
        {WAIT, PING, true, 1, 0},   {WAIT, PONG, true, -1, 2},     {WAIT, PING, false, 1, 1},
        {WAIT, PONG, false, 1, 1},  {LOOP, PING_PONG, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + (c.stopped ? " stopped" : ""));
        anim_.Start();
        anim_.loopType = c.from;
        anim_.direction = 1;
        anim_.currentFrame = 1;
        anim_.nodes[0]->currentFrame = anim_.nodes[0]->previousFrame = 1;
        if (c.stopped) anim_.Stop();
        anim_.SetLoopType(c.to);
        EXPECT_EQ(anim_.loopType, c.to);
        EXPECT_EQ(anim_.direction, c.direction);
        EXPECT_EQ(anim_.currentFrame, c.frame);
        EXPECT_EQ(anim_.nodes[0]->currentFrame, c.frame);
        EXPECT_EQ(anim_.nodes[0]->previousFrame, c.frame);
    }
}

}  // namespace
