// soak_memory.h: the process's heap and resident size, and its allocations, as the soak reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamsor::soak {

// Counts the process's heap allocations so far.
using AllocationCounter = std::uint64_t (*)();

// Bytes of heap in use (the sanitizer's allocator when there is one, else malloc's), and the
// process's resident size; 0 where the platform cannot tell.
std::size_t HeapInUse();
std::size_t ResidentBytes();
// True when built with AddressSanitizer, whose quarantine keeps freed memory resident.
bool UnderAddressSanitizer();

// Under AddressSanitizer: a counter of every allocation the process makes, through the
// sanitizer's allocation hook (installed on the first call). Elsewhere nullptr: only a program
// of its own (tamsor-soak) may replace operator new to count.
AllocationCounter SanitizerAllocationCounter();

}  // namespace tamsor::soak
