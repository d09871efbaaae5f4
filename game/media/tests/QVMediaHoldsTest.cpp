#include "game/media/QVMediaHolds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/VxResource.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"
#include "game/media/QVModelHeader.h"

namespace {

class MediaHolds : public ::testing::Test {
protected:
    DiagRecorder diag;
    void SetUp() override { ASSERT_EQ(VxBegin(), VX_OK); }
    void TearDown() override
    {
        EXPECT_EQ(QVMediaHolds::Counted(), 0u);
        VxEnd();
    }
};

struct Payload {
    static inline int deleted = 0;
    ~Payload() { ++deleted; }
};

// A map, a material drawn with it and a model whose faces use the
// material, each handed over by a holder of its own, and a borrower of
// the model: the objects leave the engine only when the last holder of
// each, the objects that point at it included, lets go, whatever order
// the holders go in.
TEST_F(MediaHolds, AnObjectLeavesWithItsLastHolderWhateverTheOrder)
{
    const int orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 3, 1, 2}, {2, 0, 3, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2] << order[3]);
        std::unique_ptr<QVMediaHolds> holders[4];
        for (auto& h : holders)
            h = std::make_unique<QVMediaHolds>();

        vx_pixelmap* map = VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0);
        map->identifier = VxResStrDup(map, "brick");
        VxMapAdd(map);
        holders[0]->Own(map);
        vx_material* material = VxMaterialAllocate("wall");
        material->colour_map = map;
        VxMaterialAdd(material);
        holders[1]->Own(material);
        vx_model* model = VxModelAllocate("box", 3, 1);
        model->faces[0].material = material;
        model->faces[0].vertices[1] = 1;
        model->faces[0].vertices[2] = 2;
        model->flags |= VX_MODF_UPDATEABLE;
        VxModelAdd(model);
        Payload::deleted = 0;
        model->user = new QVModelHeader(new Payload, QVModelHeader::CollisionFaceData);
        holders[2]->Own(model);
        EXPECT_TRUE(holders[3]->Hold(model));
        EXPECT_EQ(QVMediaHolds::Holders(map), 2);
        EXPECT_EQ(QVMediaHolds::Holders(material), 2);
        EXPECT_EQ(QVMediaHolds::Holders(model), 2);

        for (int i = 0; i < 4; ++i) {
            holders[order[i]]->LetGoAll();
            const bool modelHeld = holders[2]->Size() > 0 || holders[3]->Size() > 0;
            const bool materialHeld = modelHeld || holders[1]->Size() > 0;
            const bool mapHeld = materialHeld || holders[0]->Size() > 0;
            EXPECT_EQ(VxModelCount("box"), modelHeld ? 1 : 0) << "after holder " << order[i];
            EXPECT_EQ(VxMaterialCount("wall"), materialHeld ? 1 : 0) << "after holder " << order[i];
            EXPECT_EQ(VxMapCount("brick"), mapHeld ? 1 : 0) << "after holder " << order[i];
        }
        EXPECT_EQ(Payload::deleted, 1) << "the model's header goes with it";
    }
}

// A map put on a counted material after it was handed over (an animated
// texture's step, a script's texture change) is held by the material while
// it draws with it, once however often, and outlives the holder that lent
// it.
TEST_F(MediaHolds, AMaterialHoldsTheMapItIsDrawnWithOnceHoweverOften)
{
    auto level = std::make_unique<QVMediaHolds>();
    auto object = std::make_unique<QVMediaHolds>();
    vx_pixelmap* map = VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0);
    map->identifier = VxResStrDup(map, "lava");
    VxMapAdd(map);
    level->Own(map);
    vx_material* material = VxMaterialAllocate("brass");
    VxMaterialAdd(material);
    object->Own(material);
    for (int step = 0; step < 3; ++step) {
        QVMediaHolds::DrawWith(material, map);
        QVMediaHolds::DrawWith(material, nullptr);
    }
    QVMediaHolds::DrawWith(material, map);
    EXPECT_EQ(material->colour_map, map);
    EXPECT_EQ(QVMediaHolds::Holders(map), 2);
    level.reset();
    EXPECT_EQ(VxMapFind("lava"), map);
    object.reset();
    EXPECT_EQ(VxMapCount("*"), 0);
    EXPECT_EQ(VxMaterialCount("*"), 0);
}

