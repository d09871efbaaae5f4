/*
 * Tests actors on their own: the record each type is allocated with, how adding, removing,
 * relinking and freeing keep parent links and depths, enumeration, slash-separated path search
 * with wildcards, the matrices between actors and to the screen, and the bounds of a subtree. Most
 * suites run under ObjDbFixture with actors built by Named and SetTranslation. ActorMatrices fixes
 * one small tree plus a separate root X, and the hand-computed cases trace their expected numbers
 * through it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// Checks all 16 entries to within 1e-5, tagging a failure with its row and column.
void ExpectMatrix4(const vx_matrix4& m, const float (&want)[4][4], const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], want[r][c], 1e-5) << what << " [" << r << "][" << c << "]";
}

// ---- per-type defaults ----

using ActorDefaults = ObjDbFixture;

TEST_F(ActorDefaults, NewActorIsUnlinkedWithIdentityMatrix)
{
    vx_actor* a = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->depth, 0);
    EXPECT_EQ(a->children.head, nullptr);
    // A new actor holds the full matrix kind with the identity in it, not the identity kind.
    EXPECT_EQ(a->t.type, VX_TRANSFORM_MATRIX34);
    const float identity[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    ExpectMatrix34(a->t.t.mat, identity, "placement");
    EXPECT_EQ(a->type_data, nullptr);
    VxActorFree(a);
}

TEST_F(ActorDefaults, LightAndCameraAngles)
{
    vx_actor* l = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
    auto* light = static_cast<vx_light*>(l->type_data);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type, VX_LIGHT_DIRECT);
    EXPECT_EQ(light->colour, 0xFFFFFFu);
    EXPECT_EQ(light->attenuation_c, 1.0f);
    EXPECT_EQ(light->attenuation_l, 0.0f);
    EXPECT_EQ(light->attenuation_q, 0.0f);
    // Cone angles are in units of 65536 per turn: 2730 * 360 / 65536 is 14.996 degrees and 1820
    // gives 9.997.
    EXPECT_EQ(light->cone_outer, 2730);
    EXPECT_EQ(light->cone_inner, 1820);
    EXPECT_NEAR(light->cone_outer * 360.0 / 65536, 15.0, 0.01);
    EXPECT_NEAR(light->cone_inner * 360.0 / 65536, 10.0, 0.01);

    vx_actor* c = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    auto* cam = static_cast<vx_camera*>(c->type_data);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->type, VX_CAMERA_PERSPECTIVE);
    // 8190 units, not 8192, is 44.989 degrees, hence the 0.02 tolerance.
    EXPECT_EQ(cam->field_of_view, 8190);
    EXPECT_NEAR(cam->field_of_view * 360.0 / 65536, 45.0, 0.02);
    EXPECT_EQ(cam->hither_z, 1.0f);
    EXPECT_EQ(cam->yon_z, 10.0f);
    EXPECT_EQ(cam->aspect, 1.0f);
    EXPECT_EQ(cam->width, 0.0f);
    EXPECT_EQ(cam->height, 0.0f);
    VxActorFree(l);
    VxActorFree(c);
}

TEST_F(ActorDefaults, BoundsClipPlaneAndSuppliedData)
{
    for (vx_uint8 type : {VX_ACTOR_BOUNDS, VX_ACTOR_BOUNDS_CORRECT}) {
        vx_actor* b = VxActorAllocate(type, nullptr);
        auto* box = static_cast<vx_bounds*>(b->type_data);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(VxResClass(box), VX_RES_CLASS_BOUNDS);
        // min + max is zero on every axis: the default box is centred on the origin.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(box->min.v[i] + box->max.v[i], 0.0f);
        VxActorFree(b);
    }
    vx_actor* p = VxActorAllocate(VX_ACTOR_CLIP_PLANE, nullptr);
    auto* plane = static_cast<vx_vector4*>(p->type_data);
    ASSERT_NE(plane, nullptr);
    // The default plane is (0, 0, 1, 0).
    EXPECT_EQ(plane->v[0], 0.0f);
    EXPECT_EQ(plane->v[1], 0.0f);
    EXPECT_EQ(plane->v[2], 1.0f);
    EXPECT_EQ(plane->v[3], 0.0f);
    VxActorFree(p);

    vx_camera mine{};
    // A supplied record is used as it is, not filled with defaults.
    vx_actor* c = VxActorAllocate(VX_ACTOR_CAMERA, &mine);
    EXPECT_EQ(c->type_data, &mine);
    EXPECT_EQ(mine.field_of_view, 0);  // supplied data is not filled in
    VxActorFree(c);
    // These types get no record when none is supplied.
    for (vx_uint8 type : {VX_ACTOR_NONE, VX_ACTOR_MODEL, VX_ACTOR_HORIZON_PLANE}) {
        vx_actor* a = VxActorAllocate(type, nullptr);
        EXPECT_EQ(a->type_data, nullptr) << int(type);
        VxActorFree(a);
    }
}

TEST(ActorWithoutDatabase, AllocationsAreRefused)
{
    // No database is open, so each allocation is refused with null.
    EXPECT_EQ(VxActorAllocate(VX_ACTOR_LIGHT, nullptr), nullptr);
    EXPECT_EQ(VxModelAllocate("m", 3, 1), nullptr);
    EXPECT_EQ(VxMaterialAllocate("m"), nullptr);
}

// ---- linking ----

using ActorTree = ObjDbFixture;

TEST_F(ActorTree, DepthsFollowAddAndRemove)
{
    vx_actor* p = Named("p");
    vx_actor* q = Named("q");
    VxActorAdd(p, q);  // p at 0, q at 1
    vx_actor* a = Named("a");
    vx_actor* b = Named("b");
    vx_actor* c = Named("c");
    VxActorAdd(a, b);
    VxActorAdd(b, c);
    // Adding a's chain under q, at depth 1, sets a to 2, b to 3 and c to 4: each depth is its
    // parent's plus one, pushed down the whole subtree.
    EXPECT_EQ(VxActorAdd(q, a), a);
    EXPECT_EQ(a->depth, 2);
    EXPECT_EQ(b->depth, 3);
    EXPECT_EQ(c->depth, 4);
    // Removing makes a a root at depth 0, and b and c follow at 1 and 2.
    EXPECT_EQ(VxActorRemove(a), a);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->depth, 0);
    EXPECT_EQ(b->depth, 1);
    EXPECT_EQ(c->depth, 2);
    EXPECT_TRUE(Children(q).empty());
    VxActorFree(a);
    VxActorFree(p);
}

TEST_F(ActorTree, NewestChildFirst)
{
    vx_actor* p = Named("p");
    vx_actor* a = Named("a");
    vx_actor* b = Named("b");
    VxActorAdd(p, a);
    VxActorAdd(p, b);
    EXPECT_EQ(Children(p), (std::vector<vx_actor*>{b, a}));
    VxActorFree(p);
}

// Adding an actor that already has a parent takes it out of the old
// parent's list first.
TEST_F(ActorTree, AddUnlinksFromFormerParent)
{
    vx_actor* p1 = Named("p1");
    vx_actor* p2 = Named("p2");
    vx_actor* a = Named("a");
    vx_actor* b = Named("b");
    vx_actor* c = Named("c");
    VxActorAdd(p1, a);
    VxActorAdd(p1, b);
    VxActorAdd(p1, c);  // p1: c, b, a
    // b leaves p1's list from the middle, leaving c and a linked.
    VxActorAdd(p2, b);
    EXPECT_EQ(Children(p1), (std::vector<vx_actor*>{c, a}));
    EXPECT_EQ(Children(p2), (std::vector<vx_actor*>{b}));
    EXPECT_EQ(b->parent, p2);
    VxActorFree(p1);  // must not touch b
    EXPECT_EQ(Children(p2), (std::vector<vx_actor*>{b}));
    VxActorFree(p2);
}

// Freeing an actor that is still linked leaves no dangling child behind.
TEST_F(ActorTree, FreeUnlinksFromParent)
{
    vx_actor* p = Named("p");
    vx_actor* a = Named("a");
    vx_actor* b = Named("b");
    vx_actor* c = Named("c");
    VxActorAdd(p, a);
    VxActorAdd(p, b);
    VxActorAdd(p, c);
    VxActorAdd(b, Named("b1"));
    // b has a child; freeing it unlinks it from p, and the search shows b1 is no longer reachable
    // from p.
    VxActorFree(b);
    EXPECT_EQ(Children(p), (std::vector<vx_actor*>{c, a}));
    EXPECT_EQ(VxActorSearch(p, "b1"), nullptr);
    VxActorFree(p);
}

struct CycleCase {
    const char* what;
    // true tries VxActorRelink, false VxActorAdd.
    bool relink;
    int parent;  // index into the chain a, b, c
};

class ActorCycles : public ObjDbFixture, public ::testing::WithParamInterface<CycleCase> {};

// a > b > c; linking a below itself or below b or c would make a loop.
TEST_P(ActorCycles, RefusedAndActorUnchanged)
{
    const CycleCase& k = GetParam();
    vx_actor* top = Named("top");
    vx_actor* chain[3] = {Named("a"), Named("b"), Named("c")};
    VxActorAdd(top, chain[0]);
    VxActorAdd(chain[0], chain[1]);
    VxActorAdd(chain[1], chain[2]);
    SetTranslation(chain[0], 1, 2, 3);
    vx_actor* a = chain[0];
    vx_actor* r = k.relink ? VxActorRelink(chain[k.parent], a) : VxActorAdd(chain[k.parent], a);
    EXPECT_EQ(r, nullptr) << k.what;
    // Exactly one report for the refused link.
    ASSERT_EQ(DiagRecorder::failures.size(), 1u) << k.what;
    // Parent, depths, transform and path must all be as before the attempt.
    EXPECT_EQ(a->parent, top);
    EXPECT_EQ(a->depth, 1);
    EXPECT_EQ(chain[2]->depth, 3);
    EXPECT_EQ(a->t.type, VX_TRANSFORM_TRANSLATION);
    EXPECT_EQ(a->t.t.translate.t.v[2], 3.0f);
    EXPECT_EQ(Children(top), (std::vector<vx_actor*>{a}));
    EXPECT_EQ(VxActorSearch(top, "a/b/c"), chain[2]);
    VxActorFree(top);
}

INSTANTIATE_TEST_SUITE_P(Links, ActorCycles,
                         ::testing::Values(CycleCase{"add under itself", false, 0},
                                           CycleCase{"add under child", false, 1},
                                           CycleCase{"add under grandchild", false, 2},
                                           CycleCase{"relink under itself", true, 0},
                                           CycleCase{"relink under grandchild", true, 2}),
                         [](const ::testing::TestParamInfo<CycleCase>& info) { return CaseName(info.param.what); });

TEST_F(ActorTree, RelinkKeepsWorldPlacement)
{
    vx_actor* root = Named("root");
    vx_actor* p1 = Named("p1");
    vx_actor* p2 = Named("p2");
    vx_actor* a = Named("a");
    VxActorAdd(root, p1);
    VxActorAdd(root, p2);
    VxActorAdd(p1, a);
    SetTranslation(p1, 1, 0, 0);
    p2->t.type = VX_TRANSFORM_MATRIX34;
    VxMatrix34Scale(&p2->t.t.mat, 2, 2, 2);
    VxMatrix34PostTranslate(&p2->t.t.mat, 0, 4, 0);
    // a sits at (0, 0, 5) in p1, so at (1, 0, 5) in root.
    VxMatrix34Translate(&a->t.t.mat, 0, 0, 5);

    // Under its own parent nothing moves.
    EXPECT_EQ(VxActorRelink(p1, a), a);
    // Relinking under the current parent leaves the matrix as it was.
    EXPECT_EQ(a->t.t.mat.m[3][2], 5.0f);
    EXPECT_EQ(a->t.t.mat.m[3][0], 0.0f);

    vx_matrix34 before, after;
    // Both readings go through VxActorToRoot, so the world placement is compared before and after.
    VxActorToRoot(a, root, &before);
    EXPECT_EQ(VxActorRelink(p2, a), a);
    EXPECT_EQ(a->parent, p2);
    EXPECT_EQ(a->depth, 2);
    VxActorToRoot(a, root, &after);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(after.m[r][c], before.m[r][c], 1e-5);
    // In p2's frame the actor is halved and sits at (0.5, -2, 2.5).
    EXPECT_EQ(a->t.type, VX_TRANSFORM_MATRIX34);
    // p2 maps x to 2x + (0, 4, 0); its inverse applied to (1, 0, 5) gives (1 / 2, (0 - 4) / 2, 5 /
    // 2), with scale 0.5.
    const float want[4][3] = {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}, {0.5f, -2, 2.5f}};
    ExpectMatrix34(a->t.t.mat, want, "relinked");

    // A translation keeps its kind and only its translation is rewritten.
    vx_actor* b = VxActorAdd(p1, Named("b"));
    SetTranslation(b, 0, 1, 0);
    // b at (0, 1, 0) under p1 at (1, 0, 0) is at (1, 1, 0) in root, and keeps that as a plain
    // translation once root is its parent.
    EXPECT_EQ(VxActorRelink(root, b), b);
    EXPECT_EQ(b->t.type, VX_TRANSFORM_TRANSLATION);
    EXPECT_EQ(b->t.t.translate.t.v[0], 1.0f);
    EXPECT_EQ(b->t.t.translate.t.v[1], 1.0f);
    VxActorFree(root);
}

// Counts each visit and frees the visited actor in the middle of the walk; returning 0 lets the
// walk go on.
vx_uint32 FreeEach(vx_actor* a, void* arg)
{
    ++*static_cast<int*>(arg);
    VxActorFree(a);
    return 0;
}

// Records each name and returns 7 at b, a non-zero result that ends the walk.
vx_uint32 StopAtB(vx_actor* a, void* arg)
{
    static_cast<std::vector<std::string>*>(arg)->push_back(a->identifier);
    return a->identifier[0] == 'b' ? 7 : 0;
}

TEST_F(ActorTree, EnumSurvivesFreeingAndStopsOnResult)
{
    vx_actor* p = Named("p");
    for (const char* n : {"a", "b", "c"})
        VxActorAdd(p, Named(n));
    std::vector<std::string> seen;
    // Newest first, c then b; the walk stops at b and passes its 7 back, so a is never seen.
    EXPECT_EQ(VxActorEnum(p, StopAtB, &seen), 7u);
    EXPECT_EQ(seen, (std::vector<std::string>{"c", "b"}));
    int n = 0;
    // Each child is freed while the walk is on it, yet all three are visited.
    EXPECT_EQ(VxActorEnum(p, FreeEach, &n), 0u);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(p->children.head, nullptr);
    // With no children the callback never runs and the result is 0.
    EXPECT_EQ(VxActorEnum(p, FreeEach, &n), 0u);
    VxActorFree(p);
}

// ---- path search ----

class ActorPaths : public ObjDbFixture {
protected:
    vx_actor* root = nullptr;
    vx_actor* globals = nullptr;
    vx_actor* objects = nullptr;
    vx_actor* creatures = nullptr;
    vx_actor* camera = nullptr;
    void SetUp() override
    {
        ObjDbFixture::SetUp();
        root = Named("root");
        globals = VxActorAdd(root, Named("Globals"));
        camera = VxActorAdd(root, Named("camera"));
        // Added last, the nameless actor heads root's list: nameless, camera, Globals; Globals
        // lists Creatures, then Objects.
        VxActorAdd(root, VxActorAllocate(VX_ACTOR_NONE, nullptr));  // nameless
        objects = VxActorAdd(globals, Named("Objects"));
        creatures = VxActorAdd(globals, Named("Creatures"));
    }
    void TearDown() override
    {
        VxActorFree(root);
        ObjDbFixture::TearDown();
    }
};

struct PathCase {
    const char* path;
    const char* found;  // identifier, "" for none
};

class ActorPathFind : public ActorPaths, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ActorPathFind, FindsFirstMatch)
{
    const PathCase& k = GetParam();
    vx_actor* a = VxActorSearch(root, k.path);
    if (!*k.found) {
        EXPECT_EQ(a, nullptr) << k.path;
    } else {
        ASSERT_NE(a, nullptr) << k.path;
        EXPECT_STREQ(a->identifier, k.found) << k.path;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ActorPathFind,
                         ::testing::Values(PathCase{"/Globals/Objects", "Objects"},
                                           PathCase{"Globals/Objects", "Objects"},
                                           PathCase{"/Globals//Objects", "Objects"},
                                           PathCase{"//globals/OBJECTS", "Objects"}, PathCase{"Glob*", "Globals"},
                                           PathCase{"/Globals/", "Globals"}, PathCase{"/Globals/*", "Creatures"},
                                           PathCase{"*/Obj?cts", "Objects"}, PathCase{"/camera", "camera"},
                                           PathCase{"/Globals/Anims", ""}, PathCase{"/Objects", ""},
                                           PathCase{"/camera/x", ""}, PathCase{"Globals/Objects/", "Objects"}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return CaseName(info.param.path); });

