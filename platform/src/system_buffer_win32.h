#pragma once
// Buffers that a Windows call allocated for us with LocalAlloc (the data
// protection API's output): copied out, then overwritten, then released, so
// that a decrypted secret does not linger in freed memory. (No windows.h
// here: test sources that include this one come before winsock2.h in a
// batch.)
#include <string>

namespace platform {

using ReleaseLocal = void (*)(void*);

// LocalFree.
void release_local(void* memory);

// The `size` bytes at `data`, copied; the buffer is then wiped with
// SecureZeroMemory and handed to `release`, also when the copy fails.
std::string take_local_buffer(unsigned char* data, unsigned long size,
                              ReleaseLocal release = release_local);

}  // namespace platform
