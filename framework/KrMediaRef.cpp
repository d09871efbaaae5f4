/*
 * Keeps a singly linked list of load references with head, tail and count, each node and its data
 * block taken from krMalloc. addReferences and readReferences both go through append, which copies
 * the bytes and links the node at the tail, so list order is the order of appending.
 * freeReferences walks the list and resets it to empty.
 */
#include "framework/KrMediaRef.h"

#include <cstring>
#include <new>

#include "framework/KrMemory.h"
#include "framework/KrTrace.h"
#include "framework/pp/KrPPInput.h"

// The value holder comes from nothrow new, so it is null when memory ran out, and getValue then
// returns null.
KrMediaRef::KrMediaRef()
    : firstReference(nullptr), lastReference(nullptr), numReferences(0), value(new (std::nothrow) KrMediaValue)
{}

KrMediaRef::~KrMediaRef()
{
    // Not the virtual one: a subclass is already gone here.
    KrMediaRef::freeReferences();
    delete value;
}

bool KrMediaRef::append(std::uint32_t kind, std::uint32_t length, const char* data)
{
    auto* ref = static_cast<KrLoadReference*>(krMalloc(sizeof(KrLoadReference)));
    // A zero length still gets a one-byte block, so a null copy can only mean a failed allocation.
    char* copy = static_cast<char*>(krMalloc(length ? length : 1));
    // Either failure frees both blocks, leaving the list unchanged.
    if (!ref || !copy) {
        krFree(ref);
        krFree(copy);
        return false;
    }
    if (length) std::memcpy(copy, data, length);
    *ref = KrLoadReference{kind, length, copy, nullptr};
    if (lastReference)
        lastReference->next = ref;
    else
        firstReference = ref;
    lastReference = ref;
    ++numReferences;
    return true;
}

int KrMediaRef::addReferences(std::uint32_t count, const char* data, std::uint32_t kind)
{
    // Null text is treated as empty, giving references of length 1 that hold only the terminator.
    if (!data) data = "";
    std::size_t length = std::strlen(data) + 1;
    if (length > UINT32_MAX) return 0;
    // Each reference owns a copy: the caller's text may be a literal or
    // freed later, and the references are freed one by one.
    for (std::uint32_t i = 0; i < count; ++i)
        if (!append(kind, static_cast<std::uint32_t>(length), data)) return 0;
    return 1;
}

int KrMediaRef::readReferences(std::uint32_t count, KrPPInput* stream)
{
    if (!stream) return 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The lambda captures nothing, so it can be passed as a plain callback, with this handed
        // through as its argument.
        auto copy = [](void* arg, void* data) -> int {
            auto* self = static_cast<KrMediaRef*>(arg);
            const auto* record = static_cast<const KrPPMediaRecord*>(data);
            return self->append(record->kind, record->length, record->data) ? 1 : 0;
        };
        if (!stream->readMediaRef(copy, this)) return 0;
    }
    return 1;
}

void KrMediaRef::freeReferences()
{
    KrLoadReference* ref = firstReference;
    // Bounded by both the null link and the count.
    for (std::uint32_t i = 0; ref && i < numReferences; ++i) {
        KrLoadReference* next = ref->next;
        krFree(ref->data);
        krFree(ref);
        ref = next;
    }
    firstReference = lastReference = nullptr;
    numReferences = 0;
}

KrLoadReference* KrMediaRef::nextReference(const KrLoadReference* ref) const
{
    return ref ? ref->next : firstReference;
}

std::uint32_t KrMediaRef::getKind(const KrLoadReference* loadReference)
{
    KR_ASSERT(loadReference);
    return loadReference ? loadReference->kind : 0;
}

std::uint32_t KrMediaRef::getLength(const KrLoadReference* loadReference)
{
    KR_ASSERT(loadReference);
    return loadReference ? loadReference->length : 0;
}

char* KrMediaRef::getData(const KrLoadReference* loadReference)
{
    KR_ASSERT(loadReference);
    return loadReference ? loadReference->data : nullptr;
}
