#include "game/world/collision/QV3DAnimPoly.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/VxDiag.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "framework/math/KrTransform.h"
#include "game/base/QVStatus.h"
#include "game/media/QVModelHeader.h"
#include "game/world/collision/Grf.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/collision/QV3DCollMoveSphere.h"
#include "game/world/collision/QV3DCollMover.h"

namespace {

// Flatter than about 72.5 degrees from the vertical can be stood on, as on
// the terrain.
constexpr float StandSlope = 0.3f;
// Standing on moving parts is switched on from the start and never off.
constexpr bool StandOnParts = true;

const char* NameOf(const vx_actor* actor)
{
    return actor != nullptr && actor->identifier != nullptr ? actor->identifier : "";
}

vx_matrix34 Identity()
{
    vx_matrix34 m;
    VxMatrix34Identity(&m);
    return m;
}

// The box of n points.
vx_bounds BoxOf(const vx_vector3* points, int n)
{
    vx_bounds box{points[0], points[0]};
    for (int i = 1; i < n; ++i)
        GrBoundsExtend(box, points[i]);
    return box;
}

// inverse(from) then to: the matrix that takes the part's points at one
// frame to where they are at the other. A frame against itself is exactly
// the identity, not the rounding of a matrix times its inverse.
vx_matrix34 Between(const vx_matrix34& inverseFrom, int from, int to, const std::vector<vx_matrix34>& matrices)
{
    if (from == to) return Identity();
    vx_matrix34 out;
    VxMatrix34Mul(&out, &inverseFrom, &matrices[static_cast<std::size_t>(to)]);
    return out;
}

KrVector3 ToKr(const vx_vector3& v) { return krVxToVector3(v); }

}  // namespace

QV3DAnimPoly::QV3DAnimPoly(int frames, vx_actor* actor, vx_actor* newParent)
    : node(actor), frameCount(frames > 0 ? frames : 0)
{
    matrices.assign(static_cast<std::size_t>(frameCount), Identity());
    endFrame = frameCount - 1;
    if (node == nullptr) return;
    if (newParent != nullptr) VxActorRelink(newParent, node);
    vx_model* model = node->model;
    if (model == nullptr) return;
    // The model will move: its world-space collision data no longer holds.
    if (GrGetFaceData(model) != nullptr) {
        delete static_cast<QVModelHeader*>(model->user);
        model->user = nullptr;
    }
    vertexCount = model->nvertices;
    faceCount = model->nfaces;
}

QV3DAnimPoly::~QV3DAnimPoly() = default;

void QV3DAnimPoly::SetFrame(int f)
{
    if (f < 0 || f >= frameCount) return;
    previousFrame = currentFrame;
    currentFrame = f;
    if (node != nullptr) {
        node->t.type = VX_TRANSFORM_MATRIX34;
        node->t.t.mat = matrices[static_cast<std::size_t>(f)];
    }
}

void QV3DAnimPoly::Hide()
{
    hidden = 1;
    if (node != nullptr) node->render_style = VX_RSTYLE_NONE;
    collidable = 0;
}

void QV3DAnimPoly::Reveal()
{
    hidden = 0;
    if (node != nullptr) node->render_style = VX_RSTYLE_FACES;
    // A node without collision tables never collides.
    collidable = HasCollisionData() ? 1 : 0;
}

bool QV3DAnimPoly::Prepare()
{
    if (node == nullptr || matrices.empty()) return false;
    vx_matrix34 inverse;
    if (VxMatrix34Inverse(&inverse, &matrices[0]) == 0.0f) {
        Status.Print("Inversion failed on matrix for actor %s", NameOf(node));
        VxFailure("Inversion failed on matrix for actor %s", NameOf(node));
        return false;
    }
    vx_model* model = node->model;
    if (model != nullptr && model->vertices != nullptr && model->nvertices > 0 && model->faces != nullptr &&
        model->nfaces > 0) {
        for (int v = 0; v < model->nvertices; ++v) {
            vx_vector3 p;
            GrTransformPoint(p, model->vertices[v].p, inverse);
            model->vertices[v].p = p;
        }
        // The collision tables are built from the model's vertices after
        // this: the engine must not drop them when it prepares the model.
        model->flags |= VX_MODF_UPDATEABLE;
        VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
    }
    node->t.type = VX_TRANSFORM_MATRIX34;
    node->t.t.mat = matrices[0];
    return true;
}