TEST_F(ActorPaths, ManyAndNullPaths)
{
    vx_actor* found[8] = {};
    // A null path matches every child of root, nameless ones too.
    EXPECT_EQ(VxActorSearchMany(root, nullptr, found, 8), 3);
    EXPECT_EQ(VxActorSearchMany(root, "*/*", found, 8), 2);
    EXPECT_EQ(found[0], creatures);
    EXPECT_EQ(found[1], objects);
    // The count stops at the array size.
    EXPECT_EQ(VxActorSearchMany(root, "*/*", found, 1), 1);
    EXPECT_EQ(VxActorSearchMany(root, "*", found, 0), 0);
    // An empty path finds nothing, unlike a null one.
    EXPECT_EQ(VxActorSearch(root, ""), nullptr);

    // Two of the same name: the newest is met first.
    vx_actor* second = VxActorAdd(globals, Named("Objects"));
    EXPECT_EQ(VxActorSearchMany(root, "/Globals/Objects", found, 1), 1);
    EXPECT_EQ(found[0], second);
    EXPECT_EQ(VxActorSearchMany(root, "/Globals/Objects", found, 8), 2);
    EXPECT_EQ(found[1], objects);
}

// ---- matrices ----

class ActorMatrices : public ObjDbFixture {
protected:
    // R (identity) > A (translation 1,2,3) > B (rotation of 90 degrees about z)
    // R > C (scale 2, then translation 4,0,0); X: another tree's root at 10,0,0.
    vx_actor *R, *A, *B, *C, *X;
    void SetUp() override
    {
        ObjDbFixture::SetUp();
        R = Named("R");
        R->t.type = VX_TRANSFORM_IDENTITY;
        A = VxActorAdd(R, Named("A"));
        SetTranslation(A, 1, 2, 3);
        B = VxActorAdd(A, Named("B"));
        // 90 degrees about z: row 0 sends x to y and row 1 sends y to -x.
        B->t.type = VX_TRANSFORM_MATRIX34_LP;
        VxMatrix34Identity(&B->t.t.mat);
        B->t.t.mat.m[0][0] = 0;
        B->t.t.mat.m[0][1] = 1;
        B->t.t.mat.m[1][0] = -1;
        B->t.t.mat.m[1][1] = 0;
        C = VxActorAdd(R, Named("C"));
        VxMatrix34Scale(&C->t.t.mat, 2, 2, 2);
        // Scale first, then translation: a point p in C is 2p + (4, 0, 0) in R.
        VxMatrix34PostTranslate(&C->t.t.mat, 4, 0, 0);
        // X shares no tree with R.
        X = Named("X");
        SetTranslation(X, 10, 0, 0);
    }
    void TearDown() override
    {
        VxActorFree(R);
        VxActorFree(X);
        ObjDbFixture::TearDown();
    }
    // Any letter other than R, A, B or C yields X.
    vx_actor* Pick(char c)
    {
        switch (c) {
        case 'R': return R;
        case 'A': return A;
        case 'B': return B;
        case 'C': return C;
        default: return X;
        }
    }
};

