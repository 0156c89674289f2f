// A batch converts file after file with the same few large buffers (a bitmap, its encoded
// scanlines, a file read whole, an output being built). By default the allocator maps each
// buffer over 128 KiB afresh and gives freed memory back at once, so every file faults in
// its megabytes again; on virtual machines those page faults cost more than drawing and
// encoding a small file. This keeps freed memory for the next file instead.
#pragma once

namespace vz::engine::io {

// Serves buffers up to 32 MiB from the heap and keeps up to 64 MiB freed in each heap rather
// than returning it to the system. For the whole process; call once at start, before other
// threads exist. Memory held stays bounded by the largest file's working set plus that margin.
void KeepFreedMemoryForReuse();

}  // namespace vz::engine::io
