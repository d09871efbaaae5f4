/*
 * Checks the two intrusive lists in VxList.h. The first is doubly linked, and its header serves as
 * both head and tail sentinel. In the simple list, each node stores the address of the pointer
 * that points at it, so it can be unlinked without its list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/VxList.h"

namespace {

TEST(List, DoublyLinkedWithSentinels)
{
    vx_list list;
    VxNewList(&list);
    EXPECT_EQ(VxRemHead(&list), nullptr);
    EXPECT_EQ(VxRemTail(&list), nullptr);
    EXPECT_TRUE(VxListEmpty(&list));
    EXPECT_EQ(list.null, nullptr);
    EXPECT_EQ(list.head->next, nullptr);  // header intact: still a valid empty list
    vx_node a, b, c, d;
    VxAddTail(&list, &b);
    VxAddHead(&list, &a);
    VxAddTail(&list, &d);
    VxInsert(&list, &b, &c);
    std::vector<vx_node*> order;
    // Walking stops at the node whose next is null, which is the trailing sentinel, so only real
    // nodes are collected; the backward walk stops the same way on prev.
    for (vx_node* n = list.head; n->next; n = n->next)
        order.push_back(n);
    EXPECT_EQ(order, (std::vector<vx_node*>{&a, &b, &c, &d}));
    order.clear();
    for (vx_node* n = list.tail; n->prev; n = n->prev)
        order.push_back(n);
    EXPECT_EQ(order, (std::vector<vx_node*>{&d, &c, &b, &a}));
    VxRemove(&c);
    EXPECT_EQ(VxRemHead(&list), &a);
    EXPECT_EQ(VxRemTail(&list), &d);
    EXPECT_EQ(VxRemHead(&list), &b);
    EXPECT_TRUE(VxListEmpty(&list));
}

TEST(List, SimpleListRemovesWithoutTheList)
{
    vx_simple_list list;
    VxSimpleNewList(&list);
    EXPECT_EQ(VxSimpleRemHead(&list), nullptr);
    vx_simple_node a, b, c;
    VxSimpleAddHead(&list, &c);
    VxSimpleAddHead(&list, &a);
    VxSimpleInsert(&list, &a, &b);
    EXPECT_EQ(list.head, &a);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.next, &c);
    EXPECT_EQ(VxSimpleRemove(&b), &b);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);
    EXPECT_EQ(a.next, &c);
    // c.prev holds the address of a.next rather than a node, which lets VxSimpleRemove rewrite the
    // predecessor's link from the node alone.
    EXPECT_EQ(c.prev, &a.next);
    EXPECT_EQ(VxSimpleRemHead(&list), &a);
    EXPECT_EQ(list.head, &c);
    EXPECT_EQ(c.prev, &list.head);
}

}  // namespace
