/*
 * Constructs, destroys and loads groups; destroying a group deletes each stored actor in index
 * order.
 */
#include "framework/KrGroup.h"

#include <new>

#include "framework/KrLoad.h"
#include "framework/KrTrace.h"

KrGroup::KrGroup(std::int32_t capacity) : KrPtrContainer<KrActor>(capacity) { krTrace("KrGroup constructor\n"); }

KrGroup::~KrGroup()
{
    for (std::int32_t i = 0; i < getCount(); ++i)
        delete get(i);
}

// Leaves this group untouched and returns whatever krLoadGroup builds.
KrGroup* KrGroup::load(int id) { return krLoadGroup(id); }

KrGroup* krCreateGroup() { return new (std::nothrow) KrGroup; }
