// The portal renderer stand-in: its cell, found by name under the display
// host's root, and its journal.
#include "game/world/QVPortalRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/VxEngine.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/KrCallJournal.h"
#include "game/world/QVLensFlare.h"

namespace {

// Builds Root > Globals > Objects and Root > LensFlares > Flare1, and hands Root to the display
// host so that cell paths resolve against it.
class QVPortalRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        root = Make(rootName, nullptr);
        vx_actor* globals = Make(globalsName, root);
        objects = Make(objectsName, globals);
        flares = Make(flaresName, root);
        Make(flareName, flares);
        krHostSetRoot(reinterpret_cast<vx_object*>(root));
        krClearCallJournal();
    }
    void TearDown() override
    {
        // The current cell and the lens flares are let go before the host forgets the root and the
        // tree is freed, so nothing is left pointing into freed actors.
        QVPortalRenderer::SetCurrentCell(nullptr);
        QVLensFlare::Destroy();
        krHostSetRoot(nullptr);
        VxActorFree(root);
        VxObjDbEnd();
        VxFwEnd();
    }
    // identifier is pointed straight at the arrays below without copying, so those arrays must
    // outlive every actor made here.
    static vx_actor* Make(char* name, vx_actor* parent)
    {
        vx_actor* actor = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        actor->identifier = name;
        if (parent != nullptr) VxActorAdd(parent, actor);
        return actor;
    }
    // Static arrays last for the whole program, so the names outlive every test's actors.
    static inline char rootName[] = "Root";
    static inline char globalsName[] = "Globals";
    static inline char objectsName[] = "Objects";
    static inline char flaresName[] = "LensFlares";
    static inline char flareName[] = "Flare1";
    vx_actor* root = nullptr;
    vx_actor* objects = nullptr;
    vx_actor* flares = nullptr;
};

// The stand-in finds its cell by name under the host's root; a name that
// finds nothing, and null, leave no cell current. Each call is journalled.
TEST_F(QVPortalRendererTest, FindsItsCellByNameUnderTheHostsRoot)
{
    // The leading slash starts the walk at the host's root, going through Globals to Objects; the
    // reported name is only the last part of the path, "Objects".
    QVPortalRenderer::SetCurrentCell("/Globals/Objects");
    EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), objects);
    EXPECT_STREQ(QVPortalRenderer::GetCurrentCellName(), "Objects");
    // A path that finds nothing clears the cell; it does not keep the earlier one.
    QVPortalRenderer::SetCurrentCell("/Globals/Nowhere");
    EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), nullptr);
    EXPECT_EQ(QVPortalRenderer::GetCurrentCellName(), nullptr);
    QVPortalRenderer::SetCurrentCell("/Globals/Objects");
    QVPortalRenderer::SetCurrentCell(nullptr);
    EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), nullptr);
    // Every call is journalled with its argument, including the failed lookup and the null, which
    // is written as "(null)".
    EXPECT_EQ(krCallJournal(), (std::vector<std::string>{"QVPortalRenderer::SetCurrentCell /Globals/Objects",
                                                         "QVPortalRenderer::SetCurrentCell /Globals/Nowhere",
                                                         "QVPortalRenderer::SetCurrentCell /Globals/Objects",
                                                         "QVPortalRenderer::SetCurrentCell (null)"}));
}

}  // namespace