bool QV3DAnimPoly::BuildCollisionData()
{
    ClearTables();
    moveBoundsCentres.clear();
    const vx_model* model = node != nullptr ? node->model : nullptr;
    const int frames = frameCount;
    const bool usable = model != nullptr && model->vertices != nullptr && model->faces != nullptr && vertexCount > 0 &&
                        faceCount > 0 && model->nvertices == vertexCount && model->nfaces == faceCount && frames > 0 &&
                        matrices.size() == static_cast<std::size_t>(frames);
    if (!usable) {
        collidable = 0;
        return false;
    }
    for (int i = 0; i < faceCount; ++i)
        for (int k = 0; k < 3; ++k)
            if (model->faces[i].vertices[k] >= vertexCount) {
                collidable = 0;
                return false;
            }
    const std::uint64_t tableBytes = TableBytes(frames, vertexCount, faceCount);
    if (tableBytes > MaxTableBytes) {
        VxWarning("%d frames of %s's %d vertices are too many for its collision tables", frames, NameOf(node),
                  vertexCount);
        collidable = 0;
        return false;
    }
    if (tablesCharge.Bytes() != tableBytes) {
        const std::string piece = std::string(NameOf(node)) + "'s collision tables";
        if (!tablesCharge.Take(tableBytes, file.c_str(), piece.c_str())) {
            collidable = 0;
            return false;
        }
    }
    // An allocator that cannot give the tables is a failure naming the file.
    const VxDiagFileScope reading(file.empty() ? nullptr : file.c_str());
    const std::size_t V = static_cast<std::size_t>(vertexCount);
    const std::size_t Fc = static_cast<std::size_t>(faceCount);
    const std::size_t F = static_cast<std::size_t>(frames);
    std::vector<vx_matrix34> inverses;
    if (!VxLevelAllocate("an animated node's collision tables", [&] {
            inverses.resize(F);
            transformedVertices.resize(F * V);
            faceNormals.resize(F * Fc);
            bounds.resize(F);
            deltaMatrices.resize(F);
            reverseDeltaMatrices.resize(F);
            moveBounds.resize(F);
            moveBoundsCentres.resize(F);
        })) {
        ReleaseCollisionData();
        moveBoundsCentres.clear();
        collidable = 0;
        return false;
    }

    // Every frame must be invertible for the change matrices; one that is
    // not leaves the node without collision (the other nodes of the file
    // are not affected).
    for (int f = 0; f < frames; ++f) {
        if (VxMatrix34Inverse(&inverses[static_cast<std::size_t>(f)], &matrices[static_cast<std::size_t>(f)]) == 0.0f) {
            Status.Print("Inversion failed on matrix for actor %s", NameOf(node));
            VxWarning("Inversion failed on matrix for actor %s", NameOf(node));
            ReleaseCollisionData();
            moveBoundsCentres.clear();
            collidable = 0;
            return false;
        }
    }

    for (std::size_t f = 0; f < F; ++f)
        for (std::size_t v = 0; v < V; ++v) {
            vx_vector3& p = transformedVertices[f * V + v];
            GrTransformPoint(p, model->vertices[v].p, matrices[f]);
            GrSnapPointNearZero(p);
        }

    normalFaceCount = faceCount;
    for (std::size_t f = 0; f < F; ++f) {
        const vx_vector3* points = &transformedVertices[f * V];
        for (std::size_t i = 0; i < Fc; ++i) {
            const vx_face& face = model->faces[i];
            GrFaceNormal(faceNormals[f * Fc + i], points[face.vertices[0]], points[face.vertices[1]],
                         points[face.vertices[2]]);
        }
    }

    for (std::size_t f = 0; f < F; ++f)
        bounds[f] = BoxOf(&transformedVertices[f * V], vertexCount);

    for (int f = 0; f < frames; ++f) {
        const int next = f + 1 < frames ? f + 1 : 0;
        const int previous = f > 0 ? f - 1 : frames - 1;
        const vx_matrix34& inverse = inverses[static_cast<std::size_t>(f)];
        deltaMatrices[static_cast<std::size_t>(f)] = Between(inverse, f, next, matrices);
        reverseDeltaMatrices[static_cast<std::size_t>(f)] = Between(inverse, f, previous, matrices);
    }

    for (std::size_t f = 0; f < F; ++f) {
        GrBoundsUnion(moveBounds[f], bounds[f], bounds[f + 1 < F ? f + 1 : 0]);
        for (int k = 0; k < 3; ++k)
            moveBoundsCentres[f].v[k] = (moveBounds[f].min.v[k] + moveBounds[f].max.v[k]) / 2.0f;
    }
    return true;
}

