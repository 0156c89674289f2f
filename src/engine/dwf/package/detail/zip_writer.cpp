/*
 * Builds the archive in an in-memory libzip buffer, copies it in behind the given header, then
 * shifts its stored offsets to count from the start of the combined file. Add and AddOwned only
 * record entries; all libzip work happens in Finish, which leaves the writer unchanged.
 */
#include "engine/dwf/package/detail/zip_writer.h"

#include <zip.h>

#include <stdexcept>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/package/detail/zip_layout.h"

namespace vz::engine::dwf::detail {
namespace {

// 2020-01-01 00:00:00 in MS-DOS form.
constexpr zip_uint16_t kDosDate = (2020 - 1980) << 9 | 1 << 5 | 1;
constexpr zip_uint16_t kDosTime = 0;
// zlib's usual balance; libzip's own default is the slowest level, 9, for about 2% less here.
constexpr zip_uint32_t kDeflateLevel = 6;

// No file name or offset exists yet while writing, so the error carries empty ones.
[[noreturn]] void Fail(const std::string& what) { throw DwfError("", "ZIP archive", 0, what); }

}  // namespace

void ZipWriter::Add(std::string name, std::string_view bytes) {
  entries_.push_back({std::move(name), bytes});
}

void ZipWriter::AddOwned(std::string name, std::string bytes) {
  // owned_ is a deque, so earlier strings stay in place and the views held in entries_ remain
  // valid.
  owned_.push_back(std::move(bytes));
  Add(std::move(name), owned_.back());
}

std::string ZipWriter::Finish(std::string_view header) const {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
  if (!buffer) Fail(zip_error_strerror(&ze));
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
  if (!archive) {
    zip_source_free(buffer);
    Fail(zip_error_strerror(&ze));
  }
  zip_error_fini(&ze);
  // Without this extra reference, zip_close would free the buffer along with the archive.
  zip_source_keep(buffer);  // the archive's bytes outlive zip_close
  const auto fail = [&](const std::string& what) {
    const std::string error = what + ": " + zip_strerror(archive);
    zip_discard(archive);
    zip_source_free(buffer);
    Fail(error);
  };
  for (const Entry& e : entries_) {
    // freep is 0: libzip reads the entry's bytes in place at zip_close, so they must live until
    // then.
    zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
    if (!source) fail("cannot add " + e.name);
    const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      fail("cannot add " + e.name);
    }
    const auto i = static_cast<zip_uint64_t>(index);
    // When storing, level 0 is passed because no compression level applies.
    if (zip_set_file_compression(archive, i, deflate_ ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 deflate_ ? kDeflateLevel : 0) != 0 ||
        zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0) != 0) {
      fail("cannot set up " + e.name);
    }
  }
  if (zip_close(archive) != 0) fail("cannot write the archive");

  std::string out(header);
  zip_stat_t st;
  zip_stat_init(&st);
  bool ok = zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            zip_source_open(buffer) == 0;
  if (ok) {
    out.resize(header.size() + st.size);
    ok = zip_source_read(buffer, out.data() + header.size(), st.size) ==
         static_cast<zip_int64_t>(st.size);
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  if (!ok) Fail("cannot read back the written archive");

  // libzip wrote offsets from the archive's own start; shifting by the header size makes them
  // count from the file's start.
  if (!ShiftZipOffsets(out, header.size())) {
    Fail("the package is too large for a ZIP archive without ZIP64 records");
  }
  return out;
}

}  // namespace vz::engine::dwf::detail
