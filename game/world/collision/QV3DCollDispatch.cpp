#include "game/world/collision/QV3DCollDispatch.h"

#include <algorithm>

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/QVCallJournal.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollDevice.h"
#include "game/world/collision/QV3DCollMoveSphere.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/collision/QV3DCollTerrain.h"

QV3DCollDispatch* processCollDispatch = nullptr;

const KrVector3 QV3DCollDispatch::Up{0.0f, 1.0f, 0.0f};
const KrVector3 QV3DCollDispatch::Zero{0.0f, 0.0f, 0.0f};

namespace {

QV3DCollServices services;
QV3DCollTestServices testServices;

// Every engine that exists, so that a body being destroyed can leave them
// all (tests make engines of their own beside the game's). Never destroyed:
// bodies held by other globals leave it from their destructors at the
// process's end, in whatever order those run.
std::vector<QV3DCollDispatch*>& Engines()
{
    static auto* engines = new std::vector<QV3DCollDispatch*>;
    return *engines;
}

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

}  // namespace

void QV3DCollDispatch::SetServices(const QV3DCollServices* given)
{
    services = given != nullptr ? *given : QV3DCollServices{};
}

const QV3DCollServices& QV3DCollDispatch::Services() { return services; }

void QV3DCollDispatch::SetTestServices(const QV3DCollTestServices* given)
{
    testServices = given != nullptr ? *given : QV3DCollTestServices{};
}

const QV3DCollTestServices& QV3DCollDispatch::TestServices() { return testServices; }

QV3DCollDispatch::QV3DCollDispatch()
{
    QVCallJournal::Write("QV3DCollDispatch::QV3DCollDispatch");
    Engines().push_back(this);
    if (KrSched* sched = Scheduler(); sched != nullptr && krTheCollisionPhase != nullptr)
        sched->insertFunc(krTheCollisionPhase, &CollisionPass, this, this, 1, 1, nullptr);
}

QV3DCollDispatch::~QV3DCollDispatch()
{
    QVCallJournal::Write("QV3DCollDispatch::~QV3DCollDispatch");
    if (KrSched* sched = Scheduler(); sched != nullptr) sched->remove(this);
    auto& engines = Engines();
    engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
    // The shutdown resets first; terrains made since are still ours.
    for (QV3DCollTerrain* terrain : terrains)
        delete terrain;
}

void QV3DCollDispatch::Reset()
{
    QVCallJournal::Write("QV3DCollDispatch::Reset");
    devices.clear();
    for (QV3DCollTerrain* terrain : terrains)
        delete terrain;
    terrains.clear();
    // The bodies stay with their beings.
    movers.clear();
    looseParts.clear();
}

void QV3DCollDispatch::AddDevice(QV3DCollDevice* device)
{
    if (device != nullptr) devices.push_back(device);
}

void QV3DCollDispatch::AddTerrain(QV3DCollTerrain* terrain)
{
    if (terrain != nullptr) terrains.push_back(terrain);
}

void QV3DCollDispatch::AddLooseParts(const std::vector<QV3DAnimPoly*>* parts)
{
    if (parts != nullptr) looseParts.push_back(parts);
}

const std::vector<QV3DAnimPoly*>& QV3DCollDispatch::PartGroupAt(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    if (i < devices.size()) return devices[i]->CollidableParts();
    return *looseParts.at(i - devices.size());
}

void QV3DCollDispatch::AddMover(QV3DCollMover* mover)
{
    QVCallJournal::Write("QV3DCollDispatch::AddMover%s", mover ? "" : " (null)");
    if (mover != nullptr) movers.push_back(mover);
}

void QV3DCollDispatch::RemoveDevice(QV3DCollDevice* device)
{
    devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
}

void QV3DCollDispatch::RemoveMover(QV3DCollMover* mover)
{
    movers.erase(std::remove(movers.begin(), movers.end(), mover), movers.end());
}

void QV3DCollDispatch::ForgetMover(QV3DCollMover* mover)
{
    for (QV3DCollDispatch* engine : Engines())
        engine->RemoveMover(mover);
}

void QV3DCollDispatch::CollisionPass(void* engine) { static_cast<QV3DCollDispatch*>(engine)->RunPass(); }

void QV3DCollDispatch::RunPass()
{
    if (testServices.tickAnimations != nullptr) testServices.tickAnimations();
    for (std::size_t i = 0; i < movers.size(); ++i) {
        QV3DAnimPoly* part = movers[i]->standingPoly;
        if (part != nullptr && part->stopped == 0) part->Carry(*movers[i]);
    }
    for (std::size_t i = 0; i < devices.size(); ++i)
        devices[i]->CollisionTick();
    for (const std::vector<QV3DAnimPoly*>* group : looseParts)
        for (QV3DAnimPoly* part : *group)
            if (part != nullptr && part->collidable != 0 && part->stopped == 0) part->Push(*this);
    for (std::size_t i = 0; i < movers.size(); ++i)
        Resolve(*movers[i]);
}

void QV3DCollDispatch::Resolve(QV3DCollMover& mover)
{
    const KrVector3 wanted = mover.ownerPosition != nullptr ? *mover.ownerPosition : mover.position;
    const KrRotation turned = mover.ownerOrientation != nullptr ? *mover.ownerOrientation : mover.orientation;

    // The rotation that, applied after the body's orientation, gives the
    // owner's.
    KrRotation inverse = mover.orientation;
    inverse.invert();
    const KrRotation delta = inverse * turned;

    mover.standingPoly = nullptr;
    mover.standingTerrain = nullptr;
    mover.collided = false;
    Move(*this, mover, wanted - mover.position, delta);

    // A body that met nothing ends exactly where its owner put it: the
    // position and orientation rebuilt from the move and the rotation
    // delta would differ from the owner's in the last bits, and a being
    // standing still would drift.
    if (!mover.collided) {
        mover.SetPosition(wanted);
        mover.orientation = turned;
    }
    if (mover.ownerPosition != nullptr) *mover.ownerPosition = mover.position;
    if (mover.ownerOrientation != nullptr) *mover.ownerOrientation = mover.orientation;

    // The sweeps clear the player's head-room flag when the upper sphere
    // meets something and only a device's sweep sets it again: a level
    // without devices would keep a ducked player down for good, and a
    // sweep finds nothing the sphere already sits in. So the flag ends
    // each pass saying whether the upper sphere, where the body now is,
    // is clear of the terrain.
    if (mover.IsPlayers() && services.setPlayerOKToStandUp != nullptr)
        services.setPlayerOKToStandUp(QV3DCollHeadRoom(*this, mover));
}
