#pragma once
// After a large archive folder has been read (at start or at a change of
// folder), the reader's buffers and the lists it replaced leave free heap
// that the allocator would otherwise keep: it goes back to the system.
namespace platform {

void return_free_memory();

}  // namespace platform
