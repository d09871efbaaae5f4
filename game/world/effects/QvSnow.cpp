#include "game/world/effects/QvSnow.h"

#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModelPrep.h"
#include "framework/math/KrVector.h"
#include "game/base/PlayerPlace.h"
#include "game/world/scene/QVLightManager.h"

namespace {

// The one snow of the game. Lifetime: the level (a level's effect, from its Init to its
// Destroy).
QvSnow levelSnow;

constexpr vx_uint32 FlakeMaterialFlags = 0x1000;

KrVector3 HeroPosition()
{
    KrVector3 position(0.0f, 0.0f, 0.0f);
    PlayerPlace::Get(position);
    return position;
}

}  // namespace

QvSnow& QvSnow::Level() { return levelSnow; }

QvSnow::~QvSnow() = default;

void QvSnow::Init()
{
    Destroy();
    if (!flakes.LoadMaterial()) {
        // No snow: what did load goes again, so that nothing is left held.
        flakes.Destroy();
        return;
    }
    flakes.Material()->flags = FlakeMaterialFlags;
    flakes.AddMaterial();
    flakes.Build([this](vx_actor* flake) { Place(flake); });
    flakes.Schedule(&QvSnow::Update, this);
}

// Round the player: x and z within the reach on either side, y up to the
// reach above. The draws come in the order r1, r2, r3, r4 (x's side),
// r5 (z's side).
void QvSnow::Place(vx_actor* flake) const
{
    const KrVector3 hero = HeroPosition();
    const double r1 = SpritePool::Draw(), r2 = SpritePool::Draw(), r3 = SpritePool::Draw(), r4 = SpritePool::Draw();
    const double x = r4 >= 0.5 ? hero.x - Reach * r1 : hero.x + Reach * r1;
    const double y = hero.y + Reach * r2;
    const double r5 = SpritePool::Draw();
    const double z = r5 >= 0.5 ? hero.z - Reach * r3 : hero.z + Reach * r3;
    vx_matrix34& m = flake->t.t.mat;
    VxMatrix34Identity(&m);
    m.m[3][0] = static_cast<vx_scalar>(x);
    m.m[3][1] = static_cast<vx_scalar>(y);
    m.m[3][2] = static_cast<vx_scalar>(z);
    if (flake->model != nullptr) VxModelUpdate(flake->model, VX_MODEL_UPDATE_ALL);
}

void QvSnow::Update(void* snow) { static_cast<QvSnow*>(snow)->Step(); }

void QvSnow::Step()
{
    if (!flakes.StepDue()) return;
    const KrVector3 hero = HeroPosition();
    for (int i = 0; i < FlakeCount; ++i) {
        vx_actor* flake = flakes.Sprite(i);
        if (flake == nullptr) continue;
        vx_matrix34& m = flake->t.t.mat;
        const KrVector3 away(m.m[3][0] - hero.x, m.m[3][1] - hero.y, m.m[3][2] - hero.z);
        if (away.approxLength() > Reach) Place(flake);
        QVLightManager::PreRotate(m, TurnPerStep, 0);
        QVLightManager::PreRotate(m, TurnPerStep, 2);
        m.m[3][1] -= FallPerStep;
    }
}

void QvSnow::Destroy() { flakes.Destroy(); }