struct ActorToActorCase {
    char a, b;
    // The kind VxActorToActorMatrix34 must return.
    vx_uint16 kind;
    // Expected rows, translation last.
    float m[4][3];
};

class ActorToActor : public ActorMatrices, public ::testing::WithParamInterface<ActorToActorCase> {};

TEST_P(ActorToActor, HandComputed)
{
    const ActorToActorCase& k = GetParam();
    vx_matrix34 m;
    const std::string what = std::string(1, k.a) + " to " + k.b;
    EXPECT_EQ(VxActorToActorMatrix34(&m, Pick(k.a), Pick(k.b)), k.kind) << what;
    ExpectMatrix34(m, k.m, what.c_str());
}

// R to B inverts B to R: the rotation is transposed and (-1, -2, -3) turned by it is (-2, 1, -3).
// B to C maps B's origin (1, 2, 3) through C's inverse: ((1 - 4) / 2, 2 / 2, 3 / 2) = (-1.5, 1,
// 1.5). X and A share no root, yet X to A is (10, 0, 0) - (1, 2, 3), as if their roots coincided.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ActorToActor,
    ::testing::Values(
        ActorToActorCase{'A', 'A', VX_TRANSFORM_IDENTITY, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
        ActorToActorCase{'A', 'R', VX_TRANSFORM_TRANSLATION, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}}},
        ActorToActorCase{'R', 'A', VX_TRANSFORM_TRANSLATION, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -2, -3}}},
        ActorToActorCase{'B', 'R', VX_TRANSFORM_MATRIX34_LP, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}}},
        ActorToActorCase{'R', 'B', VX_TRANSFORM_MATRIX34_LP, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {-2, 1, -3}}},
        ActorToActorCase{
            'B', 'C', VX_TRANSFORM_MATRIX34, {{0, 0.5f, 0}, {-0.5f, 0, 0}, {0, 0, 0.5f}, {-1.5f, 1, 1.5f}}},
        ActorToActorCase{'C', 'B', VX_TRANSFORM_MATRIX34, {{0, -2, 0}, {2, 0, 0}, {0, 0, 2}, {-2, -3, -3}}},
        ActorToActorCase{'X', 'A', VX_TRANSFORM_TRANSLATION, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {9, -2, -3}}}),
    [](const ::testing::TestParamInfo<ActorToActorCase>& info) {
        return std::string(1, info.param.a) + "_to_" + info.param.b;
    });

