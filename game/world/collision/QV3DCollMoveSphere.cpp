#include "game/world/collision/QV3DCollMoveSphere.h"

#include <cmath>
#include <cstring>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "framework/KrTrace.h"
#include "game/world/beings/HobbinsBeing.h"
#include "game/world/collision/Grf.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/collision/QV3DCollTerrain.h"
#include "game/world/scene/QVPortalCells.h"

namespace {

constexpr int MaxDepth = 10;
// What a surface whose identifier holds a "D" costs the player per hit.
constexpr int SurfaceDamage = 30;
// Flatter than about 72.5 degrees from the vertical is ground.
constexpr float GroundSlope = 0.3f;
// A face sweep that would put the body far behind its start reports this
// time; the terrain response then stops without moving.
constexpr float FreakoutTime = -0.1f;
// A body that cuts into a part by no more than this touches it (the edge
// sweeps meet an edge at the radius itself, up to their rounding); one
// pushed out of a part is left this far clear of it, as a face contact
// stops short.
constexpr float PartOverlap = 0.001f;
constexpr float PartClearance = 0.02f;
// A body is freed from a part along the terrain that stops its straight
// way out only while that way out goes along the terrain at least this
// much (the cosine of 60 degrees).
constexpr float AsideShare = 0.5f;

bool Contains(const char* identifier, const char* word)
{
    return identifier != nullptr && std::strstr(identifier, word) != nullptr;
}

vx_vector3 ToVx(const KrVector3& v)
{
    vx_vector3 out;
    krVector3ToVx(out, v);
    return out;
}

// The player's head point went behind a face of a portal of the current
// cell whose box the head's sweep touches: the portal's neighbour becomes
// the current cell. The portals are those of the cell current when the
// test began; of several crossed the last wins.
void CrossPortals(const QV3DCollMover& mover)
{
    vx_actor* portals = GetPortalGroup(QVPortalCells::Current());
    vx_actor* crossed = nullptr;
    const vx_vector3 head = ToVx(mover.raisedTarget);
    for (vx_actor* portal = portals != nullptr ? reinterpret_cast<vx_actor*>(portals->children.head) : nullptr;
         portal != nullptr; portal = reinterpret_cast<vx_actor*>(portal->node.next)) {
        const vx_model* model = portal->model;
        if (model == nullptr) {
            krAssertFailed("qv3dcollmovesphere", __LINE__, "portalModel");
            continue;
        }
        const QVPortalInfo* info = GetPortalInfo(model);
        if (info == nullptr || !GrBoundsOverlap(mover.upperSweptBox, model->bounds)) continue;
        for (int f = 0; f < model->nfaces && static_cast<std::size_t>(f) < info->faceNormals.size(); ++f) {
            const vx_vector3& corner = model->vertices[model->faces[f].vertices[0]].p;
            if (GrPlaneDistance(corner, info->faceNormals[static_cast<std::size_t>(f)], head) < 0.0f) {
                crossed = info->neighborCell;
                break;
            }
        }
    }
    if (crossed != nullptr) SetCurrentCellActor(crossed);
}

void DamagePlayer(const QV3DCollMover& mover, int amount)
{
    if (!mover.IsPlayers() || amount == 0) return;
    if (auto* being = dynamic_cast<HobbinsBeing*>(mover.owner)) being->TakeDamage(amount);
}

void FallingDamage(const QV3DCollMover& mover)
{
    if (mover.ownerVelocity != nullptr) DamagePlayer(mover, QV3DCollFallingDamage(mover.ownerVelocity->y));
}

bool PlayerDucking(const QV3DCollMover& mover)
{
    const auto& services = QV3DCollDispatch::Services();
    return mover.IsPlayers() && services.playerDucking != nullptr && services.playerDucking() != 0;
}

void TellHeadRoom(const QV3DCollMover& mover, bool ok)
{
    const auto& services = QV3DCollDispatch::Services();
    if (mover.IsPlayers() && services.setPlayerOKToStandUp != nullptr) services.setPlayerOKToStandUp(ok);
}

void LeaveDepth()
{
    if (GrCollisionDepth() > 0) GrSetCollisionDepth(GrCollisionDepth() - 1);
}

// One device (a group of parts): the nearest hit of its collidable parts
// at their current frames. Sets the player's head-room flag first; a
// part's upper-sphere hit while the player ducks clears it again. The
// part the body stands on carries it and is never hit.
bool DeviceSweep(QV3DCollMover& mover, const std::vector<QV3DAnimPoly*>& parts, float& t, KrVector3& normal,
                 QV3DAnimPoly*& part, int& face)
{
    t = 2.0f;
    TellHeadRoom(mover, true);
    const enMATERIAL_ID before = mover.material;
    for (QV3DAnimPoly* candidate : parts) {
        if (candidate == nullptr || candidate->collidable == 0 || candidate == mover.standingPoly) continue;
        float hitT;
        KrVector3 hitNormal;
        int hitFace;
        bool upper;
        if (!QV3DCollPartSweep(mover, *candidate, candidate->currentFrame, hitT, hitNormal, hitFace, upper)) continue;
        if (!(hitT < t)) continue;
        t = hitT;
        normal = hitNormal;
        part = candidate;
        face = hitFace;
        const char* modelName = candidate->node->model->identifier;
        mover.material = GetMaterialIdFromName(candidate->node);
        if (Contains(modelName, "D")) DamagePlayer(mover, SurfaceDamage);
        FallingDamage(mover);
        mover.contactPoly = candidate;
        mover.contactPolyName = modelName;
        if (mover.material != before) mover.previousMaterial = before;
    }
    return t < 2.0f;
}

// The actor and its subtree: the nearest counted hit below best.
bool TerrainNodeSweep(QV3DCollMover& mover, const QV3DCollTerrain& terrain, vx_actor* actor, float& bestT,
                      KrVector3& bestNormal)
{
    bool hit = false;
    if (actor->model != nullptr) {
        const vx_bounds& box = actor->model->bounds;
        const float r = mover.radius;
        const vx_vector3 move = ToVx(mover.target - mover.position);
        float lowerT = 2.0f;
        float upperT = 2.0f;
        vx_vector3 lowerN{};
        vx_vector3 upperN{};
        bool lower = false;
        bool upper = false;
        if (GrBoundsOverlap(mover.lowerSweptBox, box))
            lower = GrSweepSphereModel(ToVx(mover.target), r, actor, lowerN, move, ToVx(mover.position), lowerT,
                                       terrain.enabled);
        if (GrBoundsOverlap(mover.upperSweptBox, box) &&
            GrSweepSphereModel(ToVx(mover.raisedTarget), r, actor, upperN, move, ToVx(mover.raisedPosition), upperT,
                               terrain.enabled)) {
            // No head room; a ducking player's head passes under it.
            TellHeadRoom(mover, false);
            upper = !PlayerDucking(mover);
        }
        float t = 2.0f;
        vx_vector3 n{};
        if (upper && (!lower || upperT <= lowerT)) {
            t = upperT;
            n = upperN;
        } else if (lower) {
            t = lowerT;
            n = lowerN;
        }
        if ((lower || upper) && t < bestT) {
            const enMATERIAL_ID before = mover.material;
            // A ghost still gives its material.
            mover.material = GetMaterialIdFromName(actor);
            if (!Contains(actor->identifier, "G")) {
                bestT = t;
                bestNormal = krVxToVector3(n);
                mover.contactTerrainActor = actor;
                hit = true;
                if (Contains(actor->identifier, "D")) DamagePlayer(mover, SurfaceDamage);
                FallingDamage(mover);
            }
            if (mover.material != before) mover.previousMaterial = before;
        }
    }
    // A child's hit is always nearer than the best it started from.
    for (vx_simple_node* child = actor->children.head; child != nullptr; child = child->next)
        if (TerrainNodeSweep(mover, terrain, reinterpret_cast<vx_actor*>(child), bestT, bestNormal)) hit = true;
    return hit;
}

// Whether a model of the actor's subtree, not a ghost, overlaps the
// sphere.
bool OverlapsSubtree(const vx_actor* actor, const vx_vector3& centre, float r, const vx_bounds& box)
{
    if (actor->model != nullptr && !Contains(actor->identifier, "G") && GrBoundsOverlap(box, actor->model->bounds) &&
        GrSphereOverlapsModel(centre, r, actor))
        return true;
    for (vx_simple_node* child = actor->children.head; child != nullptr; child = child->next)
        if (OverlapsSubtree(reinterpret_cast<const vx_actor*>(child), centre, r, box)) return true;
    return false;
}

// Whether a sphere swept from S to E meets a model of the actor's subtree,
// not a ghost, on the way: a hit ahead, or one it already touches and
// moves into (not one it touches and leaves).
bool SweepsIntoSubtree(const vx_actor* actor, const vx_vector3& S, const vx_vector3& E, float r, const vx_bounds& box)
{
    if (actor->model != nullptr && !Contains(actor->identifier, "G") && GrBoundsOverlap(box, actor->model->bounds)) {
        vx_vector3 move;
        VxVector3Sub(&move, &E, &S);
        vx_vector3 normal;
        float t;
        if (GrSweepSphereModel(E, r, actor, normal, move, S, t, 1) &&
            (t >= 0.0f || VxVector3Dot(&move, &normal) < 0.0f))
            return true;
    }
    for (vx_simple_node* child = actor->children.head; child != nullptr; child = child->next)
        if (SweepsIntoSubtree(reinterpret_cast<const vx_actor*>(child), S, E, r, box)) return true;
    return false;
}

bool TerrainSweep(QV3DCollMover& mover, const QV3DCollTerrain& terrain, float& t, KrVector3& normal)
{
    t = 2.0f;
    return terrain.node != nullptr && TerrainNodeSweep(mover, terrain, terrain.node, t, normal);
}

// Takes the part of the velocity and of the rest of the motion that goes
// into the surface.
void Slide(QV3DCollMover& mover, const KrVector3& normal)
{
    if (mover.remainingMove.isZero()) return;
    if (mover.ownerVelocity != nullptr) RemoveComponentAlong(*mover.ownerVelocity, normal);
    RemoveComponentAlong(mover.remainingMove, normal);
}

bool TerrainResponse(QV3DCollDispatch& engine, QV3DCollMover& mover, QV3DCollTerrain* terrain, float t,
                     const KrVector3& normal)
{
    mover.contactNormal = normal;
    const bool standing = normal.dot(QV3DCollDispatch::Up) > GroundSlope || mover.material == enMATERIAL_LADDER;
    if (standing) {
        mover.standingTerrain = terrain;
        mover.standingPoly = nullptr;
        terrain->material = mover.material;
        // Landing: the body comes down to the ground, then falls no more.
        // The sweep's time already stops a face contact short of the face;
        // a body kept where it was would hang above the ground for good
        // once gravity's step per pass is larger than the gap, and a body
        // hanging in the air finds no ground to walk or jump from.
        if (mover.remainingMove.y < 0.0f && t > 0.0f && t <= 1.0f) {
            mover.SetPosition(mover.position + mover.remainingMove * t);
            mover.remainingMove *= 1.0f - t;
        }
        if (!mover.remainingMove.isZero()) {
            if (mover.ownerVelocity != nullptr && mover.ownerVelocity->y < 0.0f) mover.ownerVelocity->y = 0.0f;
            if (mover.remainingMove.y < 0.0f) mover.remainingMove.y = 0.0f;
        }
    }
    Slide(mover, normal);
    // The body is not advanced to the contact: the slid motion is swept
    // again from the same place.
    if (!mover.remainingMove.isZero() && t != FreakoutTime)
        return Move(engine, mover, mover.remainingMove, mover.remainingRotation);
    mover.orientation.multLeft(mover.remainingRotation);
    return false;
}

}  // namespace

