// A small world for the tests of the creature kinds' bases and the
// projectiles: the engine begun with the 3D forum (whose
// "/Globals/Creatures" takes the models), a scheduler with the standard
// phases, a collision engine, the player (a FollowCam, so that hits and
// bites reach its statistics), a frame clock and a frozen millisecond
// clock the test advances.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/objdb/VxObjDb.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "game/base/QVStatus.h"
#include "game/creatures/CreatureClock.h"
#include "game/creatures/CreatureSetup.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVProjectile.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "platform/backend/HeadlessBackend.h"

namespace creaturetest {

// A BEAST record's set-up, its texts as given (each shorter than
// CreatureSetup::TextMax).
inline CreatureSetup Setup(float x, float y, float z, const char* animation, const char* model, float separate,
                           float collision, KrPath* path, const char* mode, const char* identifier)
{
    CreatureSetup setup;
    setup.x = x;
    setup.y = y;
    setup.z = z;
    std::strncpy(setup.animation, animation, CreatureSetup::TextMax);
    std::strncpy(setup.model, model, CreatureSetup::TextMax);
    setup.separate = separate;
    setup.collision = collision;
    setup.path = path;
    std::strncpy(setup.mode, mode, CreatureSetup::TextMax);
    std::strncpy(setup.identifier, identifier, CreatureSetup::TextMax);
    return setup;
}

inline std::uint32_t& Frame()
{
    static std::uint32_t frame = 0;
    return frame;
}

class CreatureWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(VxBegin(), VX_OK);
        kr3dInstallForums();
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
        savedEngine_ = processCollDispatch;
        engine_ = new QV3DCollDispatch;
        processCollDispatch = engine_;
        Status.SetRecorder([](const char*) {});
        Frame() = 100;
        CreatureClockServices clock;
        clock.frameCount = [] { return Frame(); };
        CreatureClock::SetServices(&clock);
        platform::headless::SetClockStep(0);
        hero_ = new FollowCam({0, 0, 0}, {0, 0, 0, 1}, 0, 3, 1000, 1, 10, 0.5f, 0, 0.9f, 0.1f, 0, 2, 4, 2, 3, {0, 1, 0},
                              2, 1, 0, 1.5f, 3, 1.1f, 1, 0);
    }
    void TearDown() override
    {
        QVProjectile::DestroyAll();
        delete hero_;
        platform::headless::SetClockStep(1000);
        CreatureClock::SetServices(nullptr);
        Status.SetRecorder(nullptr);
        delete engine_;
        processCollDispatch = savedEngine_;
        theTitle = nullptr;
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        VxEnd();
    }
    // The items of the game-logic phase tagged with the object.
    int Tasks(const void* tag) const
    {
        int n = 0;
        for (KrSchedItem* i = krTheActorPhase->next; i; i = i->next)
            if (i->tag == tag) ++n;
        return n;
    }
    // One pass of the game logic and the collision, then the next frame.
    void Pass()
    {
        sched_.runPhase(krTheActorPhase);
        engine_->RunPass();
        ++Frame();
    }
    // The "/Globals/Creatures" group of the forum.
    static vx_actor* Creatures()
    {
        Kr3dForum* forum = kr3dExistingForum();
        return forum != nullptr ? forum->creatures : nullptr;
    }

    KrSched sched_{6, 64};
    KrTitleEnv title_{};
    QV3DCollDispatch* engine_ = nullptr;
    QV3DCollDispatch* savedEngine_ = nullptr;
    FollowCam* hero_ = nullptr;
};

}  // namespace creaturetest
