/*
 * Checks the library's generic object query and container routines through a test object, Thing,
 * and a test container, Box. Thing fills its own dispatch slots for free, identifier, type and
 * template, and points the query slots at the library routines, which answer through the shared
 * template. Box's dispatch points every slot except listQuery at the library container routines.
 * SetUp allocates the anchor and then the template and object list under it, and TearDown frees
 * them in one VxResFree. g_freeOrder is shared by all tests and is cleared in SetUp.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/VxMem.h"
#include "engine/core/VxResource.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxObject.h"
#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxToken.h"

namespace {

// A small object: identifier, class token and a width, answered through a
// template of two queryable entries.
struct Thing {
    // First member, as in Box: each is handed to the library by casting its address to vx_object*.
    const vx_object_dispatch* dispatch;
    const char* identifier;
    vx_token type;
    vx_int32 width;
    int freed;
};

// offsetof places each entry on a Thing field, and both flags let query and queryAll answer it.
// queryAll therefore yields two values and a terminator.
vx_tv_template_entry g_thingEntries[] = {
    {VX_TOKEN_WIDTH_I32, nullptr, offsetof(Thing, width), VX_TV_QUERY | VX_TV_ALL, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_IDENTIFIER_CSTR, nullptr, offsetof(Thing, identifier), VX_TV_QUERY | VX_TV_ALL, VX_TV_CONV_COPY, 0, 0},
};
// Allocated under the anchor in SetUp and reset to null in TearDown, so it is valid only inside a
// test.
vx_tv_template* g_thingTemplate = nullptr;
std::vector<std::string> g_freeOrder;

// Releases no memory, because Things live in the fixture or in resource blocks. It only counts
// calls and logs the identifier so tests can see how often and in what order objects were freed.
void ThingFree(vx_object* self)
{
    auto* t = reinterpret_cast<Thing*>(self);
    ++t->freed;
    g_freeOrder.emplace_back(t->identifier);
}
const char* ThingIdentifier(vx_object* self) { return reinterpret_cast<Thing*>(self)->identifier; }
vx_token ThingType(vx_object* self) { return reinterpret_cast<Thing*>(self)->type; }
vx_tv_template* ThingTemplate(vx_object*) { return g_thingTemplate; }

const vx_object_dispatch kThingDispatch = [] {
    vx_object_dispatch d{};
    d.free = ThingFree;
    d.identifier = ThingIdentifier;
    d.type = ThingType;
    d.templateQuery = ThingTemplate;
    d.query = _M_vx_object_query;
    d.queryBuffer = _M_vx_object_queryBuffer;
    d.queryMany = _M_vx_object_queryMany;
    d.queryManySize = _M_vx_object_queryManySize;
    d.queryAll = _M_vx_object_queryAll;
    d.queryAllSize = _M_vx_object_queryAllSize;
    return d;
}();

// A container whose list the test may leave out.
struct Box {
    const vx_object_container_dispatch* dispatch;
    vx_object_list* list;
};

// May return null; ContainerWithoutListFails relies on every container routine failing then.
void* BoxList(vx_object* self) { return reinterpret_cast<Box*>(self)->list; }

const vx_object_container_dispatch kBoxDispatch = [] {
    vx_object_container_dispatch d{};
    d.listQuery = BoxList;
    d.tokensMatchBegin = _M_vx_object_container_tokensMatchBegin;
    d.tokensMatch = _M_vx_object_container_tokensMatch;
    d.tokensMatchEnd = _M_vx_object_container_tokensMatchEnd;
    d.addFront = _M_vx_object_container_addFront;
    d.removeFront = _M_vx_object_container_removeFront;
    d.remove = _M_vx_object_container_remove;
    d.find = _M_vx_object_container_find;
    d.findMany = _M_vx_object_container_findMany;
    d.count = _M_vx_object_container_count;
    return d;
}();

class VxObjects : public ::testing::Test {
protected:
    DiagRecorder rec;
    void* anchor = nullptr;
    // The list is attached in SetUp, once the anchor exists.
    Box box{&kBoxDispatch, nullptr};
    // a and c share width 640 and the prefix "al", and a and b share OUTPUT_FACILITY, so each
    // selection test can tell the three apart.
    Thing a{&kThingDispatch, "alpha", VX_TOKEN_OUTPUT_FACILITY, 640, 0};
    Thing b{&kThingDispatch, "beta", VX_TOKEN_OUTPUT_FACILITY, 320, 0};
    Thing c{&kThingDispatch, "alpine", VX_TOKEN_RENDERER_FACILITY, 640, 0};

    void SetUp() override
    {
        VxTokenBegin();
        // Has no parent, so freeing it in TearDown also releases the template and list allocated
        // below it.
        anchor = VxResAllocate(nullptr, 4, VX_RES_CLASS_ANCHOR);
        VxResAnchorSet(anchor);
        g_thingTemplate = VxTVTemplateAllocate(anchor, g_thingEntries, 2);
        box.list = VxObjectListAllocate(anchor);
        g_freeOrder.clear();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: resources first, then the anchor setting, then the token
        // tables.
        VxResFree(anchor);
        VxResAnchorSet(nullptr);
        g_thingTemplate = nullptr;
        VxTokenEnd();
    }
    vx_object* Self() { return reinterpret_cast<vx_object*>(&box); }
    static vx_object* O(Thing& t) { return reinterpret_cast<vx_object*>(&t); }
    // Each addFront puts its object at the front, so the list reads c, b, a.
    void AddAll()
    {
        ASSERT_EQ(_M_vx_object_container_addFront(Self(), O(a)), VX_OK);
        ASSERT_EQ(_M_vx_object_container_addFront(Self(), O(b)), VX_OK);
        ASSERT_EQ(_M_vx_object_container_addFront(Self(), O(c)), VX_OK);
    }
};

TEST_F(VxObjects, GenericQueriesAnswerFromTheTemplate)
{
    vx_value v{};
    EXPECT_EQ(_M_vx_object_query(O(a), &v, VX_TOKEN_WIDTH_I32), VX_OK);
    EXPECT_EQ(v.i32, 640);
    EXPECT_EQ(_M_vx_object_query(O(a), &v, VX_TOKEN_HEIGHT_I32), VX_ERROR_TOKEN_NOT_HANDLED);

    // The terminating token 0 ends the list. HEIGHT has no template entry, so count comes back 1
    // and only WIDTH is filled.
    vx_token_value list[] = {{VX_TOKEN_WIDTH_I32, {}}, {VX_TOKEN_HEIGHT_I32, {}}, {0, {}}};
    vx_int32 count = -1;
    EXPECT_EQ(_M_vx_object_queryMany(O(b), list, nullptr, 0, &count), VX_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[0].v.i32, 320);

    std::size_t size = 0;
    EXPECT_EQ(_M_vx_object_queryAllSize(O(a), &size), VX_OK);
    // The two template entries plus the terminator give three slots.
    EXPECT_EQ(size, 3 * sizeof(vx_token_value));
    vx_token_value all[3];
    EXPECT_EQ(_M_vx_object_queryAll(O(a), all, sizeof all), VX_OK);
    EXPECT_EQ(all[0].t, VX_TOKEN_WIDTH_I32);
    EXPECT_STREQ(all[1].v.s, "alpha");
    EXPECT_EQ(all[2].t, 0u);
    // Two slots hold both values but leave no room for the terminator.
    EXPECT_EQ(_M_vx_object_queryAll(O(a), all, 2 * sizeof(vx_token_value)), VX_ERROR_BUFFER_TOO_SMALL);
}

TEST_F(VxObjects, FindTakesTheObjectAddedFirst)
{
    ASSERT_EQ(_M_vx_object_container_addFront(Self(), O(a)), VX_OK);
    ASSERT_EQ(_M_vx_object_container_addFront(Self(), O(b)), VX_OK);
    vx_object* found = nullptr;
    EXPECT_EQ(_M_vx_object_container_find(Self(), &found, 0, "*", nullptr), VX_OK);
    // a sits behind b in the list, yet find returns a, the one added first.
    EXPECT_EQ(found, O(a));
}

TEST_F(VxObjects, SelectionByTypeNameAndProperties)
{
    AddAll();
    vx_token_value w640[] = {{VX_TOKEN_WIDTH_I32, {}}, {0, {}}};
    w640[0].v.i32 = 640;
    vx_token_value w320[] = {{VX_TOKEN_WIDTH_I32, {}}, {0, {}}};
    w320[0].v.i32 = 320;
    // A token that no Thing can answer excludes every object.
    vx_token_value unanswerable[] = {{VX_TOKEN_WIDTH_I32, {}}, {VX_TOKEN_HEIGHT_I32, {}}, {0, {}}};
    unanswerable[0].v.i32 = 640;
    // Type 0 and null pattern or list select anything. "AL*" matching "alpine" shows the pattern
    // ignores case, and w640 selects a and c, with find giving a.
    const struct {
        vx_token type;
        const char* pattern;
        vx_token_value* tvl;
        vx_int32 count;
        Thing* first;  // what find returns
    } cases[] = {
        {0, nullptr, nullptr, 3, &a},
        {0, "al*", nullptr, 2, &a},
        {VX_TOKEN_OUTPUT_FACILITY, nullptr, nullptr, 2, &a},
        {VX_TOKEN_RENDERER_FACILITY, "AL*", nullptr, 1, &c},
        {0, nullptr, w640, 2, &a},
        {0, nullptr, w320, 1, &b},
        {VX_TOKEN_RENDERER_FACILITY, nullptr, w320, 0, nullptr},
        {0, nullptr, unanswerable, 0, nullptr},
        {VX_TOKEN_DEVICE, nullptr, nullptr, 0, nullptr},
        {0, "gamma", nullptr, 0, nullptr},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& k = cases[i];
        vx_int32 count = -1;
        EXPECT_EQ(_M_vx_object_container_count(Self(), &count, k.type, k.pattern, k.tvl), VX_OK);
        EXPECT_EQ(count, k.count);
        vx_object* found = nullptr;
        EXPECT_EQ(_M_vx_object_container_find(Self(), &found, k.type, k.pattern, k.tvl),
                  k.first ? VX_OK : VX_ERROR_FAILED);
        EXPECT_EQ(found, k.first ? O(*k.first) : nullptr);
    }
}

TEST_F(VxObjects, MatchStatesAreFreedAfterEachSearch)
{
    AddAll();
    vx_value warm{};  // the template builds its maps on first use
    // Builds the template's lazily made maps before the baseline, so only the searches' own
    // allocations could change the total.
    ASSERT_EQ(_M_vx_object_query(O(a), &warm, VX_TOKEN_WIDTH_I32), VX_OK);
    const vx_uint32 before = VxResSizeTotal(anchor);
    vx_token_value w640[] = {{VX_TOKEN_WIDTH_I32, {}}, {0, {}}};
    w640[0].v.i32 = 640;
    vx_object* found = nullptr;
    vx_int32 count = 0;
    vx_object* many[3];
    EXPECT_EQ(_M_vx_object_container_find(Self(), &found, 0, nullptr, w640), VX_OK);
    EXPECT_EQ(_M_vx_object_container_count(Self(), &count, 0, nullptr, w640), VX_OK);
    EXPECT_EQ(_M_vx_object_container_findMany(Self(), many, 3, &count, 0, nullptr, w640), VX_OK);
    EXPECT_EQ(VxResSizeTotal(anchor), before);
    // With no tokens, begin yields no state, and a null state accepts any object.
    EXPECT_EQ(_M_vx_object_container_tokensMatchBegin(Self(), 0, nullptr), nullptr);
    EXPECT_EQ(_M_vx_object_container_tokensMatch(Self(), O(a), nullptr), 1);
}

TEST_F(VxObjects, FindManyStoresAtMostMaxButCountsAll)
{
    ASSERT_EQ(_M_vx_object_container_addFront(Self(), O(a)), VX_OK);
    ASSERT_EQ(_M_vx_object_container_addFront(Self(), O(b)), VX_OK);
    vx_object* objects[2] = {nullptr, nullptr};
    vx_int32 count = 0;
    // Two matches but room for one: the front object b is stored, objects[1] stays untouched and
    // count still reports 2.
    EXPECT_EQ(_M_vx_object_container_findMany(Self(), objects, 1, &count, 0, "*", nullptr), VX_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(objects[0], O(b));  // front first
    EXPECT_EQ(objects[1], nullptr);
    EXPECT_EQ(_M_vx_object_container_findMany(Self(), objects, 2, &count, 0, "*", nullptr), VX_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(objects[1], O(a));
}

// After AddAll the list is c, b, a. A second remove of b fails because it is gone. removeFront
// then yields c and a, and on the empty list it fails and clears the output.
TEST_F(VxObjects, RemoveAndRemoveFront)
{
    AddAll();
    EXPECT_EQ(_M_vx_object_container_remove(Self(), O(b)), VX_OK);
    EXPECT_EQ(_M_vx_object_container_remove(Self(), O(b)), VX_ERROR_FAILED);
    vx_object* front = nullptr;
    EXPECT_EQ(_M_vx_object_container_removeFront(Self(), &front), VX_OK);
    EXPECT_EQ(front, O(c));
    EXPECT_EQ(_M_vx_object_container_removeFront(Self(), &front), VX_OK);
    EXPECT_EQ(front, O(a));
    front = O(a);
    EXPECT_EQ(_M_vx_object_container_removeFront(Self(), &front), VX_ERROR_FAILED);
    EXPECT_EQ(front, nullptr);
    EXPECT_EQ(box.list->list.head, nullptr);
}

TEST_F(VxObjects, ContainerWithoutListFails)
{
    box.list = nullptr;
    vx_object* found = nullptr;
    vx_int32 count = 0;
    vx_object* many[1];
    EXPECT_EQ(_M_vx_object_container_addFront(Self(), O(a)), VX_ERROR_FAILED);
    EXPECT_EQ(_M_vx_object_container_remove(Self(), O(a)), VX_ERROR_FAILED);
    EXPECT_EQ(_M_vx_object_container_removeFront(Self(), &found), VX_ERROR_FAILED);
    EXPECT_EQ(_M_vx_object_container_find(Self(), &found, 0, nullptr, nullptr), VX_ERROR_FAILED);
    EXPECT_EQ(_M_vx_object_container_findMany(Self(), many, 1, &count, 0, nullptr, nullptr), VX_ERROR_FAILED);
    EXPECT_EQ(_M_vx_object_container_count(Self(), &count, 0, nullptr, nullptr), VX_ERROR_FAILED);
}

// Only a and b have OUTPUT_FACILITY, so each is freed once through its slot and removed, leaving c
// alone in the list.
TEST_F(VxObjects, ContainerFreeRemovesAndFreesTheSelection)
{
    AddAll();
    EXPECT_EQ(VxObjectContainerFree(Self(), VX_TOKEN_OUTPUT_FACILITY, nullptr, nullptr), VX_OK);
    EXPECT_EQ(a.freed, 1);
    EXPECT_EQ(b.freed, 1);
    EXPECT_EQ(c.freed, 0);
    vx_int32 count = -1;
    EXPECT_EQ(_M_vx_object_container_count(Self(), &count, 0, nullptr, nullptr), VX_OK);
    EXPECT_EQ(count, 1);
}

// Counts blocks handed out, to show that an empty selection allocates
// nothing.
int g_allocations = 0;
void* CountingAllocate(vx_uint32 size, vx_uint8 res_class)
{
    ++g_allocations;
    return VxAllocatorDefault()->allocate(size, res_class);
}
void CountingFree(void* block) { VxAllocatorDefault()->free(block); }
vx_uint32 CountingInquire(vx_uint8) { return 0; }

TEST_F(VxObjects, ContainerFreeOfEmptySelectionAllocatesNothing)
{
    AddAll();
    vx_allocator counting{"counting", CountingAllocate, CountingFree, CountingInquire, nullptr};
    vx_allocator* previous = VxAllocatorSet(&counting);
    g_allocations = 0;
    const vx_error r = VxObjectContainerFree(Self(), VX_TOKEN_DEVICE, nullptr, nullptr);
    // Read before restoring the previous allocator, so the restore cannot add to the count.
    const int allocations = g_allocations;
    VxAllocatorSet(previous);
    EXPECT_EQ(r, VX_OK);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(a.freed + b.freed + c.freed, 0);
}

TEST_F(VxObjects, ObjectFreeAndTheObjectClassCallback)
{
    // A null object and one with a null dispatch are skipped without effect.
    VxObjectFree(nullptr);
    Thing noTable{nullptr, "none", 0, 0, 0};
    VxObjectFree(O(noTable));
    EXPECT_EQ(noTable.freed, 0);
    VxObjectFree(O(a));
    EXPECT_EQ(a.freed, 1);

    // A block of class OBJECT freed with its parent frees itself through
    // its own slot, once.
    vx_resource_class objectClass{0, "OBJECT", VX_RES_CLASS_OBJECT, VxObjectFreeCallback, 0};
    // Cleared again at 309 so no later test reaches objectClass after it leaves scope. g_freeOrder
    // holds "alpha" from VxObjectFree(O(a)) and then "block".
    VxResClassIndexSet(VX_RES_CLASS_OBJECT, &objectClass);
    void* parent = VxResAllocate(anchor, 4, VX_RES_CLASS_OBJECT_DATA);
    // The block is filled with a Thing, so the callback finds a dispatch at its start.
    auto* t = static_cast<Thing*>(VxResAllocate(parent, sizeof(Thing), VX_RES_CLASS_OBJECT));
    *t = Thing{&kThingDispatch, "block", 0, 0, 0};
    VxResFree(parent);
    VxResClassIndexSet(VX_RES_CLASS_OBJECT, nullptr);
    ASSERT_EQ(g_freeOrder.size(), 2u);
    EXPECT_EQ(g_freeOrder[1], "block");
}

}  // namespace
