/*
 * Implements both list kinds. A vx_list's three header words act as two overlapping sentinel
 * nodes, so linking and unlinking always find a real neighbour on both sides and never test for an
 * end or an empty list. In a vx_simple_list each node's prev addresses the word that points to it,
 * so a node can be unlinked without its list.
 */
#include "engine/core/VxList.h"

#include <cstddef>

// The sentinels overlay the header's words, so the layouts must agree.
static_assert(offsetof(vx_list, null) == offsetof(vx_list, head) + offsetof(vx_node, prev));
static_assert(offsetof(vx_list, tail) == offsetof(vx_list, null) + offsetof(vx_node, prev));

namespace {

// The node before the first one: its next is list->head and its prev is list->null.
vx_node* HeadSentinel(vx_list* list) { return reinterpret_cast<vx_node*>(&list->head); }

// The node after the last one: its next is list->null and its prev is list->tail.
vx_node* TailSentinel(vx_list* list) { return reinterpret_cast<vx_node*>(&list->null); }

void LinkAfter(vx_node* here, vx_node* node)
{
    node->next = here->next;
    node->prev = here;
    here->next->prev = node;
    here->next = node;
}

}  // namespace

void VxNewList(vx_list* list)
{
    // An empty list: each sentinel points at the other, so a walk from either end stops at once.
    list->head = TailSentinel(list);
    list->null = nullptr;
    list->tail = HeadSentinel(list);
}

void VxAddHead(vx_list* list, vx_node* node) { LinkAfter(HeadSentinel(list), node); }

void VxAddTail(vx_list* list, vx_node* node) { LinkAfter(list->tail, node); }

// On an empty list head is the tail sentinel, whose next is the null word, so null is returned.
vx_node* VxRemHead(vx_list* list)
{
    vx_node* node = list->head;
    if (!node->next) return nullptr;
    VxRemove(node);
    return node;
}

vx_node* VxRemTail(vx_list* list)
{
    vx_node* node = list->tail;
    if (!node->prev) return nullptr;
    VxRemove(node);
    return node;
}

void VxInsert(vx_list*, vx_node* here, vx_node* node) { LinkAfter(here, node); }

// The node's own next and prev are left as they were.
void VxRemove(vx_node* node)
{
    node->prev->next = node->next;
    node->next->prev = node->prev;
}

bool VxListEmpty(const vx_list* list) { return list->head->next == nullptr; }

void VxSimpleNewList(vx_simple_list* list) { list->head = nullptr; }

void VxSimpleAddHead(vx_simple_list* list, vx_simple_node* node)
{
    node->next = list->head;
    node->prev = &list->head;
    if (node->next) node->next->prev = &node->next;
    list->head = node;
}

vx_simple_node* VxSimpleRemHead(vx_simple_list* list)
{
    vx_simple_node* node = list->head;
    if (!node) return nullptr;
    return VxSimpleRemove(node);
}

void VxSimpleInsert(vx_simple_list*, vx_simple_node* here, vx_simple_node* node)
{
    node->next = here->next;
    node->prev = &here->next;
    if (node->next) node->next->prev = &node->next;
    here->next = node;
}

// Either link may be null, so a node that is already unlinked passes through and only has its
// links cleared.
vx_simple_node* VxSimpleRemove(vx_simple_node* node)
{
    if (node->prev) *node->prev = node->next;
    if (node->next) node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
    return node;
}
