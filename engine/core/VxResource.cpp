#include "engine/core/VxResource.h"

#include <cstddef>
#include <cstring>
#include <numeric>

#include "engine/core/VxDiag.h"
#include "engine/core/VxMem.h"
#include "engine/core/VxRegistry.h"

namespace {

// Six pointer-sized words. The header holds pointers, so it sits on a
// pointer boundary whatever the allocator promises: it is placed so that
// its end is the aligned user pointer, and the bytes it skips at the
// start of the allocation are remembered to give the allocation back.
struct ResHeader {
    vx_simple_node node;  // siblings; prev points into the parent's list
    vx_simple_list children;
    ResHeader* self;
    vx_uint8 size[3];  // 4-byte units, low byte first
    vx_uint8 res_class;
    vx_uint32 lead;  // bytes from the allocation's start to the header
    vx_uint8 zero[4];
    vx_uint32 magic;  // last: its top byte is never zero
};
static_assert(sizeof(ResHeader) == 48);
static_assert(offsetof(ResHeader, magic) == sizeof(ResHeader) - 4);
static_assert(sizeof(ResHeader) % alignof(ResHeader) == 0);

constexpr std::uintptr_t kHeaderSize = sizeof(ResHeader);

vx_resource_class* g_classIndex[256];
vx_registry g_classRegistry;
bool g_classRegistryReady = false;
void* g_anchor = nullptr;

std::uintptr_t ClassAlign(vx_uint8 res_class)
{
    const vx_resource_class* rc = g_classIndex[res_class];
    if (!rc || rc->alignment <= 0) return VX_RES_DEFAULT_ALIGN;
    return static_cast<std::uintptr_t>(rc->alignment);
}

std::uintptr_t RoundUp(std::uintptr_t v, std::uintptr_t a) { return (v + a - 1) / a * a; }

// The alignment the user pointer is placed on: the class's, and never
// less than the header's own, since the header ends where the user data
// begins.
std::uintptr_t PlacementAlign(std::uintptr_t class_align)
{
    return std::lcm(class_align, static_cast<std::uintptr_t>(alignof(ResHeader)));
}

ResHeader* HeaderOf(void* block)
{
    auto* p = static_cast<unsigned char*>(block);
    while (p[-1] == 0)
        --p;
    return reinterpret_cast<ResHeader*>(p - kHeaderSize);
}

// The header is placed to end on the aligned user pointer.
void* UserOf(ResHeader* h) { return reinterpret_cast<unsigned char*>(h) + kHeaderSize; }

ResHeader* HeaderOfNode(vx_simple_node* n)
{
    return reinterpret_cast<ResHeader*>(n);  // node is the first member
}

vx_uint32 StoredBytes(const ResHeader* h)
{
    return (static_cast<vx_uint32>(h->size[0]) | static_cast<vx_uint32>(h->size[1]) << 8 |
            static_cast<vx_uint32>(h->size[2]) << 16) *
           4u;
}

void FreeHeader(ResHeader* h, bool callback)
{
    if (h->res_class == VX_RES_CLASS_FREEING) return;
    const vx_uint8 cls = h->res_class;
    void* user = UserOf(h);
    h->res_class = VX_RES_CLASS_FREEING;
    const vx_resource_class* rc = g_classIndex[cls];
    if (callback && rc && rc->free_cb) rc->free_cb(user, cls, StoredBytes(h));
    while (h->children.head) {
        ResHeader* child = HeaderOfNode(VxSimpleRemHead(&h->children));
        FreeHeader(child, true);
    }
    if (h->node.prev) VxSimpleRemove(&h->node);
    h->magic = 1;
    h->self = nullptr;
    VxMemFree(reinterpret_cast<unsigned char*>(h) - h->lead);
}

void EnsureClassRegistry()
{
    if (!g_classRegistryReady) {
        VxRegistryNew(&g_classRegistry);
        g_classRegistryReady = true;
    }
}

}  // namespace

void* VxResAllocate(void* parent, vx_uint32 size, vx_uint8 res_class)
{
    const unsigned long long total = (static_cast<unsigned long long>(size) + kHeaderSize + 3) & ~3ull;
    // The size is stored in 24 bits; a larger block would wrap it.
    if (total / 4 > VX_RES_MAX_UNITS) return nullptr;

    const std::uintptr_t align = PlacementAlign(ClassAlign(res_class));
    const std::uintptr_t memAlign = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(VxMemAlign(res_class)));
    // The bits the allocator already guarantees need no room.
    const std::uintptr_t pad = (align - 1) & (0 - memAlign);
    if (total + pad > 0xFFFFFFFFull) return nullptr;

    // A block of no bytes still gets a word of room, so that its pointer
    // points into its allocation: leak checkers take a pointer just past a
    // block for no pointer to it. The stored size stays the block's own.
    const std::uintptr_t room = size == 0 ? 4 : 0;
    void* raw = VxMemAllocate(static_cast<vx_uint32>(total + pad + room), res_class);
    if (!raw) return nullptr;
    const std::uintptr_t dataStart = reinterpret_cast<std::uintptr_t>(raw) + kHeaderSize;
    const std::uintptr_t user = RoundUp(dataStart, align);
    if (user - dataStart > pad) {
        VxFailure("Memory allocator broke alignment");
        // The aligned user data would run past the allocation.
        VxMemFree(raw);
        return nullptr;
    }
    // The header ends at the user pointer; the zero bytes it leaves at the
    // start of the allocation are the alignment gap.
    auto* h = reinterpret_cast<ResHeader*>(user - kHeaderSize);
    h->lead = static_cast<vx_uint32>(user - dataStart);
    const vx_uint32 units = static_cast<vx_uint32>(total / 4);
    h->size[0] = static_cast<vx_uint8>(units);
    h->size[1] = static_cast<vx_uint8>(units >> 8);
    h->size[2] = static_cast<vx_uint8>(units >> 16);
    h->res_class = res_class;
    h->children.head = nullptr;
    h->node.next = nullptr;
    h->node.prev = nullptr;
    h->self = h;
    h->magic = VX_RES_MAGIC;
    if (parent) VxSimpleAddHead(&HeaderOf(parent)->children, &h->node);
    return reinterpret_cast<void*>(user);
}

