/*
 * Supplies the engine's generic bodies for object query slots and container slots. Queries go to
 * the token-value routines along with the template from the object's slot 10. Container methods
 * keep objects in an object list whose entries are resource blocks under the list. Find, findMany
 * and count share Select, which walks the list from the head and filters by type, identifier
 * pattern and the container's property-match slots. The property match runs Begin once,
 * tokensMatch for each candidate and End once, reusing one state for the whole walk.
 */
#include "engine/device/VxObject.h"

#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/pixelmap/VxPixelmap.h"

// A device pixelmap is an object: its table begins with the object slots.
static_assert(int{VX_PIXELMAP_SLOT_FREE} == int{VX_OBJECT_SLOT_FREE});
static_assert(int{VX_PIXELMAP_SLOT_IDENTIFIER} == int{VX_OBJECT_SLOT_IDENTIFIER});
static_assert(int{VX_PIXELMAP_SLOT_TYPE} == int{VX_OBJECT_SLOT_TYPE});
static_assert(int{VX_PIXELMAP_SLOT_IS_TYPE} == int{VX_OBJECT_SLOT_IS_TYPE});
static_assert(int{VX_PIXELMAP_SLOT_DEVICE} == int{VX_OBJECT_SLOT_DEVICE});
static_assert(int{VX_PIXELMAP_SLOT_SPACE} == int{VX_OBJECT_SLOT_SPACE});
static_assert(int{VX_PIXELMAP_SLOT_TEMPLATE_QUERY} == int{VX_OBJECT_SLOT_TEMPLATE_QUERY});
static_assert(int{VX_PIXELMAP_SLOT_QUERY} == int{VX_OBJECT_SLOT_QUERY});
static_assert(int{VX_PIXELMAP_SLOT_QUERY_BUFFER} == int{VX_OBJECT_SLOT_QUERY_BUFFER});
static_assert(int{VX_PIXELMAP_SLOT_QUERY_MANY} == int{VX_OBJECT_SLOT_QUERY_MANY});
static_assert(int{VX_PIXELMAP_SLOT_QUERY_MANY_SIZE} == int{VX_OBJECT_SLOT_QUERY_MANY_SIZE});
static_assert(int{VX_PIXELMAP_SLOT_QUERY_ALL} == int{VX_OBJECT_SLOT_QUERY_ALL});
static_assert(int{VX_PIXELMAP_SLOT_QUERY_ALL_SIZE} == int{VX_OBJECT_SLOT_QUERY_ALL_SIZE});
// The first slot after the object slots, in the table VX_CLUT_SLOT_ENTRY_SET belongs to, must be
// slot 17.
static_assert(int{VX_CLUT_SLOT_ENTRY_SET} == int{VX_OBJECT_SLOTS});

