#include <malloc.h>

#include "platform/free_memory.h"

namespace platform {

// The Windows heap gives large freed blocks back to the system by itself.
void keep_heap_to_use() {}

void return_free_memory() { _heapmin(); }

}  // namespace platform