TEST(TransformKinds, CombinationRule)
{
    // Rows and columns: kinds 0 to 6.
    const vx_uint16 want[7][7] = {
        {0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 2, 2}, {0, 1, 1, 1, 1, 3, 3},
        {0, 1, 1, 1, 1, 4, 4}, {0, 1, 2, 3, 4, 5, 5}, {0, 1, 2, 3, 4, 5, 6},
    };
    // The table amounts to: the smaller kind wins, except that two kinds both in 2 to 4 give 1; so
    // 0 absorbs everything and 6 leaves the other kind unchanged.
    for (vx_uint16 a = 0; a < 7; ++a)
        for (vx_uint16 b = 0; b < 7; ++b)
            EXPECT_EQ(VxTransformKindCombine(a, b), want[a][b]) << a << "," << b;
}

TEST_F(ActorMatrices, ToRootReportsWhetherWorldWasReached)
{
    vx_matrix34 m;
    vx_uint16 kind = 99;
    // B reaches R, so 1 comes back with B's matrix to R.
    EXPECT_EQ(VxActorToRootTyped(B, R, &m, &kind), 1);
    EXPECT_EQ(kind, VX_TRANSFORM_MATRIX34_LP);
    const float br[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}};
    ExpectMatrix34(m, br, "B to R");
    EXPECT_EQ(VxActorToRootTyped(B, B, &m, &kind), 1);
    EXPECT_EQ(kind, VX_TRANSFORM_IDENTITY);
    // C is not above B: 0 comes back, and m still holds B's matrix to the top of its tree, here R.
    EXPECT_EQ(VxActorToRoot(B, C, &m), 0);
    ExpectMatrix34(m, br, "B to the top");
    // A null root counts as reached.
    EXPECT_EQ(VxActorToRoot(B, nullptr, &m), 1);
}

