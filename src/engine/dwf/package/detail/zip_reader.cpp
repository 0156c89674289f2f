/*
 * Opens a package's ZIP archive in memory with libzip and reads entries under limits. The
 * constructor finds the end record and decides the offset base. It then opens libzip over the
 * bytes from that base and builds the name index and, when not ZIP64, the local header offsets
 * used in error messages. Afterwards, Find maps a name to an index, and Read inflates an entry
 * while charging it against a byte budget kept across calls. Fail and FailArchive throw DwfError
 * naming the entry and a file offset.
 */
#include "engine/dwf/package/detail/zip_reader.h"

#include <zip.h>

#include <algorithm>
#include <memory>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/package/detail/zip_layout.h"

namespace vz::engine::dwf::detail {
namespace {

constexpr std::string_view kArchivePart = "ZIP archive";

std::string NormalName(std::string_view name) {
  std::string n(name);
  for (char& c : n) {
    // Backslashes become slashes, so names written either way match.
    if (c == '\\') c = '/';
  }
  return n;
}

struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Opens the archive with libzip over the bytes from `base` on; the libzip error otherwise.
zip_t* Open(std::string_view bytes, uint64_t base, std::string& error) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* source =
      zip_source_buffer_create(bytes.data() + base, bytes.size() - base, 0, &ze);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze) : nullptr;
  if (!archive) {
    error = zip_error_strerror(&ze);
    // After a successful open the source belongs to the archive; only a failed open leaves it to
    // be freed here.
    if (source) zip_source_free(source);
  }
  zip_error_fini(&ze);
  return archive;
}

}  // namespace

ZipReader::ZipReader(std::string_view bytes, std::string file, uint64_t archive_start,
                     ZipLimits limits)
    : file_(std::move(file)), limits_(limits) {
  // The end record's offset is relative to the archive here; at_file moves it into file
  // coordinates, where errors point until the directory is located.
  const auto end = FindZipEnd(bytes.substr(archive_start));
  if (!end) FailArchive(archive_start, "no end of central directory record: not a ZIP archive, or cut short");
  ZipEnd at_file = *end;
  at_file.record += archive_start;
  directory_ = at_file.record;
  // The stored count is checked before libzip allocates anything for the entries.
  if (end->entries > limits_.max_entries) {
    FailArchive(at_file.record, std::to_string(end->entries) + " entries, more than the " +
                                    std::to_string(limits_.max_entries) + " allowed");
  }
  // The stored offsets count from the file start (as most writers do) or from the archive's.
  std::vector<uint64_t> bases;
  if (end->zip64) {
    // ZIP64 values cannot be checked here, so both bases are tried with libzip. offsets_ then
    // stays empty, and Offset reports the end record's offset.
    bases = {0, archive_start};
  } else if (const auto base = FindOffsetBase(bytes, at_file, archive_start)) {
    bases = {*base};
    directory_ = *base + end->directory;
  } else {
    FailArchive(at_file.record, "the central directory offset " + std::to_string(end->directory) +
                                    " leads to no directory, counted from the file start or "
                                    "from the archive start: the archive is damaged");
  }
  std::string error;
  for (const uint64_t base : bases) {
    // libzip sees only the bytes from base on, so the stored offsets are correct relative to its
    // buffer.
    archive_ = Open(bytes, base, error);
    if (!archive_) continue;
    if (!end->zip64) offsets_ = LocalHeaderOffsets(bytes, at_file, base);
    break;
  }
  if (!archive_) FailArchive(directory_, "libzip cannot open the archive: " + error);

  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  // libzip's own count is checked as well, since in a ZIP64 archive the end record's count is a
  // placeholder.
  if (count < 0 || static_cast<uint64_t>(count) > limits_.max_entries) {
    FailArchive(directory_, std::to_string(count) + " entries, more than the " +
                                std::to_string(limits_.max_entries) + " allowed");
  }
  names_.reserve(static_cast<size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    names_.emplace_back(name ? name : "");
    // emplace keeps the first entry when two names normalize alike.
    by_name_.emplace(NormalName(names_.back()), static_cast<uint64_t>(i));
  }
}

ZipReader::~ZipReader() {
  if (archive_) zip_discard(archive_);
}

std::optional<uint64_t> ZipReader::Find(std::string_view name) const {
  const auto it = by_name_.find(NormalName(name));
  if (it == by_name_.end()) return std::nullopt;
  return it->second;
}

uint64_t ZipReader::Offset(uint64_t index) const {
  // An index past the known offsets, such as any index in a ZIP64 archive, falls back to
  // directory_.
  return index < offsets_.size() ? offsets_[index] : directory_;
}

std::string ZipReader::Read(uint64_t index, uint64_t max_bytes) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    Fail(index, std::string("no entry information: ") + zip_strerror(archive_));
  }
  // bytes_read_ never exceeds the total because every read is checked first, so this cannot wrap.
  // With 512 MiB allowed and 500 MiB read, an entry may inflate to at most 12 MiB.
  const uint64_t budget = limits_.max_total_bytes - bytes_read_;
  if (st.size > max_bytes || st.size > budget) {
    Fail(index, "the entry inflates to " + std::to_string(st.size) + " bytes, more than the " +
                    std::to_string(std::min(max_bytes, budget)) + " still allowed");
  }
  std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index(archive_, index, 0));
  if (!f) Fail(index, std::string("cannot open the entry: ") + zip_strerror(archive_));
  // The buffer grows with the data actually inflated, not with the size the entry claims.
  constexpr uint64_t kChunk = uint64_t{1} << 20;
  std::string out;
  // The buffer grows one 1 MiB chunk at a time, so a false large size costs memory only as real
  // data arrives.
  out.reserve(static_cast<size_t>(std::min(st.size, kChunk)));
  uint64_t got = 0;
  while (got < st.size) {
    const uint64_t want = std::min(st.size - got, kChunk);
    out.resize(static_cast<size_t>(got + want));
    const zip_int64_t n = zip_fread(f.get(), out.data() + got, want);
    if (n < 0) Fail(index, std::string("cannot inflate the entry: ") + zip_file_strerror(f.get()));
    if (n == 0) {
      Fail(index, "the entry ends after " + std::to_string(got) + " of its " +
                      std::to_string(st.size) + " bytes");
    }
    got += static_cast<uint64_t>(n);
    out.resize(static_cast<size_t>(got));
  }
  // Data beyond the stated size would be a lie about the size (or a bomb): never read it all.
  char extra;
  const zip_int64_t n = zip_fread(f.get(), &extra, 1);
  if (n < 0) Fail(index, std::string("cannot inflate the entry: ") + zip_file_strerror(f.get()));
  if (n > 0) Fail(index, "the entry holds more than its stated " + std::to_string(st.size) + " bytes");
  // release hands the file to this call so that the deleter does not close it a second time; a
  // nonzero result is reported as a checksum mismatch.
  if (zip_fclose(f.release()) != 0) Fail(index, "the entry's check sum does not match its data");
  bytes_read_ += got;
  return out;
}

void ZipReader::Fail(uint64_t index, const std::string& what) const {
  // An index without a name, such as a sentinel past every entry, is blamed on the archive as a
  // whole.
  throw DwfError(file_, index < names_.size() ? names_[index] : std::string(kArchivePart),
                 Offset(index), what);
}

void ZipReader::FailArchive(uint64_t offset, const std::string& what) const {
  throw DwfError(file_, std::string(kArchivePart), offset, what);
}

}  // namespace vz::engine::dwf::detail
