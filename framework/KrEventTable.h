// Maps window message numbers to handlers. Each message number has at most
// one node, which can be enabled or disabled as a whole and keeps its
// handlers in a priority queue; each handler can be enabled or disabled
// by itself.
//
// dispatch results: 2 no node (the caller does default processing),
// 3 node disabled or the last handler disabled, 4 the last handler
// handled it, 0 the last handler declined. Only 2 asks for default
// processing; a node that exists always suppresses it.
#pragma once

#include <cstdint>

#include "platform/Win32Types.h"

class KrPriorityQueue;

// The first four fields of a window message.
struct KrEventRecord {
    win32::HWND hwnd;
    win32::UINT message;
    win32::WPARAM wParam;
    win32::LPARAM lParam;
};

// Returns non-zero when it handled the message.
using KrEventHandlerFunc = int (*)(std::uint32_t message, KrEventRecord* record, void* object);

// One row of an application's message table.
struct KrEventEntry {
    std::uint32_t message;
    KrEventHandlerFunc handler;
    void* object;
    std::uint32_t flags;  // node flags used when this row creates the node
};

// A registered handler; the address is the handle callers keep.
struct KrEventHandler {
    std::uint32_t flags;
    KrEventHandler* identity;
    KrEventHandlerFunc handler;
    void* object;
};

struct KrEventNode {
    std::uint32_t flags;
    std::uint32_t message;
    KrPriorityQueue* handlers;  // {priority, KrEventHandler*}
    KrEventNode* next;
};

class KrEventTable {
public:
    // The only flag bit this table reads or writes; other bits are kept.
    static constexpr std::uint32_t Enabled = 2;

    enum Result : int {
        NotHandled = 0,
        DefaultProcessing = 2,
        Disabled = 3,
        Handled = 4,
    };

    KrEventTable();
    virtual ~KrEventTable();
    KrEventTable(const KrEventTable&) = delete;
    KrEventTable& operator=(const KrEventTable&) = delete;

    // 1, or 0 when memory ran out (the rows before stay registered).
    int fill(const KrEventEntry* eventTable, int count);
    KrEventHandler* addHandler(std::uint32_t message, KrEventHandlerFunc handler, void* object);
    int dispatch(std::uint32_t message, KrEventRecord* record);

    int removeMessage(std::uint32_t message);
    int removeAll();
    int enableMessage(std::uint32_t message);
    int disableMessage(std::uint32_t message);
    int enableHandler(std::uint32_t message, KrEventHandler* record);
    int disableHandler(std::uint32_t message, KrEventHandler* record);
    int removeHandler(std::uint32_t message, KrEventHandler* record);
    int setHandlerPriority(std::uint32_t message, KrEventHandler* record, int priority);

    KrEventNode* findNode(std::uint32_t message) const;

private:
    KrEventNode* createNode(std::uint32_t message, std::uint32_t flags);
    KrEventHandler* addRecord(KrEventNode* node, KrEventHandlerFunc handler, void* object);
    void unlinkNode(KrEventNode* node);
    void freeNode(KrEventNode* node);
    void dropRecord(KrEventHandler* record);
    void freeDeferred();
    static std::uint32_t positionOf(const KrEventNode* node, const KrEventHandler* record);

    KrEventNode* firstNode;
    KrEventNode* lastNode;
    // While a dispatch runs, removed handler records are parked here rather
    // than freed: the dispatch's copy of the queue still refers to them.
    int dispatchDepth;
    KrEventHandler* deferred;  // chained through their object field
};
