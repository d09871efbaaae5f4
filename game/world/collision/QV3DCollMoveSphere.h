// The resolution of one body's motion: find the nearest obstacle along the
// motion (device parts, then terrains), slide the rest of the motion along
// its surface and try again, nested until the body moves freely or the
// nesting reaches depth 10. It also decides when a body stands on the
// ground, charges the player surface and falling damage, tells the player
// when there is no head room and lets the player's head cross portals.
//
// The nesting depth is one counter for every body (GrCollisionDepth, also
// read by the edge sweep), so resolutions run one after the other. The
// first Move of a pass runs at depth 1, so at most nine nested contact
// steps resolve one motion.
//
// What reaches the player (damage, head room, a crush) acts only for the
// player's own body (owner GameObjID 0): a creature's body neither hurts
// the player nor ducks with it.
#pragma once

#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"

class QV3DAnimPoly;
class QV3DCollDispatch;
class QV3DCollMover;
struct vx_actor;

// Moves the body by the vector and the rotation through what the engine
// holds. True when an obstacle was met (its response finished the
// motion); false when the body moved freely or the depth limit stopped it
// where it was (its rotation still applied).
bool Move(QV3DCollDispatch& engine, QV3DCollMover& mover, KrVector3 move, KrRotation rotation);

// One contact step: the nearest device part (strictly nearer replaces) or
// terrain (nearer or as near replaces: terrain wins ties), and its
// response. True on a contact.
bool QV3DCollMoveSphere(QV3DCollDispatch& engine, QV3DCollMover& mover);

// The response to a hit on a part's face at t (already scaled to 0.99 of
// the swept time): the body advances to the contact, the part decides
// whether it is stood on, the rest of the motion slides along the normal
// and is moved on.
bool QV3DCollPartResponse(QV3DCollDispatch& engine, QV3DCollMover& mover, QV3DAnimPoly* part, float t,
                          const KrVector3& normal, int face = -1);

// Sweeps the body's lower sphere (position to target) and upper sphere
// against the part's geometry at the frame, each after a test of its swept
// box against the box of the part's move from its previous to its current
// frame. The nearer hit gives t, the contact normal and the face; upper
// tells that the upper sphere made it (a ducking player then has no head
// room). False for a part without collision tables or not hit. Whether
// the body stands on the part is the caller's business. With approaching
// set, a face the body already cuts into and does not move further into
// is no hit (GrSweepSphereMesh).
bool QV3DCollPartSweep(QV3DCollMover& mover, const QV3DAnimPoly& part, int frame, float& t, KrVector3& normal,
                       int& face, bool& upper, bool approaching = false);

// How far a moving part pushes the body this pass: the body is swept
// against the part's previous frame along the part's motion reversed
// (the body moves relative to the part). A hit at t gives the part's
// motion scaled by (2 - t) / 2. The body's target is left at the end of
// that reversed motion. A part that the body touches and that moves away
// from it, or along the face it touches, does not push it.
bool QV3DCollPushProbe(QV3DCollMover& mover, const QV3DAnimPoly& part, KrVector3& push);

// How deep either of the body's spheres, where the body is, cuts into the
// part at its current frame, and in out the unit direction straight out
// of it (GrSphereMeshDepth); 0 when they cut into nothing.
float QV3DCollPartDepth(const QV3DCollMover& mover, const QV3DAnimPoly& part, KrVector3& out);

// After a push or a carry: a body still cut into the part (a push along
// the part's motion does not clear a body the part meets at a slant, such
// as a rising deck's edge at a body's side) is moved straight out of it,
// through the level like any motion; when terrain stops that way out, the
// body goes out along the terrain instead, if that way is not mostly into
// it. True when the body is then clear of the part (a touch is clear);
// false when terrain holds it in the part's way: it is caught between the
// two.
bool QV3DCollFreeFromPart(QV3DCollDispatch& engine, QV3DCollMover& mover, const QV3DAnimPoly& part);

// Whether the body's upper sphere, where it is and on the way up to there
// from the lower sphere, is clear of every terrain the engine holds
// (ghosts and disabled terrains aside): the room a ducked player needs to
// stand up.
bool QV3DCollHeadRoom(const QV3DCollDispatch& engine, const QV3DCollMover& mover);

// A body that a moving part cannot push free, caught between the part and
// the level: the player's death is triggered at once (not as a fall).
// Other bodies are left alone.
void Crush(QV3DCollMover& mover);

// The player's damage for a hit while falling at the owner's vertical
// velocity: (vy / -2.5) cubed, truncated toward zero, below -5.0; else 0.
int QV3DCollFallingDamage(float velocityY);

// Operations kept beside the resolution that no pass of the game calls.

// Two bodies never block one another: always false.
bool QV3DCollMoverAgainstMover(const QV3DCollMover& mover, const QV3DCollMover& other);

// v reflected off the plane with unit normal n and scaled by f:
// f (v - 2 (v . n) n).
KrVector3 QV3DCollReflect(const KrVector3& v, const KrVector3& n, float f);

// The actor may be an obstacle: its identifier holds no "G" (a ghost). An
// actor without an identifier is no ghost.
bool QV3DCollNotGhost(const vx_actor* actor);

// The older carry: the motion of the part the body stands on, at the
// body's position, is added to the body's remaining move and rotation
// (applied after it), to be resolved with them. Nothing for a body that
// stands on no part.
void QV3DCollAddCarry(QV3DCollMover& mover);
