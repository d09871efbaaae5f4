// One animated node: an actor of the world whose model a 3DA file moves
// rigidly by one 4x3 matrix per frame. Besides showing the frame it holds,
// for every frame, what the collision engine needs to let bodies collide
// with the moving part and ride on it: the transformed vertices, the face
// normals, the boxes, the box swept from one frame to the next and the
// change matrices to the next and to the previous frame. Everything the
// collision pass reads per frame is a table look-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/VxLevelBudget.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxVector.h"
#include "engine/token/VxToken.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/base/QVActorHold.h"

struct vx_actor;
class QV3DCollDispatch;
class QV3DCollMover;

class QV3DAnimPoly {
public:
    // Frame count F, the actor, its new parent: moves the actor under the
    // parent keeping its world placement and deletes the collision data
    // its model carried (the model will move). Counts from the model (0
    // without one); frames 0, end frame F-1, collidable.
    QV3DAnimPoly(int frameCount, vx_actor* actor, vx_actor* newParent);
    ~QV3DAnimPoly();
    QV3DAnimPoly(const QV3DAnimPoly&) = delete;
    QV3DAnimPoly& operator=(const QV3DAnimPoly&) = delete;

    // Previous frame = current; current = f; the actor shows matrix f. A
    // frame outside the animation changes nothing.
    void SetFrame(int f);
    void Stop() { stopped = 1; }
    void Start() { stopped = 0; }
    // Hidden: render style none, not collidable; revealed: faces,
    // collidable.
    void Hide();
    void Reveal();

    // The frame-0 inverse folded into the model, the actor placed at the
    // frame-0 matrix: the model lives in the animation's frame-0 space and
    // looks unchanged. False (reported) when frame 0 cannot be inverted.
    bool Prepare();
    // The per-frame tables for the collision engine, charged to the
    // level's memory budget (tablesCharge, for the piece of file). False
    // when there is no model, a frame cannot be inverted, the tables would
    // take more than MaxTableBytes or than the budget has left (warned), or
    // the allocator cannot give them (a failure naming file): the node then
    // has no collision data and is not collidable.
    bool BuildCollisionData();
    // The most one node's per-frame tables may take. A file's frame count
    // times its model's vertices and faces beyond it is a file no level
    // needs (the demo's door takes under 8 KB), not a reason to ask for
    // gigabytes.
    static constexpr std::uint64_t MaxTableBytes = std::uint64_t{64} << 20;
    // The bytes BuildCollisionData takes for these counts.
    static std::uint64_t TableBytes(int frames, int vertices, int faces);
    // The bytes of the matrices a node of that many frames holds.
    static std::uint64_t MatrixBytes(int frames);
    // Frees the tables but the move-bounds centres, and gives back their
    // charge.
    void ReleaseCollisionData();
    bool HasCollisionData() const { return !bounds.empty(); }

    const vx_vector3* TransformedVertices(int f) const;
    const vx_vector3* FaceNormals(int f) const;
    const vx_matrix34& ReverseDelta() const;
    // The box of a move from frame previous to frame current, and the
    // matrix that takes the part's points from one to the other; false
    // (warned) for frames further apart than one step, and then the
    // identity and the current frame's box (never what out held). False
    // without a warning for a node without tables or a frame outside the
    // animation (identity, an empty box).
    bool GetMoveBounds(int previous, int current, vx_bounds& out) const;
    bool GetChangeMatrix(int previous, int current, vx_matrix34& out) const;
    // How the point moved from the previous frame to the current one.
    void GetMotionAt(const KrVector3& point, KrVector3& translation, KrRotation& rotation) const;

    // The collision pass: pushes every body of the engine this part
    // touches out of it; carries a body standing on it; decides whether a
    // contact is stood on (normal more than 0.3 up).
    void Push(QV3DCollDispatch& engine);
    void Carry(QV3DCollMover& mover);
    bool AcceptContact(QV3DCollMover& mover, const KrVector3& normal, int face);

    // The actor moved, held: null once it left the tree or was freed,
    // and then the node shows and moves nothing.
    QVActorHold node;
    std::vector<vx_vector3> transformedVertices;  // F x V, frame-major
    std::vector<vx_vector3> faceNormals;          // F x Fc, frame-major
    std::vector<vx_bounds> bounds;                // F
    std::vector<vx_bounds> moveBounds;            // F
    std::vector<vx_vector3> moveBoundsCentres;    // F
    std::int32_t vertexCount = 0;
    std::int32_t faceCount = 0;
    std::int32_t frameCount = 0;
    std::int32_t normalFaceCount = 0;
    std::int32_t currentFrame = 0;
    std::int32_t endFrame = 0;
    std::int32_t previousFrame = 0;
    std::uint8_t stopped = 0;
    std::uint8_t hidden = 0;
    std::vector<vx_matrix34> matrices;              // F, filled by the 3DA reader
    std::vector<vx_matrix34> deltaMatrices;         // F
    std::vector<vx_matrix34> reverseDeltaMatrices;  // F
    std::int32_t collidable = 1;
    std::int32_t contactFace = -1;
    // The 3DA file that made the node (empty for one made otherwise), and
    // what the node holds of the level's memory budget: its matrices
    // (charged by the reader that made it) and its tables.
    std::string file;
    VxLevelCharge matricesCharge;
    VxLevelCharge tablesCharge;

private:
    void ClearTables();
    // Both frames index the tables.
    bool InTables(int previous, int current) const;
};
