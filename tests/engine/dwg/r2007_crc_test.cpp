// The 64-bit CRCs of R2007 files against the values real files carry (file header, page map,
// data pages), and the writer filling the same fields of the files it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dwg/detail/byte_io.h"
#include "engine/dwg/detail/r2007_crc.h"
#include "engine/dwg/detail/r2007_pages.h"
#include "engine/dwg/detail/sectioned_file.h"
#include "dwg_files.h"

namespace vz::engine::dwg::detail {
namespace {

struct HeaderView {
  std::vector<uint8_t> block;   // the decoded 3 x 239 bytes at 0x80
  std::vector<uint8_t> data;    // the 0x110 header data
  std::vector<uint8_t> stored;  // its stored (compressed) bytes
};

HeaderView ReadHeader(const std::vector<uint8_t>& file) {
  HeaderView h;
  h.block = DecodeReedSolomon(std::span(file).subspan(0x80, 3 * 255), 3, RsKind::kSystem, true).data;
  const uint32_t length = Le32(h.block, 0x18);
  h.stored.assign(h.block.begin() + 0x20, h.block.begin() + 0x20 + length);
  h.data.resize(0x110);
  EXPECT_TRUE(Decompress2007(h.stored, h.data).ok);
  return h;
}

// The page map's CRCs, and the header's own, as the header holds them.
void CheckHeaderAndPageMap(const std::vector<uint8_t>& file) {
  HeaderView h = ReadHeader(file);
  EXPECT_EQ(Le64(h.block, 0x10), Crc64Normal(Crc64Seed2(0, h.stored.size()), h.stored));
  const uint64_t header_crc = Le64(h.data, 0x108);
  std::fill(h.data.begin() + 0x108, h.data.end(), 0);
  EXPECT_EQ(header_crc, Crc64Normal(Crc64Seed2(0, h.data.size()), h.data));
  h.data = ReadHeader(file).data;

  const uint64_t at = Le64(h.data, 0x38) + 0x480, stored = Le64(h.data, 0x50);
  const uint64_t size = Le64(h.data, 0x58), factor = Le64(h.data, 0x18);
  const uint64_t blocks = ((stored + 7) / 8 * 8 * factor + 238) / 239;
  const auto rs = DecodeReedSolomon(std::span(file).subspan(at, blocks * 255), blocks, RsKind::kSystem, true);
  const std::vector<uint8_t> packed(rs.data.begin(), rs.data.begin() + static_cast<long>(stored));
  std::vector<uint8_t> map(size);
  if (stored < size) {
    ASSERT_TRUE(Decompress2007(packed, map).ok);
  } else {
    map = packed;
  }
  EXPECT_EQ(Le64(h.data, 0x10), Crc64Mirrored(Crc64Seed1(0, packed.size()), packed));
  EXPECT_EQ(Le64(h.data, 0x80), Crc64Mirrored(Crc64Seed1(0, map.size()), map));
}

TEST(Crc64, MatchesRealFilesAndWrittenOnes) {
  for (const char* path : {"libredwg/dwg/2007/Line.dwg", "nextgis-dwg-samples/dwg/arc_2007.dwg"}) {
    SCOPED_TRACE(path);
    const auto original = test::ReadFile(test::CorpusDir() + path);
    ASSERT_FALSE(original.empty());
    CheckHeaderAndPageMap(original);
    SCOPED_TRACE("written again");
    CheckHeaderAndPageMap(WriteSectionedFile(ReadSectionedFile(original, path)));
  }
}

// A data page of a plainly coded section: the CRC over its stored bytes (a value the file's
// section map gives for the file dependency list).
TEST(Crc64, DataPageOfARealFile) {
  const auto file = test::ReadFile(test::CorpusDir() + "libredwg/dwg/2007/Line.dwg");
  ASSERT_GT(file.size(), 0x83A0u + 150);
  const std::span<const uint8_t> page = std::span(file).subspan(0x83A0, 150);
  EXPECT_EQ(Crc64Mirrored(Crc64Seed1(0, page.size()), page), 0x3A5746C9CC06D681ull);
}

}  // namespace
}  // namespace vz::engine::dwg::detail
