// Driver-visible: a driver module may include this header and call what it declares.
//
// Objects and object containers. Devices, facilities, renderers and
// device pixelmaps are objects: records whose first word points at a
// dispatch table of numbered slots. Driver modules fill their tables with
// their own functions; the engine offers the generic bodies below, which
// answer property queries through the object's token-value template and
// keep a container's objects in an object list.
//
// The slot order is shared with driver modules and must not change: the
// slot enums below number it, and the tables are checked against them.
#pragma once

#include <cstddef>

#include "engine/core/VxList.h"
#include "engine/core/VxTypes.h"
#include "engine/token/VxToken.h"
#include "engine/token/VxTokenValue.h"

// Object classes (token numbers shared with the drivers).
constexpr vx_token VX_TOKEN_DEVICE = 37;
constexpr vx_token VX_TOKEN_FACILITY = 38;
constexpr vx_token VX_TOKEN_OUTPUT_FACILITY = 39;
constexpr vx_token VX_TOKEN_RENDERER_FACILITY = 42;
constexpr vx_token VX_TOKEN_RENDERER = 43;
constexpr vx_token VX_TOKEN_PRIMITIVE_LIBRARY = 52;

struct vx_object;
struct vx_object_dispatch;

// The slots of every object's table.
enum vx_object_slot : int {
    VX_OBJECT_SLOT_RESERVED = 0,  // 0 to 3
    VX_OBJECT_SLOT_FREE = 4,
    VX_OBJECT_SLOT_IDENTIFIER = 5,
    VX_OBJECT_SLOT_TYPE = 6,
    VX_OBJECT_SLOT_IS_TYPE = 7,
    VX_OBJECT_SLOT_DEVICE = 8,
    VX_OBJECT_SLOT_SPACE = 9,
    VX_OBJECT_SLOT_TEMPLATE_QUERY = 10,
    VX_OBJECT_SLOT_QUERY = 11,
    VX_OBJECT_SLOT_QUERY_BUFFER = 12,
    VX_OBJECT_SLOT_QUERY_MANY = 13,
    VX_OBJECT_SLOT_QUERY_MANY_SIZE = 14,
    VX_OBJECT_SLOT_QUERY_ALL = 15,
    VX_OBJECT_SLOT_QUERY_ALL_SIZE = 16,
    VX_OBJECT_SLOTS = 17,  // the number of object slots
};

// The slots a container adds after the object slots.
enum vx_container_slot : int {
    VX_CONTAINER_SLOT_LIST_QUERY = 17,
    VX_CONTAINER_SLOT_TOKENS_MATCH_BEGIN = 18,
    VX_CONTAINER_SLOT_TOKENS_MATCH = 19,
    VX_CONTAINER_SLOT_TOKENS_MATCH_END = 20,
    VX_CONTAINER_SLOT_ADD_FRONT = 21,
    VX_CONTAINER_SLOT_REMOVE_FRONT = 22,
    VX_CONTAINER_SLOT_REMOVE = 23,
    VX_CONTAINER_SLOT_FIND = 24,
    VX_CONTAINER_SLOT_FIND_MANY = 25,
    VX_CONTAINER_SLOT_COUNT = 26,
    VX_CONTAINER_SLOTS = 27,  // the number of container slots
};

// Slots 0 to 16, common to every object.
struct vx_object_dispatch {
    void (*reserved0)();
    void (*reserved1)();
    void (*reserved2)();
    void (*reserved3)();

    void (*free)(vx_object* self);
    const char* (*identifier)(vx_object* self);
    vx_token (*type)(vx_object* self);
    vx_boolean (*isType)(vx_object* self, vx_token type);
    vx_object* (*device)(vx_object* self);
    vx_int32 (*space)(vx_object* self);

    vx_tv_template* (*templateQuery)(vx_object* self);
    vx_error (*query)(vx_object* self, vx_value* pvalue, vx_token token);
    vx_error (*queryBuffer)(vx_object* self, vx_value* pvalue, void* buffer, std::size_t size, vx_token token);
    vx_error (*queryMany)(vx_object* self, vx_token_value* list, void* buffer, std::size_t size, vx_int32* pcount);
    vx_error (*queryManySize)(vx_object* self, std::size_t* psize, vx_token_value* list);
    vx_error (*queryAll)(vx_object* self, vx_token_value* buffer, std::size_t size);
    vx_error (*queryAllSize)(vx_object* self, std::size_t* psize);
};

