/*
 * Exercises the object-database registries for models, materials, pixelmaps and tables. It covers
 * pattern counting and lookup, the order of multi-finds and walks, per-registry find hooks, adding
 * and removing single items and arrays, and the begin/end lifetime. Most tests run in the
 * ObjRegistry fixture, which begins the database before each test and ends it afterwards.
 * Renderer-side data is simulated by Released objects placed in an item's stored fields, so the
 * shared frees counter shows how many releases a removal or free performed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/VxObject.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// A renderer-side object that counts how often it is released.
struct Released {
    // Shared by every Released instance; SetUp zeroes it so each test counts from zero.
    static inline int frees = 0;
    static void Free(vx_object*) { ++frees; }
    // A value-initialised dispatch with only free filled in, built once and shared by every
    // instance.
    static inline vx_object_dispatch table = [] {
        vx_object_dispatch d{};
        d.free = &Released::Free;
        return d;
    }();
    // Points at the shared table, so placing &object in a stored field routes its release to Free.
    vx_object object{&table};
};

class ObjRegistry : public ::testing::Test {
protected:
    DiagRecorder diag;
    void SetUp() override
    {
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        Released::frees = 0;
    }
    void TearDown() override { VxObjDbEnd(); }

    // Vertices 1 and 2 sit at (1, 0, 0) and (0, 1, 0) and form one face. The default UPDATEABLE
    // flag keeps the arrays after adding, while passing 0 lets adding strip them.
    static vx_model* Triangle(const char* name, vx_uint16 flags = VX_MODF_UPDATEABLE)
    {
        vx_model* m = VxModelAllocate(name, 3, 1);
        VxVector3Set(&m->vertices[1].p, 1, 0, 0);
        VxVector3Set(&m->vertices[2].p, 0, 1, 0);
        m->faces[0].vertices[0] = 0;
        m->faces[0].vertices[1] = 1;
        m->faces[0].vertices[2] = 2;
        m->flags = flags;
        return m;
    }
    static vx_pixelmap Pixelmap(const char* name)
    {
        // Zero-initialised, so stored_buffer starts null.
        vx_pixelmap p{};
        p.identifier = name;
        return p;
    }
};

template <typename T>
vx_uint32 Collect(T* item, void* arg)
{
    static_cast<std::vector<std::string>*>(arg)->push_back(item->identifier);
    // Returning 0 lets the walk go on; a non-zero value would end it.
    return 0;
}

// ---- patterns ----

struct PatternCase {
    const char* pattern;
    // count is the expected VxModelCount result, and newest is the name VxModelFind should return.
    int count;
    const char* newest;  // "" for none
};

class ObjRegistryPatterns : public ObjRegistry, public ::testing::WithParamInterface<PatternCase> {};

// Models wall01, wall02, Floor, door, added in that order.
TEST_P(ObjRegistryPatterns, CountAndFind)
{
    const PatternCase& k = GetParam();
    for (const char* n : {"wall01", "wall02", "Floor", "door"})
        ASSERT_NE(VxModelAdd(Triangle(n)), nullptr);
    // Matching ignores case, as WALL0? and floor show, and a null pattern matches every model.
    EXPECT_EQ(VxModelCount(k.pattern), k.count) << (k.pattern ? k.pattern : "(null)");
    // Find answers the most recently added match: *oo* meets Floor and door and yields door.
    vx_model* found = VxModelFind(k.pattern);
    if (*k.newest) {
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->identifier, k.newest);
    } else {
        EXPECT_EQ(found, nullptr);
    }
}

// The wall01/x case still matches wall01 alone.
INSTANTIATE_TEST_SUITE_P(Models, ObjRegistryPatterns,
                         ::testing::Values(PatternCase{nullptr, 4, "door"}, PatternCase{"*", 4, "door"},
                                           PatternCase{"wall*", 2, "wall02"}, PatternCase{"WALL0?", 2, "wall02"},
                                           PatternCase{"wall01", 1, "wall01"}, PatternCase{"floor", 1, "Floor"},
                                           PatternCase{"*oo*", 2, "door"}, PatternCase{"roof", 0, ""},
                                           PatternCase{"wall01/x", 1, "wall01"}),
                         [](const ::testing::TestParamInfo<PatternCase>& info) {
                             return CaseName(info.param.pattern);
                         });

TEST_F(ObjRegistry, FindManyNewestFirstEnumOldestFirst)
{
    for (const char* n : {"a1", "b1", "a2", "a3"})
        VxModelAdd(Triangle(n));
    vx_model* found[4] = {};
    // FindMany fills newest first and stops at the limit: of a1, a2 and a3, only a3 and a2 fit in
    // 2.
    EXPECT_EQ(VxModelFindMany("a*", found, 2), 2);
    EXPECT_STREQ(found[0]->identifier, "a3");
    EXPECT_STREQ(found[1]->identifier, "a2");
    EXPECT_EQ(VxModelFindMany("a*", found, 0), 0);
    std::vector<std::string> seen;
    // Enum visits oldest first and returns 0 when every callback does.
    EXPECT_EQ(VxModelEnum("a*", Collect<vx_model>, &seen), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a2", "a3"}));
}

// Two materials of one name: find gives the newer, enumeration meets the
// older first.
TEST_F(ObjRegistry, SameNameMaterials)
{
    vx_material* first = VxMaterialAllocate("stone");
    vx_material* second = VxMaterialAllocate("stone");
    EXPECT_EQ(VxMaterialAdd(first), first);
    EXPECT_EQ(VxMaterialAdd(second), second);
    // Duplicate names are both kept, and find picks the later addition.
    EXPECT_EQ(VxMaterialFind("stone"), second);
    std::vector<vx_material*> order;
    VxMaterialEnum(
        "stone",
        [](vx_material* m, void* arg) -> vx_uint32 {
            static_cast<std::vector<vx_material*>*>(arg)->push_back(m);
            return 0;
        },
        &order);
    EXPECT_EQ(order, (std::vector<vx_material*>{first, second}));
    EXPECT_EQ(VxMaterialCount("stone"), 2);
    // The first non-zero callback result ends the walk and is returned.
    EXPECT_EQ(VxMaterialEnum(
                  nullptr, [](vx_material*, void*) -> vx_uint32 { return 5; }, nullptr),
              5u);
}

// A typed null, so the comparison with the hook pointer VxMapFindHook returns has matching types.
vx_find_failed_cbfn g_noHook = nullptr;
vx_pixelmap g_fallback{};

// Answers only the name missing; any other miss still comes back null.
void* Fallback(const char* pattern) { return std::string(pattern) == "missing" ? &g_fallback : nullptr; }

TEST_F(ObjRegistry, FindHookAnswersMisses)
{
    vx_pixelmap brick = Pixelmap("brick");
    VxMapAdd(&brick);
    // Installing a hook returns the one it replaces, here none.
    EXPECT_EQ(VxMapFindHook(Fallback), g_noHook);
    EXPECT_EQ(VxMapFind("missing"), &g_fallback);
    // A registered match wins without the hook being asked.
    EXPECT_EQ(VxMapFind("brick"), &brick);
    EXPECT_EQ(VxMapFind("other"), nullptr);
    EXPECT_EQ(VxTableFind("missing"), nullptr);  // each registry has its own hook
    EXPECT_EQ(VxMapFindHook(nullptr), &Fallback);
    EXPECT_EQ(VxMapFind("missing"), nullptr);
    EXPECT_TRUE(DiagRecorder::failures.empty());
    EXPECT_TRUE(DiagRecorder::warnings.empty());
}

// ---- adding and removing ----

TEST_F(ObjRegistry, ModelAddPreparesAndStripsUnlessUpdateable)
{
    vx_model* plain = Triangle("plain", 0);
    vx_model* kept = Triangle("kept");
    EXPECT_EQ(VxModelAdd(plain), plain);
    EXPECT_EQ(VxModelAdd(kept), kept);
    // Adding prepares the model; without UPDATEABLE it also drops the vertex and face arrays and
    // sets nfaces to 0.
    EXPECT_NE(plain->prepared, nullptr);
    EXPECT_EQ(plain->vertices, nullptr);
    EXPECT_EQ(plain->faces, nullptr);
    EXPECT_EQ(plain->nfaces, 0);
    EXPECT_NE(kept->prepared, nullptr);
    EXPECT_EQ(kept->nfaces, 1);
    EXPECT_FLOAT_EQ(kept->radius, 1.0f);

    EXPECT_EQ(VxModelRemove(plain), plain);
    // Removal also clears the prepared data.
    EXPECT_EQ(plain->prepared, nullptr);
    EXPECT_EQ(VxModelFind("plain"), nullptr);
    // A removed model is no longer registered: its second removal answers
    // null.
    EXPECT_EQ(VxModelRemove(plain), nullptr);
    EXPECT_EQ(VxModelCount(nullptr), 1);
}

TEST_F(ObjRegistry, ManyOperations)
{
    vx_model* models[3] = {Triangle("m0"), Triangle("m1"), Triangle("m2")};
    // AddMany returns how many it added; a count of zero or below adds nothing.
    EXPECT_EQ(VxModelAddMany(models, 3), 3);
    EXPECT_EQ(VxModelAddMany(models, 0), 0);
    EXPECT_EQ(VxModelAddMany(models, -2), 0);
    EXPECT_EQ(VxModelCount(nullptr), 3);
    for (vx_model* m : models)
        EXPECT_NE(m->prepared, nullptr);
    vx_model* unregistered = Triangle("loose");
    vx_model* remove[3] = {models[0], unregistered, models[2]};
    // Only registered entries count: loose is skipped, so two of three are removed.
    EXPECT_EQ(VxModelRemoveMany(remove, 3), 2);
    EXPECT_EQ(VxModelRemoveMany(remove, -1), 0);
    EXPECT_EQ(VxModelCount(nullptr), 1);
    // With m0 and m2 gone, m1 is the only model left to find.
    EXPECT_EQ(VxModelFind(nullptr), models[1]);

    vx_material* mats[2] = {VxMaterialAllocate("x"), VxMaterialAllocate("y")};
    EXPECT_EQ(VxMaterialAddMany(mats, 2), 2);
    EXPECT_EQ(VxMaterialRemoveMany(mats, 2), 2);
    EXPECT_EQ(VxMaterialCount(nullptr), 0);

    vx_pixelmap t1 = Pixelmap("shade"), t2 = Pixelmap("fog");
    vx_pixelmap* tables[2] = {&t1, &t2};
    EXPECT_EQ(VxTableAddMany(tables, 2), 2);
    vx_pixelmap* found[2] = {};
    EXPECT_EQ(VxTableFindMany(nullptr, found, 2), 2);
    // As with models, FindMany puts the newest table, fog, first, while Enum walks oldest first.
    EXPECT_EQ(found[0], &t2);
    std::vector<std::string> seen;
    VxTableEnum(nullptr, Collect<vx_pixelmap>, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"shade", "fog"}));
    EXPECT_EQ(VxTableRemoveMany(tables, 2), 2);
    EXPECT_EQ(VxTableCount(nullptr), 0);
}

// A null entry counts for nothing and is not registered, so later finds
// never meet it.
TEST_F(ObjRegistry, MapAddManySkipsNullEntries)
{
    vx_pixelmap a = Pixelmap("a"), b = Pixelmap("b");
    vx_pixelmap* maps[3] = {&a, nullptr, &b};
    EXPECT_EQ(VxMapAddMany(maps, 3), 2);
    EXPECT_EQ(VxMapCount(nullptr), 2);
    // b, added last, is the newest match for *.
    EXPECT_EQ(VxMapFind("*"), &b);
    EXPECT_EQ(VxMapFind("zzz"), nullptr);
    EXPECT_EQ(VxMapAdd(nullptr), nullptr);
    // RemoveMany likewise passes over the null slot.
    EXPECT_EQ(VxMapRemoveMany(maps, 3), 2);
}

TEST_F(ObjRegistry, RemovalReleasesRendererDataEvenWhenUnregistered)
{
    Released mapBuffer, tableBuffer, state, geometry;
    vx_pixelmap registered = Pixelmap("registered");
    vx_pixelmap loose = Pixelmap("loose");
    VxMapAdd(&registered);
    loose.stored_buffer = &mapBuffer.object;
    // The loose map was never added, so removal answers null, yet its stored buffer is still
    // released once and cleared; the registered map is untouched.
    EXPECT_EQ(VxMapRemove(&loose), nullptr);
    EXPECT_EQ(loose.stored_buffer, nullptr);
    EXPECT_EQ(Released::frees, 1);
    EXPECT_EQ(VxMapCount(nullptr), 1);
    EXPECT_EQ(VxMapFind("*"), &registered);

    vx_pixelmap table = Pixelmap("table");
    VxTableAdd(&table);
    table.stored_buffer = &tableBuffer.object;
    EXPECT_EQ(VxTableRemove(&table), &table);
    EXPECT_EQ(table.stored_buffer, nullptr);
    EXPECT_EQ(Released::frees, 2);

    vx_material* m = VxMaterialAllocate("lit");
    VxMaterialAdd(m);
    m->stored = &state.object;
    EXPECT_EQ(VxMaterialRemove(m), m);
    EXPECT_EQ(m->stored, nullptr);
    EXPECT_EQ(Released::frees, 3);
    // A second removal finds stored already cleared, so nothing is released again.
    EXPECT_EQ(VxMaterialRemove(m), nullptr);
    EXPECT_EQ(Released::frees, 3);

    vx_model* model = Triangle("loose model");
    // Update prepares the model without registering it, which gives removal prepared data to drop.
    VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
    model->stored = &geometry.object;
    // Null because the model was never added, yet both prepared and stored are cleared and one
    // release is counted.
    EXPECT_EQ(VxModelRemove(model), nullptr);
    EXPECT_EQ(model->prepared, nullptr);
    EXPECT_EQ(model->stored, nullptr);
    EXPECT_EQ(Released::frees, 4);
}

// Freeing a registered item takes its links out too, so later finds and
// walks never meet freed memory.
TEST_F(ObjRegistry, FreeingUnregisters)
{
    Released state, geometry;
    vx_model* model = Triangle("doomed");
    VxModelAdd(model);
    VxModelAdd(model);  // registered twice
    model->stored = &geometry.object;
    vx_material* material = VxMaterialAllocate("doomed");
    VxMaterialAdd(material);
    material->stored = &state.object;
    // Both links of the twice-added model go, and each stored object is released once, giving two
    // releases in all.
    VxModelFree(model);
    VxMaterialFree(material);
    EXPECT_EQ(VxModelCount(nullptr), 0);
    EXPECT_EQ(VxModelFind("doomed"), nullptr);
    EXPECT_EQ(VxMaterialCount(nullptr), 0);
    EXPECT_EQ(Released::frees, 2);
}

// Without a renderer, adding creates no renderer data.
TEST_F(ObjRegistry, AddWithoutRendererLeavesRendererFieldsEmpty)
{
    vx_material* m = VxMaterialAllocate("m");
    vx_pixelmap map = Pixelmap("map");
    VxMaterialAdd(m);
    VxMapAdd(&map);
    EXPECT_EQ(m->stored, nullptr);
    EXPECT_EQ(map.stored_buffer, nullptr);
    vx_model* model = Triangle("t", 0);
    // Asking for stored geometry still creates none without a renderer, though preparation happens
    // as usual.
    model->flags |= VX_MODF_STORED_GEOMETRY;
    VxModelAdd(model);
    EXPECT_EQ(model->stored, nullptr);
    EXPECT_NE(model->prepared, nullptr);
}

// Ending the database drops the links; the items stay their owners'.
TEST(ObjRegistryLifetime, RegistriesLiveWithTheDatabase)
{
    vx_pixelmap map{};
    map.identifier = "kept";
    // Before VxObjDbBegin the registries refuse additions and report nothing found, not even a
    // hook.
    EXPECT_EQ(VxMapAdd(&map), nullptr);  // not begun
    EXPECT_EQ(VxMapCount(nullptr), 0);
    EXPECT_EQ(VxMapFind(nullptr), nullptr);
    EXPECT_EQ(VxMapFindHook(nullptr), nullptr);
    ASSERT_EQ(VxObjDbBegin(), VX_OK);
    // A second begin while already begun is refused with its own error code.
    EXPECT_EQ(VxObjDbBegin(), VX_ERROR_ALREADY_BEGUN);
    EXPECT_EQ(VxMapAdd(&map), &map);
    VxObjDbEnd();
    // Ending leaves the item's own fields as they were.
    EXPECT_STREQ(map.identifier, "kept");
    ASSERT_EQ(VxObjDbBegin(), VX_OK);
    // A new begin starts with empty registries; the map added before the end is no longer listed.
    EXPECT_EQ(VxMapCount(nullptr), 0);
    VxObjDbEnd();
    VxObjDbEnd();  // a second end does nothing
}

}  // namespace
