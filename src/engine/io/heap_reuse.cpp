#include "engine/io/heap_reuse.h"

#include <malloc.h>

namespace vz::engine::io {

void KeepFreedMemoryForReuse() {
  // 32 MiB is the largest mapping threshold the allocator accepts on 64-bit systems; larger
  // buffers (big drawings) are still mapped and unmapped on their own.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace vz::engine::io
