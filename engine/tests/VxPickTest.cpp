#include "engine/objdb/VxPick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/VxAngle.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// What the scene pick reported for one actor.
struct Reported {
    vx_actor* actor;
    vx_model* model;
    vx_material* material;
    vx_vector3 position;
    vx_vector3 direction;
    vx_scalar t_near, t_far;
};

// What the model pick reported for one face.
struct FaceHit {
    vx_material* material;
    vx_scalar t;
    vx_int32 face, vertex, edge;
    vx_vector3 point;
    vx_vector2 map;
};

struct Recorder {
    std::vector<Reported> actors;
    std::vector<FaceHit> faces;
    vx_actor* stop_at = nullptr;  // returns 7 for this actor
    bool pick_faces = false;      // runs the model pick on every actor reported

    std::string Order() const
    {
        std::string s;
        for (const Reported& r : actors)
            s += r.actor->identifier;
        return s;
    }
};

vx_int32 OnFace(vx_model*, vx_material* material, const vx_vector3*, const vx_vector3*, vx_scalar t, vx_int32 face,
                vx_int32 vertex, vx_int32 edge, const vx_vector3* point, const vx_vector2* map, void* arg)
{
    static_cast<Recorder*>(arg)->faces.push_back({material, t, face, vertex, edge, *point, *map});
    return 0;
}

vx_int32 OnActor(vx_actor* actor, vx_model* model, vx_material* material, const vx_vector3* position,
                 const vx_vector3* direction, vx_scalar t_near, vx_scalar t_far, void* arg)
{
    auto* rec = static_cast<Recorder*>(arg);
    rec->actors.push_back({actor, model, material, *position, *direction, t_near, t_far});
    if (rec->pick_faces) VxModelPick2D(model, material, position, direction, t_near, t_far, OnFace, arg);
    return actor == rec->stop_at ? 7 : 0;
}

vx_pixelmap Viewport(int width, int height, int origin_x, int origin_y)
{
    vx_pixelmap vp{};
    vp.width = static_cast<vx_uint16>(width);
    vp.height = static_cast<vx_uint16>(height);
    vp.origin_x = static_cast<vx_int16>(origin_x);
    vp.origin_y = static_cast<vx_int16>(origin_y);
    return vp;
}

vx_vector3 Along(const vx_vector3& p, const vx_vector3& d, float t)
{
    return V3(p.v[0] + t * d.v[0], p.v[1] + t * d.v[1], p.v[2] + t * d.v[2]);
}

class Pick : public ObjDbFixture {
protected:
    vx_actor* world = nullptr;
    vx_actor* camera = nullptr;
    vx_model* cube = nullptr;  // from -1 to 1 on every axis, prepared

    void SetUp() override
    {
        ObjDbFixture::SetUp();
        world = Named("world");
        camera = Named("camera", VX_ACTOR_CAMERA);
        SetTranslation(camera, 0, 0, 5);
        VxActorAdd(world, camera);
        cube = VxObjDbDefaultModel();
        VxModelUpdate(cube, VX_MODEL_UPDATE_ALL);
    }
    vx_camera* Cam() { return static_cast<vx_camera*>(camera->type_data); }
    vx_actor* ModelActor(vx_actor* parent, const char* name, vx_model* model)
    {
        vx_actor* a = Named(name, VX_ACTOR_MODEL);
        a->model = model;
        VxActorAdd(parent, a);
        return a;
    }
    // A model with no faces whose bounds reach far around the origin.
    vx_model* Huge()
    {
        vx_model* m = VxModelAllocate("huge", 0, 0);
        VxVector3Set(&m->bounds.min, -1e4f, -1e4f, -1e4f);
        VxVector3Set(&m->bounds.max, 1e4f, 1e4f, 1e4f);
        return m;
    }
    // The pixel, counted from the viewport's origin, at which the camera
    // draws the point p of world's frame.
    vx_vector2 PixelOf(const vx_pixelmap& vp, const vx_vector3& p)
    {
        const int w2 = vp.width / 2, h2 = vp.height / 2;
        vx_objdb_state* st = VxObjDbState();
        st->view_offset = vx_vector2{{float(vp.origin_x - w2) / float(w2), -float(vp.origin_y - h2) / float(h2)}};
        vx_matrix4 projection;
        VxActorToScreenMatrix4(&projection, world, camera);
        st->view_offset = vx_vector2{};
        vx_vector4 c;
        VxMatrix4ApplyP(&c, &p, &projection);
        return vx_vector2{{w2 + c.v[0] / c.v[3] * w2 - vp.origin_x, h2 - c.v[1] / c.v[3] * h2 - vp.origin_y}};
    }
    // The point p of world's frame in the camera's.
    vx_vector3 InCamera(const vx_vector3& p)
    {
        vx_matrix34 m;
        VxActorToActorMatrix34(&m, world, camera);
        vx_vector3 r;
        VxMatrix34ApplyP(&r, &p, &m);
        return r;
    }
};

