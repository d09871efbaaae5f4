// Driver-visible: a driver module may include this header and call what it declares.
//
// The resource tree. Every engine allocation that outlives a call is a
// resource block: a zeroed allocation with a hidden header in front of
// the user data that records the block's class, size, parent and
// children. Freeing a block frees its whole subtree; a class's free
// callback runs on a block before its children are freed.
//
// The header is found from the user pointer alone: the header ends with
// the magic 0xDEADBEEF, whose top byte is never zero, and any bytes
// between the header and the (aligned) user data are zero. The header is
// placed on a pointer boundary even under an allocator that promises
// less, with the alignment gap in front of it.
#pragma once

#include <cstdint>

#include "engine/core/VxList.h"
#include "engine/core/VxTypes.h"

// The engine's own resource classes.
constexpr vx_uint8 VX_RES_CLASS_SCRATCH = 1;
constexpr vx_uint8 VX_RES_CLASS_STRING = 17;
constexpr vx_uint8 VX_RES_CLASS_REGISTRY = 18;
constexpr vx_uint8 VX_RES_CLASS_RESOURCE_CLASS = 20;
constexpr vx_uint8 VX_RES_CLASS_FILE = 21;
constexpr vx_uint8 VX_RES_CLASS_ANCHOR = 22;
constexpr vx_uint8 VX_RES_CLASS_POOL = 23;
constexpr vx_uint8 VX_RES_CLASS_DATAFILE = 25;
constexpr vx_uint8 VX_RES_CLASS_IMAGE = 26;
constexpr vx_uint8 VX_RES_CLASS_IMAGE_ARENA = 27;
constexpr vx_uint8 VX_RES_CLASS_IMAGE_SECTIONS = 28;
constexpr vx_uint8 VX_RES_CLASS_IMAGE_NAMES = 29;
constexpr vx_uint8 VX_RES_CLASS_EXCEPTION_HANDLER = 30;
constexpr vx_uint8 VX_RES_CLASS_TOKEN = 32;
constexpr vx_uint8 VX_RES_CLASS_TOKEN_MAP = 33;
constexpr vx_uint8 VX_RES_CLASS_OBJECT = 34;
constexpr vx_uint8 VX_RES_CLASS_OBJECT_DATA = 35;
constexpr vx_uint8 VX_RES_CLASS_DRIVER = 36;
constexpr vx_uint8 VX_RES_CLASS_LEXER = 37;
constexpr vx_uint8 VX_RES_CLASS_OBJECT_LIST = 38;
constexpr vx_uint8 VX_RES_CLASS_OBJECT_LIST_ENTRY = 39;
constexpr vx_uint8 VX_RES_CLASS_FMT_RESULTS = 41;
constexpr vx_uint8 VX_RES_CLASS_TOKEN_VALUE = 44;
constexpr vx_uint8 VX_RES_CLASS_TOKEN_TEMPLATE = 45;
constexpr vx_uint8 VX_RES_CLASS_APPLICATION = 128;
// Marks a block whose free is in progress.
constexpr vx_uint8 VX_RES_CLASS_FREEING = 127;

using vx_resource_free_cbfn = void (*)(void* block, vx_uint8 res_class, vx_uint32 size);

// A resource class. Registered records sit in a registry, so the
// identifier is the record's second pointer-sized word.
struct vx_resource_class {
    std::uintptr_t reserved;
    const char* identifier;
    vx_uint8 res_class;             // the class number, 0 to 255
    vx_resource_free_cbfn free_cb;  // optional
    vx_int32 alignment;             // of the user pointer; 0 or less means the default
};

// The user-pointer alignment of a class whose record gives none (or that
// has no record). It suits records holding pointers and doubles.
constexpr vx_int32 VX_RES_DEFAULT_ALIGN = 16;
constexpr vx_uint32 VX_RES_MAGIC = 0xDEADBEEF;
// The stored size is 24 bits of 4-byte units, header included.
constexpr vx_uint32 VX_RES_MAX_UNITS = 0xFFFFFF;

// A new zeroed block linked at the head of parent's children (a root
// block when parent is null). Null when the allocator fails or when the
// block would exceed the 24-bit stored size.
void* VxResAllocate(void* parent, vx_uint32 size, vx_uint8 res_class);
// Frees the block and its subtree with callbacks.
void VxResFree(void* block);
// The same, skipping the block's own class callback (children still get
// theirs).
void VxResFreeNoCallback(void* block);
// Moves block to the head of parent's children; returns block.
void* VxResAdd(void* parent, void* block);
// Unlinks block from its parent (it becomes a root); returns block.
void* VxResRemove(void* block);
vx_uint8 VxResClass(void* block);
// 1 when block is a direct child of parent.
int VxResIsChild(void* parent, void* block);
// The requested size rounded up so that header plus data is a multiple
// of 4 (the alignment gap is not counted).
vx_uint32 VxResSize(void* block);
// VxResSize of the block and all its descendants.
vx_uint32 VxResSizeTotal(void* block);
using vx_resenum_cbfn = vx_uint32 (*)(void* child, void* arg);
// Calls callback for each direct child, most recently added first; stops
// at and returns the first non-zero result.
vx_uint32 VxResChildEnum(void* block, vx_resenum_cbfn callback, void* arg);
// 1 when the header's self pointer and magic are intact. (flag unused)
int VxResCheck(void* block, int flag);
// A child block of class STRING holding a copy of text.
char* VxResStrDup(void* parent, const char* text);
using vx_resdump_cbfn = void (*)(void* block, void* arg);
void VxResDump(void* block, vx_resdump_cbfn callback, void* arg);  // does nothing

// The class index: one record pointer per class number.
vx_resource_class* VxResClassIndexQuery(vx_uint8 res_class);
void VxResClassIndexSet(vx_uint8 res_class, vx_resource_class* record);
// The registered class's identifier, or "<NULL>".
const char* VxResClassIdentifier(vx_uint8 res_class);

// The resource-class registry: Add registers the record and sets its
// index entry (returns the record, or null); Remove undoes both.
vx_resource_class* VxResClassAdd(vx_resource_class* record);
vx_resource_class* VxResClassRemove(vx_resource_class* record);
vx_resource_class* VxResClassFind(const char* pattern);
vx_int32 VxResClassCount(const char* pattern);

// The engine's anchor: the usual parent of engine-wide blocks (registry
// links, files, the scratchpad). Set by engine begin; null before.
void* VxResAnchorQuery();
void VxResAnchorSet(void* anchor);

// Forgets the class index, the class registry and the anchor without
// freeing anything: for engine end, after the anchor's subtree is gone.
void VxResStateClear();