int QV3DCollFallingDamage(float velocityY)
{
    if (!(velocityY < -5.0f)) return 0;
    const float speed = velocityY / -2.5f;
    const float damage = speed * speed * speed;
    // A fall from out of the world is fatal, not an overflow.
    constexpr float Most = 2147483520.0f;
    return damage >= Most ? static_cast<int>(Most) : static_cast<int>(damage);
}

bool Move(QV3DCollDispatch& engine, QV3DCollMover& mover, KrVector3 move, KrRotation rotation)
{
    mover.SetTarget(mover.position + move);
    mover.remainingMove = move;
    mover.remainingRotation = rotation;
    GrSetCollisionDepth(GrCollisionDepth() + 1);

    if (GrCollisionDepth() >= MaxDepth) {
        // Still hitting after nine slides: stay, but turn.
        mover.SetPosition(mover.position);
        mover.SetTarget(mover.position);
        mover.orientation.multLeft(rotation);
        GrSetCollisionDepth(GrCollisionDepth() - 1);
        return false;
    }
    if (QV3DCollMoveSphere(engine, mover)) {
        LeaveDepth();
        return true;
    }
    if (mover.IsPlayers() && QVPortalCells::Current() != nullptr) CrossPortals(mover);
    mover.SetPosition(mover.target);
    mover.orientation.multLeft(mover.remainingRotation);
    LeaveDepth();
    return false;
}

