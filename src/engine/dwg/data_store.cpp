/*
 * Pulls the binary modeler data out of a data store. ReadDataStore reads the segment index named
 * by the file header, then the data index segment, whose entries each give a data segment and the
 * local offset of a record header in it. Entries are grouped by segment, and each group goes to
 * ReadDataSegment, which finds every record's bytes either inline in its segment or joined by
 * ReadBlob from pages in other segments. Every read goes through Store, which throws Failure on
 * any range past the end; ReadDataStore catches it and keeps the records already stored.
 */
#include "dwg/data_store.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vz::engine::dwg {
namespace {

// The file header is only checked for this minimum size; its fields are read at fixed offsets
// inside it.
constexpr size_t kFileHeaderBytes = 56;
// Each segment starts with a header of this size, so a segment's contents begin this many bytes
// after its offset.
constexpr size_t kSegmentHeaderBytes = 48;
// A record whose size field holds this value is not stored inline: a blob reference follows it.
constexpr uint32_t kBlobReference = 0xbb106bb1;
// Caps the page count a blob reference may claim, so a damaged count fails instead of driving a
// huge loop.
constexpr size_t kMaxBlobPages = 1u << 16;

struct Failure {
  std::string what;
};

class Store {
 public:
  explicit Store(std::span<const uint8_t> d) : d_(d) {}
  template <typename T>
  T At(uint64_t offset, const char* what) const {
    // Tested as a subtraction so that an offset near the top of the 64-bit range cannot wrap and
    // pass the check.
    if (offset > d_.size() || d_.size() - offset < sizeof(T))
      throw Failure{std::string(what) + " at offset " + std::to_string(offset) +
                    " lies past the end of the data store"};
    T v;
    std::memcpy(&v, d_.data() + offset, sizeof(T));  // little-endian data, little-endian host
    return v;
  }
  std::span<const uint8_t> Bytes(uint64_t offset, uint64_t n, const char* what) const {
    if (offset > d_.size() || d_.size() - offset < n)
      throw Failure{std::string(what) + " at offset " + std::to_string(offset) + " (" +
                    std::to_string(n) + " bytes) lies past the end of the data store"};
    return d_.subspan(offset, n);
  }

