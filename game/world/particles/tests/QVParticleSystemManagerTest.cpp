// The particle systems of a level: made, loaded, placed and stopped by id,
// stepped newest first, deleted in the pass in which they finish, and
// loosed from actors the game objects free.
#include "game/world/particles/QVParticleSystemManager.h"

#include <gtest/gtest.h>

#include "engine/objdb/VxModel.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/particles/tests/ParticleTestSupport.h"

namespace {

using particletest::ParticleTest;

using QVParticleSystemManagerTest = ParticleTest;

// A system giving `births` particles of `life` passes each pass.
QVParticleSystem* Quiet(std::int32_t id, std::int32_t births, std::int32_t life)
{
    // CreateSystem puts each new system at the head of the list, so lookups by id meet it before
    // older systems of the same id; outside a level it gives null.
    QVParticleSystem* system = QVParticleSystemManager::CreateSystem(id);
    if (system == nullptr) return nullptr;
    QVParticleEmitter& e = system->GetEmitter();
    // With both extras at zero, each pass gives exactly this many births of exactly this many
    // passes of life, so the counts below need no random numbers.
    e.birthsBase = births;
    e.birthsExtra = 0;
    e.lifeBase = life;
    e.lifeExtra = 0;
    return system;
}

// Update is the scheduler's task; calling it with the one instance runs one pass without the
// scheduler.
void Pass() { QVParticleSystemManager::Update(&QVParticleSystemManager::Level()); }

TEST_F(QVParticleSystemManagerTest, InitAndDestroyAreJournalledAndNoSystemIsMadeOutsideALevel)
{
    // Before Init there is no list, so no system can be made.
    EXPECT_EQ(QVParticleSystemManager::CreateSystem(5), nullptr);
    QVParticleSystemManager::Init();
    QVParticleSystem* system = QVParticleSystemManager::CreateSystem(5);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetEmitter().id, 5);
    EXPECT_EQ(QVParticleSystemManager::SystemCount(), 1);
    // Destroy drops every system, whatever its state, together with the list, so the count falls
    // to zero and creation fails again.
    QVParticleSystemManager::Destroy();
    EXPECT_EQ(QVParticleSystemManager::SystemCount(), 0);
    EXPECT_EQ(QVParticleSystemManager::CreateSystem(5), nullptr);
    // Null systems and names are let be.
    EXPECT_FALSE(QVParticleSystemManager::LoadSystem(nullptr, "sparkle.pef"));
    QVParticleSystemManager::MoveSystem(nullptr, 1, 2, 3);
    // With no list, stopping an id finds no system and does nothing.
    QVParticleSystemManager::DestroySystem(5);
    const std::vector<std::string> lines = QVCallJournal::Lines();
    // Only Init and Destroy write to the journal; the calls on null and after Destroy add no
    // lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "QVParticleSystemManager::Init");
    EXPECT_EQ(lines[1], "QVParticleSystemManager::Destroy");
}

TEST_F(QVParticleSystemManagerTest, AStoppedSystemGoesInThePassItsLastParticleDies)
{
    QVParticleSystemManager::Init();
    QVParticleSystem* system = Quiet(7, 3, 2);
    Pass();
    ASSERT_EQ(system->GetEmitter().liveCount, 3);
    QVParticleSystemManager::DestroySystem(7);
    const int lives[] = {3, 3, 0};  // lives 1, 0, then dead
    // A stopped system gives no births, so the three particles only age while the system stays
    // listed.
    for (int pass = 0; pass < 2; ++pass) {
        Pass();
        ASSERT_EQ(QVParticleSystemManager::SystemCount(), 1) << pass;
        EXPECT_EQ(system->GetEmitter().liveCount, lives[pass]) << pass;
        EXPECT_EQ(system->GetEmitter().state, PARTICLE_STOPPING);
    }
    // The pass in which the last particle dies also finishes the system, and Update erases it
    // before stepping the next one.
    Pass();
    EXPECT_EQ(QVParticleSystemManager::SystemCount(), 0);
    EXPECT_EQ(QVParticleSystemManager::FindSystem(7), nullptr);
}

TEST_F(QVParticleSystemManagerTest, AStoppedSystemWithoutParticlesGoesInTheNextPass)
{
    QVParticleSystemManager::Init();
    // System 7 never gives birth, so once stopped it is empty and finishes in the first pass,
    // while 8 keeps emitting.
    Quiet(7, 0, 2);
    Quiet(8, 1, 2);
    QVParticleSystemManager::DestroySystem(7);
    Pass();
    EXPECT_EQ(QVParticleSystemManager::SystemCount(), 1);
    EXPECT_NE(QVParticleSystemManager::FindSystem(8), nullptr);
}