std::uint64_t QV3DAnimPoly::TableBytes(int frames, int vertices, int faces)
{
    const auto count = [](int n) { return static_cast<std::uint64_t>(n > 0 ? n : 0); };
    // Per frame: the points and normals, the two boxes and the centre, the
    // two change matrices and the inverse the build holds meanwhile.
    const std::uint64_t perFrame =
        (count(vertices) + count(faces) + 1) * sizeof(vx_vector3) + 2 * sizeof(vx_bounds) + 3 * sizeof(vx_matrix34);
    return count(frames) * perFrame;
}

std::uint64_t QV3DAnimPoly::MatrixBytes(int frames)
{
    return static_cast<std::uint64_t>(frames > 0 ? frames : 0) * sizeof(vx_matrix34);
}

void QV3DAnimPoly::ClearTables()
{
    // Cleared and given back to the allocator: a node that no longer
    // collides holds none of them.
    std::vector<vx_vector3>().swap(transformedVertices);
    std::vector<vx_vector3>().swap(faceNormals);
    std::vector<vx_bounds>().swap(bounds);
    std::vector<vx_bounds>().swap(moveBounds);
    std::vector<vx_matrix34>().swap(deltaMatrices);
    std::vector<vx_matrix34>().swap(reverseDeltaMatrices);
}

void QV3DAnimPoly::ReleaseCollisionData()
{
    ClearTables();
    tablesCharge.GiveBack();
}

const vx_vector3* QV3DAnimPoly::TransformedVertices(int f) const
{
    if (!HasCollisionData() || f < 0 || f >= frameCount) return nullptr;
    return &transformedVertices[static_cast<std::size_t>(f) * static_cast<std::size_t>(vertexCount)];
}

const vx_vector3* QV3DAnimPoly::FaceNormals(int f) const
{
    if (!HasCollisionData() || f < 0 || f >= frameCount) return nullptr;
    return &faceNormals[static_cast<std::size_t>(f) * static_cast<std::size_t>(normalFaceCount)];
}

const vx_matrix34& QV3DAnimPoly::ReverseDelta() const
{
    static const vx_matrix34 identity = Identity();
    if (!HasCollisionData() || currentFrame < 0 || currentFrame >= frameCount) return identity;
    return reverseDeltaMatrices[static_cast<std::size_t>(currentFrame)];
}

bool QV3DAnimPoly::InTables(int previous, int current) const
{
    return HasCollisionData() && previous >= 0 && previous < frameCount && current >= 0 && current < frameCount;
}

bool QV3DAnimPoly::GetChangeMatrix(int previous, int current, vx_matrix34& out) const
{
    const int F = frameCount;
    const int d = current - previous;
    if (d == 0) {
        out = Identity();
        return true;
    }
    // A wrong delta must not leave the caller's matrix as it was: the
    // carry and the push would move bodies by whatever it held.
    out = Identity();
    if (!InTables(previous, current)) return false;
    const auto p = static_cast<std::size_t>(previous);
    if (d == 1 || d == 1 - F) {
        out = deltaMatrices[p];
        return true;
    }
    if (d == -1 || d == F - 1) {
        out = reverseDeltaMatrices[p];
        return true;
    }
    VxWarning("Inconsistent frame delta in GetChangeMatrix.");
    return false;
}

