// The few facts about a ZIP archive's layout that libzip does not tell: where the end record
// and the central directory are, whether the stored offsets count from the start of the file
// or from the start of the archive (a DWF package has its 12-byte header in front of the
// archive, and writers differ), and where each entry's local header lies, for error messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz::engine::dwf::detail {

struct ZipEnd {
  uint64_t record = 0;          // file offset of the end-of-central-directory record
  uint64_t directory = 0;       // the central directory's offset as stored
  uint64_t directory_size = 0;
  uint64_t entries = 0;
  bool zip64 = false;           // the stored values are ZIP64 placeholders
};

// The last end record in the file, if any.
std::optional<ZipEnd> FindZipEnd(std::string_view bytes);

// Where the stored offsets count from: 0 (the file) or `archive_start` (the archive behind a
// header); nullopt when neither finds the central directory there.
std::optional<uint64_t> FindOffsetBase(std::string_view bytes, const ZipEnd& end,
                                       uint64_t archive_start);

// The file offsets of the entries' local headers, in central directory order; shorter than
// end.entries where the directory is damaged.
std::vector<uint64_t> LocalHeaderOffsets(std::string_view bytes, const ZipEnd& end,
                                         uint64_t base);

// Makes the offsets of the archive that starts at `archive_start` in `file` (an archive written
// on its own, without ZIP64 records) count from the file's start. False when it needs ZIP64
// records or an offset would overflow.
bool ShiftZipOffsets(std::string& file, size_t archive_start);

}  // namespace vz::engine::dwf::detail