TEST_F(QVParticleSystemManagerTest, StoppingAnIdStopsOnlyItsNewestSystem)
{
    QVParticleSystemManager::Init();
    QVParticleSystem* older = Quiet(3, 1, 5);
    QVParticleSystem* newer = Quiet(3, 1, 5);
    // FindSystem walks from head to tail, so only the newer of the two systems of id 3 is stopped.
    QVParticleSystemManager::DestroySystem(3);
    EXPECT_EQ(newer->GetEmitter().state, PARTICLE_STOPPING);
    EXPECT_EQ(older->GetEmitter().state, PARTICLE_EMITTING);
    EXPECT_EQ(QVParticleSystemManager::FindSystem(3), newer);
    // An unknown id is ignored.
    QVParticleSystemManager::DestroySystem(99);
    // The newer system was stopped before it gave any birth, so this pass finishes it; the older
    // one gives birth to its single particle.
    Pass();
    EXPECT_EQ(QVParticleSystemManager::SystemCount(), 1);
    EXPECT_EQ(QVParticleSystemManager::FindSystem(3), older);
    EXPECT_EQ(older->GetEmitter().liveCount, 1);
}

TEST_F(QVParticleSystemManagerTest, ALoadedSystemMovedToAPointGivesBirthThere)
{
    // The relative name resolves in the scratch working folder.
    Write("sparkle.pef", particletest::SparkleText);
    QVParticleSystemManager::Init();
    QVParticleSystem* system = QVParticleSystemManager::CreateSystem(1);
    // Starting from stopping shows that a successful Read sets the system emitting again.
    system->GetEmitter().state = PARTICLE_STOPPING;
    ASSERT_TRUE(QVParticleSystemManager::LoadSystem(system, "sparkle.pef"));
    EXPECT_EQ(system->GetEmitter().state, PARTICLE_EMITTING);
    QVParticleSystemManager::MoveSystem(system, 11.0f, 0.6f, -5.0f);
    Pass();
    const QVParticleEmitter& e = system->GetEmitter();
    // The file's births base is 2 with an extra of 2, and the first pass is checked to give two or
    // three.
    ASSERT_GE(e.liveCount, 2);
    ASSERT_LE(e.liveCount, 3);
    // Each newborn starts at the emitter's position; its z is read from the actor's matrix, which
    // Apply sets.
    for (const QVParticle* p = e.liveList; p != nullptr; p = p->next) {
        EXPECT_EQ(p->position.x, 11.0f);
        EXPECT_EQ(p->position.y, 0.6f);
        EXPECT_EQ(p->actor->t.t.mat.m[3][2], -5.0f);
        // Upwards: elevation 1.2 to 1.55 radians.
        EXPECT_GT(p->velocity.y, 0.0f);
    }
    // Each following pass, the oldest rises and fades.
    const QVParticle* oldest = e.liveList;
    // Walks to the tail of the live list, which the test takes to be the oldest particle.
    while (oldest->next != nullptr)
        oldest = oldest->next;
    const float y = oldest->position.y;
    const int opacity = oldest->opacity;
    // The file's acceleration of -0.0005 per pass is small beside the upward speed, so y still
    // rises.
    Pass();
    EXPECT_GT(oldest->position.y, y);
    EXPECT_LT(oldest->opacity, opacity);
}

// A game object's actor freed under a system that follows it would leave
// the system reading freed memory on its next pass.
TEST_F(QVParticleSystemManagerTest, AGameObjectFreedUnderASystemLeavesItWhereItWas)
{
    QVParticleSystemManager::Init();
    vx_actor* objects = VxActorSearch(forum_->root, "/Globals/Objects");
    auto* object = new QVGameObject;
    // The model's single vertex at (4, 5, 6) is where the first pass places the system that
    // follows the object.
    object->model = VxModelAllocate("gem_copy", 1, 0);
    object->model->vertices[0].p = vx_vector3{{4, 5, 6}};
    object->pNode = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    object->pNode->identifier = VxResStrDup(object->pNode, "gem");
    object->pNode->t.type = VX_TRANSFORM_MATRIX34;
    VxMatrix34Identity(&object->pNode->t.t.mat);
    VxActorAdd(objects, object->pNode);
    vx_actor* part = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    part->identifier = VxResStrDup(part, "gem_part");
    VxActorAdd(object->pNode, part);
    object->pNode->model = object->model;

    // No births and emitting, so neither system ever finishes.
    QVParticleSystem* onObject = Quiet(1, 0, 1);
    onObject->GetEmitter().AttachToActor("gem");
    QVParticleSystem* onPart = Quiet(2, 0, 1);
    onPart->GetEmitter().AttachToActor("gem_part");
    // The depth-first search from the root also finds a child of the object.
    ASSERT_EQ(onPart->GetEmitter().attachedActor, part);
    Pass();
    EXPECT_EQ(onObject->GetEmitter().position.x, 4.0f);
    // Freeing the game object frees its actor and the actor's child, and both holds let go.
    delete object;
    EXPECT_EQ(onObject->GetEmitter().attachedActor, nullptr);
    EXPECT_EQ(onPart->GetEmitter().attachedActor, nullptr);
    // With no actor to follow, the system keeps the position of the last pass.
    Pass();
    EXPECT_EQ(onObject->GetEmitter().position.y, 5.0f);
}

}  // namespace
