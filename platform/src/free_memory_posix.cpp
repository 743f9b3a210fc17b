#include "platform/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

#if defined(__GLIBC__)
void keep_heap_to_use() {
  // Fixed thresholds: glibc otherwise raises its mapping threshold to the
  // largest block freed so far (a 20 MB inflation buffer), after which
  // blocks of that size come from per-thread pools that are never trimmed.
  constexpr int MAPPED_FROM = 128 << 10;
  mallopt(M_MMAP_THRESHOLD, MAPPED_FROM);
  mallopt(M_TRIM_THRESHOLD, 2 * MAPPED_FROM);
  // One pool for all threads: every connection has a thread of its own, and
  // a pool per thread keeps its free memory to itself. The collector's
  // threads allocate little at a time.
  mallopt(M_ARENA_MAX, 1);
}

void return_free_memory() { malloc_trim(0); }
#else
void keep_heap_to_use() {}
void return_free_memory() {}
#endif

}  // namespace platform