struct CameraCase {
    const char* what;
    vx_uint8 type;
    // fov_units is the angle in units of 65536 per turn.
    float fov_units, hither, yon, aspect, width, height;
    vx_token token;
    float m[4][4];
};

class CameraToScreen : public ObjDbFixture, public ::testing::WithParamInterface<CameraCase> {};

constexpr float kCot = 2.4148684f;  // cot of half of 8190 units

TEST_P(CameraToScreen, HandComputed)
{
    const CameraCase& k = GetParam();
    vx_actor* a = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    auto* cam = static_cast<vx_camera*>(a->type_data);
    cam->type = k.type;
    cam->field_of_view = static_cast<vx_angle>(k.fov_units);
    cam->hither_z = k.hither;
    cam->yon_z = k.yon;
    cam->aspect = k.aspect;
    cam->width = k.width;
    cam->height = k.height;
    vx_matrix4 m;
    EXPECT_EQ(VxCameraToScreenMatrix4(&m, a), k.token) << k.what;
    ExpectMatrix4(m, k.m, k.what);
    EXPECT_TRUE(DiagRecorder::failures.empty()) << k.what;
    VxActorFree(a);
}

// For perspective with hither 1 and yon 10, [2][2] is (10 + 1) / (10 - 1) = 11/9 and [3][2] is 2 *
// 10 * 1 / 9 = 20/9; aspect 2 halves only [0][0]. For parallel with hither 1 and yon 5, [2][2] is
// 2 / 4 = 0.5 and [3][2] is 6 / 4 = 1.5; type 3 yields a different matrix from the same inputs.
INSTANTIATE_TEST_SUITE_P(
    Types, CameraToScreen,
    ::testing::Values(CameraCase{"perspective",
                                 VX_CAMERA_PERSPECTIVE,
                                 8190,
                                 1,
                                 10,
                                 1,
                                 0,
                                 0,
                                 VX_CAMERA_TOKEN_PERSPECTIVE,
                                 {{kCot, 0, 0, 0}, {0, kCot, 0, 0}, {0, 0, 11.0f / 9, -1}, {0, 0, 20.0f / 9, 0}}},
                      CameraCase{"perspective, aspect 2",
                                 VX_CAMERA_PERSPECTIVE,
                                 8190,
                                 1,
                                 10,
                                 2,
                                 0,
                                 0,
                                 VX_CAMERA_TOKEN_PERSPECTIVE,
                                 {{kCot / 2, 0, 0, 0}, {0, kCot, 0, 0}, {0, 0, 11.0f / 9, -1}, {0, 0, 20.0f / 9, 0}}},
                      // Type 2 has no projection of its own and is drawn as perspective.
                      CameraCase{"type 2",
                                 2,
                                 8190,
                                 1,
                                 10,
                                 1,
                                 0,
                                 0,
                                 VX_CAMERA_TOKEN_PERSPECTIVE,
                                 {{kCot, 0, 0, 0}, {0, kCot, 0, 0}, {0, 0, 11.0f / 9, -1}, {0, 0, 20.0f / 9, 0}}},
                      CameraCase{"type 4",
                                 4,
                                 8190,
                                 1,
                                 10,
                                 1,
                                 0,
                                 0,
                                 VX_CAMERA_TOKEN_PERSPECTIVE,
                                 {{kCot, 0, 0, 0}, {0, kCot, 0, 0}, {0, 0, 11.0f / 9, -1}, {0, 0, 20.0f / 9, 0}}},
                      CameraCase{"parallel",
                                 VX_CAMERA_PARALLEL,
                                 8190,
                                 1,
                                 5,
                                 2,
                                 4,
                                 2,
                                 VX_CAMERA_TOKEN_PARALLEL,
                                 {{0.25f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 1.5f, 1}}},
                      CameraCase{"type 3",
                                 3,
                                 8190,
                                 1,
                                 5,
                                 2,
                                 4,
                                 2,
                                 VX_CAMERA_TOKEN_PARALLEL,
                                 {{0.25f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.25f, 0}, {0, 0, 0.25f, 1}}}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return CaseName(info.param.what); });

