#include "game/base/QVCallJournal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/KrTrace.h"

namespace {

using Lines = std::vector<std::string>;

// The framework's entry points report through its call trace; the journal
// listens from start-up on, so their lines fall in between the game's own.
TEST(QVCallJournal, TheFrameworksCallLinesFallInOrderBetweenTheGamesOwn)
{
    QVCallJournal::Clear();
    QVCallJournal::Write("SceneManager::startGameLevel %d", 2);
    krTraceCall("kr3dPurgeLevelMedia");
    QVCallJournal::Write("QvLevelMap::QvLevelMap %d", 2);
    krTraceCall("KrScene::load %d", 9);
    EXPECT_EQ(QVCallJournal::Lines(), (Lines{"SceneManager::startGameLevel 2", "kr3dPurgeLevelMedia",
                                             "QvLevelMap::QvLevelMap 2", "KrScene::load 9"}));
    QVCallJournal::Clear();
    EXPECT_TRUE(QVCallJournal::Lines().empty());
}

TEST(QVCallJournal, KeepsTheLatestLinesCutToTheirLength)
{
    QVCallJournal::Clear();
    for (int i = 0; i < 4100; ++i)
        QVCallJournal::Write("line %d", i);
    QVCallJournal::Write("%s", std::string(300, 'x').c_str());
    const Lines lines = QVCallJournal::Lines();
    ASSERT_EQ(lines.size(), 4096u);
    EXPECT_EQ(lines.front(), "line 5");
    EXPECT_EQ(lines.back(), std::string(255, 'x'));
    QVCallJournal::Clear();
}

}  // namespace