// Slots 17 to 26, common to every container. A container's slots 0 to 16
// are the object slots above.
struct vx_object_container_dispatch : vx_object_dispatch {
    void* (*listQuery)(vx_object* self);
    void* (*tokensMatchBegin)(vx_object* self, vx_token type, vx_token_value* tvl);
    vx_boolean (*tokensMatch)(vx_object* self, vx_object* object, void* state);
    void (*tokensMatchEnd)(vx_object* self, void* state);
    vx_error (*addFront)(vx_object* self, vx_object* object);
    vx_error (*removeFront)(vx_object* self, vx_object** pobject);
    vx_error (*remove)(vx_object* self, vx_object* object);
    vx_error (*find)(vx_object* self, vx_object** pobject, vx_token type, const char* pattern, vx_token_value* tvl);
    vx_error (*findMany)(vx_object* self, vx_object** objects, vx_int32 max, vx_int32* pcount, vx_token type,
                         const char* pattern, vx_token_value* tvl);
    vx_error (*count)(vx_object* self, vx_int32* pcount, vx_token type, const char* pattern, vx_token_value* tvl);
};

// The head every object record begins with.
struct vx_object {
    const vx_object_dispatch* dispatch;
};

static_assert(sizeof(vx_object) == sizeof(void*));
static_assert(sizeof(vx_object_dispatch) == VX_OBJECT_SLOTS * sizeof(void*));
static_assert(sizeof(vx_object_container_dispatch) == VX_CONTAINER_SLOTS * sizeof(void*));
VX_SLOT_AT(vx_object_dispatch, reserved0, VX_OBJECT_SLOT_RESERVED);
VX_SLOT_AT(vx_object_dispatch, free, VX_OBJECT_SLOT_FREE);
VX_SLOT_AT(vx_object_dispatch, identifier, VX_OBJECT_SLOT_IDENTIFIER);
VX_SLOT_AT(vx_object_dispatch, type, VX_OBJECT_SLOT_TYPE);
VX_SLOT_AT(vx_object_dispatch, isType, VX_OBJECT_SLOT_IS_TYPE);
VX_SLOT_AT(vx_object_dispatch, device, VX_OBJECT_SLOT_DEVICE);
VX_SLOT_AT(vx_object_dispatch, space, VX_OBJECT_SLOT_SPACE);
VX_SLOT_AT(vx_object_dispatch, templateQuery, VX_OBJECT_SLOT_TEMPLATE_QUERY);
VX_SLOT_AT(vx_object_dispatch, query, VX_OBJECT_SLOT_QUERY);
VX_SLOT_AT(vx_object_dispatch, queryBuffer, VX_OBJECT_SLOT_QUERY_BUFFER);
VX_SLOT_AT(vx_object_dispatch, queryMany, VX_OBJECT_SLOT_QUERY_MANY);
VX_SLOT_AT(vx_object_dispatch, queryManySize, VX_OBJECT_SLOT_QUERY_MANY_SIZE);
VX_SLOT_AT(vx_object_dispatch, queryAll, VX_OBJECT_SLOT_QUERY_ALL);
VX_SLOT_AT(vx_object_dispatch, queryAllSize, VX_OBJECT_SLOT_QUERY_ALL_SIZE);
VX_SLOT_CHECKS_BEGIN
VX_SLOT_AT(vx_object_container_dispatch, listQuery, VX_CONTAINER_SLOT_LIST_QUERY);
VX_SLOT_AT(vx_object_container_dispatch, tokensMatchBegin, VX_CONTAINER_SLOT_TOKENS_MATCH_BEGIN);
VX_SLOT_AT(vx_object_container_dispatch, tokensMatch, VX_CONTAINER_SLOT_TOKENS_MATCH);
VX_SLOT_AT(vx_object_container_dispatch, tokensMatchEnd, VX_CONTAINER_SLOT_TOKENS_MATCH_END);
VX_SLOT_AT(vx_object_container_dispatch, addFront, VX_CONTAINER_SLOT_ADD_FRONT);
VX_SLOT_AT(vx_object_container_dispatch, removeFront, VX_CONTAINER_SLOT_REMOVE_FRONT);
VX_SLOT_AT(vx_object_container_dispatch, remove, VX_CONTAINER_SLOT_REMOVE);
VX_SLOT_AT(vx_object_container_dispatch, find, VX_CONTAINER_SLOT_FIND);
VX_SLOT_AT(vx_object_container_dispatch, findMany, VX_CONTAINER_SLOT_FIND_MANY);
VX_SLOT_AT(vx_object_container_dispatch, count, VX_CONTAINER_SLOT_COUNT);
VX_SLOT_CHECKS_END

