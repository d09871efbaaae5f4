/*
 * Wraps the C heap calls with a shared countdown that tests set to make allocations fail after a
 * number of successes. Zero sizes are raised to one byte, so a granted request returns a real
 * block.
 */
#include "framework/KrMemory.h"

#include <cstdlib>
#include <limits>

namespace {

int g_allocsLeft = -1;

bool allocAllowed()
{
    if (g_allocsLeft < 0) return true;
    if (g_allocsLeft == 0) return false;
    --g_allocsLeft;
    return true;
}

}  // namespace

void* krMalloc(std::size_t size)
{
    if (!allocAllowed()) return nullptr;
    return std::malloc(size ? size : 1);
}

void* krCalloc(std::size_t count, std::size_t size)
{
    // Checked before the countdown, so an overflowing request uses up no allowed allocation.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    if (!allocAllowed()) return nullptr;
    return std::calloc(count ? count : 1, size ? size : 1);
}

void* krRealloc(void* block, std::size_t size)
{
    if (!allocAllowed()) return nullptr;
    return std::realloc(block, size ? size : 1);
}

void krFree(void* block) { std::free(block); }

namespace kr {

void setAllocFailAfter(int successes) { g_allocsLeft = successes < 0 ? -1 : successes; }

}  // namespace kr
