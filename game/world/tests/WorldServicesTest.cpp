// The world's services to the framework: installed whole, withdrawn to the
// framework's defaults.
#include "game/world/WorldServices.h"

#include <gtest/gtest.h>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "framework/forum3d/Kr3dWorldServices.h"
#include "game/world/WorldLevel.h"
#include "game/world/render/QVLensFlare.h"
#include "game/world/render/QVPortalRenderer.h"

namespace {

vx_actor* TestsActor() { return nullptr; }

class WorldServicesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        kr3dSetWorldServices(nullptr);
        QVLensFlare::Destroy();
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
    // The fixed element's actor is the current level's record's: none
    // between levels.
    ASSERT_NE(world.fixedElementActor, nullptr);
    EXPECT_NE(world.fixedElementActor, &TestsActor);
    ASSERT_EQ(WorldLevel::Current(), nullptr);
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

}  // namespace