namespace {

// The property match in progress: the caller's list, a private copy that
// the objects answer into, and room for answers that need extra space.
struct MatchState {
    // Kept so the final compare can check the object's answers against the caller's values.
    vx_token_value* original;
    // Holds the caller's tokens, with their values cleared before each object answers.
    vx_token_value* answers;  // count pairs and the terminator
    vx_int32 count;
    // Freed and allocated again, larger, only when an object needs more than extra_size; it never
    // shrinks during a walk.
    void* extra;  // a child block, regrown as objects need
    std::size_t extra_size;
};

// Handed out when a state cannot be allocated: it matches nothing, so a
// failed allocation never widens a search to every object.
MatchState g_matchNothing{};

// Null for a null self, a missing table or an empty slot 10; the query routines then receive a
// null template.
vx_tv_template* TemplateOf(vx_object* self)
{
    if (!self || !self->dispatch || !self->dispatch->templateQuery) return nullptr;
    return self->dispatch->templateQuery(self);
}

// Reads slot 17 through the container view of the table, so self's table must really be a
// container table.
vx_object_list* ListOf(vx_object* self)
{
    if (!self || !self->dispatch) return nullptr;
    const auto* d = VxObjectContainerDispatch(self);
    if (!d->listQuery) return nullptr;
    return static_cast<vx_object_list*>(d->listQuery(self));
}

// No check on object itself: Select skips null entries before calling this.
const char* IdentifierOf(vx_object* object)
{
    if (!object->dispatch || !object->dispatch->identifier) return nullptr;
    return object->dispatch->identifier(object);
}

// An object without a type slot reports 0, so it passes only a type filter of 0.
vx_token TypeOf(vx_object* object)
{
    if (!object->dispatch || !object->dispatch->type) return 0;
    return object->dispatch->type(object);
}

// Walks the container's list from the front and calls visit for each
// object that passes the type, name and property tests. The match state
// lives for the whole walk.
template <typename Visit>
vx_error Select(vx_object* self, vx_token type, const char* pattern, vx_token_value* tvl, Visit visit)
{
    // Returning here, before Begin runs, means a container without a list never creates a match
    // state.
    vx_object_list* list = ListOf(self);
    if (!list) return VX_ERROR_FAILED;
    const auto* d = VxObjectContainerDispatch(self);
    // With no Begin slot the state is null, which the generic tokensMatch treats as matching
    // everything.
    void* state = d->tokensMatchBegin ? d->tokensMatchBegin(self, type, tvl) : nullptr;
    for (vx_simple_node* n = list->list.head; n; n = n->next) {
        vx_object* object = reinterpret_cast<vx_object_list_entry*>(n)->object;
        if (!object) continue;
        if (type != 0 && TypeOf(object) != type) continue;
        if (!VxNamePatternMatch(pattern, IdentifierOf(object))) continue;
        // The property match runs last, after the cheaper type and name tests have passed.
        if (d->tokensMatch && !d->tokensMatch(self, object, state)) continue;
        visit(object);
    }
    if (d->tokensMatchEnd) d->tokensMatchEnd(self, state);
    return VX_OK;
}

}  // namespace

void VxObjectFree(vx_object* object)
{
    if (object && object->dispatch && object->dispatch->free) object->dispatch->free(object);
}

// The class and size arguments are ignored; the block itself is taken as the object record.
void VxObjectFreeCallback(void* block, vx_uint8, vx_uint32) { VxObjectFree(static_cast<vx_object*>(block)); }

void PRO() {}
void EPI() {}

vx_error _M_vx_object_query(vx_object* self, vx_value* pvalue, vx_token token)
{
    return VxTokenValueQuery(pvalue, nullptr, nullptr, token, self, TemplateOf(self));
}

vx_error _M_vx_object_queryBuffer(vx_object* self, vx_value* pvalue, void* buffer, std::size_t size, vx_token token)
{
    // Only the addresses of this call's copies are passed, so any update through them never
    // reaches the caller.
    return VxTokenValueQuery(pvalue, &buffer, &size, token, self, TemplateOf(self));
}

vx_error _M_vx_object_queryMany(vx_object* self, vx_token_value* list, void* buffer, std::size_t size, vx_int32* pcount)
{
    return VxTokenValueQueryMany(list, &buffer, &size, pcount, self, TemplateOf(self));
}

vx_error _M_vx_object_queryManySize(vx_object* self, std::size_t* psize, vx_token_value* list)
{
    return VxTokenValueQueryManySize(psize, list, self, TemplateOf(self));
}

vx_error _M_vx_object_queryAll(vx_object* self, vx_token_value* buffer, std::size_t size)
{
    return VxTokenValueQueryAll(buffer, size, self, TemplateOf(self));
}

vx_error _M_vx_object_queryAllSize(vx_object* self, std::size_t* psize)
{
    return VxTokenValueQueryAllSize(psize, self, TemplateOf(self));
}

vx_object_list* VxObjectListAllocate(void* parent)
{
    // The list becomes a child of parent; its entries are children of the list, so freeing the
    // list frees them too.
    auto* list = static_cast<vx_object_list*>(VxResAllocate(parent, sizeof(vx_object_list), VX_RES_CLASS_OBJECT_LIST));
    if (list) VxSimpleNewList(&list->list);
    return list;
}

