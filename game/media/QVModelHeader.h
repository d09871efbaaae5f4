// The record the game hangs on an engine model's user field: a payload
// and its kind. Kind 0 is the collision engine's per-face data of the model,
// kind 1 the portal record of a portal model; kind 2, with no payload,
// marks a model the game made for an effect (a particle), which is seen
// and never picked. The header owns its payload
// and deletes it with itself; whoever frees a model with a header deletes
// the header first (the media loader and the level teardown do).
//
// The payload is a pointer-sized field: the record is never written to a
// file, and a 32-bit word would cut a 64-bit address. The payload's own
// destructor frees what it holds (face normals and sliver flags; the
// portal's normals and clip buffer), so the header is told how to delete
// it when it is made.
#pragma once

#include <cstdint>

struct vx_model;

class QVModelHeader {
public:
    enum Kind : std::int32_t { CollisionFaceData = 0, PortalRecord = 1, Effect = 2 };

    template <class Payload>
    QVModelHeader(Payload* payload, std::int32_t kind)
        : payload(payload), kind(kind), deletePayload([](void* p) { delete static_cast<Payload*>(p); })
    {}
    // A header of its kind alone.
    explicit QVModelHeader(std::int32_t kind) : payload(nullptr), kind(kind), deletePayload(nullptr) {}
    ~QVModelHeader();
    QVModelHeader(const QVModelHeader&) = delete;
    QVModelHeader& operator=(const QVModelHeader&) = delete;

    void* GetPayload() const { return payload; }
    std::int32_t GetKind() const { return kind; }

private:
    void* payload;
    std::int32_t kind;
    void (*deletePayload)(void*);
};

// The model's user word: the first field of its user block, which is the
// header's payload pointer; 0 when the model (or its user block) is
// missing. Pointer-sized, so the payload's address survives.
std::uintptr_t GetModelUserWord(const vx_model* model);

// Whether the model carries the effect mark (kind Effect): false for a
// model without a header or with another.
bool IsEffectModel(const vx_model* model);
