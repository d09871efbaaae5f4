/*
 * Tests that a QVModelHeader owns its payload and that GetModelUserWord reads the payload's
 * address through a model's user pointer. TwoArrays counts its destructor runs, so deleting a
 * header can be seen to reach the payload. The second test also covers an empty model and a null
 * model, both of which give zero.
 */
#include "game/media/QVModelHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/objdb/VxModel.h"

namespace {

// A payload that owns two arrays, as the portal record does.
struct TwoArrays {
    // Counts destructor runs across all instances; each test resets it to zero before checking it.
    static inline int deleted = 0;
    std::vector<float>* normals = new std::vector<float>(9);
    std::vector<float>* clip = new std::vector<float>(12);
    ~TwoArrays()
    {
        delete normals;
        delete clip;
        ++deleted;
    }
};

TEST(QVModelHeader, DeletingTheHeaderDeletesItsPayload)
{
    TwoArrays::deleted = 0;
    auto* payload = new TwoArrays;
    auto* header = new QVModelHeader(payload, QVModelHeader::PortalRecord);
    EXPECT_EQ(header->GetPayload(), payload);
    // PortalRecord is expected to read back as kind 1.
    EXPECT_EQ(header->GetKind(), 1);
    delete header;
    EXPECT_EQ(TwoArrays::deleted, 1);
}

TEST(QVModelHeader, TheUserWordIsThePayloadsWholeAddress)
{
    vx_model model{};
    EXPECT_EQ(GetModelUserWord(&model), 0u);
    EXPECT_EQ(GetModelUserWord(nullptr), 0u);
    auto* payload = new TwoArrays;
    QVModelHeader header(payload, QVModelHeader::CollisionFaceData);
    model.user = &header;
    EXPECT_EQ(GetModelUserWord(&model), reinterpret_cast<std::uintptr_t>(payload));
    // The word must be as wide as a pointer, so that a 64-bit address is not cut short.
    static_assert(sizeof(GetModelUserWord(&model)) == sizeof(void*));
}

}  // namespace