vx_error _M_vx_object_container_addFront(vx_object* self, vx_object* object)
{
    vx_object_list* list = ListOf(self);
    if (!list) return VX_ERROR_FAILED;
    auto* entry = static_cast<vx_object_list_entry*>(
        VxResAllocate(list, sizeof(vx_object_list_entry), VX_RES_CLASS_OBJECT_LIST_ENTRY));
    if (!entry) return VX_ERROR_OUT_OF_MEMORY;
    entry->object = object;
    // New entries go to the head, so a walk from the head meets the newest object first.
    VxSimpleAddHead(&list->list, &entry->node);
    return VX_OK;
}

vx_error _M_vx_object_container_removeFront(vx_object* self, vx_object** pobject)
{
    vx_object_list* list = ListOf(self);
    if (!list) return VX_ERROR_FAILED;
    // On an empty list there is no entry; the caller then receives null along with
    // VX_ERROR_FAILED.
    auto* entry = reinterpret_cast<vx_object_list_entry*>(VxSimpleRemHead(&list->list));
    if (!entry) {
        *pobject = nullptr;
        return VX_ERROR_FAILED;
    }
    *pobject = entry->object;
    // Only the entry is freed; the object passes to the caller.
    VxResFree(entry);
    return VX_OK;
}

vx_error _M_vx_object_container_remove(vx_object* self, vx_object* object)
{
    vx_object_list* list = ListOf(self);
    if (!list) return VX_ERROR_FAILED;
    // Only the first entry holding object is removed; any duplicate entries stay in the list.
    for (vx_simple_node* n = list->list.head; n; n = n->next) {
        auto* entry = reinterpret_cast<vx_object_list_entry*>(n);
        if (entry->object != object) continue;
        // The return right after the free keeps the loop from reading the next pointer of a freed
        // node.
        VxSimpleRemove(n);
        VxResFree(entry);
        return VX_OK;
    }
    return VX_ERROR_FAILED;
}

vx_error _M_vx_object_container_find(vx_object* self, vx_object** pobject, vx_token type, const char* pattern,
                                     vx_token_value* tvl)
{
    // The last match of the walk from the front is the one added first.
    vx_object* found = nullptr;
    const vx_error r = Select(self, type, pattern, tvl, [&](vx_object* object) { found = object; });
    if (r != VX_OK) return r;
    // With no match, *pobject is left as it was.
    if (!found) return VX_ERROR_FAILED;
    *pobject = found;
    return VX_OK;
}

vx_error _M_vx_object_container_findMany(vx_object* self, vx_object** objects, vx_int32 max, vx_int32* pcount,
                                         vx_token type, const char* pattern, vx_token_value* tvl)
{
    vx_int32 count = 0;
    // With max 2 and three matches, two objects are stored, *pcount becomes 3 and the result is
    // VX_ERROR_BUFFER_TOO_SMALL; with max 0, objects is never written.
    const vx_error r = Select(self, type, pattern, tvl, [&](vx_object* object) {
        if (count < max) objects[count] = object;
        ++count;
    });
    if (r != VX_OK) return r;
    *pcount = count;
    return count > max ? VX_ERROR_BUFFER_TOO_SMALL : VX_OK;
}

vx_error _M_vx_object_container_count(vx_object* self, vx_int32* pcount, vx_token type, const char* pattern,
                                      vx_token_value* tvl)
{
    vx_int32 count = 0;
    const vx_error r = Select(self, type, pattern, tvl, [&](vx_object*) { ++count; });
    if (r != VX_OK) return r;
    *pcount = count;
    return VX_OK;
}

