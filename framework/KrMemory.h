// Heap blocks of the framework's containers (pointer arrays, priority
// queues, scheduler blocks, event nodes). Going through one place lets
// tests make an allocation fail on purpose, so that every out-of-memory
// path can be exercised.
#pragma once

#include <cstddef>

void* krMalloc(std::size_t size);
// Zero-filled block of count * size bytes (null on overflow).
void* krCalloc(std::size_t count, std::size_t size);
// Like realloc: on failure the old block stays valid and null is returned.
void* krRealloc(void* block, std::size_t size);
void krFree(void* block);

namespace kr {

// Lets the next `successes` allocations succeed and fails every one after
// that; a negative value turns failure injection off (the default).
void setAllocFailAfter(int successes);

}  // namespace kr