bool QV3DCollMoveSphere(QV3DCollDispatch& engine, QV3DCollMover& mover)
{
    float bestT = 4.0f;
    KrVector3 bestNormal{0.0f, 0.0f, 0.0f};
    QV3DAnimPoly* partHit = nullptr;
    bool part = false;
    QV3DCollTerrain* terrainHit = nullptr;

    int faceHit = -1;
    for (int i = 0; i < engine.PartGroupCount(); ++i) {
        float t;
        KrVector3 n;
        QV3DAnimPoly* p = nullptr;
        int face = -1;
        if (DeviceSweep(mover, engine.PartGroupAt(i), t, n, p, face) && t < bestT) {
            bestT = t;
            bestNormal = n;
            partHit = p;
            faceHit = face;
            part = true;
        }
    }
    for (int i = 0; i < engine.TerrainCount(); ++i) {
        float t;
        KrVector3 n;
        if (TerrainSweep(mover, *engine.TerrainAt(i), t, n) && t <= bestT) {
            bestT = t;
            bestNormal = n;
            terrainHit = engine.TerrainAt(i);
        }
    }
    // Bodies never block one another.

    if (terrainHit != nullptr) {
        TerrainResponse(engine, mover, terrainHit, bestT, bestNormal);
    } else if (part) {
        // A part met at once deep in the nesting is a contact without a
        // response: the body stays.
        if (bestT > 0.0f || GrCollisionDepth() < 3)
            QV3DCollPartResponse(engine, mover, partHit, 0.99f * bestT, bestNormal, faceHit);
    } else {
        return false;
    }
    mover.collided = true;
    return true;
}