// A material handed over with map A, then drawn with B, A again, A once
// more and nothing: each map is held by the material only while it draws
// with it. The lender of both goes in the middle: from then on the
// material is the only holder of the map it draws with, which drawing
// with it again does not free, and which goes as soon as another replaces
// it.
TEST_F(MediaHolds, AMaterialLetsGoOfAMapItNoLongerDrawsWith)
{
    auto level = std::make_unique<QVMediaHolds>();
    QVMediaHolds object;
    vx_pixelmap* maps[2] = {};
    const char* const names[2] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        maps[i] = VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0);
        maps[i]->identifier = VxResStrDup(maps[i], names[i]);
        VxMapAdd(maps[i]);
        level->Own(maps[i]);
    }
    vx_material* material = VxMaterialAllocate("brass");
    material->colour_map = maps[0];
    VxMaterialAdd(material);
    object.Own(material);

    const struct {
        int draw;  // the map drawn with: 0 a, 1 b, -1 none
        bool levelGoes;
        int holdersA, holdersB;  // -1: gone from the registry
    } steps[] = {
        {1, false, 1, 2}, {0, false, 2, 1}, {0, true, 1, -1}, {0, false, 1, -1}, {-1, false, -1, -1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "drawn with " << step.draw << (step.levelGoes ? ", the level gone" : ""));
        vx_pixelmap* const map = step.draw >= 0 ? maps[step.draw] : nullptr;
        QVMediaHolds::DrawWith(material, map);
        if (step.levelGoes) level.reset();
        EXPECT_EQ(material->colour_map, map);
        const int holders[2] = {step.holdersA, step.holdersB};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(VxMapCount(names[i]), holders[i] < 0 ? 0 : 1) << names[i];
            if (holders[i] >= 0) {
                EXPECT_EQ(QVMediaHolds::Holders(maps[i]), holders[i]) << names[i];
            }
        }
    }
    EXPECT_EQ(object.Size(), 1u);
    object.LetGoAll();
    EXPECT_EQ(VxMaterialCount("*"), 0);
}

// A lasting material drawn in turn with the maps of pictures that come
// and go (a picture shown, put on the material, taken away): what is
// counted and registered stays as it was after the first, however many
// come after it.
TEST_F(MediaHolds, AMaterialDrawnWithPicturesThatGoKeepsOnlyTheLast)
{
    QVMediaHolds object;
    vx_material* material = VxMaterialAllocate("brass");
    VxMaterialAdd(material);
    object.Own(material);
    std::size_t counted[2] = {};
    int registered[2] = {};
    for (int cycle = 0; cycle < 40; ++cycle) {
        QVMediaHolds picture;
        vx_pixelmap* map = VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0);
        map->identifier = VxResStrDup(map, "youwon");
        VxMapAdd(map);
        picture.Own(map);
        QVMediaHolds::DrawWith(material, map);
        picture.LetGoAll();
        if (cycle == 1 || cycle == 39) {
            counted[cycle == 39] = QVMediaHolds::Counted();
            registered[cycle == 39] = VxMapCount("*");
        }
    }
    EXPECT_EQ(counted[1], counted[0]);
    EXPECT_EQ(registered[1], registered[0]);
    EXPECT_EQ(registered[1], 1);
    object.LetGoAll();
    EXPECT_EQ(VxMapCount("*"), 0);
}

// What was registered without being handed over is its registrar's to
// free: a hold on it takes nothing, and a holder's end frees nothing.
TEST_F(MediaHolds, AnObjectNotHandedOverIsNeitherHeldNorFreed)
{
    vx_material* material = VxMaterialAllocate("flare");
    VxMaterialAdd(material);
    {
        QVMediaHolds holds;
        EXPECT_FALSE(holds.Hold(material));
        EXPECT_FALSE(holds.Hold(static_cast<vx_model*>(nullptr)));
        EXPECT_EQ(holds.Size(), 0u);
        vx_model* model = VxModelAllocate("face", 3, 1);
        model->faces[0].material = material;
        model->flags |= VX_MODF_UPDATEABLE;
        VxModelAdd(model);
        holds.Own(model);
        EXPECT_EQ(QVMediaHolds::Holders(material), 0);
    }
    EXPECT_EQ(VxModelCount("face"), 0);
    EXPECT_EQ(VxMaterialFind("flare"), material);
    VxMaterialRemove(material);
    VxMaterialFree(material);
}

