// The world's script commands: offered into the script engine's table and
// withdrawn again, reaching the level's currents and named coordinates.
#include "game/world/WorldScriptServices.h"

#include <gtest/gtest.h>

#include "framework/math/KrVector.h"
#include "game/gem/Gem.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/scene/QVFlowField.h"

namespace {

void StartNoLevel(int) {}

class WorldScriptServicesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        GEM::SetGameServices(nullptr);
        QVFlowField::Clear();
        GameObjs.ClearGameObjects();
    }
};

// The script engine's flow-field commands reach the level's currents and
// its named coordinates through the members the world offers; withdrawn,
// they are cleared unless someone else's hold them, and members of others
// stay.
TEST_F(WorldScriptServicesTest, ScriptsReachTheFlowFieldsAndTheCoordinates)
{
    // Someone else's member: the shell's.
    GEM::GameServices own{};
    own.startGameLevel = &StartNoLevel;
    GEM::SetGameServices(&own);
    OfferWorldScriptServices();
    const GEM::GameServices& script = GEM::Services();
    EXPECT_EQ(script.startGameLevel, &StartNoLevel);
    ASSERT_NE(script.coordinatePosition, nullptr);
    ASSERT_NE(script.addFlowSource, nullptr);
    ASSERT_NE(script.changeFlowSource, nullptr);
    ASSERT_NE(script.removeFlowSource, nullptr);

    ASSERT_TRUE(GameObjs.CreateCoord(1.0f, 2.0f, 3.0f, "spot", "NULL"));
    KrVector3 position(0, 0, 0);
    EXPECT_TRUE(script.coordinatePosition("spot", &position));
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(position.z, 3.0f);
    EXPECT_FALSE(script.coordinatePosition("elsewhere", &position));

    QVFlowField::Init();
    script.addFlowSource("wind", KrVector3(1, 2, 3), KrVector3(0, 0, 0), 10.0f, 4.0f, 0.0f);
    ASSERT_EQ(QVFlowField::SourceCount(), 1);
    KrVector3 flow;
    QVFlowField::GetFlowAt(KrVector3(1, 2, 3), flow);
    EXPECT_FLOAT_EQ(flow.x, 10.0f);
    script.changeFlowSource("wind", QVFlowField::ChangeStrength, 5.0f);
    script.changeFlowSource("calm", QVFlowField::ChangeStrength, 7.0f);
    QVFlowField::GetFlowAt(KrVector3(1, 2, 3), flow);
    EXPECT_FLOAT_EQ(flow.x, 5.0f);
    script.removeFlowSource("wind");
    EXPECT_EQ(QVFlowField::SourceCount(), 0);

    WithdrawWorldScriptServices();
    EXPECT_EQ(script.startGameLevel, &StartNoLevel);
    EXPECT_EQ(script.coordinatePosition, nullptr);
    EXPECT_EQ(script.addFlowSource, nullptr);
    EXPECT_EQ(script.changeFlowSource, nullptr);
    EXPECT_EQ(script.removeFlowSource, nullptr);
    // Another's member stays.
    OfferWorldScriptServices();
    GEM::GameServices others = GEM::Services();
    others.addFlowSource = [](const char*, const KrVector3&, const KrVector3&, float, float, float) {};
    GEM::SetGameServices(&others);
    WithdrawWorldScriptServices();
    EXPECT_NE(script.addFlowSource, nullptr);
    EXPECT_EQ(script.removeFlowSource, nullptr);
}

}  // namespace
