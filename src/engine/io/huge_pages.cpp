#include "engine/io/huge_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace vz::engine::io {
namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr int kGrowthStep = 64 << 20;  // heap growth per request to the system

struct HeapState {
  uintptr_t begin = 0;  // start of the heap part advised, 0 before the first call
  uintptr_t advised_end = 0;
};

HeapState& State() {
  static HeapState state;
  return state;
}

}  // namespace

void AdviseHugePages() {
  HeapState& s = State();
  if (s.begin == 0) {
    mallopt(M_TOP_PAD, kGrowthStep);
    s.begin = reinterpret_cast<uintptr_t>(sbrk(0));
    s.advised_end = s.begin;
  }
  const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
  const uintptr_t from = (s.advised_end + kHugePage - 1) & ~(kHugePage - 1);
  if (end <= from) return;
  // Failure (no huge pages here) leaves small pages, which work as before.
  madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
  s.advised_end = end;
}

void AdviseHugePages(const void* data, size_t size) {
  if (size < kHugePage) return;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t from = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (begin + size) & ~(kHugePage - 1);
  if (end > from) madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
}

}  // namespace vz::engine::io
