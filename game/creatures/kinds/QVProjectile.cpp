#include "game/creatures/kinds/QVProjectile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/math/VxVector.h"
#include "framework/steer/KrMass.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/CreatureModel.h"
#include "game/media/QVMediaLoader.h"
#include "game/world/collision/Grf.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/particles/QVParticleSystemManager.h"

namespace {

// The size the collision body is made with, as a creature's; Start gives
// it the height offset as its radius.
constexpr float BodySize = 1.6f;
constexpr auto BulletKind = static_cast<GameObjID>(40);

std::vector<QVProjectile*>& Live()
{
    static std::vector<QVProjectile*> live;
    return live;
}

// The textures, materials and models of each bullet model, loaded once
// for every bullet that shows it. A bullet's own loader then finds them
// registered and borrows them, loading only the bullet's actors; were the
// first bullet's loader to own them, they would go with that bullet while
// the others still showed them.
struct SharedMedia {
    std::string base;
    QVMediaLoader* loader;
    int users;
};

std::vector<SharedMedia>& Shared()
{
    static std::vector<SharedMedia> shared;
    return shared;
}

void UseSharedMedia(const std::string& base)
{
    for (SharedMedia& media : Shared())
        if (media.base == base) {
            ++media.users;
            return;
        }
    auto* loader = new QVMediaLoader;
    loader->LoadMediaList(creaturemodel::SharedMediaList(base).c_str(), nullptr);
    Shared().push_back({base, loader, 1});
}

void ReleaseSharedMedia(const std::string& base)
{
    auto& shared = Shared();
    for (auto media = shared.begin(); media != shared.end(); ++media) {
        if (media->base != base) continue;
        if (--media->users > 0) return;
        delete media->loader;
        shared.erase(media);
        return;
    }
}

void FlightTask(void* projectile) { QVProjectile::Tick(static_cast<QVProjectile*>(projectile)); }
void BulletTask(void* bullet) { Bullet::Tick(static_cast<Bullet*>(bullet)); }

vx_vector3 Vx(const KrVector3& v)
{
    vx_vector3 out;
    krVector3ToVx(out, v);
    return out;
}

}  // namespace

QVProjectile::QVProjectile(GameObjID id) : HobbinsBeing(id), vehicle(&position, &orientation, &up, 0)
{
    vehicle.steerTask.mode = 4;
    collisionBody = new QV3DCollMover(&position, &vehicle.velocity, &orientation, BodySize, this);
    Live().push_back(this);
}

QVProjectile::~QVProjectile()
{
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    krUnscheduleTasks(this);
    delete collisionBody;
    collisionBody = nullptr;
}

void QVProjectile::Start()
{
    krScheduleActorTask(&FlightTask, this);
    scale = 1.0f;
    position.y += heightOffset;
    startPosition = position;
    if (collisionBody != nullptr) {
        collisionBody->SetRadius(heightOffset);
        collisionBody->SyncFromOwner();
    }
}

void QVProjectile::LoadModel(int, const char*) { Start(); }

void QVProjectile::Tick(QVProjectile* p)
{
    if (posOfHero != nullptr && posOfHero->position != nullptr) {
        p->directionToPlayer = *posOfHero->position - p->position;
        p->distanceToPlayer = p->directionToPlayer.normalize();
    }
    if (p->flightSteps < MaxFlightSteps) ++p->flightSteps;
    HobbVehicle::Update(&p->vehicle);
}

void QVProjectile::DestroyAll()
{
    // Each deletion takes itself off the list.
    while (!Live().empty())
        delete Live().back();
}

int QVProjectile::LiveCount() { return static_cast<int>(Live().size()); }

Bullet::Bullet() : QVProjectile(BulletKind), critter(&vehicle), mediaLoader(new QVMediaLoader)
{
    vehicle.topSpeed = 5.5f;
    vehicle.maxTurn = 0.05f;
}

Bullet::~Bullet()
{
    delete collisionBody;
    collisionBody = nullptr;
    krUnscheduleTasks(this);
    // The loader takes the model's actor out of the world with it, through
    // the gate: a particle system a script hung on it (by its name) lets go
    // of it first. The model itself goes with the last bullet that shows
    // it.
    delete mediaLoader;
    mediaLoader = nullptr;
    modelActor = nullptr;
    if (!mediaBase.empty()) ReleaseSharedMedia(mediaBase);
}

void Bullet::LoadModel(int, const char* name)
{
    if (!mediaBase.empty()) ReleaseSharedMedia(mediaBase);
    mediaBase = creaturemodel::BaseName(name, DefaultModel);
    UseSharedMedia(mediaBase);
    modelActor = creaturemodel::LoadModelActor(*mediaLoader, creaturemodel::MediaList(mediaBase));
    creaturemodel::SetActorMatrix(modelActor, creaturemodel::Translation(position));
    Start();
    critter.ComputeTurnLimits();
    krScheduleActorTask(&BulletTask, this);
}

void Bullet::Tick(Bullet* b)
{
    creaturemodel::SetActorMatrix(b->modelActor, creaturemodel::Pose(b->orientation, b->position));
    QVProjectile::Tick(b);
    if (b->HitsPlayer()) {
        // A super person takes no damage, but the bullet still goes.
        if (theHero != nullptr) theHero->TakeDamage(b->damage);
        delete b;
        return;
    }
    const QV3DCollMover* body = b->collisionBody;
    if (body != nullptr && (body->contactPoly != nullptr || body->contactTerrainActor != nullptr)) delete b;
}

bool Bullet::HitsPlayer() const
{
    if (posOfHero == nullptr || posOfHero->position == nullptr) return false;
    const KrVector3& hero = *posOfHero->position;
    const KrVector3 half(0.0f, PlayerLineHalf, 0.0f);
    const KrVector3 below = hero - half;
    const KrVector3 behind = position - launch;
    vx_vector3 onPlayer;
    vx_vector3 onFlight;
    float mua = 0.0f;
    float mub = 0.0f;
    float segmentDistance = 0.0f;
    if (!GrClosestPointsOnLines(Vx(below), Vx(hero + half), Vx(position), Vx(behind), onPlayer, onFlight, mua, mub,
                                segmentDistance))
        return false;
    // The whole lines, not the segments that define them: a bullet on
    // course hits however far it still is from the player. The points are
    // taken at the line parameters, which holding them within the
    // segments leaves as they are.
    const KrVector3 a = below + (half * 2.0f) * mua;
    const KrVector3 b = position + (behind - position) * mub;
    return (a - b).length() < HitDistance;
}
