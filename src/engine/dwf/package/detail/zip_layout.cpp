/*
 * Locates a ZIP archive's end-of-central-directory record by scanning backward from the end of the
 * bytes. It then decides whether the stored offsets count from the file or from an archive behind
 * a header, and walks the central directory to list the local header offsets. ShiftZipOffsets
 * rewrites those offsets in place so that they count from the file's start. All fields are
 * little-endian, and each record's bounds are checked before it is read.
 */
#include "engine/dwf/package/detail/zip_layout.h"


namespace vz::engine::dwf::detail {
namespace {

constexpr std::string_view kEndSignature("PK\x05\x06", 4);
constexpr std::string_view kDirectorySignature("PK\x01\x02", 4);
constexpr size_t kEndSize = 22;
constexpr size_t kDirectoryRecordSize = 46;
// The end record may be followed by a comment of at most 65535 bytes, which bounds the backward
// search.
constexpr size_t kMaxComment = 0xFFFF;

uint32_t Le(std::string_view b, size_t at, int bytes) {
  uint32_t v = 0;
  // Little-endian: the bytes 34 12 give 0x1234.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

void PutLe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

bool HasDirectoryAt(std::string_view bytes, uint64_t at) {
  // Checking at <= size first keeps the subtraction from wrapping for an offset past the end.
  return at <= bytes.size() && bytes.size() - at >= 4 &&
         bytes.substr(static_cast<size_t>(at), 4) == kDirectorySignature;
}

}  // namespace

std::optional<ZipEnd> FindZipEnd(std::string_view bytes) {
  if (bytes.size() < kEndSize) return std::nullopt;
  const size_t last = bytes.size() - kEndSize;
  const size_t first = last > kMaxComment ? last - kMaxComment : 0;
  // Counts down from last to first inclusive without going below zero, so the signature nearest
  // the end wins.
  for (size_t at = last + 1; at-- > first;) {
    if (bytes.substr(at, 4) != kEndSignature) continue;
    ZipEnd end;
    end.record = at;
    end.entries = Le(bytes, at + 10, 2);
    end.directory_size = Le(bytes, at + 12, 4);
    end.directory = Le(bytes, at + 16, 4);
    // A field saturated at its maximum is a ZIP64 placeholder; the true values lie in records not
    // read here.
    end.zip64 = end.entries == 0xFFFF || end.directory_size == 0xFFFFFFFF ||
                end.directory == 0xFFFFFFFF;
    return end;
  }
  return std::nullopt;
}

std::optional<uint64_t> FindOffsetBase(std::string_view bytes, const ZipEnd& end,
                                       uint64_t archive_start) {
  // Base 0 is tried first; when archive_start is 0, both tries are the same.
  for (const uint64_t base : {uint64_t{0}, archive_start}) {
    const uint64_t at = base + end.directory;
    // An empty archive has its (empty) directory right before the end record.
    if (end.entries == 0 ? at == end.record : HasDirectoryAt(bytes, at)) return base;
  }
  return std::nullopt;
}

std::vector<uint64_t> LocalHeaderOffsets(std::string_view bytes, const ZipEnd& end,
                                         uint64_t base) {
  std::vector<uint64_t> offsets;
  uint64_t at = base + end.directory;
  for (uint64_t i = 0; i < end.entries; ++i) {
    if (!HasDirectoryAt(bytes, at) || bytes.size() - at < kDirectoryRecordSize) break;
    const size_t p = static_cast<size_t>(at);
    offsets.push_back(base + Le(bytes, p + 42, 4));
    // A record is 46 bytes plus its name, extra and comment lengths, stored at 28, 30 and 32; the
    // local header offset sits at 42.
    at += kDirectoryRecordSize + Le(bytes, p + 28, 2) + Le(bytes, p + 30, 2) + Le(bytes, p + 32, 2);
  }
  return offsets;
}

bool ShiftZipOffsets(std::string& file, size_t archive_start) {
  const std::string_view archive = std::string_view(file).substr(archive_start);
  const auto end = FindZipEnd(archive);
  // The end record must be the last 22 bytes, that is, it must carry no comment.
  if (!end || end->zip64 || end->record + kEndSize != archive.size()) return false;
  const uint64_t delta = archive_start;
  // Offsets near 4 GiB would need ZIP64 records once shifted.
  if (end->directory + delta >= 0xFFFFFFFF) return false;
  uint64_t at = end->directory;
  for (uint64_t i = 0; i < end->entries; ++i) {
    if (!HasDirectoryAt(archive, at) || archive.size() - at < kDirectoryRecordSize) return false;
    const size_t p = static_cast<size_t>(at);
    const uint32_t offset = Le(archive, p + 42, 4);
    if (uint64_t{offset} + delta >= 0xFFFFFFFF) return false;
    at += kDirectoryRecordSize + Le(archive, p + 28, 2) + Le(archive, p + 30, 2) +
          Le(archive, p + 32, 2);
    // Only four bytes are overwritten in place, so `archive`, a view of `file`, stays valid. With
    // a 12-byte header, an entry at offset 0 becomes 12.
    PutLe32(file, archive_start + p + 42, static_cast<uint32_t>(offset + delta));
  }
  PutLe32(file, archive_start + static_cast<size_t>(end->record) + 16,
          static_cast<uint32_t>(end->directory + delta));
  return true;
}

}  // namespace vz::engine::dwf::detail
