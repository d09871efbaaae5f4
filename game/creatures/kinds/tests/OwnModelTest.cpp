// A creature's own model: the actor under the creatures group, the model
// file loaded under the creature's name (flag 2, registered), the plain
// material (registered); a missing file or group made do without; all of
// it gone again when freed.
#include "game/creatures/kinds/OwnModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/datafile/VxModelDatafile.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "game/creatures/kinds/CreatureModel.h"
#include "game/creatures/tests/CreatureTestSupport.h"

namespace fs = std::filesystem;

namespace {

using creaturetest::CreatureWorld;

class OwnModelTest : public CreatureWorld {
protected:
    // A one-face model saved as media/name in the scratch folder, the
    // folder's data/ the current folder.
    void WriteModel(const std::string& name)
    {
        fs::create_directories(fs::path(root_.path()) / "data");
        fs::create_directories(fs::path(root_.path()) / "media");
        vx_model* m = VxModelAllocate("from_file", 3, 1);
        ASSERT_NE(m, nullptr);
        m->vertices[1].p.v[0] = 1.0f;
        m->vertices[2].p.v[2] = 1.0f;
        m->faces[0].vertices[1] = 1;
        m->faces[0].vertices[2] = 2;
        ASSERT_EQ(VxModelSave((root_.path() + "/media/" + name).c_str(), m), 1u);
        VxModelFree(m);
        oldDir_ = fs::current_path();
        fs::current_path(fs::path(root_.path()) / "data");
    }
    void TearDown() override
    {
        if (!oldDir_.empty()) fs::current_path(oldDir_);
        CreatureWorld::TearDown();
    }
    maptest::ScratchFolder root_;
    fs::path oldDir_;
    QVMediaHolds holds;
};

TEST_F(OwnModelTest, TheModelFileTheActorAndTheMaterialAreBuiltAndRegistered)
{
    WriteModel("own.dat");
    vx_actor* actor = nullptr;
    vx_model* model = nullptr;
    vx_material* material = nullptr;
    creaturemodel::BuildOwnModel("..\\media\\own.dat", "Dird", "blueMaterial", 150, actor, model, material, holds);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(actor->parent, Creatures());
    EXPECT_STREQ(actor->identifier, "Dird");
    EXPECT_EQ(actor->type, VX_ACTOR_MODEL);
    EXPECT_EQ(actor->t.type, VX_TRANSFORM_MATRIX34);
    EXPECT_EQ(actor->model, model);
    EXPECT_EQ(actor->material, material);
    EXPECT_STREQ(model->identifier, "Dird");
    // (The registry marks a model whose faces have no material.)
    EXPECT_EQ(model->flags & ~VX_MODF_FACES_WITHOUT_MATERIAL, 2);
    EXPECT_EQ(model->nfaces, 1);
    EXPECT_EQ(VxModelFind("Dird"), model);
    EXPECT_STREQ(material->identifier, "blueMaterial");
    EXPECT_EQ(material->colour, 150u);
    EXPECT_EQ(material->ka, 1.0f);
    EXPECT_EQ(material->kd, 0.0f);
    EXPECT_EQ(material->ks, 0.0f);
    EXPECT_EQ(material->index_base, 50);
    EXPECT_EQ(material->index_range, 50);
    EXPECT_EQ(VxMaterialFind("blueMaterial"), material);

    creaturemodel::FreeOwnModel(actor, model, material, holds);
    EXPECT_EQ(actor, nullptr);
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(material, nullptr);
    EXPECT_EQ(VxModelFind("Dird"), nullptr);
    EXPECT_EQ(VxMaterialFind("blueMaterial"), nullptr);
    EXPECT_EQ(VxActorSearch(Creatures(), "Dird"), nullptr);
}

// No file: the actor shows the default model; no creatures group (no 3D
// forum): the actor is made unlinked. Either way freeing leaves nothing.
TEST_F(OwnModelTest, AMissingFileOrGroupIsMadeDoWithout)
{
    vx_actor* actor = nullptr;
    vx_model* model = nullptr;
    vx_material* material = nullptr;
    creaturemodel::BuildOwnModel("..\\media\\none.dat", "rat", "grayMaterial", 50, actor, model, material, holds);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(actor->model, nullptr);
    EXPECT_EQ(actor->parent, Creatures());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->colour, 50u);
    creaturemodel::FreeOwnModel(actor, model, material, holds);
    EXPECT_EQ(VxMaterialFind("grayMaterial"), nullptr);

    krRTDeleteForums();
    ASSERT_EQ(creaturemodel::CreaturesGroup(), nullptr);
    creaturemodel::BuildOwnModel("..\\media\\none.dat", "rat", "grayMaterial", 50, actor, model, material, holds);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->parent, nullptr);
    creaturemodel::FreeOwnModel(actor, model, material, holds);
    EXPECT_EQ(actor, nullptr);
}

}  // namespace
