/*
 * Keeps a singly linked list of message nodes, each owning a priority queue of handler records
 * allocated with krMalloc. fill and addHandler find or create the node for a message and insert a
 * record at priority 0; dispatch pops handlers from a copy of the node's queue and calls each
 * enabled one. A handler or node removed while a dispatch runs is only marked dead and parked on
 * the deferred chain, which is freed when the outermost dispatch returns or the table goes.
 */
#include "framework/KrEventTable.h"

#include <new>

#include "framework/KrMemory.h"
#include "framework/KrPriorityQueue.h"
#include "framework/KrTrace.h"

namespace {

// A queue reporting any other capacity counts as a failed allocation in createNode.
constexpr std::uint32_t NodeQueueCapacity = 10;

}  // namespace

KrEventTable::KrEventTable() : firstNode(nullptr), lastNode(nullptr), dispatchDepth(0), deferred(nullptr) {}

KrEventTable::~KrEventTable()
{
    while (firstNode) {
        KrEventNode* node = firstNode;
        unlinkNode(node);
        freeNode(node);
    }
    // Records parked by the node loop above while a dispatch was still counted are freed by the
    // call below.
    dispatchDepth = 0;
    freeDeferred();
}

KrEventNode* KrEventTable::findNode(std::uint32_t message) const
{
    for (KrEventNode* node = firstNode; node; node = node->next)
        if (node->message == message) return node;
    return nullptr;
}

KrEventNode* KrEventTable::createNode(std::uint32_t message, std::uint32_t flags)
{
    // Raw memory with no constructor run; every field is set below before the node is linked.
    auto* node = static_cast<KrEventNode*>(krMalloc(sizeof(KrEventNode)));
    if (!node) return nullptr;
    auto* queue = new (std::nothrow) KrPriorityQueue(NodeQueueCapacity);
    if (!queue || queue->capacity() != NodeQueueCapacity) {
        delete queue;
        krFree(node);
        return nullptr;
    }
    node->flags = flags;
    node->message = message;
    node->handlers = queue;
    node->next = nullptr;
    // Appended at the tail, so findNode searches nodes in creation order.
    if (lastNode)
        lastNode->next = node;
    else
        firstNode = node;
    lastNode = node;
    return node;
}

KrEventHandler* KrEventTable::addRecord(KrEventNode* node, KrEventHandlerFunc handler, void* object)
{
    auto* record = static_cast<KrEventHandler*>(krMalloc(sizeof(KrEventHandler)));
    if (!record) return nullptr;
    record->flags = Enabled;
    // A record whose identity points at itself is live; dropRecord clears it so a running dispatch
    // skips the record.
    record->identity = record;
    record->handler = handler;
    record->object = object;
    // Every new handler enters at priority 0; only setHandlerPriority changes it.
    KrPriorityPair pair = {0, record};
    if (!node->handlers->insert(&pair)) {
        krFree(record);
        return nullptr;
    }
    return record;
}

int KrEventTable::fill(const KrEventEntry* eventTable, int count)
{
    KR_ASSERT(eventTable);
    if (!eventTable) return 0;
    for (int i = 0; i < count; ++i) {
        const KrEventEntry& row = eventTable[i];
        KrEventNode* node = findNode(row.message);
        // A repeated message reuses the existing node, so a later row's flags are ignored and its
        // handler joins that node's queue.
        if (!node) node = createNode(row.message, row.flags);
        if (!node) return 0;
        if (!addRecord(node, row.handler, row.object)) return 0;
    }
    return 1;
}

KrEventHandler* KrEventTable::addHandler(std::uint32_t message, KrEventHandlerFunc handler, void* object)
{
    KrEventNode* node = findNode(message);
    if (!node) node = createNode(message, Enabled);
    if (!node) return nullptr;
    return addRecord(node, handler, object);
}

int KrEventTable::dispatch(std::uint32_t message, KrEventRecord* record)
{
    int result = DefaultProcessing;
    KrEventNode* node = findNode(message);
    if (!node) return DefaultProcessing;
    // Checked before any handler runs, so a disabled node calls none of its handlers, enabled or
    // not.
    if (!(node->flags & Enabled)) return Disabled;

    // Work from a copy, so that handlers added meanwhile wait for the next
    // dispatch and changes to the node's queue cannot disturb this one.
    KrPriorityQueue copy(node->handlers->count());
    copy.assign(*node->handlers);
    // n is fixed before the loop, so exactly the handlers present at the start are popped.
    std::uint32_t n = copy.count();

    ++dispatchDepth;
    for (std::uint32_t i = 0; i < n; ++i) {
        KrPriorityPair top;
        copy.pop(&top);
        auto* handler = static_cast<KrEventHandler*>(top.data);
        // Removed by an earlier handler of this dispatch: gone for good.
        if (handler->identity != handler) continue;
        // Every handler runs even after one has handled the message; each overwrites result, so
        // handled then declined gives NotHandled.
        if (handler->flags & Enabled)
            result = handler->handler(message, record, handler->object) ? Handled : NotHandled;
        else
            result = Disabled;
    }
    // Only the outermost dispatch frees parked records, since an outer dispatch's copy may still
    // refer to them.
    if (--dispatchDepth == 0) freeDeferred();
    return result;
}