// A container's table, for records known to be containers.
inline const vx_object_container_dispatch* VxObjectContainerDispatch(vx_object* object)
{
    return static_cast<const vx_object_container_dispatch*>(object->dispatch);
}

// The object list of a container: a block of class OBJECT_LIST whose
// entries (class OBJECT_LIST_ENTRY) are its children. New entries go to
// the front.
struct vx_object_list {
    vx_simple_list list;
};

struct vx_object_list_entry {
    vx_simple_node node;
    vx_object* object;
};

// Calls the free slot of a non-null object whose table is set.
void VxObjectFree(vx_object* object);
// The free callback of class OBJECT: a block of that class freed with its
// parent releases itself through its own free slot.
void VxObjectFreeCallback(void* block, vx_uint8 res_class, vx_uint32 size);

// Profiling hooks around method bodies; they do nothing.
void PRO();
void EPI();

// Generic object methods: each answers from the template of slot 10.
vx_error _M_vx_object_query(vx_object* self, vx_value* pvalue, vx_token token);
vx_error _M_vx_object_queryBuffer(vx_object* self, vx_value* pvalue, void* buffer, std::size_t size, vx_token token);
vx_error _M_vx_object_queryMany(vx_object* self, vx_token_value* list, void* buffer, std::size_t size,
                                vx_int32* pcount);
vx_error _M_vx_object_queryManySize(vx_object* self, std::size_t* psize, vx_token_value* list);
vx_error _M_vx_object_queryAll(vx_object* self, vx_token_value* buffer, std::size_t size);
vx_error _M_vx_object_queryAllSize(vx_object* self, std::size_t* psize);

// Puts the generic bodies above into the query slots 11 to 16 of a table
// whose slot 10 gives the object's template.
inline void VxObjectQuerySlotsFill(vx_object_dispatch& table)
{
    table.query = _M_vx_object_query;
    table.queryBuffer = _M_vx_object_queryBuffer;
    table.queryMany = _M_vx_object_queryMany;
    table.queryManySize = _M_vx_object_queryManySize;
    table.queryAll = _M_vx_object_queryAll;
    table.queryAllSize = _M_vx_object_queryAllSize;
}

// A new empty object list under parent; null when it cannot be allocated.
vx_object_list* VxObjectListAllocate(void* parent);

// Generic container methods: the list comes from slot 17; a container
// without a list gives VX_ERROR_FAILED.
vx_error _M_vx_object_container_addFront(vx_object* self, vx_object* object);
vx_error _M_vx_object_container_removeFront(vx_object* self, vx_object** pobject);
vx_error _M_vx_object_container_remove(vx_object* self, vx_object* object);
// Selection: type equal (0: any), identifier matching pattern, and the
// properties matching tvl when one is given. Among several matches find
// takes the one that was added first.
vx_error _M_vx_object_container_find(vx_object* self, vx_object** pobject, vx_token type, const char* pattern,
                                     vx_token_value* tvl);
// Stores at most max matches but counts every one into *pcount;
// VX_ERROR_BUFFER_TOO_SMALL when there are more than max.
vx_error _M_vx_object_container_findMany(vx_object* self, vx_object** objects, vx_int32 max, vx_int32* pcount,
                                         vx_token type, const char* pattern, vx_token_value* tvl);
vx_error _M_vx_object_container_count(vx_object* self, vx_int32* pcount, vx_token type, const char* pattern,
                                      vx_token_value* tvl);
// The property match: Begin returns null for a null tvl (everything then
// matches), else a state under the anchor that End frees. tokensMatch is 1
// when the object answers every token of tvl with the same values.
void* _M_vx_object_container_tokensMatchBegin(vx_object* self, vx_token type, vx_token_value* tvl);
vx_boolean _M_vx_object_container_tokensMatch(vx_object* self, vx_object* object, void* state);
void _M_vx_object_container_tokensMatchEnd(vx_object* self, void* state);

// Removes every matching object from the container and frees it.
vx_error VxObjectContainerFree(vx_object* container, vx_token type, const char* pattern, vx_token_value* tvl);
