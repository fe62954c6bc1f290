// The heap of the DOS engine: the room of the data segment between the
// zero-filled data and the stack. The installer makes blocks for the catalog
// and the script values and keeps them to the end; only the memory block of
// the member read into memory is given back and made anew, so a block given
// back is reused when it is the last one made, and otherwise kept on a short
// list of free blocks for a later request it fits.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/dos/heap_block.h"

extern "C" char __heap_start[];
extern "C" char __heap_end[];

namespace {

// A block's head: its usable size and, while it is free, where the next free
// block lies, both 16-bit offsets into the data segment that holds the heap. Four
// bytes a block, of a heap that keeps every program's texts (heap_block.h: kelpack
// counts what an image's catalog and scripts take of it with the same layout).
struct BlockHead {
  uint16_t size;       // usable bytes behind the head
  uint16_t next_free;  // the next free block's head; 0 ends the list
};
static_assert(sizeof(BlockHead) == kel::platform::kHeapBlockHead, "heap_block.h gives the head's size");

char* g_top = nullptr;
uint16_t g_free = 0;

// No object lies at offset 0 of the data segment, so 0 is no block.
BlockHead* block_at(uint16_t offset) { return reinterpret_cast<BlockHead*>(static_cast<uintptr_t>(offset)); }
uint16_t offset_of(const BlockHead* block) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(block)); }

}  // namespace

extern "C" {

void* malloc(size_t size) {
  if (!g_top) g_top = __heap_start;
  if (size > 0xFFF0) return nullptr;  // more than the data segment holds
  size = kel::platform::heap_block_room(size);
  for (uint16_t* link = &g_free; *link != 0; link = &block_at(*link)->next_free) {
    BlockHead* block = block_at(*link);
    if (block->size >= size) {
      *link = block->next_free;
      return block + 1;
    }
  }
  size_t room = static_cast<size_t>(__heap_end - g_top);
  if (room < sizeof(BlockHead) || room - sizeof(BlockHead) < size) return nullptr;
  auto* block = reinterpret_cast<BlockHead*>(g_top);
  block->size = static_cast<uint16_t>(size);
  g_top += sizeof(BlockHead) + size;
  return block + 1;
}

void* calloc(size_t count, size_t size) {
  if (size && count > static_cast<size_t>(-1) / size) return nullptr;
  void* block = malloc(count * size);
  if (block) {
    auto* p = static_cast<char*>(block);
    for (size_t i = 0; i < count * size; ++i) p[i] = 0;
  }
  return block;
}

void free(void* pointer) {
  if (!pointer) return;
  BlockHead* block = static_cast<BlockHead*>(pointer) - 1;
  if (reinterpret_cast<char*>(pointer) + block->size == g_top) {
    g_top = reinterpret_cast<char*>(block);
    return;
  }
  block->next_free = g_free;
  g_free = offset_of(block);
}

}  // extern "C"

void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
