#include "game/base/KrCallJournal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/KrTrace.h"

namespace {

using Lines = std::vector<std::string>;

// The framework's entry points report through its call trace; the journal
// listens from start-up on, so their lines fall in between the game's own.
TEST(KrCallJournal, TheFrameworksCallLinesFallInOrderBetweenTheGamesOwn)
{
    krClearCallJournal();
    krJournalCall("SceneManager::startGameLevel %d", 2);
    krTraceCall("kr3dPurgeLevelMedia");
    krJournalCall("QvLevelMap::QvLevelMap %d", 2);
    krTraceCall("KrScene::load %d", 9);
    EXPECT_EQ(krCallJournal(), (Lines{"SceneManager::startGameLevel 2", "kr3dPurgeLevelMedia",
                                      "QvLevelMap::QvLevelMap 2", "KrScene::load 9"}));
    krClearCallJournal();
    EXPECT_TRUE(krCallJournal().empty());
}

TEST(KrCallJournal, KeepsTheLatestLinesCutToTheirLength)
{
    krClearCallJournal();
    for (int i = 0; i < 4100; ++i)
        krJournalCall("line %d", i);
    krJournalCall("%s", std::string(300, 'x').c_str());
    const Lines lines = krCallJournal();
    ASSERT_EQ(lines.size(), 4096u);
    EXPECT_EQ(lines.front(), "line 5");
    EXPECT_EQ(lines.back(), std::string(255, 'x'));
    krClearCallJournal();
}

}  // namespace