// What is registered through the holds is counted at once: any borrower's
// hold is taken, and the object leaves the registry with its last holder,
// whoever registered it.
TEST_F(MediaHolds, WhatIsRegisteredThroughItIsHeldByEveryBorrower)
{
    auto lender = std::make_unique<QVMediaHolds>();
    QVMediaHolds borrower;
    vx_pixelmap* map = VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0);
    map->identifier = VxResStrDup(map, "flare1");
    lender->Register(map);
    vx_material* material = VxMaterialAllocate("flare");
    material->colour_map = map;
    lender->Register(material);
    vx_model* model = VxModelAllocate("key", 3, 1);
    model->faces[0].material = material;
    model->flags |= VX_MODF_UPDATEABLE;
    lender->Register(model);
    lender->Register(static_cast<vx_model*>(nullptr));
    EXPECT_EQ(lender->Size(), 3u);
    EXPECT_EQ(VxMapFind("flare1"), map);
    EXPECT_EQ(VxMaterialFind("flare"), material);
    EXPECT_EQ(VxModelFind("key"), model);
    EXPECT_TRUE(borrower.Hold(VxMapFind("flare1")));
    EXPECT_TRUE(borrower.Hold(VxModelFind("key")));
    lender.reset();
    EXPECT_EQ(VxMapFind("flare1"), map);
    EXPECT_EQ(VxModelFind("key"), model);
    // The model holds its face's material.
    EXPECT_EQ(VxMaterialFind("flare"), material);
    borrower.LetGoAll();
    EXPECT_EQ(VxMapCount("*"), 0);
    EXPECT_EQ(VxMaterialCount("*"), 0);
    EXPECT_EQ(VxModelCount("*"), 0);
}

// The display's release takes every map out of the registry and holds it
// until it goes back: a map whose owner lets go meanwhile goes only then.
// A model read from a file is kept only when the engine prepares it
// without a failure: one without vertices, or with a face past them,
// leaves the registry again with its failure reported and is freed; a
// whole one is registered and held.
TEST_F(MediaHolds, AModelTheEngineRefusesIsNotKept)
{
    const vx_uint32 held = VxResSizeTotal(VxObjDbRoot());
    vx_model* bare = VxModelAllocate("bare", 0, 1);
    vx_model* past = VxModelAllocate("past", 3, 1);
    past->faces[0].vertices[2] = 7;
    vx_model* whole = VxModelAllocate("whole", 3, 1);
    whole->faces[0].vertices[1] = 1;
    whole->faces[0].vertices[2] = 2;
    QVMediaHolds holds;
    for (vx_model* refused : {bare, past}) {
        SCOPED_TRACE(refused->identifier);
        diag.failures.clear();
        const std::string name = refused->identifier;
        EXPECT_FALSE(holds.RegisterOrDrop(refused));
        EXPECT_EQ(diag.failures.size(), 1u);
        EXPECT_EQ(VxModelFind(name.c_str()), nullptr);
    }
    EXPECT_EQ(holds.Size(), 0u);
    EXPECT_FALSE(holds.RegisterOrDrop(nullptr));
    diag.failures.clear();
    EXPECT_TRUE(holds.RegisterOrDrop(whole));
    EXPECT_TRUE(diag.failures.empty());
    EXPECT_EQ(VxModelFind("whole"), whole);
    EXPECT_EQ(QVMediaHolds::Holders(whole), 1);
    holds.LetGoAll();
    EXPECT_EQ(VxModelFind("whole"), nullptr);
    EXPECT_EQ(VxResSizeTotal(VxObjDbRoot()), held);
}

TEST_F(MediaHolds, MapsTakenOutAreHeldUntilTheyGoBack)
{
    auto picture = std::make_unique<QVMediaHolds>();
    QVMediaHolds level;
    vx_pixelmap* maps[2] = {VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0),
                            VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0)};
    maps[0]->identifier = VxResStrDup(maps[0], "youwon");
    maps[1]->identifier = VxResStrDup(maps[1], "brick");
    picture->Register(maps[0]);
    level.Register(maps[1]);
    QVMediaHolds release;
    release.TakeMapsOut(maps, 2);
    EXPECT_EQ(VxMapCount("*"), 0);
    picture.reset();
    EXPECT_EQ(QVMediaHolds::Holders(maps[0]), 1);
    release.PutMapsBack(maps, 2);
    EXPECT_EQ(release.Size(), 0u);
    EXPECT_EQ(VxMapFind("youwon"), nullptr);
    EXPECT_EQ(VxMapFind("brick"), maps[1]);
    EXPECT_EQ(QVMediaHolds::Holders(maps[1]), 1);
}

}  // namespace