bool QV3DCollPartResponse(QV3DCollDispatch& engine, QV3DCollMover& mover, QV3DAnimPoly* part, float t,
                          const KrVector3& normal, int face)
{
    mover.contactNormal = normal;
    if (t >= 0.0f) {
        mover.SetPosition(mover.position + mover.remainingMove * t);
    } else {
        // A hit behind the start backs the body off the part, along the
        // part's normal by as much of the motion as went into it. Backing
        // off along the whole motion is not swept against the level: a
        // jump begun cutting into a part's side would take the body back
        // down through the floor it stood on.
        const float into = mover.remainingMove.dot(normal);
        if (into < 0.0f) mover.SetPosition(mover.position + normal * (into * t));
    }
    if (t >= 0.0f) {
        KrRotation along = mover.remainingRotation;
        along.scaleAngle(t);
        mover.orientation.multLeft(along);
        mover.remainingRotation.scaleAngle(1.0f - std::fabs(t));
        mover.remainingMove *= 1.0f - std::fabs(t);
    }
    mover.SetTarget(mover.position + mover.remainingMove);
    QV3DAnimPoly* const stoodOnBefore = mover.standingPoly;
    if (part != nullptr) part->AcceptContact(mover, normal, face);
    Slide(mover, normal);
    // The sweeps pass by the part a body stands on, for the carry and the
    // push that move the body with it. A part stood on just now is still in
    // the way of the rest of this motion: a body stood on a deck's edge
    // slides up along it, and what a ceiling leaves of that goes on level,
    // into the deck. It stands on the part once the motion is done, unless
    // the rest stood it on something else.
    QV3DAnimPoly* const stoodOn = mover.standingPoly;
    if (stoodOn == stoodOnBefore) return Move(engine, mover, mover.remainingMove, mover.remainingRotation);
    mover.standingPoly = stoodOnBefore;
    const bool collided = Move(engine, mover, mover.remainingMove, mover.remainingRotation);
    if (mover.standingPoly == stoodOnBefore && mover.standingTerrain == nullptr) mover.standingPoly = stoodOn;
    return collided;
}

