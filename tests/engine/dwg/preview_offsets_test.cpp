// The preview section's table gives file offsets of the image parts: written in one pass
// for 2004 (its place worked out before writing) and in the 2000 layout, every offset must
// land on the bytes it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dwg/detail/sentinels.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/model/database.h"

namespace vz::engine::dwg {
namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A BMP file: 14-byte file header, then the DIB (a header of 40 bytes and pixel bytes).
std::vector<uint8_t> Bmp() {
  std::vector<uint8_t> bmp(14 + 40 + 64);
  bmp[0] = 'B';
  bmp[1] = 'M';
  for (size_t i = 14; i < bmp.size(); ++i) bmp[i] = static_cast<uint8_t>(i * 37 + 5);
  return bmp;
}

TEST(DwgPreview, TableOffsetsPointAtTheImageParts) {
  for (model::Release release : {model::Release::R2004, model::Release::R2000}) {
    SCOPED_TRACE(std::string(model::ReleaseName(release)));
    DwgWriteOptions options;
    options.preview = true;
    options.preview_bmp = Bmp();
    const std::vector<uint8_t> file = WriteDwg(model::Database{}, release, options).bytes;
    const auto at = std::search(file.begin(), file.end(), detail::kImageStart.begin(),
                                detail::kImageStart.end());
    ASSERT_NE(at, file.end());
    const size_t table = static_cast<size_t>(at - file.begin()) + 16 + 4;
    ASSERT_EQ(file[table], 2);  // header part and image part
    const std::vector<uint8_t> dib(options.preview_bmp.begin() + 14, options.preview_bmp.end());
    for (int part = 0; part < 2; ++part) {
      const size_t entry = table + 1 + 9 * static_cast<size_t>(part);
      const uint8_t type = file[entry];
      const uint32_t start = Le32(file, entry + 1);
      const uint32_t size = Le32(file, entry + 5);
      ASSERT_LE(uint64_t{start} + size, file.size());
      const std::vector<uint8_t> bytes(file.begin() + start, file.begin() + start + size);
      if (type == 2) {
        EXPECT_EQ(bytes, dib);
      } else {
        EXPECT_EQ(type, 1);
        EXPECT_EQ(bytes, std::vector<uint8_t>(size, 0));  // the empty header part
        // It lies just after the table, the image right after it.
        EXPECT_EQ(start, table + 1 + 18);
      }
    }
  }
}

}  // namespace
}  // namespace vz::engine::dwg
