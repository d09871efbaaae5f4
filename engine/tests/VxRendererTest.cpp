/*
 * Checks the renderer that the front ends start, by reading the recording device's journal. A
 * start uploads the registered tables, maps and materials, and a stop frees them. A second begin
 * keeps the running renderer and reports a failure. Under "lighting=none" a failed start leaves no
 * renderer, so later adds and updates reach nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxRecordedRenderer.h"

namespace {

using Renderer = RecordedRenderer;
using Texts = std::vector<std::string>;

vx_pixelmap* Named(const char* name)
{
    // A 4x4 indexed 8-bit pixelmap; its identifier points at the given literal so the journal
    // lines show that name.
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    pm->identifier = name;
    return pm;
}

TEST_F(Renderer, StartUploadsTablesMapsMaterialsAndModelsInRegistryOrder)
{
    vx_pixelmap* map = Named("map");
    vx_pixelmap* shade = Named("shade");
    vx_material* mat = VxMaterialAllocate("mat");
    VxMapAdd(map);
    VxTableAdd(shade);
    VxMaterialAdd(mat);
    EXPECT_EQ(map->stored_buffer, nullptr);  // no renderer yet

    // Beginning a front end is what creates the renderer; before this, adds only register.
    ASSERT_EQ(VxZbBegin(), VX_OK);
    vx_object* renderer = VxV1dbRendererQuery();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(Journal().at(0), "renderer new DESTINATION_O=ptr");
    // The default material first, then the tables, the maps and the
    // registered materials.
    EXPECT_EQ(Texts({"buffer new B2 UNKNOWN shade PREFER_SHARE_B=0 CAN_SHARE_B=1",
                     "buffer new B3 COLOUR_MAP_O map PREFER_SHARE_B=0 CAN_SHARE_B=1"}),
              Lines("buffer new"));
    // Buffers and states share one numbering, so the order is visible: the default material's S1,
    // table B2, map B3, then material S4.
    EXPECT_EQ(Texts({"state new S1 80000041", "state new S4 80000041"}), Lines("state new"));
    EXPECT_NE(map->stored_buffer, nullptr);
    EXPECT_NE(mat->stored, nullptr);

    // Starting again keeps the running renderer; so does ending one of two
    // front ends.
    EXPECT_EQ(VxZbBegin(), VX_OK);
    EXPECT_EQ(VxZsBegin(0, nullptr, 0), VX_OK);
    VxZbEnd();
    EXPECT_EQ(VxV1dbRendererQuery(), renderer);
    EXPECT_EQ(Lines("renderer new").size(), 1u);

    // An add while the renderer runs uploads at once; a second update of a
    // buffer refreshes it.
    vx_pixelmap* late = Named("late");
    VxMapAdd(late);
    // The late map took the next number, B5, when it was added during the run; the update shows up
    // as its own journal line.
    VxMapUpdate(late, 0x8000);
    EXPECT_EQ(Texts({"update B5 late PREFER_SHARE_B=1 CAN_SHARE_B=1"}), Lines("update"));

    VxZsEnd();
    EXPECT_EQ(VxV1dbRendererQuery(), nullptr);
    EXPECT_EQ(map->stored_buffer, nullptr);
    EXPECT_EQ(late->stored_buffer, nullptr);
    EXPECT_EQ(mat->stored, nullptr);
    // On stop, buffers are freed in number order, then states newest first, then the renderer
    // itself.
    EXPECT_EQ(Texts({"free B2", "free B3", "free B5", "free S4", "free S1", "free renderer"}), Lines("free"));
    // With nothing running, a further end reports failure.
    EXPECT_EQ(VxRendererEnd(), VX_ERROR_FAILED);
    VxMapRemove(map);
    VxMapRemove(late);
    VxTableRemove(shade);
    VxPixelmapFree(map);
    VxPixelmapFree(late);
    VxPixelmapFree(shade);
}

TEST_F(Renderer, SecondRendererBeginKeepsTheRunningOne)
{
    // VxRendererBegin returns 1 when it starts a renderer and 0 when one is already running.
    ASSERT_EQ(VxRendererBegin(screen, nullptr, nullptr, nullptr, 0), 1);
    vx_object* renderer = VxV1dbRendererQuery();
    EXPECT_EQ(VxRendererBegin(screen, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(diag.failures, Texts({"Failure: Renderer already started\n"}));
    EXPECT_EQ(VxV1dbRendererQuery(), renderer);
    EXPECT_EQ(VxRendererEnd(), VX_OK);
    EXPECT_EQ(VxV1dbRendererQuery(), nullptr);
}

class RendererWithoutLighting : public RecordedRenderer {
protected:
    // The recorder is opened with lighting=none, which makes the renderer load fail.
    void SetUp() override { Open("lighting=none"); }
};

TEST_F(RendererWithoutLighting, FailedStartLeavesNoRendererBehind)
{
    EXPECT_NE(VxZbBegin(), VX_OK);
    EXPECT_EQ(diag.failures, Texts({"Failure: Failed to load renderer\n"}));
    EXPECT_EQ(VxV1dbRendererQuery(), nullptr);
    // The renderer made during the failed start is still freed, once.
    EXPECT_EQ(Lines("free renderer").size(), 1u);
    // Nothing reaches a renderer afterwards.
    vx_material* mat = VxMaterialAllocate("mat");
    VxMaterialAdd(mat);
    VxMaterialUpdate(mat, VX_MATERIAL_UPDATE_ALL);
    EXPECT_EQ(mat->stored, nullptr);
    vx_pixelmap* map = Named("map");
    VxMapUpdate(map, 0);
    EXPECT_EQ(map->stored_buffer, nullptr);
    VxPixelmapFree(map);
    // The front end counts as begun all the same.
    EXPECT_EQ(VxZbBegin(), VX_OK);
    // The second begin adds no failure to the one already recorded.
    EXPECT_EQ(diag.failures.size(), 1u);
}

}  // namespace