void KrEventTable::dropRecord(KrEventHandler* record)
{
    if (dispatchDepth > 0) {
        // Once the record is dead, its object field becomes the deferred chain's link.
        record->identity = nullptr;
        record->object = deferred;
        deferred = record;
        return;
    }
    krFree(record);
}

void KrEventTable::freeDeferred()
{
    while (deferred) {
        KrEventHandler* record = deferred;
        deferred = static_cast<KrEventHandler*>(record->object);
        krFree(record);
    }
}

void KrEventTable::unlinkNode(KrEventNode* node)
{
    KR_ASSERT(node != 0);
    if (!node) return;
    KrEventNode* prev = nullptr;
    for (KrEventNode* n = firstNode; n; prev = n, n = n->next) {
        if (n != node) continue;
        if (prev)
            prev->next = n->next;
        else
            firstNode = n->next;
        // Removing the tail moves lastNode back to its predecessor, or to null when the list
        // empties.
        if (lastNode == n) lastNode = prev;
        n->next = nullptr;
        return;
    }
}

void KrEventTable::freeNode(KrEventNode* node)
{
    KrPriorityPair pair;
    // Each record goes through dropRecord, so a node removed from inside a handler parks its
    // records instead of freeing them.
    while (node->handlers->pop(&pair))
        dropRecord(static_cast<KrEventHandler*>(pair.data));
    delete node->handlers;
    krFree(node);
}

int KrEventTable::removeMessage(std::uint32_t message)
{
    KrEventNode* node = findNode(message);
    if (!node) return 0;
    unlinkNode(node);
    freeNode(node);
    return 1;
}

int KrEventTable::removeAll()
{
    // 0 only when the table was already empty.
    if (!firstNode) return 0;
    while (firstNode) {
        KrEventNode* node = firstNode;
        unlinkNode(node);
        freeNode(node);
    }
    return 1;
}

int KrEventTable::enableMessage(std::uint32_t message)
{
    KrEventNode* node = findNode(message);
    if (!node) return 0;
    node->flags |= Enabled;
    return 1;
}

int KrEventTable::disableMessage(std::uint32_t message)
{
    KrEventNode* node = findNode(message);
    if (!node) return 0;
    node->flags &= ~Enabled;
    return 1;
}

int KrEventTable::enableHandler(std::uint32_t message, KrEventHandler* record)
{
    // Only the node's existence is checked before the record's flag is changed.
    if (!findNode(message) || !record) return 0;
    record->flags |= Enabled;
    return 1;
}

int KrEventTable::disableHandler(std::uint32_t message, KrEventHandler* record)
{
    if (!findNode(message) || !record) return 0;
    record->flags &= ~Enabled;
    return 1;
}

std::uint32_t KrEventTable::positionOf(const KrEventNode* node, const KrEventHandler* record)
{
    KrPriorityPair pair;
    // Positions count from 1, so 0 can mean not found, which both callers treat as failure.
    for (std::uint32_t pos = 1; node->handlers->get(pos, &pair); ++pos)
        if (pair.data == record) return pos;
    return 0;
}

int KrEventTable::removeHandler(std::uint32_t message, KrEventHandler* record)
{
    KrEventNode* node = findNode(message);
    if (!node) return 0;
    std::uint32_t pos = positionOf(node, record);
    if (pos == 0) return 0;
    // Taken out of the queue before being dropped, so a later dispatch never copies it.
    node->handlers->removeAt(pos);
    dropRecord(record);
    return 1;
}

int KrEventTable::setHandlerPriority(std::uint32_t message, KrEventHandler* record, int priority)
{
    KrEventNode* node = findNode(message);
    if (!node) return 0;
    std::uint32_t pos = positionOf(node, record);
    if (pos == 0) return 0;
    // The result is changePriority's own.
    return node->handlers->changePriority(pos, priority);
}
