/*
 * Checks how a file's leading version string maps to a release, and that the container reader
 * rejects pre-R13 and non-DWG input with a DwgError naming the file and section.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/dwg/dwg_container.h"

namespace vz::engine::dwg {
namespace {

// Pads the string with zero bytes to 0x100, so the container reader gets a header-sized input
// whose only content is the version string.
std::vector<uint8_t> Head(const std::string& s) {
  std::vector<uint8_t> b(s.begin(), s.end());
  b.resize(0x100, 0);
  return b;
}

TEST(Release, IsTakenFromTheVersionString) {
  // Releases before R13 are the engine's releases of their generation; other strings none.
  const std::vector<std::pair<std::string, std::optional<Release>>> cases = {
      {"AC1012", Release::R13},    {"AC1014", Release::R14},
      {"AC1015", Release::R2000},  {"AC1018", Release::R2004},
      {"AC1021", Release::R2007},  {"AC1024", Release::R2010},
      {"AC1027", Release::R2013},  {"AC1032", Release::R2018},
      {"AC1009", Release::R12},    {"AC1006", Release::R10},
      {"AC1004", Release::R9},     {"AC1003", Release::R2_6},
      {std::string("AC1.40"), Release::R1_4},
      {std::string("MC0.0\0", 6), Release::R1_4},
      {"AC2.10", Release::R2_1},   {"AC1099", std::nullopt},
      {"PK\x03\x04", std::nullopt}, {"", std::nullopt},
  };
  // The 6-byte "MC0.0" keeps its trailing NUL, and "" checks that empty input yields no release.
  for (const auto& [version, release] : cases) {
    SCOPED_TRACE(version);
    // Unlike Head, no padding: DetectRelease sees only the version bytes.
    const std::vector<uint8_t> bytes(version.begin(), version.end());
    EXPECT_EQ(DetectRelease(bytes).release, release);
  }
}

TEST(Release, OldAndForeignFilesAreRejectedByName) {
  try {
    ReadDwgContainer(Head("AC1009"), "old.dwg");
    // Reached only if the read returned instead of throwing.
    FAIL() << "no error";
  } catch (const DwgError& e) {
    EXPECT_EQ(e.file(), "old.dwg");
    EXPECT_EQ(e.section(), "file header");
    EXPECT_NE(std::string(e.what()).find("AC1009 (R12 or older) is not supported yet"),
              std::string::npos) << e.what();
  }
  try {
    // A PDF header gets the generic rejection rather than a release message.
    ReadDwgContainer(Head("%PDF-1.4"), "x.pdf");
    FAIL() << "no error";
  } catch (const DwgError& e) {
    EXPECT_NE(std::string(e.what()).find("not a DWG file"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vz::engine::dwg
