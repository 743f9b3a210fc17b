#pragma once
// The collector runs for days: its memory should follow what it holds now,
// not the largest moment of its past.
namespace platform {

// Called first thing in a long-lived program: large blocks (a replay's
// inflation buffer, a large archive's reply or export) are mapped apart and
// go back to the system when freed, whichever thread freed them, instead of
// staying in the allocator's pools.
void keep_heap_to_use();

// After a large archive folder has been read (at start or at a change of
// folder): the reader's buffers and the lists it replaced leave free heap,
// which goes back to the system.
void return_free_memory();

}  // namespace platform
