#include <malloc.h>

#include "platform/free_memory.h"

namespace platform {

void return_free_memory() { _heapmin(); }

}  // namespace platform
