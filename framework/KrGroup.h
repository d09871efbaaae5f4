// A group of actors within a scene; the group owns its actors and deletes
// them, in index order, when it goes.
#pragma once

#include <cstdint>

#include "framework/KrActor.h"
#include "framework/KrPtrArray.h"

class KrGroup : public KrPtrContainer<KrActor> {
public:
    static constexpr std::int32_t DefaultCapacity = 8;

    explicit KrGroup(std::int32_t capacity = DefaultCapacity);
    ~KrGroup() override;

    void init() override {}
    // Loads the group of that id (krLoadGroup).
    virtual KrGroup* load(int id);
};

KrGroup* krCreateGroup();