TEST_F(ObjDbFixture, CameraViewOffsetsAndUnknownType)
{
    vx_actor* a = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    auto* cam = static_cast<vx_camera*>(a->type_data);
    // The view offset is held in the database state, not in the camera.
    VxObjDbState()->view_offset = vx_vector2{{0.5f, -0.25f}};
    vx_matrix4 m;
    VxCameraToScreenMatrix4(&m, a);
    // Perspective puts the negated offset in [2][0] and [2][1].
    EXPECT_EQ(m.m[2][0], -0.5f);
    EXPECT_EQ(m.m[2][1], 0.25f);
    cam->type = 0;
    cam->width = cam->height = 2;
    VxCameraToScreenMatrix4(&m, a);
    // Parallel type 0 puts the offset itself in the translation row.
    EXPECT_EQ(m.m[3][0], 0.5f);
    EXPECT_EQ(m.m[3][1], -0.25f);
    cam->type = 3;
    VxCameraToScreenMatrix4(&m, a);
    // Type 3 leaves the offset out.
    EXPECT_EQ(m.m[3][0], 0.0f);

    cam->type = 7;
    m.m[0][0] = 42;
    // An unknown type returns 0 and leaves the output untouched, as the 42 shows.
    EXPECT_EQ(VxCameraToScreenMatrix4(&m, a), 0u);
    EXPECT_EQ(m.m[0][0], 42.0f);
    VxActorFree(a);
    // Other actors' type data is no camera record.
    for (vx_uint8 type : {VX_ACTOR_BOUNDS, VX_ACTOR_CLIP_PLANE, VX_ACTOR_NONE}) {
        vx_actor* other = VxActorAllocate(type, nullptr);
        // A non-camera actor is refused the same way, with m untouched.
        EXPECT_EQ(VxCameraToScreenMatrix4(&m, other), 0u) << int(type);
        EXPECT_EQ(m.m[0][0], 42.0f);
        VxActorFree(other);
    }
}

