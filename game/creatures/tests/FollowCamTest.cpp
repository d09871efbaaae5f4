// The player stand-in: its pose, start pose, collision body, life status,
// tasks and mouse movement.
#include "game/creatures/FollowCam.h"

#include <gtest/gtest.h>

#include "framework/KrCallJournal.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/world/QV3DCollMover.h"

namespace {

class FollowCamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
        krClearCallJournal();
    }
    void TearDown() override { theTitle = nullptr; }
    static FollowCam* Make()
    {
        return new FollowCam({1, 2, 3}, {0, 0, 0, 1}, 0, 3, 1000, 1, 10, 0.5f, 0, 0.9f, 0.1f, 0, 2, 4, 2, 3, {0, 1, 0},
                             2, 1, 0, 1.5f, 3, 1.1f, 1, 0);
    }
    int Tasks(KrSchedPhase* phase, const void* tag) const
    {
        int n = 0;
        for (KrSchedItem* i = phase->next; i; i = i->next)
            if (i->tag == tag) ++n;
        return n;
    }
    KrSched sched_{6, 16};
    KrTitleEnv title_{};
};

TEST_F(FollowCamTest, KeepsTheStartAndRefreshesTheCollisionBody)
{
    FollowCam* hero = Make();
    EXPECT_EQ(theHero, hero);
    hero->init();
    EXPECT_EQ(hero->lives, 4);
    EXPECT_FLOAT_EQ(hero->collisionObj->GetRadius(), 2.0f);
    EXPECT_EQ(Tasks(krTheActorPhase, hero), 1);
    EXPECT_EQ(Tasks(krTheCameraPhase, hero), 1);

    hero->setStartPos({5, 6, 7}, {0, 1, 0, 0});
    EXPECT_FLOAT_EQ(hero->position.x, 1.0f);
    hero->GoToStart();
    EXPECT_FLOAT_EQ(hero->position.z, 7.0f);
    EXPECT_FLOAT_EQ(hero->orientation.y, 1.0f);

    KrVector3 where{-1, -2, -3};
    KrRotation how{0, 0, 0, 1};
    hero->SetWhere(where, how);
    EXPECT_FLOAT_EQ(hero->collisionObj->GetPosition().y, -2.0f);
    delete hero;
    EXPECT_EQ(theHero, nullptr);
    EXPECT_EQ(Tasks(krTheActorPhase, hero), 0);
}

TEST_F(FollowCamTest, HibernationSuspendsAndRemovesTheTasks)
{
    FollowCam* hero = Make();
    hero->init();
    hero->Hibernate();
    EXPECT_EQ(hero->lifeStatus, enHERO_SUSPENDED);
    EXPECT_EQ(Tasks(krTheActorPhase, hero), 0);
    EXPECT_EQ(Tasks(krTheCameraPhase, hero), 0);
    hero->deHibernate();
    EXPECT_EQ(hero->lifeStatus, enHERO_ALIVE);
    EXPECT_EQ(Tasks(krTheActorPhase, hero), 1);
    EXPECT_EQ(Tasks(krTheCameraPhase, hero), 1);
    delete hero;
}

TEST_F(FollowCamTest, TakesTheMouseMovementAndAnswersThePanels)
{
    FollowCam* hero = Make();
    hero->UpdateCursorPosition(-4, 9);
    EXPECT_EQ(hero->mouseDx, -4);
    EXPECT_EQ(hero->mouseDy, 9);
    EXPECT_TRUE(hero->EscRorivireMessage('C'));
    EXPECT_EQ(title_.quit, 0);
    EXPECT_TRUE(hero->EscRorivireMessage('B'));
    EXPECT_EQ(title_.quit, 1);
    hero->ammunition[0] = 3;
    hero->ResetWeapons();
    EXPECT_EQ(hero->ammunition[0], 50);
    delete hero;
    const auto journal = krCallJournal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "FollowCam::UpdateCursorPosition -4 9"), journal.end());
}

}  // namespace
