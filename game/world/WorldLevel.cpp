/*
 * Builds a level's world as one WorldLevel whose members each start one subsystem in their
 * constructor and stop it in their destructor. C++ builds members in their declaration order, not
 * the order of the initializer list, and destroys them in reverse, so that declaration fixes both
 * the load sequence and the teardown sequence. Begin ends any current level before creating the
 * next, Current exposes it, and End clears the pointer before deleting. Loading steps announce
 * themselves through Say, which journals the text and prints it on the status line.
 */
#include "game/world/WorldLevel.h"

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/QvLevelMap.h"
#include "game/ui/QVSelector.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/anim/QV3DAnimPreLoader.h"
#include "game/world/effects/AnimatedTextureSet.h"
#include "game/world/effects/QVPreLight.h"
#include "game/world/effects/QVScheduler.h"
#include "game/world/effects/QVWave.h"
#include "game/world/logic/PowerUpMap.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/logic/QVLadder.h"
#include "game/world/particles/QVParticleSystemManager.h"
#include "game/world/render/Fixelem.h"
#include "game/world/render/QVLensFlare.h"
#include "game/world/scene/CntrlpanMap.h"
#include "game/world/scene/QVFlowField.h"
#include "game/world/scene/QVLightManager.h"
#include "platform/Clock.h"

namespace {

// The current level's world. Lifetime: the level. A plain pointer: a
// process that exits mid-level leaves it, as the parts' own records go
// with the process in no set order.
WorldLevel* g_level = nullptr;

// A progress text of the load on the status line.
void Say(const char* text)
{
    QVCallJournal::Write("status %s", text);
    Status.Print("%s", text);
}

}  // namespace

// Ending first tears down every subsystem of the old level before any constructor of the new one
// runs; if a constructor throws, g_level stays null.
void WorldLevel::Begin(QvLevelMap& map, const WorldLevelSteps& steps)
{
    End();
    g_level = new WorldLevel(map, steps);
}

void WorldLevel::End()
{
    // Null while it goes: nothing reaches a record half torn down.
    WorldLevel* level = g_level;
    g_level = nullptr;
    delete level;
}

// Null between End and the next Begin, and before the first one.
WorldLevel* WorldLevel::Current() { return g_level; }

vx_actor* WorldLevel::FixedElementActor() const
{
    // Null when the holder has no Fixelem.
    const Fixelem* fixelem = fixedElement.holder.fixelem;
    return fixelem != nullptr ? fixelem->GetActor() : nullptr;
}

// This list names the members for readability; the real construction order is the declaration
// order in the class.
WorldLevel::WorldLevel(QvLevelMap& map, const WorldLevelSteps& steps)
    : selector(),
      fixedElement(map, steps),
      controlPanel(map),
      animPreLoader(),
      animDispatch(map),
      lights(),
      powerUps(map),
      waves(),
      animatedTextures(map),
      objectsAndLight(map),
      builtLevel(map.GetLevel()),
      followCam(map.ReadFollowCam())
{}

// Defaulted: members go in reverse declaration order, each destructor undoing its own step.
WorldLevel::~WorldLevel() = default;

// The objects taken out of play in a pass go at its end, after whatever
// used them in it; what held their actors let go as they left the tree.
WorldLevel::OutOfPlay::OutOfPlay()
{
    // Registers EndOfPass in the end-of-frame phase only when a title with a scheduler and that
    // phase both exist; otherwise nothing is scheduled and scheduled stays false.
    if (KrSched* sched = theTitle != nullptr ? theTitle->scheduler : nullptr;
        sched != nullptr && krTheEndFramePhase != nullptr) {
        sched->insertFunc(krTheEndFramePhase, &OutOfPlay::EndOfPass, this, this, 1, 1, nullptr);
        scheduled = true;
    }
}

WorldLevel::OutOfPlay::~OutOfPlay()
{
    // Removes only what it registered, keyed by the same this pointer, and is skipped when the
    // title or its scheduler is already gone.
    if (scheduled && theTitle != nullptr && theTitle->scheduler != nullptr) theTitle->scheduler->remove(this);
}

void WorldLevel::OutOfPlay::EndOfPass(void*)
{
    // Frees the objects taken out of play during this pass, and only when some are waiting.
    if (GameObjs.LeavingCount() > 0) GameObjs.FreeLeaving();
}

