#include "game/world/scene/QVLightManager.h"

#include <cmath>
#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/math/VxAngle.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "framework/KrForum.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVCallJournal.h"
#include "game/world/scene/ActorWalk.h"
#include "platform/CRuntime.h"

namespace {

// The one instance: the level's lights. Lifetime: the level.
QVLightManager levelLightManager;

constexpr const char* FlickerName = "5 20 .001";
constexpr const char* BlueName = "5 15 .001";
constexpr const char* RedName = "5 15 .002";
constexpr vx_uint32 Blue = 0x0000FF;
constexpr vx_uint32 Red = 0xFF0000;
constexpr double RandMax = 32767.0;

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

void Flicker(vx_actor* light)
{
    const double draw = crt::rand() / RandMax;
    if (QVLightManager::FlickerOff > draw)
        VxLightDisable(light);
    else
        VxLightEnable(light);
}

// Colours the light and turns it about its own Y axis.
void ColourAndTurn(vx_actor* light, vx_uint32 colour)
{
    if (auto* data = static_cast<vx_light*>(light->type_data); data != nullptr) data->colour = colour;
    // The placement as a matrix, whatever form it was held in, so that the
    // turn starts from where the light stands.
    vx_matrix34 m;
    VxTransformToMatrix34(&m, &light->t);
    light->t.type = VX_TRANSFORM_MATRIX34;
    light->t.t.mat = m;
    QVLightManager::PreRotate(light->t.t.mat, QVLightManager::AngleOfDegrees(QVLightManager::TurnDegrees), 1);
}

}  // namespace

QVLightManager& QVLightManager::Level() { return levelLightManager; }

vx_angle QVLightManager::AngleOfDegrees(double degrees)
{
    return static_cast<vx_angle>(static_cast<long long>(std::trunc(degrees * AngleUnitsPerDegree)));
}

void QVLightManager::PreRotate(vx_matrix34& m, vx_angle angle, int mode)
{
    const auto c = static_cast<vx_scalar>(VxAngleCos(angle));
    const auto s = static_cast<vx_scalar>(VxAngleSin(angle));
    // The two rows the turn mixes: (first, second) := (c first + s second,
    // -s first + c second); about Y the sign of s is the other way round.
    int first = 0, second = 0;
    vx_scalar sign = 1.0f;
    switch (mode) {
    case 0: first = 1, second = 2; break;
    case 1: first = 0, second = 2, sign = -1.0f; break;
    case 2: first = 0, second = 1; break;
    default: return;
    }
    for (int k = 0; k < 3; ++k) {
        const vx_scalar a = m.m[first][k];
        const vx_scalar b = m.m[second][k];
        m.m[first][k] = c * a + sign * s * b;
        m.m[second][k] = -sign * s * a + c * b;
    }
}

void QVLightManager::Init()
{
    QVCallJournal::Write("QVLightManager::Init");
    levelLightManager.Release();
    // Without a 3D forum there is no level to light.
    vx_actor* root = kr3dExistingForum() != nullptr ? KrForum::currentForum() : nullptr;
    if (root != nullptr) levelLightManager.Collect(root);
    krTrace("There are %i Lights\n", levelLightManager.lightCount);
    if (levelLightManager.lightCount == 0) return;
    if (KrSched* sched = Scheduler(); sched != nullptr && krTheActorPhase != nullptr)
        sched->insertFunc(krTheActorPhase, &QVLightManager::Update, &levelLightManager, &levelLightManager, 1, 1,
                          nullptr);
}

void QVLightManager::Destroy()
{
    QVCallJournal::Write("QVLightManager::Destroy");
    levelLightManager.Release();
}

void QVLightManager::Release()
{
    if (KrSched* sched = Scheduler(); sched != nullptr) sched->remove(this);
    for (QVActorHold& light : lights)
        light.LetGo();
    lightCount = 0;
}

void QVLightManager::Collect(vx_actor* below)
{
    VisitBelowChildrenFirst(below, [this](vx_actor* actor) {
        if (actor->type != VX_ACTOR_LIGHT) return;
        if (lightCount < MaxLights)
            lights[lightCount++] = actor;
        else
            VxWarning("Maximum light limit reached.");
    });
}

int QVLightManager::GetLights(vx_actor** out, int max)
{
    int n = 0;
    for (int i = 0; i < levelLightManager.lightCount && n < max; ++i)
        if (levelLightManager.lights[i] != nullptr) out[n++] = levelLightManager.lights[i];
    return n;
}

int QVLightManager::LightCount() { return levelLightManager.lightCount; }

void QVLightManager::Update(void* manager) { static_cast<QVLightManager*>(manager)->Step(); }

void QVLightManager::Step()
{
    for (int i = 0; i < lightCount; ++i) {
        // A light freed or unlinked since the level load let go.
        vx_actor* light = lights[i];
        if (light == nullptr) continue;
        const char* name = light->identifier;
        if (name == nullptr) continue;
        if (std::strcmp(name, FlickerName) == 0)
            Flicker(light);
        else if (std::strcmp(name, BlueName) == 0)
            ColourAndTurn(light, Blue);
        else if (std::strcmp(name, RedName) == 0)
            ColourAndTurn(light, Red);
    }
}