bool QV3DAnimPoly::GetMoveBounds(int previous, int current, vx_bounds& out) const
{
    const int F = frameCount;
    const int d = current - previous;
    if (!InTables(previous, current)) {
        out = vx_bounds{};
        return false;
    }
    if (d == 0) {
        out = bounds[static_cast<std::size_t>(previous)];
        return true;
    }
    if (d == 1 || d == 1 - F) {
        out = moveBounds[static_cast<std::size_t>(previous)];
        return true;
    }
    if (d == -1 || d == F - 1) {
        out = moveBounds[static_cast<std::size_t>(current)];
        return true;
    }
    Status.Print("ERROR: Inconsistent frame delta in GetMoveBounds for object %s.", NameOf(node));
    VxWarning("Inconsistent frame delta in GetMoveBounds for object %s.", NameOf(node));
    // Where the part is now, rather than whatever the caller held.
    out = bounds[static_cast<std::size_t>(current)];
    return false;
}

void QV3DAnimPoly::GetMotionAt(const KrVector3& point, KrVector3& translation, KrRotation& rotation) const
{
    if (previousFrame == currentFrame) {
        translation = KrVector3{0.0f, 0.0f, 0.0f};
        rotation = KrRotation{0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    vx_matrix34 change;
    GetChangeMatrix(previousFrame, currentFrame, change);
    vx_vector3 p;
    krVector3ToVx(p, point);
    vx_vector3 moved;
    GrTransformPoint(moved, p, change);
    translation = ToKr(moved) - point;
    rotation = KrRotation(KrTransform(&change.m[0][0]));
}

void QV3DAnimPoly::Push(QV3DCollDispatch& engine)
{
    for (int i = 0; i < engine.MoverCount(); ++i) {
        QV3DCollMover& mover = *engine.MoverAt(i);
        if (mover.standingPoly == this) continue;
        KrVector3 push;
        if (!QV3DCollPushProbe(mover, *this, push)) continue;
        QV3DAnimPoly* const stoodOn = mover.standingPoly;
        // Standing on this part for the push keeps the part's own sweep out
        // of the body's move.
        mover.standingPoly = this;
        const KrVector3 before = mover.position;
        Move(engine, mover, push, KrRotation{0.0f, 0.0f, 0.0f, 1.0f});
        // Whether the body is clear of the part where it now stands, not
        // the probe again: the probe sweeps the part's whole step from the
        // part's previous place, which a body pushed aside at a slant
        // still meets.
        if (QV3DCollFreeFromPart(engine, mover, *this)) {
            if (mover.ownerPosition != nullptr) *mover.ownerPosition += mover.position - before;
        } else {
            Crush(mover);
        }
        mover.standingPoly = stoodOn;
    }
}

void QV3DAnimPoly::Carry(QV3DCollMover& mover)
{
    if (processCollDispatch == nullptr) return;
    KrVector3 translation;
    KrRotation rotation;
    GetMotionAt(mover.position, translation, rotation);
    if (!(translation.length() > 0.0f)) return;
    const KrVector3 before = mover.position;
    Move(*processCollDispatch, mover, translation, rotation);
    // Whether the carried body is clear of the part where the part now
    // is. The push probe would sweep the body back along the part's step
    // against the part's previous place, which a body carried down with a
    // sinking deck meets at once when it rides near the deck's edge.
    if (QV3DCollFreeFromPart(*processCollDispatch, mover, *this)) {
        if (mover.ownerPosition != nullptr) *mover.ownerPosition += mover.position - before;
    } else {
        Crush(mover);
    }
}

bool QV3DAnimPoly::AcceptContact(QV3DCollMover& mover, const KrVector3& normal, int face)
{
    if (!StandOnParts) return false;
    if (!(normal.dot(QV3DCollDispatch::Up) > StandSlope)) return false;
    mover.standingTerrain = nullptr;
    mover.standingPoly = this;
    contactFace = face;
    return true;
}
