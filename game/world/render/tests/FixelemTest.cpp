// The level holder's unload: whatever the holder holds, the portal
// renderer's clean-up list is emptied and the holder holds no fixed
// element. (Loading is seen on the demo's levels, DemoViewTest.)
#include "game/base/GameLevel.h"
#include "game/world/render/Fixelem.h"

#include <gtest/gtest.h>

#include "engine/VxEngine.h"
#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVCallJournal.h"
#include "game/world/render/QVPortalRenderer.h"
#include "game/world/scene/CameraProp.h"

namespace {

TEST(FixelemTest, UnloadingAnEmptyHolderStillEmptiesTheCleanupList)
{
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ASSERT_EQ(VxObjDbBegin(), VX_OK);
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* cell = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    cell->identifier = VxResStrDup(cell, "cell_a");
    VxActorAdd(root, cell);
    krHostSetRoot(reinterpret_cast<vx_object*>(root));
    // Level 9's camera prop names "cell_a" as its start cell, so once it is made current, Init
    // treats the root as a portal level.
    CameraProp::SetStart(9, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, "cell_a");
    GameLevel::Set(9);
    QVPortalRenderer::Init(root);
    // One cell yields five actors on the clean-up list: its group plus the four children
    // "portals", "static", "dynamic" and "ghost".
    ASSERT_EQ(QVPortalRenderer::CleanupCount(), 5);
    ASSERT_NE(QVPortalRenderer::GetCurrentCell(), nullptr);

    // Cleared here so the expected journal below holds only the unload's own calls.
    QVCallJournal::Clear();
    // A fresh holder with no fixed element: the unload must still empty the renderer's list.
    QVLevelHolder holder;
    UnloadLevelFixelem(holder);
    EXPECT_EQ(holder.fixelem, nullptr);
    EXPECT_EQ(QVPortalRenderer::CleanupCount(), 0);
    EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), nullptr);
    EXPECT_EQ(QVCallJournal::Lines(),
              (std::vector<std::string>{"UnloadLevelFixelem", "QVPortalRenderer::SetCurrentCell (null)"}));

    // The level, the start cells and the host root are reset so later tests see no portal level.
    GameLevel::Set(GameLevel::First);
    CameraProp::ClearStarts();
    krHostSetRoot(nullptr);
    VxActorFree(root);
    VxObjDbEnd();
    VxFwEnd();
}

}  // namespace
