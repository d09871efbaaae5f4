// A small world for the collision engine's tests: the engine begun, a
// test engine installed as processCollDispatch, surfaces made of hand-built
// models in world coordinates, moving parts with hand-written frame
// matrices, beings with bodies, and fake services that record what the
// engine tells the player.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "game/media/QVModelHeader.h"
#include "game/world/beings/HobbinsBeing.h"
#include "game/world/collision/Grf.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/collision/QV3DCollTerrain.h"
#include "platform/Debug.h"

namespace colltest {

inline vx_vector3 V3(float x, float y, float z) { return vx_vector3{{x, y, z}}; }

// A frame matrix that only moves by (x, y, z).
inline vx_matrix34 Translation(float x, float y, float z)
{
    vx_matrix34 m;
    VxMatrix34Translate(&m, x, y, z);
    return m;
}

// Frames 0 to n-1 moving by step per frame from the model's place.
inline std::vector<vx_matrix34> Steps(int n, vx_vector3 step)
{
    std::vector<vx_matrix34> frames;
    for (int f = 0; f < n; ++f)
        frames.push_back(Translation(step.v[0] * static_cast<float>(f), step.v[1] * static_cast<float>(f),
                                     step.v[2] * static_cast<float>(f)));
    return frames;
}

// The four corners of a square centred on `at`, reaching `size` along the
// unit directions u and v; faces {0, 1, 2} and {2, 1, 3} face v x u.
inline std::vector<vx_vector3> Square(vx_vector3 at, vx_vector3 u, vx_vector3 v, float size)
{
    auto corner = [&](float a, float b) {
        return V3(at.v[0] + (u.v[0] * a + v.v[0] * b) * size, at.v[1] + (u.v[1] * a + v.v[1] * b) * size,
                  at.v[2] + (u.v[2] * a + v.v[2] * b) * size);
    };
    return {corner(-1, -1), corner(-1, 1), corner(1, -1), corner(1, 1)};
}

// A solid box from low to high: its eight corners and its twelve faces,
// each facing out, each side cut along one diagonal (cut 0) or the other
// (cut 1).
struct BoxMesh {
    std::vector<vx_vector3> corners;
    std::vector<std::array<int, 3>> faces;
};
inline BoxMesh Box(vx_vector3 low, vx_vector3 high, int cut = 0)
{
    BoxMesh box;
    for (int k = 0; k < 8; ++k)
        box.corners.push_back(V3((k & 1) != 0 ? high.v[0] : low.v[0], (k & 2) != 0 ? high.v[1] : low.v[1],
                                 (k & 4) != 0 ? high.v[2] : low.v[2]));
    // The sides as corners walked round them.
    static constexpr int kSides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    const vx_vector3 middle = V3((low.v[0] + high.v[0]) / 2, (low.v[1] + high.v[1]) / 2, (low.v[2] + high.v[2]) / 2);
    for (const auto& side : kSides) {
        const int a = side[cut], b = side[cut + 1], c = side[cut + 2], d = side[(cut + 3) % 4];
        for (const std::array<int, 3>& face : {std::array<int, 3>{a, b, c}, std::array<int, 3>{a, c, d}}) {
            vx_vector3 n;
            GrFaceNormal(n, box.corners[face[0]], box.corners[face[1]], box.corners[face[2]]);
            vx_vector3 out;
            VxVector3Sub(&out, &box.corners[face[0]], &middle);
            box.faces.push_back(VxVector3Dot(&n, &out) > 0.0f ? face : std::array<int, 3>{face[0], face[2], face[1]});
        }
    }
    return box;
}

// A being with its body, as the player (GameObjID 0) or a creature (10)
// holds one.
struct Being : HobbinsBeing {
    Being(int id, KrVector3 where, float radius = 2.0f)
        : HobbinsBeing(static_cast<GameObjID>(id)),
          position(where),
          body(&position, &velocity, &orientation, 1.6f, this)
    {
        body.SetRadius(radius);
        body.SyncFromOwner();
    }
    // Asks for a move with the velocity that made it.
    void Want(KrVector3 move)
    {
        position += move;
        velocity = move;
    }
    KrVector3 position;
    KrVector3 velocity{0.0f, 0.0f, 0.0f};
    KrRotation orientation{0.0f, 0.0f, 0.0f, 1.0f};
    QV3DCollMover body;
};

// What the player was told.
struct PlayerRecord {
    int ducking = 0;
    std::vector<bool> headRoom;
    int crushes = 0;
};

inline PlayerRecord& Player()
{
    static PlayerRecord record;
    return record;
}

class CollisionWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        GrSetCollisionDepth(0);
        platform::ClearTraceLog();
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        Player() = PlayerRecord{};
        QV3DCollServices services;
        services.playerDucking = [] { return Player().ducking; };
        services.setPlayerOKToStandUp = [](bool ok) { Player().headRoom.push_back(ok); };
        services.crushPlayer = [] { ++Player().crushes; };
        QV3DCollDispatch::SetServices(&services);
        QV3DCollDispatch::SetTestServices(nullptr);
        saved_ = processCollDispatch;
        engine_ = std::make_unique<QV3DCollDispatch>();
        processCollDispatch = engine_.get();
        root_ = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        partsRoot_ = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    }
    void TearDown() override
    {
        beings_.clear();
        parts_.clear();
        engine_.reset();
        processCollDispatch = saved_;
        QV3DCollDispatch::SetServices(nullptr);
        QV3DCollDispatch::SetTestServices(nullptr);
        for (vx_model* model : models_) {
            delete static_cast<QVModelHeader*>(model->user);
            model->user = nullptr;
            VxModelFree(model);
        }
        models_.clear();
        VxActorFree(root_);
        root_ = nullptr;
        VxActorFree(partsRoot_);
        partsRoot_ = nullptr;
        VxObjDbEnd();
        VxFwEnd();
        EXPECT_EQ(GrCollisionDepth(), 0);
    }

    // A model actor named `name` under `parent` (the root when null) with
    // the given world-space vertices and faces; its box is computed.
    vx_actor* Surface(const char* name, const std::vector<vx_vector3>& vertices,
                      const std::vector<std::array<int, 3>>& faces, vx_actor* parent = nullptr)
    {
        vx_model* model = VxModelAllocate(name, static_cast<int>(vertices.size()), static_cast<int>(faces.size()));
        models_.push_back(model);
        model->bounds.min = vertices[0];
        model->bounds.max = vertices[0];
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            model->vertices[i].p = vertices[i];
            GrBoundsExtend(model->bounds, vertices[i]);
        }
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (std::size_t k = 0; k < 3; ++k)
                model->faces[i].vertices[k] = static_cast<vx_uint16>(faces[i][k]);
        vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        actor->identifier = VxResStrDup(actor, name);
        actor->model = model;
        VxActorAdd(parent != nullptr ? parent : root_, actor);
        return actor;
    }
    // A square at height y from -size to size in x and z, facing up
    // (down when `ceiling`).
    vx_actor* Floor(const char* name, float y, float size = 50.0f, bool ceiling = false)
    {
        std::vector<std::array<int, 3>> faces = {{0, 1, 2}, {2, 1, 3}};
        if (ceiling) faces = {{0, 2, 1}, {2, 3, 1}};
        return Surface(name, {V3(-size, y, -size), V3(-size, y, size), V3(size, y, -size), V3(size, y, size)}, faces);
    }
    // A square of two triangles centred on `at`, reaching `size` along the
    // unit directions u and v; it faces v x u.
    vx_actor* Plane(const char* name, vx_vector3 at, vx_vector3 u, vx_vector3 v, float size)
    {
        auto corner = [&](float a, float b) {
            return V3(at.v[0] + (u.v[0] * a + v.v[0] * b) * size, at.v[1] + (u.v[1] * a + v.v[1] * b) * size,
                      at.v[2] + (u.v[2] * a + v.v[2] * b) * size);
        };
        return Surface(name, {corner(-1, -1), corner(-1, 1), corner(1, -1), corner(1, 1)}, {{0, 1, 2}, {2, 1, 3}});
    }
    // A moving part: a model actor named `name` (its model named
    // `modelName`, or `name`) under a root of its own (not the terrain's),
    // its model's vertices in
    // frame-0 space, one matrix per frame, its tables built. Owned by the
    // fixture.
    QV3DAnimPoly* Part(const char* name, const std::vector<vx_vector3>& vertices,
                       const std::vector<std::array<int, 3>>& faces, const std::vector<vx_matrix34>& frames,
                       const char* modelName = nullptr)
    {
        vx_actor* actor = Surface(modelName != nullptr ? modelName : name, vertices, faces, partsRoot_);
        VxResFree(actor->identifier);
        actor->identifier = VxResStrDup(actor, name);
        parts_.push_back(std::make_unique<QV3DAnimPoly>(static_cast<int>(frames.size()), actor, partsRoot_));
        QV3DAnimPoly* part = parts_.back().get();
        part->matrices = frames;
        part->BuildCollisionData();
        part->SetFrame(0);
        return part;
    }
    // A horizontal square part at height y facing up, from -size to size
    // in x and z around (x, z).
    QV3DAnimPoly* Plate(const char* name, float y, const std::vector<vx_matrix34>& frames, float size = 10.0f,
                        const char* modelName = nullptr, float x = 0.0f, float z = 0.0f)
    {
        return Part(name, Square(V3(x, y, z), V3(1, 0, 0), V3(0, 0, 1), size), {{0, 1, 2}, {2, 1, 3}}, frames,
                    modelName);
    }
    // The root's subtree as one terrain, registered with the engine.
    QV3DCollTerrain* Terrain(vx_actor* node = nullptr) { return new QV3DCollTerrain(node ? node : root_); }

    Being& Make(int id, KrVector3 where, float radius = 2.0f)
    {
        beings_.push_back(std::make_unique<Being>(id, where, radius));
        return *beings_.back();
    }

    std::unique_ptr<QV3DCollDispatch> engine_;
    QV3DCollDispatch* saved_ = nullptr;
    vx_actor* root_ = nullptr;
    vx_actor* partsRoot_ = nullptr;
    std::vector<vx_model*> models_;
    std::vector<std::unique_ptr<Being>> beings_;
    std::vector<std::unique_ptr<QV3DAnimPoly>> parts_;
};

}  // namespace colltest
