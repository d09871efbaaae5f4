// geom's defaults and the teardown of its scene graph: the trace lines in
// order, registered items removed and freed, placeholder entries of the
// value 1 skipped, and the game's user-word deleters called.
#include "game/media/geom.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrMemory.h"
#include "platform/Debug.h"

namespace {

// Allocates one slot more than there are entries, and krCalloc zeroes it, so each list ends with a
// null entry. The list is left to the geom.
template <typename T>
T** List(std::initializer_list<T*> entries)
{
    auto** list = static_cast<T**>(krCalloc(entries.size() + 1, sizeof(T*)));
    std::size_t i = 0;
    for (T* entry : entries)
        list[i++] = entry;
    return list;
}

// This value is never dereferenced. The teardown must recognise it, or freeing it would fault.
template <typename T>
T* Placeholder()
{
    return reinterpret_cast<T*>(std::uintptr_t{1});
}

// Both deleters append to this one vector, so the test can check their combined calling order.
std::vector<void*>& Deleted()
{
    static std::vector<void*> deleted;
    return deleted;
}

class GeomTest : public ::testing::Test {
protected:
    // The engine starts before anything is allocated. The trace log is cleared so the teardown
    // check sees only the geom's lines.
    void SetUp() override
    {
        ASSERT_EQ(VxBegin(), VX_OK);
        platform::ClearTraceLog();
        Deleted().clear();
        kr3dSetSceneGraphUserDeleters([](void* user) { Deleted().push_back(user); },
                                      [](void* user) { Deleted().push_back(user); });
    }
    // The deleters are unhooked before VxEnd, so nothing after the test reaches Deleted.
    void TearDown() override
    {
        kr3dSetSceneGraphUserDeleters(nullptr, nullptr);
        VxEnd();
    }
};

TEST_F(GeomTest, StartsWithTheDefaultPlacementAndNoSceneGraph)
{
    geom g;
    EXPECT_EQ(g.renderStyle, 1);
    EXPECT_EQ(g.scale.x, 1.0f);
    EXPECT_EQ(g.rotation.w, 1.0f);
    EXPECT_EQ(g.sceneGraph.mediaId, -1);
    EXPECT_EQ(g.sceneGraph.nodeList, nullptr);
    // Without a delegate nothing loads and no transform is touched.
    g.init();
    EXPECT_EQ(g.sceneGraph.nodeList, nullptr);
}

TEST_F(GeomTest, TeardownFreesTheSceneGraphAndSkipsPlaceholders)
{
    // The parent holds the lamp, which holds the child. The parent is in no list, so the teardown
    // leaves it and the test frees it.
    vx_actor* parent = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* lamp = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
    vx_actor* child = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    VxActorAdd(parent, lamp);
    VxActorAdd(lamp, child);
    VxLightEnable(lamp);

    // Its user word is the first thing expected in Deleted. The second model, in no list, shows
    // that teardown removes only listed items.
    vx_model* model = VxModelAllocate("geomModel", 3, 1);
    int header = 0;
    model->user = &header;
    VxModelAdd(model);
    vx_model* other = VxModelAllocate("keptModel", 3, 1);
    VxModelAdd(other);

    vx_material* material = VxMaterialAllocate("geomMaterial");
    int block = 0;
    // The material's reserved word is expected second in Deleted, after the model's user word.
    material->reserved = reinterpret_cast<std::uintptr_t>(&block);
    VxMaterialAdd(material);

    vx_pixelmap* texture = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    ASSERT_NE(texture, nullptr);
    // The name is duplicated onto the texture's own resource, so VxMapFind can look it up by it.
    texture->identifier = VxResStrDup(texture, "geomTexture");
    VxMapAdd(texture);

    // Five bytes hold "lamp" and its terminator. The buffer goes into the names list.
    char* name = static_cast<char*>(krMalloc(5));
    std::memcpy(name, "lamp", 5);
    {
        // The teardown runs when g leaves this block.
        geom g;
        g.sceneGraph.names = List<char>({name});
        // The lamp is listed after its child: the child must not be freed
        // twice with the lamp's subtree.
        g.sceneGraph.nodeList = List<vx_actor>({child, lamp});
        g.sceneGraph.geometryList = List<vx_model>({Placeholder<vx_model>(), model});
        g.sceneGraph.materialList = List<vx_material>({material, Placeholder<vx_material>()});
        g.sceneGraph.textureList = List<vx_pixelmap>({Placeholder<vx_pixelmap>(), texture});
        // Three null slots.
        g.sceneGraph.extra = static_cast<vx_transform**>(krCalloc(3, sizeof(vx_transform*)));
    }
    const std::vector<std::string> expected = {
        "  Entering Kr3dSceneGraphProperty destructor\n",
        "  Entering nodeList\n",
        "  Entering geometryList\n",
        "  Entering materialList\n",
        "  Entering textureList\n",
        "Done Kr3dSceneGraphProperty destructor\n",
    };
    // The lists are torn down in a fixed order: nodes, geometry, materials, textures.
    EXPECT_EQ(platform::TraceLog(), expected);
    EXPECT_EQ(VxModelFind("geomModel"), nullptr);
    EXPECT_EQ(VxModelFind("keptModel"), other);
    EXPECT_EQ(VxMaterialFind("geomMaterial"), nullptr);
    EXPECT_EQ(VxMapFind("geomTexture"), nullptr);
    // Only the model and the material have user words, in that order. The texture adds nothing.
    EXPECT_EQ(Deleted(), (std::vector<void*>{&header, &block}));
    // The parent outside the list lost its listed child.
    EXPECT_EQ(parent->children.head, nullptr);
    // The lamp was detached from the parent, so freeing the parent does not reach the lamp's
    // subtree again.
    VxActorFree(parent);
}

}  // namespace
