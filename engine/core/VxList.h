// Driver-visible: a driver module may include this header and call what it declares.
//
// The engine's list types.
//
// vx_list is a doubly linked list whose three-word header doubles as two
// sentinel nodes: (head, null) is the node before the first, (null, tail)
// the node after the last. A walk from head stops at the node whose next
// is null; a walk from tail stops at the node whose prev is null:
//
//     for (vx_node* n = list.head; n->next; n = n->next) ...
//     for (vx_node* n = list.tail; n->prev; n = n->prev) ...
//
// vx_simple_list is singly linked with back links: each node's prev
// points at the previous node's next field (or at the list's head), so a
// node can be removed without knowing its list.
#pragma once

#include <cstddef>

struct vx_node {
    vx_node* next;
    vx_node* prev;
};

struct vx_list {
    vx_node* head;
    vx_node* null;  // always null: shared by both sentinels
    vx_node* tail;
};

struct vx_simple_node {
    vx_simple_node* next;
    vx_simple_node** prev;
};

struct vx_simple_list {
    vx_simple_node* head;
};

// The layouts that the list code's sentinel tricks rely on.
static_assert(sizeof(vx_node) == 2 * sizeof(void*) && offsetof(vx_node, prev) == sizeof(void*));
static_assert(sizeof(vx_list) == 3 * sizeof(void*) && offsetof(vx_list, null) == sizeof(void*) &&
              offsetof(vx_list, tail) == 2 * sizeof(void*));
static_assert(sizeof(vx_simple_node) == 2 * sizeof(void*) && sizeof(vx_simple_list) == sizeof(void*));

void VxNewList(vx_list* list);
void VxAddHead(vx_list* list, vx_node* node);
void VxAddTail(vx_list* list, vx_node* node);
// The removed node, or null when the list is empty.
vx_node* VxRemHead(vx_list* list);
vx_node* VxRemTail(vx_list* list);
// Inserts node after here (here may be the list's head sentinel).
void VxInsert(vx_list* list, vx_node* here, vx_node* node);
void VxRemove(vx_node* node);
bool VxListEmpty(const vx_list* list);

void VxSimpleNewList(vx_simple_list* list);
void VxSimpleAddHead(vx_simple_list* list, vx_simple_node* node);
vx_simple_node* VxSimpleRemHead(vx_simple_list* list);
void VxSimpleInsert(vx_simple_list* list, vx_simple_node* here, vx_simple_node* node);
// Unlinks node and clears its two links; returns node.
vx_simple_node* VxSimpleRemove(vx_simple_node* node);