// A parallel camera without width or height, or with hither at or beyond
// yon, is reported and still gets a finite matrix.
TEST_F(ObjDbFixture, DegenerateParallelCameraIsReportedAndFinite)
{
    vx_actor* a = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    auto* cam = static_cast<vx_camera*>(a->type_data);
    // Both parallel types run the same three checks, reported in this order.
    for (vx_uint8 type : {0, 3}) {
        DiagRecorder::failures.clear();
        cam->type = type;
        cam->width = 0;
        cam->height = 0;
        // hither equal to yon trips the third check.
        cam->hither_z = cam->yon_z = 3;
        vx_matrix4 m;
        EXPECT_EQ(VxCameraToScreenMatrix4(&m, a), VX_CAMERA_TOKEN_PARALLEL);
        EXPECT_EQ(DiagRecorder::failures,
                  (std::vector<std::string>{"Failure: Parallel camera has zero width",
                                            "Failure: Parallel camera has zero height",
                                            "Failure: Parallel camera has invalid yon and hither"}));
        for (auto& row : m.m)
            for (float e : row)
                EXPECT_TRUE(std::isfinite(e)) << int(type);
    }
    // A perspective camera has no checks of its own but stays finite too.
    DiagRecorder::failures.clear();
    cam->type = VX_CAMERA_PERSPECTIVE;
    cam->field_of_view = 0;
    cam->aspect = 0;
    vx_matrix4 m;
    EXPECT_EQ(VxCameraToScreenMatrix4(&m, a), VX_CAMERA_TOKEN_PERSPECTIVE);
    for (auto& row : m.m)
        for (float e : row)
            EXPECT_TRUE(std::isfinite(e));
    EXPECT_TRUE(DiagRecorder::failures.empty());
    VxActorFree(a);
}

