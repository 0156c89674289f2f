// Damaged files: each must fail with a DwgError that names a section, never crash, hang or
// allocate without bound (run these under the sanitizers too).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/dwg/dwg_container.h"
#include "engine/dwg/dwg_crc.h"
#include "dwg_files.h"

namespace vz::engine::dwg {
namespace {

using test::CorpusDir;
using test::ReadFile;

// Writes v low byte first at b[at..at+3]; for example, 0x12345678 becomes 78 56 34 12. Callers
// keep at+4 within b, because operator[] does not check bounds.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An R2000 file header with three section locators, a valid locator CRC and its sentinel.
std::vector<uint8_t> R2000Header(uint32_t seeker, uint32_t size, size_t file_size) {
  // The buffer is at least 0x60 bytes, so the header always fits even when file_size is 0. The CRC
  // sits at 0x34 and the sentinel ends at 0x46.
  std::vector<uint8_t> b(std::max<size_t>(file_size, 0x60), 0);
  std::memcpy(b.data(), "AC1015", 6);
  // The locator count at 0x15; the "huge locator count" case overwrites it later.
  Put32(b, 0x15, 3);
  for (uint32_t i = 0; i < 3; ++i) {
    // Each locator takes 9 bytes: a number byte, a 4-byte seeker and a 4-byte size. So the three
    // locators fill 0x19..0x33.
    const size_t at = 0x19 + 9 * i;
    b[at] = static_cast<uint8_t>(i);
    Put32(b, at + 1, seeker);
    Put32(b, at + 5, size);
  }
  const size_t crc_at = 0x19 + 27;
  // The CRC is seeded with 0xC0C1, covers bytes 0..0x33 (which include the count and every
  // locator) and is stored low byte first.
  const uint16_t crc = Crc16(0xC0C1, std::span(b).first(crc_at));
  b[crc_at] = static_cast<uint8_t>(crc);
  b[crc_at + 1] = static_cast<uint8_t>(crc >> 8);
  const uint8_t sentinel[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
  std::memcpy(b.data() + crc_at + 2, sentinel, 16);
  return b;
}

// All three locators point at offset 0x60 with size 0x40 in a 0xA0-byte file. The section there
// starts with its sentinel, followed by a 32-bit size at 0x70 that the caller chooses.
std::vector<uint8_t> HeaderSectionWithSize(uint32_t size) {
  auto b = R2000Header(0x60, 0x40, 0xA0);
  const uint8_t sentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
  std::memcpy(b.data() + 0x60, sentinel, 16);
  Put32(b, 0x70, size);
  return b;
}

// Decrypts the 0x6C-byte R2004 header, lets `edit` change it, fixes its CRC and encrypts it.
std::vector<uint8_t> EditR2004Header(std::vector<uint8_t> file,
                                     void (*edit)(std::vector<uint8_t>&)) {
  // The mask comes from a linear congruential sequence seeded with 1; each byte is bits 16..23 of
  // the running seed, which wraps modulo 2^32. XOR with the same mask both decrypts and encrypts.
  std::vector<uint8_t> mask(0x6C);
  uint32_t seed = 1;
  for (auto& m : mask) {
    seed = seed * 0x343FD + 0x269EC3;
    m = static_cast<uint8_t>(seed >> 16);
  }
  std::vector<uint8_t> h(0x6C);
  // The header lies at file offset 0x80, so file must hold at least 0xEC bytes.
  for (size_t i = 0; i < h.size(); ++i) h[i] = file[0x80 + i] ^ mask[i];
  edit(h);
  // The CRC is computed over all 0x6C bytes with its own field at 0x68 set to zero, then stored
  // there.
  Put32(h, 0x68, 0);
  Put32(h, 0x68, Crc32(0, h));
  for (size_t i = 0; i < h.size(); ++i) file[0x80 + i] = h[i] ^ mask[i];
  return file;
}

// section must equal DwgError::section(); message only needs to appear somewhere in what().
struct Case {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* section;
  const char* message;
};

TEST(DwgCrashers, MadeUpFilesFailWithAClearError) {
  const std::string r2004 = CorpusDir() + "nextgis-dwg-samples/dwg/line_2004.dwg";
  std::vector<Case> cases = {
      {"empty", {}, "file header", "not a DWG file"},
      {"version string only", {'A', 'C', '1', '0', '1', '5'}, "file header", "past the end"},
      {"empty sections", R2000Header(0, 0, 0x60), "header variables", "past the end"},
      {"section outside the file", R2000Header(0x7FFFFFF0, 0x10, 0x60), "header variables",
       "lies outside the file"},
      {"section size beyond the file", R2000Header(0x10, 0x7FFFFFF0, 0x60), "header variables",
       "lies outside the file"},
      {"header variables size too large", HeaderSectionWithSize(0x7FFFFFF0), "header variables",
       "runs past the end of the section"},
      {"R2004 header without its ID", [] {
         std::vector<uint8_t> b(0x100, 0);
         std::memcpy(b.data(), "AC1018", 6);
         return b;
       }(), "file header", "file ID"},
      {"R2004 page map far outside the file",
       EditR2004Header(ReadFile(r2004), [](std::vector<uint8_t>& h) {
         Put32(h, 0x54, 0x7FFFFF00);
         Put32(h, 0x58, 0x7F);
       }), "page map", "outside the file"},
      {"R2004 section map page missing",
       EditR2004Header(ReadFile(r2004), [](std::vector<uint8_t>& h) { Put32(h, 0x5C, 0x7FFF); }),
       "section map", "not in the page map"},
      {"R2007 header of zeros", [] {
         std::vector<uint8_t> b(0x600, 0);
         std::memcpy(b.data(), "AC1021", 6);
         return b;
       }(), "page map", "out of range"},
  };
  {
    auto b = ReadFile(r2004);
    // Flips one bit of the still-encrypted header without fixing its CRC.
    b[0x80 + 0x30] ^= 1;
    cases.push_back({"R2004 header CRC", b, "file header", "CRC mismatch"});
  }
  {
    auto b = ReadFile(CorpusDir() + "nextgis-dwg-samples/dwg/point2d_2007.dwg");
    // Nine wrong bytes in the first of the three interleaved code words: one more than the
    // code corrects (fewer are corrected, see page_coding_roundtrip_test).
    for (size_t i = 0; i < 9; ++i) b[0x80 + 3 * (10 + i)] ^= 1;
    cases.push_back({"R2007 header parity", b, "file header", "Reed-Solomon parity mismatch"});
  }
  {
    // Fuzzer finding: a stored (uncompressed) system page of size 0 handed memcpy a null
    // pointer. Here the page map is such a page, appended with a valid checksum.
    auto b = ReadFile(r2004);
    // Rounds the end of the file up to a multiple of 0x20; for example, 0x1234 becomes 0x1240, and
    // a size that is already a multiple stays as it is.
    const size_t at = (b.size() + 0x1F) & ~size_t{0x1F};
    b.resize(at + 0x14, 0);
    Put32(b, at, 0x41630E3B);
    Put32(b, at + 12, 1);
    // The checksum runs over the 0x14-byte page header while its checksum field is still zero,
    // then continues over the empty data.
    Put32(b, at + 16, PageChecksum2004(PageChecksum2004(0, std::span(b).subspan(at, 0x14)), {}));
    // Static, because EditR2004Header takes a plain function pointer and only a lambda without
    // captures converts to one.
    static uint32_t page_map_at;
    // The header stores the page map's address 0x100 below its file offset.
    page_map_at = static_cast<uint32_t>(at - 0x100);
    b = EditR2004Header(b, [](std::vector<uint8_t>& h) {
      Put32(h, 0x54, page_map_at);
      Put32(h, 0x58, 0);
    });
    cases.push_back({"R2004 empty stored page map", b, "section map", "not in the page map"});
  }
  {
    auto b = R2000Header(0, 0, 0x60);
    // The CRC still covers the old count. For this case to pass, the count has to be rejected
    // before the CRC is checked.
    Put32(b, 0x15, 0xFFFFFFFF);
    cases.push_back({"huge locator count", b, "file header", "is not 3..16"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ADD_FAILURE rather than FAIL, so one case that reads without error still lets the remaining
    // cases run.
    try {
      ReadDwgContainer(c.bytes, "bad.dwg");
      ADD_FAILURE() << "no error";
    } catch (const DwgError& e) {
      EXPECT_EQ(e.section(), c.section) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(e.file(), "bad.dwg");
    }
  }
}

TEST(DwgCrashers, AnObjectWithABadCrcIsNamedWithItsOffset) {
  auto bytes = ReadFile(CorpusDir() + "libredwg/dwg/sample_2000.dwg");
  const DwgContainer good = ReadDwgContainer(bytes, "sample_2000.dwg");
  const ObjectRecord& victim = good.objects[good.objects.size() / 2];
  // Flips a bit in the last byte of the record's data. The expected error offset is one past that
  // byte.
  bytes[victim.offset + victim.data_offset + victim.size - 1] ^= 0x40;
  try {
    ReadDwgContainer(bytes, "sample_2000.dwg");
    FAIL() << "no error";
  } catch (const DwgError& e) {
    EXPECT_EQ(e.section(), "objects");
    EXPECT_EQ(e.offset(), victim.offset + victim.data_offset + victim.size);
    char handle[32];
    std::snprintf(handle, sizeof handle, "object 0x%llx: CRC mismatch",
                  static_cast<unsigned long long>(victim.handle));
    EXPECT_NE(std::string(e.what()).find(handle), std::string::npos) << e.what();
  }
}

// Truncations and single-byte damage anywhere in one file of each family.
TEST(DwgCrashers, TruncatedAndFlippedFilesNeverCrash) {
  const std::vector<std::string> bases = {
      "libredwg/dwg/r14/v.dwg",          "libredwg/dwg/sample_2000.dwg",
      "nextgis-dwg-samples/dwg/line_2004.dwg", "nextgis-dwg-samples/dwg/point2d_2007.dwg",
      "nextgis-dwg-samples/dwg/arc_2013.dwg",  "libredwg/dwg/sample_2018.dwg",
  };
  // A fixed seed makes the same bytes get flipped on every run.
  std::mt19937 random(7);
  for (const auto& base : bases) {
    SCOPED_TRACE(base);
    const auto original = ReadFile(CorpusDir() + base);
    ASSERT_FALSE(original.empty());
    int failures = 0;
    auto attempt = [&](const std::vector<uint8_t>& bytes) {
      try {
        ReadDwgContainer(bytes, base);
      } catch (const DwgError& e) {
        EXPECT_FALSE(e.section().empty());
        ++failures;
      }
    };
    // Every cut ends inside the file header, so all four attempts must throw.
    for (size_t cut : {size_t{7}, size_t{0x19}, size_t{0x80}, size_t{0x100}})
      attempt(std::vector<uint8_t>(original.begin(), original.begin() + static_cast<long>(cut)));
    EXPECT_EQ(failures, 4) << "a file cut inside its header read without error";
    // Longer cuts may leave every section whole (previews and padding come last).
    for (size_t part = 1; part < 8; ++part)
      attempt(std::vector<uint8_t>(original.begin(),
                                   original.begin() + static_cast<long>(original.size() * part / 8)));
    // A flipped copy may read without error or throw DwgError. Only a crash, a hang or any other
    // exception fails the test.
    for (int i = 0; i < 150; ++i) {
      auto bytes = original;
      // Picks a byte position below the file size and a single bit within it.
      bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
      attempt(bytes);
    }
  }
}

}  // namespace
}  // namespace vz::engine::dwg
