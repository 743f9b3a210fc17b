#include <exception>
#include <iostream>
#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#endif

#include "collect_landings/analysis_tool.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/program_path.h"

namespace {

#if defined(__GLIBC__)
// A short run over big buffers (the response, the document's pieces and
// text, the positions), where faulting fresh memory in page by page costs
// more than anything the run computes. So the threads share one heap; memory
// freed stays with it for the next buffers instead of going back to the
// system; and the heap is grown at once to the size of a big run and, where
// the kernel offers them, backed by huge pages. Only a hint: the run is the
// same without it.
void prepare_heap() {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_ARENA_MAX, 1);
  constexpr std::size_t HEAP = std::size_t{64} << 20;
  constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
  void* block = std::malloc(HEAP);
  if (!block) return;
  // The whole huge pages inside the block, which stays untouched once freed
  // into the heap.
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (begin + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const std::uintptr_t last = (begin + HEAP) & ~(HUGE_PAGE - 1);
  std::free(block);
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  prepare_heap();
#endif
  const platform::Utf8Console console;
  try {
    return collect_landings::run_analysis(platform::utf8_arguments(argc, argv),
                                          platform::executable_folder(), std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