TEST_F(ActorMatrices, ActorToScreen)
{
    // The camera sits at identity under R, so view space is R's space and p's origin is at view z
    // -5.
    vx_actor* cam = VxActorAdd(R, VxActorAllocate(VX_ACTOR_CAMERA, nullptr));
    vx_actor* p = VxActorAdd(R, Named("p"));
    SetTranslation(p, 0, 0, -5);
    vx_matrix4 m;
    EXPECT_EQ(VxActorToScreenMatrix4(&m, p, cam), VX_CAMERA_TOKEN_PERSPECTIVE);
    // p's origin lands at view z -5: z = -5 * 11/9 + 20/9, w = 5.
    const float want[4][4] = {{kCot, 0, 0, 0}, {0, kCot, 0, 0}, {0, 0, 11.0f / 9, -1}, {0, 0, -35.0f / 9, 5}};
    ExpectMatrix4(m, want, "p to screen");
    vx_matrix4 self;
    // The camera seen from itself is the projection alone, so [3][2] is 20/9.
    VxActorToScreenMatrix4(&self, cam, cam);
    EXPECT_NEAR(self.m[3][2], 20.0f / 9, 1e-6);
}

// ---- bounds ----

TEST_F(ActorMatrices, BoundsOfSubtree)
{
    vx_model* unit = VxModelAllocate("unit", 0, 0);
    unit->bounds = vx_bounds{{{-1, -1, -1}}, {{1, 1, 1}}};
    vx_model* bar = VxModelAllocate("bar", 0, 0);
    bar->bounds = vx_bounds{{{0, 0, 0}}, {{2, 1, 1}}};

    vx_bounds b;
    // A has no model actor below it, so the box stays empty: min at the largest float, max at its
    // negative.
    VxActorToBounds(&b, A);  // no model actors at all
    EXPECT_GT(b.min.v[0], b.max.v[0]);
    EXPECT_EQ(b.min.v[1], 3.402823e38f);
    EXPECT_EQ(b.max.v[2], -3.402823e38f);

    vx_actor* top = Named("top", VX_ACTOR_MODEL);
    top->model = unit;
    // A model actor without a model takes its nearest ancestor's; only model actors add to the
    // bounds.
    vx_actor* moved = VxActorAdd(top, Named("moved", VX_ACTOR_MODEL));  // inherits unit
    SetTranslation(moved, 5, 0, 0);
    vx_actor* turned = VxActorAdd(top, Named("turned", VX_ACTOR_MODEL));
    turned->model = bar;
    // Copies the rotation kind and matrix from B.
    turned->t = B->t;  // 90 degrees about z: bar spans x -1..0, y 0..2
    VxMatrix34PostTranslate(&turned->t.t.mat, 0, -3, 0);
    vx_actor* deeper = VxActorAdd(moved, Named("deeper", VX_ACTOR_NONE));  // not a model actor
    deeper->model = bar;
    vx_actor* leaf = VxActorAdd(deeper, Named("leaf", VX_ACTOR_MODEL));  // bar, via deeper
    SetTranslation(leaf, 0, 0, 10);

    // top gives -1..1 on each axis; moved puts unit at x 4..6; turned puts bar at x -1..0, y
    // -3..-1; leaf puts bar at x 5..7, y 0..1, z 10..11 by way of moved. Together: min (-1, -3,
    // -1), max (7, 1, 11).
    VxActorToBounds(&b, top);
    const float want[2][3] = {{-1, -3, -1}, {7, 1, 11}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(b.min.v[i], want[0][i]) << i;
        EXPECT_FLOAT_EQ(b.max.v[i], want[1][i]) << i;
    }
    // A lone model actor without a model of its own takes the default cube.
    vx_actor* lone = Named("lone", VX_ACTOR_MODEL);
    VxModelUpdate(VxObjDbDefaultModel(), 0x40);
    VxActorToBounds(&b, lone);
    EXPECT_EQ(b.min.v[0], -1.0f);
    EXPECT_EQ(b.max.v[2], 1.0f);
    VxActorFree(lone);
    VxActorFree(top);
}

}  // namespace
