// soak_memory.cpp: the heap and resident size, through the sanitizer's allocator where there is
// one.
#include "soak_memory.h"

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define TAMSOR_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This test sits inside its own branch because a compiler without __has_feature could not parse
// the call, even behind a defined() check on the same line.
#define TAMSOR_SOAK_ASAN 1
#endif
#endif

#if defined(TAMSOR_SOAK_ASAN)
#include <atomic>
// From AddressSanitizer's allocator interface (gcc does not ship its header).
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own name
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own name
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#else
#include <malloc.h>
#endif

namespace tamsor::soak {

std::size_t HeapInUse() {
#if defined(TAMSOR_SOAK_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  // The fields of mallinfo2 are size_t, where the older mallinfo has int fields that wrap on a
  // large heap.
  return mallinfo2().uordblks;
#endif
}

#if defined(TAMSOR_SOAK_ASAN)
namespace {
std::atomic<std::uint64_t> sanitizerAllocations{0};
std::atomic<bool> sanitizerHooked{false};
// Runs inside the allocator on whichever thread allocates, so it must not allocate itself, or it
// would call itself again. Relaxed order is enough because only the total matters.
void CountAllocation(const volatile void*, std::size_t) {
  sanitizerAllocations.fetch_add(1, std::memory_order_relaxed);
}
// The installer refuses a null hook, so frees need this empty one.
void IgnoreFree(const volatile void*) {}
std::uint64_t SanitizerAllocations() {
  return sanitizerAllocations.load(std::memory_order_relaxed);
}
}  // namespace

AllocationCounter SanitizerAllocationCounter() {
  // The exchange lets only the first call install the hooks; a second pair would count every
  // allocation twice. The installer returns 0 on failure.
  if (!sanitizerHooked.exchange(true) &&
      __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) == 0)
    return nullptr;
  return SanitizerAllocations;
}
#else
AllocationCounter SanitizerAllocationCounter() { return nullptr; }
#endif

bool UnderAddressSanitizer() {
#if defined(TAMSOR_SOAK_ASAN)
  return true;
#else
  return false;
#endif
}

std::size_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long size = 0;
  unsigned long resident = 0;
  const int got = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  if (got != 2) return 0;
  // statm counts in pages: 2560 resident pages of 4096 bytes give 10485760.
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace tamsor::soak
