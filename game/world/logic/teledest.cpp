/*
 * Keeps the destinations in a doubly linked list threaded through their own next and previous
 * fields and headed by a file-level pointer, and draws weighted picks from it. A destination
 * counts as listed when it is the head or has a previous link, and Unlink, init and the destructor
 * all go by that test.
 */
#include "game/world/logic/teledest.h"

#include "platform/CRuntime.h"

namespace {

// The destinations, newest first. Lifetime: the level (they are its
// actors and unlink themselves as they go).
teledest* listHead = nullptr;

}  // namespace

teledest::~teledest() { Unlink(); }

bool teledest::IsListed() const { return listHead == this || previous != nullptr; }

void teledest::init()
{
    geom::init();
    // Unlinking first keeps a second init from splicing the same destination in twice and tangling
    // its old neighbours.
    Unlink();
    next = listHead;
    previous = nullptr;
    if (listHead != nullptr) listHead->previous = this;
    listHead = this;
}

void teledest::Unlink()
{
    if (!IsListed()) return;
    if (previous != nullptr) previous->next = next;
    if (next != nullptr) next->previous = previous;
    if (listHead == this) listHead = next;
    next = nullptr;
    previous = nullptr;
}

teledest* teledest::Head() { return listHead; }

teledest* teledest::Pick(std::int32_t group)
{
    double sum = 0.0;
    for (teledest* d = listHead; d != nullptr; d = d->next)
        if (d->group == group) sum += d->weight;
    double r = crt::rand() / static_cast<double>(crt::RandMax) * sum;
    for (teledest* d = listHead; d != nullptr; d = d->next) {
        if (d->group != group) continue;
        r -= d->weight;
        if (r < 0.0) return d;
    }
    return nullptr;
}