// ---- the ray ----

TEST_F(Pick, CentreOfPerspectiveViewLooksAlongCameraMinusZ)
{
    // Turned and moved, so that the camera's axis is no world axis.
    camera->t.type = VX_TRANSFORM_QUAT;
    camera->t.t.quat.q = AxisAngle(0.48f, 0.6f, 0.64f, 1.1);
    camera->t.t.quat.t = V3(3, -2, 7);
    Cam()->yon_z = 50;
    ModelActor(world, "h", Huge());
    const vx_pixelmap vp = Viewport(320, 200, 160, 100);
    Recorder rec;
    EXPECT_EQ(VxScenePick2D(world, camera, &vp, 0, 0, OnActor, &rec), 0);
    ASSERT_EQ(rec.actors.size(), 1u);
    const Reported& r = rec.actors[0];
    vx_matrix34 to_world;
    VxActorToRoot(camera, world, &to_world);
    ExpectNear3(r.position, 3, -2, 7, 1e-4f);
    // The camera's -z axis in world, a yon's length per unit of t.
    ExpectNear3(r.direction, -50 * to_world.m[2][0], -50 * to_world.m[2][1], -50 * to_world.m[2][2], 1e-3f);
    EXPECT_EQ(r.t_near, 0.0f);
}

// The ray of every camera type passes through what the camera's own
// projection draws at the pixel picked, starting at the hither plane
// (parallel) or the eye (perspective) and reaching the yon plane at t = 1.
struct RayCase {
    const char* what;
    vx_uint8 type;
    int width, height, origin_x, origin_y;
    int x, y;
};