bool QV3DCollPartSweep(QV3DCollMover& mover, const QV3DAnimPoly& part, int frame, float& t, KrVector3& normal,
                       int& face, bool& upper, bool approaching)
{
    t = 2.0f;
    face = -1;
    upper = false;
    const vx_actor* actor = part.node;
    const vx_vector3* vertices = part.TransformedVertices(frame);
    const vx_vector3* normals = part.FaceNormals(frame);
    // The tables were built for the model as it was; a model changed since
    // (or none) is not swept.
    if (actor == nullptr || actor->model == nullptr || vertices == nullptr || normals == nullptr ||
        actor->model->nvertices != part.vertexCount || actor->model->nfaces != part.normalFaceCount)
        return false;
    vx_bounds box;
    part.GetMoveBounds(part.previousFrame, part.currentFrame, box);
    const float r = mover.radius;
    const vx_vector3 move = ToVx(mover.target - mover.position);
    bool hit = false;
    vx_vector3 n{};
    if (GrBoundsOverlap(mover.lowerSweptBox, box) &&
        GrSweepSphereMesh(ToVx(mover.target), r, actor, vertices, normals, n, move, ToVx(mover.position), t, 1, &face,
                          approaching)) {
        normal = krVxToVector3(n);
        hit = true;
    }
    float upperT = 2.0f;
    int upperFace = -1;
    if (GrBoundsOverlap(mover.upperSweptBox, box) &&
        GrSweepSphereMesh(ToVx(mover.raisedTarget), r, actor, vertices, normals, n, move, ToVx(mover.raisedPosition),
                          upperT, 1, &upperFace, approaching) &&
        upperT < t) {
        t = upperT;
        normal = krVxToVector3(n);
        face = upperFace;
        upper = true;
        hit = true;
        if (PlayerDucking(mover)) TellHeadRoom(mover, false);
    }
    return hit;
}

bool QV3DCollPushProbe(QV3DCollMover& mover, const QV3DAnimPoly& part, KrVector3& push)
{
    vx_matrix34 back;
    part.GetChangeMatrix(part.currentFrame, part.previousFrame, back);
    const KrVector3 reversed{back.m[3][0], back.m[3][1], back.m[3][2]};
    mover.SetTarget(mover.position + reversed);
    float t;
    KrVector3 normal;
    int face;
    bool upper;
    // Only a part coming at the body pushes it: one it touches that moves
    // away or along its face (a door sliding past a body pressed against
    // it) leaves it where it stands.
    if (!QV3DCollPartSweep(mover, part, part.previousFrame, t, normal, face, upper, true)) return false;
    vx_matrix34 forward;
    part.GetChangeMatrix(part.previousFrame, part.currentFrame, forward);
    push = KrVector3{forward.m[3][0], forward.m[3][1], forward.m[3][2]} * ((2.0f - t) / 2.0f);
    return true;
}