void* _M_vx_object_container_tokensMatchBegin(vx_object*, vx_token, vx_token_value* tvl)
{
    // A null tvl gives a null state, so every object passes the property test.
    if (!tvl) return nullptr;
    vx_int32 count = 0;
    // The list ends at the first zero token; a list of just the terminator gives count 0.
    while (tvl[count].t)
        ++count;
    auto* state =
        static_cast<MatchState*>(VxResAllocate(VxResAnchorQuery(), sizeof(MatchState), VX_RES_CLASS_OBJECT_DATA));
    if (!state) return &g_matchNothing;
    state->original = tvl;
    state->count = count;
    state->answers = static_cast<vx_token_value*>(
        VxResAllocate(state, static_cast<vx_uint32>((count + 1) * sizeof(vx_token_value)), VX_RES_CLASS_OBJECT_DATA));
    if (!state->answers) {
        VxResFree(state);
        return &g_matchNothing;
    }
    for (vx_int32 i = 0; i < count; ++i)
        state->answers[i].t = tvl[i].t;
    return state;
}

vx_boolean _M_vx_object_container_tokensMatch(vx_object*, vx_object* object, void* arg)
{
    // A null state matches every object.
    if (!arg) return 1;
    auto* state = static_cast<MatchState*>(arg);
    if (state == &g_matchNothing) return 0;
    // An object that cannot answer a property list never matches one.
    if (!object->dispatch || !object->dispatch->queryMany) return 0;
    for (vx_int32 i = 0; i < state->count; ++i)
        state->answers[i].v = vx_value{};

    std::size_t need = 0;
    // Without a size slot, need stays 0 and the extra block is left as it is.
    if (object->dispatch->queryManySize && object->dispatch->queryManySize(object, &need, state->answers) != VX_OK)
        return 0;
    // extra_size is set to 0 before the new allocation, so a failed allocation leaves no stale
    // size beside a null block.
    if (need > state->extra_size) {
        VxResFree(state->extra);
        state->extra_size = 0;
        state->extra = VxResAllocate(state, static_cast<vx_uint32>(need), VX_RES_CLASS_OBJECT_DATA);
        if (!state->extra) return 0;
        state->extra_size = need;
    }
    vx_int32 answered = 0;
    if (object->dispatch->queryMany(object, state->answers, state->extra, state->extra_size, &answered) != VX_OK)
        return 0;
    // A partial answer is a mismatch, even when the values given would compare equal.
    if (answered != state->count) return 0;
    return VxTokenValueCompare(state->original, state->answers);
}

void _M_vx_object_container_tokensMatchEnd(vx_object*, void* state)
{
    // The shared no-match state is never freed; any other state is freed together with its answers
    // and extra blocks.
    if (state != &g_matchNothing) VxResFree(state);
}

vx_error VxObjectContainerFree(vx_object* container, vx_token type, const char* pattern, vx_token_value* tvl)
{
    if (!container || !container->dispatch) return VX_ERROR_FAILED;
    const auto* d = VxObjectContainerDispatch(container);
    // All three slots are needed: count sizes the array, findMany fills it and remove unlinks each
    // object.
    if (!d->count || !d->findMany || !d->remove) return VX_ERROR_FAILED;
    vx_int32 count = 0;
    vx_error r = d->count(container, &count, type, pattern, tvl);
    // When nothing matches, the result of count is returned and no array is allocated.
    if (r != VX_OK || count == 0) return r;
    auto* objects = static_cast<vx_object**>(
        VxResAllocate(nullptr, static_cast<vx_uint32>(count * sizeof(vx_object*)), VX_RES_CLASS_OBJECT_DATA));
    if (!objects) return VX_ERROR_OUT_OF_MEMORY;
    vx_int32 found = 0;
    r = d->findMany(container, objects, count, &found, type, pattern, tvl);
    // A free slot may change what the container holds, so only the
    // collected objects are released.
    if (found > count) found = count;
    // Each object is removed from the list before it is freed, so the list never holds a freed
    // object.
    for (vx_int32 i = 0; i < found; ++i) {
        d->remove(container, objects[i]);
        VxObjectFree(objects[i]);
    }
    VxResFree(objects);
    // If count gives 3 but findMany finds 4, three objects are freed and the result is VX_OK; the
    // fourth stays in the container.
    return r == VX_ERROR_BUFFER_TOO_SMALL ? VX_OK : r;
}
