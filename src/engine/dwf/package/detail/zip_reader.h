// Reading a package's ZIP archive through libzip, with limits on the entry count and on the
// bytes that entries may inflate to, so that a hostile file cannot make us allocate without
// bound. Every failure is a DwfError naming the file, the entry and its offset in the file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace vz::engine::dwf::detail {

struct ZipLimits {
  uint64_t max_entries = 100'000;
  uint64_t max_total_bytes = uint64_t{512} << 20;  // all entries read, together
};

class ZipReader {
 public:
  // `archive_start`: where the archive begins behind the package header.
  ZipReader(std::string_view bytes, std::string file, uint64_t archive_start,
            ZipLimits limits = {});
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // The entry of that name; '\' and '/' separate folders alike.
  std::optional<uint64_t> Find(std::string_view name) const;
  const std::string& Name(uint64_t index) const { return names_[index]; }
  // The file offset of the entry's local header (or of the directory, when unknown).
  uint64_t Offset(uint64_t index) const;

  // The entry's bytes, at most `max_bytes` of them (and within the total limit).
  std::string Read(uint64_t index, uint64_t max_bytes);

  [[noreturn]] void Fail(uint64_t index, const std::string& what) const;
  [[noreturn]] void FailArchive(uint64_t offset, const std::string& what) const;

 private:
  std::string file_;
  ZipLimits limits_;
  uint64_t directory_ = 0;  // file offset of the central directory
  uint64_t bytes_read_ = 0;
  zip* archive_ = nullptr;
  std::vector<std::string> names_;
  std::vector<uint64_t> offsets_;
  std::map<std::string, uint64_t, std::less<>> by_name_;
};

}  // namespace vz::engine::dwf::detail
