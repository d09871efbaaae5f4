// The geometry under the collision engine: per-face data hung on engine
// models once at level load, and sweeps that say how far a sphere moving
// along a straight line travels before it touches a face, an edge or a
// point of a model, and with which contact normal. Also the small vector,
// box and matrix helpers that the collision engine, the animated parts,
// the lens flares and the creatures share.
//
// Everything is single precision and +y is up. A hit time t is a fraction
// of the motion: 2.0 (1.0 for the per-model terrain sweep) means no hit, a
// hit has t below 1.0 and may be negative (the sphere already overlapped
// the feature at the start). Terrain models are used in world coordinates:
// their actors carry the identity transform while they collide.
//
// The collision code is built without fast-math or contracted
// multiply-adds: the thresholds below are compared exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/VxMatrix.h"
#include "engine/math/VxVector.h"
#include "framework/math/KrVector.h"

struct vx_actor;
struct vx_model;

// Per-face collision data of one model, in face order: the unit normal of
// each face and whether it is a sliver that the sweeps skip (1) or not
// (0). The payload of a model header of kind CollisionFaceData.
struct GrModelFaceData {
    std::vector<vx_vector3> normals;
    std::vector<std::int32_t> slivers;
};

// The face data of the model, or null when it has none (no header, or a
// header of another kind).
const GrModelFaceData* GrGetFaceData(const vx_model* model);

// Builds the face data of the actor's model and hangs it on the model in a
// header of kind CollisionFaceData, replacing (and deleting) an older
// header. A null actor is traced and ignored; an actor without a model is
// an engine failure.
void GrPrepHobbinsModel(vx_actor* actor);

// n = (V0 - V1) x (V0 - V2), unit length; a normal shorter than 2^-22
// becomes (1, 0, 0). Components within 0.00001 of 0 snap to 0.
void GrFaceNormal(vx_vector3& out, const vx_vector3& V0, const vx_vector3& V1, const vx_vector3& V2);
// The two edges from V0 are (nearly) parallel: |e1 . e2| > 0.99999.
bool GrIsSliverFace(const vx_vector3& V0, const vx_vector3& V1, const vx_vector3& V2);

// The collision engine's recursion depth, one counter for every body:
// the resolution counts it up and down, and the edge sweep accepts a
// negative time only below depth 2, or for a sphere that only touches the
// edge (within a rounding step of its radius) and moves into it.
int GrCollisionDepth();
void GrSetCollisionDepth(int depth);

// The sweeps. S is the sphere's start centre, E its end centre, M = E - S
// the motion, r the radius; t and the contact normal (or closest point)
// are written; the result says whether there was a hit.
bool GrSweepSphereFace(const vx_vector3& V0, const vx_vector3& V1, const vx_vector3& V2, const vx_vector3& N,
                       const vx_vector3& E, float r, const vx_vector3& M, const vx_vector3& S, float& t,
                       vx_vector3& normal);
bool GrSweepSphereEdge(const vx_vector3& S, const vx_vector3& E, float r, const vx_vector3& P, const vx_vector3& Q,
                       float& t, vx_vector3& closest);
bool GrSweepSpherePoint(const vx_vector3& S, const vx_vector3& E, float r, const vx_vector3& P, float& t);
// Every non-sliver face of the actor's model with its face data (terrain);
// no hit when enabled is 0 or the model has no face data.
bool GrSweepSphereModel(const vx_vector3& E, float r, const vx_actor* actor, vx_vector3& normal, const vx_vector3& M,
                        const vx_vector3& S, float& t, int enabled);
// Every face of the actor's model, with the positions and face normals of
// one frame from the caller's arrays (an animated part). face, when given,
// receives the index of the face hit. With approaching set, a face that
// the sphere already cuts into and leaves (or slides along) is no hit: a
// part moving away from a body it touches does not push it.
bool GrSweepSphereMesh(const vx_vector3& E, float r, const vx_actor* actor, const vx_vector3* vertices,
                       const vx_vector3* normals, vx_vector3& normal, const vx_vector3& M, const vx_vector3& S,
                       float& t, int enabled, int* face = nullptr, bool approaching = false);
// As GrSweepSphereMesh, with E = S + M.
bool GrSweepSphereMeshDelta(float r, const vx_actor* actor, const vx_vector3* vertices, const vx_vector3* normals,
                            vx_vector3& normal, const vx_vector3& M, const vx_vector3& S, float& t, int enabled);

// Whether a sphere at C overlaps the actor's model: some face of it (not a
// sliver) comes nearer to C than r, by more than the graze depth. No
// overlap for a model without face data.
bool GrSphereOverlapsModel(const vx_vector3& C, float r, const vx_actor* actor);

// How deep a sphere at C cuts into the faces of the actor's model at the
// positions and face normals of the caller's arrays (an animated part at
// one frame): the most by which a face whose front the centre is on comes
// nearer than r, and in out the unit direction that carries the sphere
// straight out of it. 0 (out untouched) when no such face comes nearer
// than r. Faces the centre is behind are not asked: a sphere is pushed
// out of a part the way it came in, never through it.
float GrSphereMeshDepth(const vx_vector3& C, float r, const vx_actor* actor, const vx_vector3* vertices,
                        const vx_vector3* normals, vx_vector3& out);

// (P - X) . N: the signed distance of P from the plane through X with unit
// normal N.
float GrPlaneDistance(const vx_vector3& X, const vx_vector3& N, const vx_vector3& P);

// Boxes: the engine's bounds (minimum corner, maximum corner).
void GrSegmentBounds(vx_bounds& out, const vx_vector3& P, const vx_vector3& Q, float r);
// Touching boxes overlap.
bool GrBoundsOverlap(const vx_bounds& a, const vx_bounds& b);
void GrBoundsExtend(vx_bounds& box, const vx_vector3& P);
void GrBoundsUnion(vx_bounds& out, const vx_bounds& a, const vx_bounds& b);

// P as a row vector times the 3x3 part plus the fourth row; without it.
void GrTransformPoint(vx_vector3& out, const vx_vector3& P, const vx_matrix34& m);
void GrRotatePoint(vx_vector3& out, const vx_vector3& P, const vx_matrix34& m);
// Twelve floats row by row.
void GrMatrix34FromFloats(vx_matrix34& out, const float values[12]);

// Components strictly between -0.00001 and 0.00001 (and not 0) become 0.
float GrSnapScalarNearZero(float value);
void GrSnapPointNearZero(vx_vector3& v);
void GrSnapNearZero(KrVector3& v);
// The snapped difference is shorter than 0.07.
bool GrPointsCoincide(const vx_vector3& P, const vx_vector3& Q);

// The closest points Pa on P1-P2 and Pb on P3-P4, their line parameters
// and distance; false for a degenerate segment or parallel lines.
bool GrClosestPointsOnLines(const vx_vector3& P1, const vx_vector3& P2, const vx_vector3& P3, const vx_vector3& P4,
                            vx_vector3& Pa, vx_vector3& Pb, float& mua, float& mub, float& distance);

// Whether the world point lies in front of what the depth buffer holds,
// through the current model-to-screen matrix.
bool GrPointVisible(const vx_vector3& point);
