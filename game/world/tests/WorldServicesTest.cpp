// The world's services to the framework: installed whole, withdrawn to the
// framework's defaults.
#include "game/world/WorldServices.h"

#include <gtest/gtest.h>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "framework/forum3d/Kr3dWorldServices.h"
#include "framework/math/KrVector.h"
#include "game/gem/Gem.h"
#include "game/world/Fixelem.h"
#include "game/world/QVFlowField.h"
#include "game/world/QVGameObjs.h"
#include "game/world/QVLensFlare.h"
#include "game/world/QVPortalRenderer.h"

namespace {

vx_actor* TestsActor() { return nullptr; }
long long TestsSeconds() { return 42; }

class WorldServicesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        kr3dSetWorldServices(nullptr);
        QVLensFlare::Destroy();
        QVFlowField::Clear();
        GameObjs.ClearGameObjects();
    }
};

// The portal renderer's cell and render, the lens flares' render, the
// fixed element's actor and the material set-up; a table a test installed before is replaced whole.
TEST_F(WorldServicesTest, InstallingFillsTheWholeTable)
{
    Kr3dWorldServices own{};
    own.fixedElementActor = &TestsActor;
    kr3dSetWorldServices(&own);
    InstallWorldServices();
    const Kr3dWorldServices& world = kr3dWorldServices();
    EXPECT_EQ(world.getCurrentCell, &QVPortalRenderer::GetCurrentCell);
    // The forum's six-argument render reaches the portal render, which
    // remembers the frame's camera.
    ASSERT_NE(world.renderPortal, nullptr);
    EXPECT_EQ(world.renderPortal(nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(QVPortalRenderer::GetCamera(), nullptr);
    // The fixed element's actor is the one the shell published.
    ASSERT_NE(world.fixedElementActor, nullptr);
    EXPECT_NE(world.fixedElementActor, &TestsActor);
    vx_actor fixed{};
    theFixelemActor = &fixed;
    EXPECT_EQ(world.fixedElementActor(), &fixed);
    theFixelemActor = nullptr;
    EXPECT_EQ(world.fixedElementActor(), nullptr);
    ASSERT_NE(world.renderLensFlares, nullptr);
    // No level held: the flares' render has nothing to place.
    world.renderLensFlares();
    EXPECT_EQ(QVLensFlare::FlareCount(), 0);

    // A material as the scene loaders hand it over: set up from its key
    // word's letters (cu: no fog, unlit; f: flat; p: perspective-correct).
    ASSERT_NE(world.setupMaterialFromName, nullptr);
    char name[] = "cufp floor";
    vx_material material{};
    material.identifier = name;
    material.flags = VX_MATF_LIGHT | VX_MATF_SMOOTH | VX_MATF_DECAL;
    world.setupMaterialFromName(&material);
    EXPECT_EQ(material.flags, VX_MATF_PERSPECTIVE);
}

TEST_F(WorldServicesTest, WithdrawingPutsTheFrameworksDefaultsBack)
{
    InstallWorldServices();
    WithdrawWorldServices();
    const Kr3dWorldServices& world = kr3dWorldServices();
    EXPECT_EQ(world.getCurrentCell, nullptr);
    EXPECT_EQ(world.renderPortal, nullptr);
    EXPECT_EQ(world.renderLensFlares, nullptr);
    EXPECT_EQ(world.fixedElementActor, nullptr);
    EXPECT_EQ(world.setupMaterialFromName, nullptr);
}

// The script engine's flow-field commands reach the level's currents and
// its named coordinates through the slots the world sets in a script table;
// withdrawn, the slots are cleared unless someone else's hold them.
TEST_F(WorldServicesTest, ScriptsReachTheFlowFieldsAndTheCoordinates)
{
    GEM::GameServices script{};
    script.calendarSeconds = &TestsSeconds;
    OfferWorldScriptServices(script);
    EXPECT_EQ(script.calendarSeconds, &TestsSeconds);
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

    WithdrawWorldScriptServices(script);
    EXPECT_EQ(script.calendarSeconds, &TestsSeconds);
    EXPECT_EQ(script.coordinatePosition, nullptr);
    EXPECT_EQ(script.addFlowSource, nullptr);
    EXPECT_EQ(script.changeFlowSource, nullptr);
    EXPECT_EQ(script.removeFlowSource, nullptr);
    // Another's slot stays.
    script.addFlowSource = [](const char*, const KrVector3&, const KrVector3&, float, float, float) {};
    WithdrawWorldScriptServices(script);
    EXPECT_NE(script.addFlowSource, nullptr);
}

}  // namespace
