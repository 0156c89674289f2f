// Large drawings build hundreds of megabytes of small records; touching each fresh 4 KiB page
// costs a page fault, which on virtual machines is a large share of the time. Transparent
// huge pages take one fault per 2 MiB where the system allows them on request (the common
// "madvise" setting). These calls ask for them on the memory the allocator hands out.
#pragma once

#include <cstddef>

namespace vz::engine::io {

// Asks for huge pages on the allocator's heap as it is now, and has the heap grow in large
// steps so that the request covers what is handed out next. Cheap enough to call every few
// thousand records; does nothing where the system gives no huge pages.
void AdviseHugePages();
// The same for one large buffer not yet written (a file read whole, an output being built).
void AdviseHugePages(const void* data, size_t size);

}  // namespace vz::engine::io
