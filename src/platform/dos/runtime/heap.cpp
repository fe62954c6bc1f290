// The heap of the DOS engine: the room of the data segment between the
// zero-filled data and the stack. The installer makes blocks for the catalog
// and the script values and keeps them to the end; only the memory block of
// the member read into memory is given back and made anew, so a block given
// back is reused when it is the last one made, and otherwise kept on a short
// list of free blocks for a later request it fits.
#include <cstdlib>
#include <new>

extern "C" char __heap_start[];
extern "C" char __heap_end[];

namespace {

struct BlockHead {
  size_t size;  // usable bytes behind the head
  BlockHead* next_free;
};

// kelpack counts what an image's catalog and scripts take of this heap with the
// same layout: an eight-byte head, sizes rounded up to four bytes.
static_assert(sizeof(BlockHead) == 8, "kelpack's count of the DOS heap assumes an eight-byte head");

char* g_top = nullptr;
BlockHead* g_free = nullptr;

size_t rounded(size_t size) { return (size + 3) & ~static_cast<size_t>(3); }

}  // namespace

extern "C" {

void* malloc(size_t size) {
  if (!g_top) g_top = __heap_start;
  size = rounded(size == 0 ? 1 : size);
  for (BlockHead** link = &g_free; *link; link = &(*link)->next_free) {
    if ((*link)->size >= size) {
      BlockHead* block = *link;
      *link = block->next_free;
      return block + 1;
    }
  }
  size_t room = static_cast<size_t>(__heap_end - g_top);
  if (room < sizeof(BlockHead) || room - sizeof(BlockHead) < size) return nullptr;
  auto* block = reinterpret_cast<BlockHead*>(g_top);
  block->size = size;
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
  g_free = block;
}

}  // extern "C"

void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