float QV3DCollPartDepth(const QV3DCollMover& mover, const QV3DAnimPoly& part, KrVector3& out)
{
    const vx_actor* actor = part.node;
    const vx_vector3* vertices = part.TransformedVertices(part.currentFrame);
    const vx_vector3* normals = part.FaceNormals(part.currentFrame);
    if (actor == nullptr || actor->model == nullptr || vertices == nullptr || normals == nullptr ||
        actor->model->nvertices != part.vertexCount || actor->model->nfaces != part.normalFaceCount)
        return 0.0f;
    float deepest = 0.0f;
    for (const KrVector3* centre : {&mover.position, &mover.raisedPosition}) {
        vx_vector3 away;
        const float depth = GrSphereMeshDepth(ToVx(*centre), mover.radius, actor, vertices, normals, away);
        if (depth > deepest) {
            deepest = depth;
            out = krVxToVector3(away);
        }
    }
    return deepest;
}

bool QV3DCollFreeFromPart(QV3DCollDispatch& engine, QV3DCollMover& mover, const QV3DAnimPoly& part)
{
    KrVector3 away;
    const float depth = QV3DCollPartDepth(mover, part, away);
    if (!(depth > PartOverlap)) return true;
    const KrRotation unturned{0.0f, 0.0f, 0.0f, 1.0f};
    const bool met = Move(engine, mover, away * (depth + PartClearance), unturned);
    const float left = QV3DCollPartDepth(mover, part, away);
    if (!(left > PartOverlap)) return true;
    // The straight way out ran into terrain. A way out that goes only a
    // little into it, from a body nearer it than a contact stops short (a
    // door's edge sliding along a wall into a body in the corner ahead),
    // is stopped whole by the sweep, the part along the terrain too: then
    // the way out along the terrain is taken. A body that the terrain
    // holds in the part's way (a way out mostly into it) is caught.
    if (!met) return false;
    const KrVector3 wall = mover.contactNormal;
    const float into = away.dot(wall);
    if (!(into < 0.0f)) return false;
    KrVector3 aside = away - wall * into;
    const float share = aside.length();
    if (!(share >= AsideShare)) return false;
    aside *= 1.0f / share;
    Move(engine, mover, aside * ((left + PartClearance) / share), unturned);
    return !(QV3DCollPartDepth(mover, part, away) > PartOverlap);
}

bool QV3DCollHeadRoom(const QV3DCollDispatch& engine, const QV3DCollMover& mover)
{
    const vx_vector3 centre = ToVx(mover.raisedPosition);
    const vx_vector3 low = ToVx(mover.position);
    vx_bounds way;
    GrSegmentBounds(way, low, centre, mover.radius);
    for (int i = 0; i < engine.TerrainCount(); ++i) {
        const QV3DCollTerrain& terrain = *engine.TerrainAt(i);
        if (terrain.node == nullptr || terrain.enabled == 0) continue;
        if (OverlapsSubtree(terrain.node, centre, mover.radius, mover.upperBox)) return false;
        // The way up to there as well: a ducked body whose lower sphere
        // rose to a ceiling has its upper sphere's place clear above the
        // ceiling, and standing up there would put its head through it.
        if (SweepsIntoSubtree(terrain.node, low, centre, mover.radius, way)) return false;
    }
    return true;
}

void Crush(QV3DCollMover& mover)
{
    const auto& services = QV3DCollDispatch::Services();
    if (mover.IsPlayers() && services.crushPlayer != nullptr) services.crushPlayer();
}

bool QV3DCollMoverAgainstMover(const QV3DCollMover&, const QV3DCollMover&) { return false; }

KrVector3 QV3DCollReflect(const KrVector3& v, const KrVector3& n, float f) { return f * (v - 2.0f * v.dot(n) * n); }

bool QV3DCollNotGhost(const vx_actor* actor) { return actor == nullptr || !Contains(actor->identifier, "G"); }

void QV3DCollAddCarry(QV3DCollMover& mover)
{
    if (mover.standingPoly == nullptr) return;
    KrVector3 translation;
    KrRotation rotation;
    mover.standingPoly->GetMotionAt(mover.position, translation, rotation);
    mover.remainingMove += translation;
    mover.remainingRotation.multLeft(rotation);
}