WorldLevel::Selector::Selector()
{
    Say("Initializing Game Level");
    levelSelector.Init();
}
WorldLevel::Selector::~Selector() { levelSelector.Clear(); }

WorldLevel::FixedElement::FixedElement(QvLevelMap& map, const WorldLevelSteps& steps)
{
    Say("Initializing Fixelem");
    LoadLevelFixelem(holder, map);
    // The optional hook runs right after the fixed elements load, before this constructor returns
    // and the next member is built.
    if (steps.afterFixedElement != nullptr) steps.afterFixedElement();
}
WorldLevel::FixedElement::~FixedElement() { UnloadLevelFixelem(holder); }

WorldLevel::ControlPanel::ControlPanel(QvLevelMap& map) { CntrlpanMap::Load(&map); }
WorldLevel::ControlPanel::~ControlPanel() { CntrlpanMap::Clear(); }

WorldLevel::AnimPreLoader::AnimPreLoader()
{
    Say("Initializing Animation PreLoader");
    levelAnimPreLoader.Preload();
}
WorldLevel::AnimPreLoader::~AnimPreLoader() { levelAnimPreLoader.Clear(); }

WorldLevel::AnimDispatch::AnimDispatch(QvLevelMap& map) { levelAnimDispatch.Load(&map); }
WorldLevel::AnimDispatch::~AnimDispatch() { levelAnimDispatch.Clear(); }

WorldLevel::Lights::Lights() { QVLightManager::Init(); }
WorldLevel::Lights::~Lights() { QVLightManager::Destroy(); }

WorldLevel::LevelPowerUps::LevelPowerUps(QvLevelMap& map)
{
    Say("Initializing Powerups");
    // Owned by a unique_ptr, so the defaulted destructor deletes the power-up map along with the
    // level.
    this->map = std::make_unique<PowerUpMap>(&map);
}
WorldLevel::LevelPowerUps::~LevelPowerUps() = default;

WorldLevel::Waves::Waves()
{
    Say("Initializing Waves");
    QVWave::Init();
}
WorldLevel::Waves::~Waves() { QVWave::Destroy(); }

WorldLevel::AnimatedTextures::AnimatedTextures(QvLevelMap& map)
{
    Say("Initializing Animated Textures");
    AnimatedTextureSet::Load(&map);
}
WorldLevel::AnimatedTextures::~AnimatedTextures() { AnimatedTextureSet::Clear(); }

WorldLevel::ObjectsAndLight::ObjectsAndLight(QvLevelMap& map)
{
    Say("Loading GameObjects");
    GameObjs.LoadingLevel();
    // timeGetTime counts milliseconds, so the difference divided by 1000 gives seconds, e.g. 1500
    // prints 1.500000; the unsigned subtraction stays right across one wrap of the counter.
    const win32::DWORD prelightStart = win32::timeGetTime();
    QVPreLight::PrelightLevel(&map);
    krTrace("PreLight loadtime: %f seconds.\n", static_cast<double>(win32::timeGetTime() - prelightStart) / 1000.0);
}

WorldLevel::LensFlares::LensFlares()
{
    Say("Initializing Lens Flares");
    QVLensFlare::Init();
}
WorldLevel::LensFlares::~LensFlares() { QVLensFlare::Destroy(); }

WorldLevel::Ladders::Ladders()
{
    Say("Initializing Ladders");
    QVLadder::Init();
}
WorldLevel::Ladders::~Ladders() { QVLadder::Destroy(); }

// The particle systems, flow field and scheduled effects start without a status text.
WorldLevel::ParticleSystems::ParticleSystems() { QVParticleSystemManager::Init(); }
WorldLevel::ParticleSystems::~ParticleSystems() { QVParticleSystemManager::Destroy(); }

WorldLevel::FlowField::FlowField() { QVFlowField::Init(); }
WorldLevel::FlowField::~FlowField() { QVFlowField::Clear(); }

WorldLevel::ScheduledEffects::ScheduledEffects() { QVScheduler::Init(); }
WorldLevel::ScheduledEffects::~ScheduledEffects() { QVScheduler::Destroy(); }
