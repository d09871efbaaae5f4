/*
 * Builds and drives a test wedge made of an engine actor, a vehicle and an optional model and
 * collision body. The constructor always makes the actor; a non-bare wedge also loads its model,
 * sets its limits and pose and makes a body that points into the wedge's own fields. Tick adds a
 * random local force when driven, then SyncActor writes the pose into the actor as a quaternion,
 * and ReadActor converts it back.
 */
#include "game/creatures/kinds/Wedge.h"

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/math/KrTransform.h"
#include "game/creatures/kinds/CreatureModel.h"
#include "game/creatures/kinds/OwnModel.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"

namespace {

// Where a driven wedge starts, and how it is turned.
const KrVector3 StartPosition(121.561f, -2.76256f, 207.487f);
// A turn about the y axis only: its x and z parts are 0.
const KrRotation StartOrientation(0.0f, 0.331319f, 0.0f, 0.943519f);

// Unit up, side and forward scaled: mostly on forward, one draw back.
constexpr float Lift = 2.0f;
constexpr float Drop = -2.0f;
constexpr float Nudge = 0.4f;
constexpr float Back = -4.0f;
constexpr float Creep = 0.1f;
constexpr float Thrust = 3.0f;

}  // namespace

Wedge::Wedge() : Wedge(1) {}

Wedge::Wedge(int bare) : vehicle(&position, &orientation, &scale, 1)
{
    // The actor is made even for a bare wedge, under the creatures group when that group exists.
    actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    if (actor != nullptr) {
        if (vx_actor* group = creaturemodel::CreaturesGroup()) VxActorAdd(group, actor);
        actor->identifier = VxResStrDup(actor, "NULL");
    }
    // A bare wedge ends here, with mode 0 (still), no model and no collision body, so Tick only
    // syncs the actor.
    if (bare != 0) return;

    {
        // What fails with the model names its file; a model the engine
        // refused is not shown.
        const VxDiagFileScope reading(ModelFile);
        model = VxModelLoad(ModelFile);
        // If registration fails, the model is dropped and the actor is shown without one.
        if (model != nullptr && !holds.RegisterOrDrop(model)) model = nullptr;
    }
    if (actor != nullptr) {
        actor->model = model;
        actor->identifier = VxResStrDup(actor, "Wedge");
    }
    mode = Driven;
    vehicle.maxSpeed = MaxSpeed;
    vehicle.maxForce = MaxForce;
    if (actor != nullptr) {
        actor->t.type = VX_TRANSFORM_MATRIX34;
        ScaleMatrixAxes(actor->t.t.mat.m, ActorScale, ActorScale, ActorScale);
    }
    orientation = StartOrientation;
    position = StartPosition;
    SyncActor();
    // The body holds pointers to position, velocity and orientation, so it is made last, once
    // these hold their start values, and must be deleted before the wedge goes.
    collisionBody = new QV3DCollMover(&position, &vehicle.velocity, &orientation, BodySize, nullptr);
}

Wedge::~Wedge()
{
    // The body goes first: the collision engine must not write through
    // its pointers into a wedge that is gone.
    delete collisionBody;
    collisionBody = nullptr;
    // The wedge has no material of its own, so none is handed over to be freed.
    vx_material* noMaterial = nullptr;
    creaturemodel::FreeOwnModel(actor, model, noMaterial, holds);
}

void Wedge::Tick()
{
    if (mode == Driven) {
        // Draws 0 to 14: 0 to 5 push once each; 14 thrusts forward; 6 to 13, eight of the fifteen,
        // creep and thrust together. That makes ten forward draws and one back draw.
        switch (crt::rand() % ForceCount) {
        case 0: vehicle.applyLocalSteering(krUpAxis * Lift); break;
        case 1: vehicle.applyLocalSteering(krUpAxis * Drop); break;
        case 2: vehicle.applyLocalSteering(krSideAxis * Lift); break;
        case 3: vehicle.applyLocalSteering(krSideAxis * Drop); break;
        case 4: vehicle.applyLocalSteering(krForwardAxis * Nudge); break;
        case 5: vehicle.applyLocalSteering(krForwardAxis * Back); break;
        case 14: vehicle.applyLocalSteering(krForwardAxis * Thrust); break;
        default:
            vehicle.applyLocalSteering(krForwardAxis * Creep);
            vehicle.applyLocalSteering(krForwardAxis * Thrust);
            break;
        }
    }
    // The sync runs for still wedges too, so motion from the vehicle's own update still reaches
    // the actor.
    SyncActor();
}

void Wedge::SyncActor()
{
    if (actor == nullptr) return;
    actor->t.type = VX_TRANSFORM_QUAT;
    actor->t.t.quat.q = vx_quat{orientation.x, orientation.y, orientation.z, orientation.w};
    actor->t.t.quat.t = vx_vector3{{position.x, position.y, position.z}};
}

void Wedge::ReadActor(KrVector3& outPosition, KrRotation& outOrientation) const
{
    if (actor == nullptr) return;
    vx_transform pose{};
    pose.type = VX_TRANSFORM_QUAT;
    // The engine converts whatever form the actor holds into quaternion form. Without an actor,
    // the function returns before this, leaving both outputs as they were.
    VxTransformToTransform(&pose, &actor->t);
    const vx_quat& q = pose.t.quat.q;
    outOrientation = KrRotation(q.x, q.y, q.z, q.w);
    const vx_vector3& t = pose.t.quat.t;
    outPosition = KrVector3(t.v[0], t.v[1], t.v[2]);
}