void VxResFree(void* block)
{
    if (block) FreeHeader(HeaderOf(block), true);
}

void VxResFreeNoCallback(void* block)
{
    if (block) FreeHeader(HeaderOf(block), false);
}

void* VxResAdd(void* parent, void* block)
{
    ResHeader* h = HeaderOf(block);
    if (h->node.prev) VxSimpleRemove(&h->node);
    if (parent) VxSimpleAddHead(&HeaderOf(parent)->children, &h->node);
    return block;
}

void* VxResRemove(void* block)
{
    ResHeader* h = HeaderOf(block);
    if (h->node.prev) VxSimpleRemove(&h->node);
    return block;
}

vx_uint8 VxResClass(void* block) { return HeaderOf(block)->res_class; }

int VxResIsChild(void* parent, void* block)
{
    // Compared by user pointer, so that a pointer that is no block at all
    // (memory a caller owns) is answered without reading in front of it.
    for (vx_simple_node* n = HeaderOf(parent)->children.head; n; n = n->next) {
        ResHeader* child = HeaderOfNode(n);
        if (UserOf(child) == block) return 1;
    }
    return 0;
}

vx_uint32 VxResSize(void* block) { return StoredBytes(HeaderOf(block)) - static_cast<vx_uint32>(kHeaderSize); }

namespace {

vx_uint32 SizeTotal(ResHeader* h)
{
    vx_uint32 total = StoredBytes(h) - static_cast<vx_uint32>(kHeaderSize);
    for (vx_simple_node* n = h->children.head; n; n = n->next)
        total += SizeTotal(HeaderOfNode(n));
    return total;
}

}  // namespace

vx_uint32 VxResSizeTotal(void* block) { return SizeTotal(HeaderOf(block)); }

vx_uint32 VxResChildEnum(void* block, vx_resenum_cbfn callback, void* arg)
{
    vx_simple_node* n = HeaderOf(block)->children.head;
    while (n) {
        vx_simple_node* next = n->next;  // the callback may free the child
        ResHeader* child = HeaderOfNode(n);
        if (vx_uint32 r = callback(UserOf(child), arg)) return r;
        n = next;
    }
    return 0;
}

int VxResCheck(void* block, int)
{
    if (!block) return 0;
    ResHeader* h = HeaderOf(block);
    // A released header's magic no longer ends in a non-zero byte, so the
    // search lands off the header's real place: not even aligned.
    if (reinterpret_cast<std::uintptr_t>(h) % alignof(ResHeader) != 0) return 0;
    return (h->self == h && h->magic == VX_RES_MAGIC) ? 1 : 0;
}

char* VxResStrDup(void* parent, const char* text)
{
    const std::size_t len = std::strlen(text);
    if (len >= 0xFFFFFFFFu) return nullptr;
    char* copy = static_cast<char*>(VxResAllocate(parent, static_cast<vx_uint32>(len + 1), VX_RES_CLASS_STRING));
    if (copy) std::memcpy(copy, text, len + 1);
    return copy;
}

void VxResDump(void*, vx_resdump_cbfn, void*) {}

vx_resource_class* VxResClassIndexQuery(vx_uint8 res_class) { return g_classIndex[res_class]; }

void VxResClassIndexSet(vx_uint8 res_class, vx_resource_class* record) { g_classIndex[res_class] = record; }

const char* VxResClassIdentifier(vx_uint8 res_class)
{
    const vx_resource_class* rc = g_classIndex[res_class];
    return (rc && rc->identifier) ? rc->identifier : "<NULL>";
}

vx_resource_class* VxResClassAdd(vx_resource_class* record)
{
    EnsureClassRegistry();
    if (!record || !VxRegistryAdd(&g_classRegistry, record)) return nullptr;
    g_classIndex[record->res_class] = record;
    return record;
}

vx_resource_class* VxResClassRemove(vx_resource_class* record)
{
    EnsureClassRegistry();
    if (!record) return nullptr;
    VxRegistryRemove(&g_classRegistry, record);
    if (g_classIndex[record->res_class] == record) g_classIndex[record->res_class] = nullptr;
    return record;
}

vx_resource_class* VxResClassFind(const char* pattern)
{
    EnsureClassRegistry();
    return static_cast<vx_resource_class*>(VxRegistryFind(&g_classRegistry, pattern));
}

vx_int32 VxResClassCount(const char* pattern)
{
    EnsureClassRegistry();
    return VxRegistryCount(&g_classRegistry, pattern);
}

void* VxResAnchorQuery() { return g_anchor; }

void VxResAnchorSet(void* anchor) { g_anchor = anchor; }

void VxResStateClear()
{
    std::memset(g_classIndex, 0, sizeof g_classIndex);
    g_classRegistryReady = false;
    g_anchor = nullptr;
}
