// A title with a scheduler of the standard phases, for the tests of the
// level's schedulables: Pass runs one scheduler pass, and the level's list
// is destroyed and the title taken down after each test.
#pragma once

#include <gtest/gtest.h>

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/world/effects/QVScheduler.h"

namespace schedtest {

class SchedulerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
    }
    void TearDown() override
    {
        QVScheduler::Destroy();
        EXPECT_EQ(SchedulerTasks(), 0);
        theTitle = nullptr;
        krTheActorPhase = krTheCollisionPhase = krTheCameraPhase = nullptr;
        krTheAnchorPhase = krThePresentationPhase = krTheEndFramePhase = nullptr;
    }

    void Pass() { sched_.runAllPhases(); }

    // The schedulables' tasks in a phase; their data and tag are the list's.
    static int TasksIn(const KrSchedPhase* phase)
    {
        int n = 0;
        for (const KrSchedItem* item = phase->next; item != nullptr; item = item->next)
            if (item->callback == &QVScheduler::Update) {
                EXPECT_NE(item->data, nullptr);
                EXPECT_EQ(item->data, item->tag);
                ++n;
            }
        return n;
    }
    // ... and in every phase.
    int SchedulerTasks() const
    {
        int n = 0;
        for (std::uint32_t i = 0; i < sched_.phaseCount(); ++i)
            n += TasksIn(sched_.phaseAt(i));
        return n;
    }

    KrSched sched_{6, 16};
    KrTitleEnv title_{};
};

}  // namespace schedtest