class PickRay : public Pick, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PickRay, PassesThroughThePixelDrawnThere)
{
    const RayCase& k = GetParam();
    camera->t.type = VX_TRANSFORM_QUAT;
    camera->t.t.quat.q = AxisAngle(0, 0.6f, 0.8f, 0.7);
    camera->t.t.quat.t = V3(1, 2, 20);
    vx_camera* cam = Cam();
    cam->type = k.type;
    cam->hither_z = 2;
    cam->yon_z = 40;
    cam->aspect = 1.5f;
    cam->width = 8;
    cam->height = 6;
    ModelActor(world, "h", Huge());
    const vx_pixelmap vp = Viewport(k.width, k.height, k.origin_x, k.origin_y);
    Recorder rec;
    VxScenePick2D(world, camera, &vp, k.x, k.y, OnActor, &rec);
    ASSERT_EQ(rec.actors.size(), 1u);
    const Reported& r = rec.actors[0];
    for (float t : {0.2f, 0.9f}) {
        const vx_vector2 px = PixelOf(vp, Along(r.position, r.direction, t));
        EXPECT_NEAR(px.v[0], k.x, 2e-3) << "t " << t;
        EXPECT_NEAR(px.v[1], k.y, 2e-3) << "t " << t;
    }
    const bool parallel = k.type == 0 || k.type == 3;
    EXPECT_NEAR(InCamera(r.position).v[2], parallel ? -2.0f : 0.0f, 1e-3);
    EXPECT_NEAR(InCamera(Along(r.position, r.direction, 1)).v[2], -40.0f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cameras, PickRay,
                         ::testing::Values(RayCase{"perspective", 1, 320, 200, 160, 100, 37, -51},
                                           RayCase{"perspective origin off centre", 1, 320, 200, 40, 30, 137, 51},
                                           RayCase{"perspective type 2", 2, 320, 200, 40, 30, 137, 51},
                                           RayCase{"perspective type 4", 4, 320, 200, 160, 100, 37, -51},
                                           RayCase{"perspective type 4 origin off centre", 4, 320, 200, 40, 30, 137,
                                                   51},
                                           RayCase{"parallel", 0, 320, 200, 160, 100, -70, 23},
                                           RayCase{"parallel origin off centre", 0, 320, 200, 300, 10, -70, 23},
                                           RayCase{"parallel type 3", 3, 320, 200, 160, 100, -70, 23},
                                           RayCase{"parallel type 3 origin off centre", 3, 320, 200, 300, 10, -70, 23}),
                         [](const ::testing::TestParamInfo<RayCase>& info) { return CaseName(info.param.what); });

TEST_F(Pick, Type4CountsFromTheViewportCentreType1FromItsOrigin)
{
    ModelActor(world, "h", Huge());
    // The origin well away from the centre (100, 50).
    const vx_pixelmap vp = Viewport(200, 100, 10, 20);
    struct {
        vx_uint8 type;
        int x, y;
    } const kOnAxis[] = {{4, 90, 30}, {1, 0, 0}};
    for (const auto& k : kOnAxis) {
        Cam()->type = k.type;
        Recorder rec;
        VxScenePick2D(world, camera, &vp, k.x, k.y, OnActor, &rec);
        ASSERT_EQ(rec.actors.size(), 1u);
        ExpectNear3(rec.actors[0].direction, 0, 0, -10, 1e-4f);
    }
    // Type 4 at the origin is off the axis: the origin is 90 pixels left
    // of the centre and 30 above it.
    Cam()->type = 4;
    Recorder rec;
    VxScenePick2D(world, camera, &vp, 0, 0, OnActor, &rec);
    ASSERT_EQ(rec.actors.size(), 1u);
    EXPECT_LT(rec.actors[0].direction.v[0], -1.0f);
    EXPECT_GT(rec.actors[0].direction.v[1], 1.0f);
}

TEST_F(Pick, DegenerateCameraPicksNothing)
{
    ModelActor(world, "h", Huge());
    const vx_pixelmap vp = Viewport(320, 200, 160, 100);
    const vx_pixelmap empty = Viewport(0, 0, 0, 0);
    struct {
        const char* what;
        vx_uint8 type;
        vx_angle fov;
        vx_scalar yon, width;
        const vx_pixelmap* viewport;
    } const kCases[] = {
        {"no yon", 1, 8190, 0, 0, &vp},
        {"no field of view", 1, 0, 10, 0, &vp},
        {"no width", 0, 8190, 10, 0, &vp},
        {"unknown type", 5, 8190, 10, 4, &vp},
        {"empty viewport", 1, 8190, 10, 0, &empty},
    };
    for (const auto& k : kCases) {
        vx_camera* cam = Cam();
        cam->type = k.type;
        cam->field_of_view = k.fov;
        cam->yon_z = k.yon;
        cam->width = k.width;
        cam->height = 4;
        Recorder rec;
        EXPECT_EQ(VxScenePick2D(world, camera, k.viewport, 3, 4, OnActor, &rec), 0) << k.what;
        EXPECT_TRUE(rec.actors.empty()) << k.what;
    }
}

// ---- the walk ----

TEST_F(Pick, WalksDepthFirstLaterSiblingsFirstAndStopsOnNonZero)
{
    // world (a model actor itself) holds A, then B (with C below it), then
    // the box X off the ray (E below it), then the box Y on the ray (F
    // below it). The world's own placement lies outside the scene: the
    // picture, and so the pick, does not move with it.
    world->type = VX_ACTOR_MODEL;
    world->model = cube;
    world->identifier = const_cast<char*>("W");
    SetTranslation(world, 100, 0, 0);
    ModelActor(world, "A", cube);
    vx_actor* b = ModelActor(world, "B", cube);
    vx_actor* c = ModelActor(b, "C", nullptr);  // inherits B's model
    vx_actor* x = Named("X", VX_ACTOR_BOUNDS);
    auto* xb = static_cast<vx_bounds*>(x->type_data);
    xb->min = V3(5, 5, -1);
    xb->max = V3(6, 6, 1);
    VxActorAdd(world, x);
    ModelActor(x, "E", cube);
    vx_actor* y = Named("Y", VX_ACTOR_BOUNDS_CORRECT);
    auto* yb = static_cast<vx_bounds*>(y->type_data);
    yb->min = V3(-1, -1, -1);
    yb->max = V3(1, 1, 1);
    VxActorAdd(world, y);
    ModelActor(y, "F", cube);
    vx_material own{};
    b->material = &own;
    const vx_pixelmap vp = Viewport(320, 200, 160, 100);

    Recorder all;
    EXPECT_EQ(VxScenePick2D(world, camera, &vp, 0, 0, OnActor, &all), 0);
    // Box actors are not reported themselves; X's subtree is passed by.
    EXPECT_EQ(all.Order(), "WFBCA");
    ASSERT_EQ(all.actors.size(), 5u);
    EXPECT_EQ(all.actors[3].model, cube);
    EXPECT_EQ(all.actors[3].material, &own);  // C inherits B's material
    EXPECT_EQ(all.actors[4].material, VxObjDbDefaultMaterial());
    // The cube from z = 1 to -1 seen from z = 5 with yon 10.
    EXPECT_NEAR(all.actors[0].t_near, 0.4f, 1e-6);
    EXPECT_NEAR(all.actors[0].t_far, 0.6f, 1e-6);

    Recorder stopped;
    stopped.stop_at = c;
    EXPECT_EQ(VxScenePick2D(world, camera, &vp, 0, 0, OnActor, &stopped), 7);
    EXPECT_EQ(stopped.Order(), "WFBC");

    // Beside the cubes nothing is reported.
    Recorder none;
    EXPECT_EQ(VxScenePick2D(world, camera, &vp, 150, 90, OnActor, &none), 0);
    EXPECT_EQ(none.Order(), "");
}

TEST_F(Pick, CallbackThatPicksAgainLeavesTheWalkAlone)
{
    vx_actor* a = ModelActor(world, "A", cube);
    SetTranslation(a, 0.5f, 0, 0);
    ModelActor(a, "B", cube);
    const vx_pixelmap vp = Viewport(320, 200, 160, 100);
    struct Nested {
        Recorder outer;
        vx_actor* world;
        vx_actor* camera;
        const vx_pixelmap* vp;
    } n{{}, world, camera, &vp};
    auto again = [](vx_actor* actor, vx_model* model, vx_material* material, const vx_vector3* p, const vx_vector3* d,
                    vx_scalar tn, vx_scalar tf, void* arg) -> vx_int32 {
        auto* self = static_cast<Nested*>(arg);
        Recorder inner;
        VxScenePick2D(self->world, self->camera, self->vp, 40, 40, OnActor, &inner);
        return OnActor(actor, model, material, p, d, tn, tf, &self->outer);
    };
    VxScenePick2D(world, camera, &vp, 0, 0, again, &n);
    ASSERT_EQ(n.outer.Order(), "AB");
    // B sits 0.5 to the right, like A, in the same frame.
    ExpectNear3(n.outer.actors[1].position, -0.5f, 0, 5, 1e-5f);
}

// ---- the cube ----

// Picks through the scene and then the model; every hit of the first face
// met is checked.
struct CubeCase {
    const char* what;
    int x, y;
    int hits;
    int face;
    float hx, hy;  // the hit point on the front face z = 1
    int vertex, edge;
};

class PickCube : public Pick, public ::testing::WithParamInterface<CubeCase> {};

TEST_P(PickCube, SceneThenModel)
{
    const CubeCase& k = GetParam();
    ModelActor(world, "cube", cube);
    const vx_pixelmap vp = Viewport(200, 200, 100, 100);
    Recorder rec;
    rec.pick_faces = true;
    EXPECT_EQ(VxScenePick2D(world, camera, &vp, k.x, k.y, OnActor, &rec), 0);
    ASSERT_EQ(rec.actors.size(), 1u);
    ASSERT_EQ(static_cast<int>(rec.faces.size()), k.hits);
    const FaceHit& h = rec.faces[0];
    EXPECT_EQ(h.face, k.face);
    EXPECT_EQ(h.material, VxObjDbDefaultMaterial());
    // From the eye at z = 5 to the face at z = 1, with yon 10.
    EXPECT_NEAR(h.t, 0.4f, 1e-6);
    ExpectNear3(h.point, k.hx, k.hy, 1, 1e-5f);
    // The default cube maps x from 0 to 0.99 and its front face to 0.99.
    EXPECT_NEAR(h.map.v[0], 0.99f * (k.hx + 1) / 2, 1e-5);
    EXPECT_NEAR(h.map.v[1], 0.99f, 1e-6);
    EXPECT_EQ(h.vertex, k.vertex);
    EXPECT_EQ(h.edge, k.edge);
}

// The front face z = 1 is faces 0 (corners (-1,-1), (1,-1), (1,1)) and 1
// ((-1,-1), (1,1), (-1,1)); the back faces (z = -1) are never hit with
// the default, one-sided material. A pixel (x, y) meets the front face at
// 4 (2x / 200) / c, c the cotangent of half the default field of view
// (8190 units, just under 45 degrees), and minus that for y.
const float kPerPixel = static_cast<float>(4.0 * 2 / 200 * std::tan(VxAngleToRadian(8190) / 2));

INSTANTIATE_TEST_SUITE_P(
    Faces, PickCube,
    ::testing::Values(
        // On the diagonal both halves are hit; face 0's corners 2 and 0
        // weigh half each: the nearer of equals is the lower, the edge is
        // the one between them.
        CubeCase{"centre", 0, 0, 2, 0, 0, 0, 0, 2},
        // Near corner (1, 1): face 0's corner 2, closest to its edge 1
        // (x = 1) rather than edge 2 (the diagonal).
        CubeCase{"near corner right of diagonal", 60, -55, 1, 0, 60 * kPerPixel, 55 * kPerPixel, 2, 1},
        // Face 1's corner 1 is (1, 1); its edge 1 runs along y = 1.
        CubeCase{"near corner above diagonal", 55, -60, 1, 1, 55 * kPerPixel, 60 * kPerPixel, 1, 1},
        // Near (-1, -1) below the diagonal: face 0's corner 0, edge 0 (y = -1).
        CubeCase{"near opposite corner", -58, 60, 1, 0, -58 * kPerPixel, -60 * kPerPixel, 0, 0}),
    [](const ::testing::TestParamInfo<CubeCase>& info) { return CaseName(info.param.what); });

// ---- faces ----

// One triangle in z = 0 with corners (0,0,0), (1,0,0), (0,1,0), its front
// facing +z, and maps (0,0), (1,0), (0,1).
struct FaceCase {
    const char* what;
    vx_vector3 position, direction;
    vx_scalar t_near, t_far;
    vx_uint32 given_flags;
    int face_flags;  // -1: the face has no material of its own
    bool hit;
};

class PickFace : public Pick, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(PickFace, Table)
{
    const FaceCase& k = GetParam();
    vx_model* m = VxModelAllocate("tri", 3, 1);
    m->vertices[0].p = V3(0, 0, 0);
    m->vertices[1].p = V3(1, 0, 0);
    m->vertices[2].p = V3(0, 1, 0);
    VxVector2Set(&m->vertices[1].map, 1, 0);
    VxVector2Set(&m->vertices[2].map, 0, 1);
    m->faces[0].vertices[1] = 1;
    m->faces[0].vertices[2] = 2;
    m->flags = VX_MODF_UPDATEABLE;
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    vx_material given{}, own{};
    given.flags = k.given_flags;
    if (k.face_flags >= 0) {
        own.flags = static_cast<vx_uint32>(k.face_flags);
        m->faces[0].material = &own;
    }
    Recorder rec;
    EXPECT_EQ(VxModelPick2D(m, &given, &k.position, &k.direction, k.t_near, k.t_far, OnFace, &rec), 0);
    ASSERT_EQ(rec.faces.size(), k.hit ? 1u : 0u);
    if (!k.hit) return;
    const FaceHit& h = rec.faces[0];
    EXPECT_EQ(h.material, k.face_flags >= 0 ? &own : &given);
    const vx_vector3 p = Along(k.position, k.direction, h.t);
    ExpectNear3(h.point, p.v[0], p.v[1], 0, 1e-6f);
    // The maps follow x and y on this face.
    EXPECT_NEAR(h.map.v[0], p.v[0], 1e-6);
    EXPECT_NEAR(h.map.v[1], p.v[1], 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, PickFace,
    ::testing::Values(FaceCase{"front", V3(0.25f, 0.25f, 1), V3(0, 0, -2), 0, 1, 0, -1, true},
                      FaceCase{"back one sided", V3(0.25f, 0.25f, -1), V3(0, 0, 2), 0, 1, 0, -1, false},
                      FaceCase{"back always visible", V3(0.25f, 0.25f, -1), V3(0, 0, 2), 0, 1, 0x800, -1, true},
                      FaceCase{"back two sided", V3(0.25f, 0.25f, -1), V3(0, 0, 2), 0, 1, 0x1000, -1, true},
                      FaceCase{"back own two sided", V3(0.25f, 0.25f, -1), V3(0, 0, 2), 0, 1, 0, 0x1000, true},
                      FaceCase{"back own one sided", V3(0.25f, 0.25f, -1), V3(0, 0, 2), 0, 1, 0x1800, 0, false},
                      FaceCase{"parallel above", V3(0.25f, 0.25f, 1), V3(1, 0, 0), 0, 1, 0x1000, -1, false},
                      FaceCase{"parallel in the plane", V3(-1, 0.25f, 0), V3(2, 0, 0), 0, 1, 0x1000, -1, false},
                      FaceCase{"on the long edge", V3(0.5f, 0.5f, 1), V3(0, 0, -2), 0, 1, 0, -1, true},
                      FaceCase{"past the long edge", V3(0.5f, 0.5001f, 1), V3(0, 0, -2), 0, 1, 0, -1, false},
                      FaceCase{"on a corner", V3(0, 0, 1), V3(0, 0, -2), 0, 1, 0, -1, true},
                      FaceCase{"left of the face", V3(-0.01f, 0.5f, 1), V3(0, 0, -2), 0, 1, 0, -1, false},
                      FaceCase{"slanted", V3(0.1f, 0.2f, 1), V3(0.2f, 0.1f, -2), 0, 1, 0, -1, true},
                      FaceCase{"before the range", V3(0.25f, 0.25f, 1), V3(0, 0, -2), 0.6f, 1, 0, -1, false},
                      FaceCase{"within the slack", V3(0.25f, 0.25f, 1), V3(0, 0, -2), 0, 0.4995f, 0, -1, true},
                      FaceCase{"a ray length or more away", V3(0.25f, 0.25f, 3), V3(0, 0, -2), 0, 2, 0, -1, false}),
    [](const ::testing::TestParamInfo<FaceCase>& info) { return CaseName(info.param.what); });

TEST_F(Pick, FaceWithVertexPastTheArrayIsSkipped)
{
    // Face 0 would be hit where face 1 is if its corners were read.
    const vx_uint16 kBad[] = {3, 7, 0xFFFF};
    for (vx_uint16 bad : kBad) {
        vx_model* m = VxModelAllocate("tri", 3, 2);
        m->vertices[1].p = V3(1, 0, 0);
        m->vertices[2].p = V3(0, 1, 0);
        for (int f = 0; f < 2; ++f) {
            m->faces[f].vertices[1] = 1;
            m->faces[f].vertices[2] = 2;
        }
        m->flags = VX_MODF_UPDATEABLE;
        VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
        m->faces[0].vertices[1] = bad;
        m->faces[0].n = m->faces[1].n;
        m->faces[0].d = m->faces[1].d;
        const vx_vector3 p = V3(0.25f, 0.25f, 1), d = V3(0, 0, -2);
        Recorder rec;
        VxModelPick2D(m, nullptr, &p, &d, 0, 1, OnFace, &rec);
        ASSERT_EQ(rec.faces.size(), 1u) << bad;
        EXPECT_EQ(rec.faces[0].face, 1) << bad;
        EXPECT_EQ(rec.faces[0].material, VxObjDbDefaultMaterial());
    }
}

// ---- slab test ----

struct SlabCase {
    const char* what;
    vx_vector3 position, direction;
    bool hit;
    vx_scalar t_near, t_far;
};

class PickSlab : public ::testing::TestWithParam<SlabCase> {};

TEST_P(PickSlab, Table)
{
    const SlabCase& k = GetParam();
    const vx_bounds box{V3(-1, -2, -3), V3(1, 2, 3)};
    vx_scalar t_near = 0, t_far = 10;
    EXPECT_EQ(VxBoundsRayTest(&box, &k.position, &k.direction, &t_near, &t_far), k.hit ? 1 : 0);
    if (!k.hit) return;
    EXPECT_NEAR(t_near, k.t_near, 1e-6);
    EXPECT_NEAR(t_far, k.t_far, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Rays, PickSlab,
                         ::testing::Values(SlabCase{"along plus x", V3(-5, 0, 0), V3(2, 0, 0), true, 2, 3},
                                           SlabCase{"along minus x", V3(5, 0, 0), V3(-2, 0, 0), true, 2, 3},
                                           SlabCase{"from inside", V3(0, 0, 0), V3(0, 0, -1), true, 0, 3},
                                           SlabCase{"behind the start", V3(5, 0, 0), V3(1, 0, 0), false, 0, 0},
                                           SlabCase{"beyond the end", V3(-50, 0, 0), V3(1, 0, 0), false, 0, 0},
                                           SlabCase{"parallel inside", V3(0.5f, -5, 0), V3(1e-7f, 1, 0), true, 3, 7},
                                           SlabCase{"parallel outside", V3(1.5f, -5, 0), V3(1e-7f, 1, 0), false, 0, 0},
                                           SlabCase{"grazing a face", V3(1, -5, 0), V3(0, 1, 0), true, 3, 7},
                                           SlabCase{"diagonal miss", V3(-5, 0, 0), V3(1, 1, 0), false, 0, 0},
                                           SlabCase{"diagonal through an edge", V3(-3, 0, 0), V3(1, 1, 0), true, 2, 2}),
                         [](const ::testing::TestParamInfo<SlabCase>& info) { return CaseName(info.param.what); });

// ---- box pick ----

struct BoxHit {
    vx_actor* actor;
    vx_matrix34 matrix;
};

vx_int32 OnBox(vx_actor* actor, vx_model*, vx_material*, const vx_matrix34* matrix, const vx_bounds*, void* arg)
{
    static_cast<std::vector<BoxHit>*>(arg)->push_back({actor, *matrix});
    return 0;
}

// A cube actor (placed by a turn about z and a translation) against a box
// of the world.
struct BoxCase {
    const char* what;
    double turn;  // radians about z
    vx_bounds box;
    bool overlap;
};

class PickBox : public Pick, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(PickBox, Overlap)
{
    const BoxCase& k = GetParam();
    vx_actor* a = ModelActor(world, "cube", cube);
    a->t.type = VX_TRANSFORM_QUAT;
    a->t.t.quat.q = AxisAngle(0, 0, 1, k.turn);
    std::vector<BoxHit> hits;
    EXPECT_EQ(VxScenePick3D(world, nullptr, &k.box, OnBox, &hits), 0);
    EXPECT_EQ(hits.size(), k.overlap ? 1u : 0u);
}

const double kEighth = 3.14159265358979 / 4;

INSTANTIATE_TEST_SUITE_P(
    Boxes, PickBox,
    ::testing::Values(BoxCase{"around", 0, {V3(-0.5f, -0.5f, -0.5f), V3(0.5f, 0.5f, 0.5f)}, true},
                      BoxCase{"holding", 0, {V3(-5, -5, -5), V3(5, 5, 5)}, true},
                      BoxCase{"touching", 0, {V3(1, -5, -5), V3(2, 5, 5)}, true},
                      BoxCase{"beside", 0, {V3(1.01f, -5, -5), V3(2, 5, 5)}, false},
                      BoxCase{"below", 0, {V3(-5, -5, -3), V3(5, 5, -1.01f)}, false},
                      // Turned, the cube's corner reaches to x = 1.414.
                      BoxCase{"into a turned corner", kEighth, {V3(1.2f, -0.1f, -1), V3(2, 0.1f, 1)}, true},
                      // Its faces alone do not part it from this box; the box's do.
                      BoxCase{"off a turned corner", kEighth, {V3(1.5f, -0.1f, -1), V3(2, 0.1f, 1)}, false}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return CaseName(info.param.what); });

TEST_F(Pick, BoxInReferenceFramePassesParentMatrixAndPrunesByBounds)
{
    vx_actor* ref = Named("ref");
    SetTranslation(ref, 5, 0, 0);
    VxActorAdd(world, ref);
    vx_actor* holder = Named("holder");
    SetTranslation(holder, 0, 3, 0);
    VxActorAdd(world, holder);
    vx_actor* a = ModelActor(holder, "a", cube);
    SetTranslation(a, 5, 0, 0);  // the cube around (5, 3, 0) of world
    // A box actor far from the box, with a cube inside the box below it.
    vx_actor* far = Named("far", VX_ACTOR_BOUNDS);
    auto* fb = static_cast<vx_bounds*>(far->type_data);
    fb->min = V3(50, 50, 50);
    fb->max = V3(51, 51, 51);
    VxActorAdd(holder, far);
    vx_actor* hidden = ModelActor(far, "hidden", cube);
    SetTranslation(hidden, 5, 0, 0);
    (void)hidden;

    // Around (0, 3, 0) of ref's frame.
    const vx_bounds box{V3(-0.5f, 2.5f, -0.5f), V3(0.5f, 3.5f, 0.5f)};
    std::vector<BoxHit> hits;
    EXPECT_EQ(VxScenePick3D(world, ref, &box, OnBox, &hits), 0);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].actor, a);
    // holder's frame into ref's: a translation by (-5, 3, 0).
    ExpectMatrix34(hits[0].matrix, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-5, 3, 0}}, "parent matrix");

    // The same box in world's frame misses.
    hits.clear();
    EXPECT_EQ(VxScenePick3D(world, nullptr, &box, OnBox, &hits), 0);
    EXPECT_TRUE(hits.empty());
}

}  // namespace
