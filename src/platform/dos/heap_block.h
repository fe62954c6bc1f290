// The layout of a block of the DOS engine's heap (runtime/heap.cpp): a head of
// four bytes (a 16-bit size and a 16-bit link), then the request rounded up to
// four bytes, at least one byte asked for. kelpack counts what an image's
// catalog and scripts take of that heap with these same numbers.
#pragma once

#include <cstddef>

namespace kel::platform {

constexpr size_t kHeapBlockHead = 4;

// The usable bytes of the block that holds a request of size bytes.
constexpr size_t heap_block_room(size_t size) { return ((size == 0 ? 1 : size) + 3) & ~static_cast<size_t>(3); }

// What a request of size bytes takes of the heap: head and room.
constexpr size_t heap_block_bytes(size_t size) { return kHeapBlockHead + heap_block_room(size); }

}  // namespace kel::platform