 private:
  std::span<const uint8_t> d_;
};

struct Segment {
  uint64_t offset = 0;
  uint32_t size = 0;
};

bool IsModelerData(std::span<const uint8_t> b) {
  // At most 15 bytes are looked at, the length of the longer prefix; a shorter record fails both
  // prefix tests.
  std::string_view s(reinterpret_cast<const char*>(b.data()), std::min<size_t>(b.size(), 15));
  return s.rfind("ACIS BinaryFile", 0) == 0 || s.rfind("ASM BinaryFile", 0) == 0;
}

// The pages of a blob reference, joined.
std::vector<uint8_t> ReadBlob(const Store& s, const std::vector<Segment>& segments,
                              uint64_t at) {
  // Blob reference layout: a 64-bit total size, a 32-bit page count at +8, then 8-byte page
  // entries from +32, each starting with a segment index.
  const uint64_t total = s.At<uint64_t>(at, "blob reference");
  const uint32_t pages = s.At<uint32_t>(at + 8, "blob reference");
  if (pages > kMaxBlobPages) throw Failure{"blob reference at offset " + std::to_string(at) +
                                           " claims " + std::to_string(pages) + " pages"};
  std::vector<uint8_t> out;
  uint64_t entry = at + 32;
  for (uint32_t p = 0; p < pages; ++p, entry += 8) {
    const uint32_t index = s.At<uint32_t>(entry, "blob page entry");
    if (index >= segments.size())
      throw Failure{"blob page segment " + std::to_string(index) + " out of range"};
    // Each page is a segment of its own: after the segment header, the page's byte count sits at
    // +24 and its data at +32.
    const uint64_t page = segments[index].offset + kSegmentHeaderBytes;
    const uint64_t size = s.At<uint64_t>(page + 24, "blob page");
    std::span<const uint8_t> b = s.Bytes(page + 32, size, "blob page data");
    // The joined pages may not exceed the stated total.
    if (out.size() + b.size() > total)
      throw Failure{"blob pages at offset " + std::to_string(at) + " exceed its total size"};
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

void ReadDataSegment(const Store& s, const std::vector<Segment>& segments, const Segment& seg,
                     std::vector<uint32_t> local_offsets, DataStoreRecords& out) {
  // Records are then read in their order within the segment, whatever order the data index lists
  // them in.
  std::sort(local_offsets.begin(), local_offsets.end());
  struct Header {
    uint64_t handle;
    uint32_t offset;
  };
  // Record headers follow the segment header; the records start where the segment's object
  // data alignment (in 16-byte units) says, which is just after the headers.
  std::vector<Header> headers;
  uint64_t data_start = seg.offset + kSegmentHeaderBytes;
  for (uint32_t local : local_offsets) {
    // A record header is 20 bytes: the owning handle at +8 and, at +16, the record's offset from
    // the start of the record data.
    const uint64_t at = seg.offset + kSegmentHeaderBytes + local;
    headers.push_back({s.At<uint64_t>(at + 8, "data record header"),
                       s.At<uint32_t>(at + 16, "data record header")});
    data_start = std::max(data_start, at + 20);
  }
  // A nonzero alignment field at +36 overrides the computed start; for example, 5 puts the record
  // data at seg.offset + 80.
  if (const uint32_t aligned = s.At<uint32_t>(seg.offset + 36, "data segment header"); aligned)
    data_start = seg.offset + (static_cast<uint64_t>(aligned) << 4);
  const uint64_t segment_end = seg.offset + seg.size;
  for (const Header& h : headers) {
    const uint64_t at = data_start + h.offset;
    const uint32_t size = s.At<uint32_t>(at, "data record");
    std::vector<uint8_t> bytes;
    if (size == kBlobReference) {
      bytes = ReadBlob(s, segments, at + 4);
    } else {
      // Inline records must end inside their own segment, and the two tests are ordered so that
      // neither subtraction underflows. Blob records skip this check because their pages lie in
      // other segments.
      if (at + 4 > segment_end || size > segment_end - at - 4)
        throw Failure{"data record of handle " + std::to_string(h.handle) + " at offset " +
                      std::to_string(at) + " runs past its segment"};
      std::span<const uint8_t> b = s.Bytes(at + 4, size, "data record");
      bytes.assign(b.begin(), b.end());
    }
    // All other records are dropped; a later record for the same handle replaces an earlier one.
    if (IsModelerData(bytes)) out.modeler_data[h.handle] = std::move(bytes);
  }
}

}  // namespace

DataStoreRecords ReadDataStore(std::span<const uint8_t> data) {
  DataStoreRecords out;
  const Store s(data);
  try {
    if (data.size() < kFileHeaderBytes) throw Failure{"data store header cut short"};
    const uint32_t index_offset = s.At<uint32_t>(24, "segment index offset");
    const uint32_t count = s.At<uint32_t>(32, "segment count");
    const uint32_t data_index = s.At<uint32_t>(40, "data index segment");
    // Each segment index entry takes 12 bytes (a 64-bit offset and a 32-bit size), so a larger
    // count could not fit in the data at all.
    if (count > data.size() / 12) throw Failure{"segment count " + std::to_string(count) + " out of range"};
    std::vector<Segment> segments;
    // The segment index itself lies behind a segment header.
    const uint64_t list = static_cast<uint64_t>(index_offset) + kSegmentHeaderBytes;
    for (uint32_t i = 0; i < count; ++i)
      segments.push_back({s.At<uint64_t>(list + 12ull * i, "segment index entry"),
                          s.At<uint32_t>(list + 12ull * i + 8, "segment index entry")});
    if (data_index >= segments.size())
      throw Failure{"data index segment " + std::to_string(data_index) + " out of range"};
    const uint64_t entries_at = segments[data_index].offset + kSegmentHeaderBytes;
    const uint32_t entries = s.At<uint32_t>(entries_at, "data index");
    if (entries > data.size() / 12) throw Failure{"data index count " + std::to_string(entries) + " out of range"};
    // Local offsets of the record headers, by the data segment that holds them.
    std::map<uint32_t, std::vector<uint32_t>> by_segment;
    for (uint32_t i = 0; i < entries; ++i) {
      // Data index entries are 12 bytes each, starting 8 bytes past the count. Entry 2 is at
      // entries_at + 32, with its segment number first and its local offset at +4.
      const uint64_t e = entries_at + 8 + 12ull * i;
      const uint32_t segment = s.At<uint32_t>(e, "data index entry");
      if (segment == 0) continue;  // a stub
      if (segment >= segments.size())
        throw Failure{"data index entry " + std::to_string(i) + " names segment " +
                      std::to_string(segment) + " of " + std::to_string(segments.size())};
      by_segment[segment].push_back(s.At<uint32_t>(e + 4, "data index entry"));
    }
    // The map yields segments in ascending number, so a failure in one segment skips every segment
    // above it.
    for (const auto& [segment, offsets] : by_segment)
      ReadDataSegment(s, segments, segments[segment], offsets, out);
  } catch (const Failure& f) {
    // Records from segments read before the failure stay in out.
    out.error = f.what;
  }
  return out;
}

}  // namespace vz::engine::dwg
