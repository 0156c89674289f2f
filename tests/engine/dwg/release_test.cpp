#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dwg/dwg_container.h"

namespace vz::engine::dwg {
namespace {

std::vector<uint8_t> Head(const std::string& s) {
  std::vector<uint8_t> b(s.begin(), s.end());
  b.resize(0x100, 0);
  return b;
}

TEST(DwgRelease, IsTakenFromTheVersionString) {
  const std::vector<std::pair<std::string, DwgRelease>> cases = {
      {"AC1012", DwgRelease::kR13},    {"AC1014", DwgRelease::kR14},
      {"AC1015", DwgRelease::kR2000},  {"AC1018", DwgRelease::kR2004},
      {"AC1021", DwgRelease::kR2007},  {"AC1024", DwgRelease::kR2010},
      {"AC1027", DwgRelease::kR2013},  {"AC1032", DwgRelease::kR2018},
      {"AC1009", DwgRelease::kPreR13}, {"AC1006", DwgRelease::kPreR13},
      {"AC1003", DwgRelease::kPreR13}, {std::string("AC1.40"), DwgRelease::kPreR13},
      {std::string("MC0.0\0", 6), DwgRelease::kPreR13},
      {"AC2.10", DwgRelease::kPreR13}, {"AC1099", DwgRelease::kUnknown},
      {"PK\x03\x04", DwgRelease::kUnknown}, {"", DwgRelease::kUnknown},
  };
  for (const auto& [version, release] : cases) {
    SCOPED_TRACE(version);
    const std::vector<uint8_t> bytes(version.begin(), version.end());
    EXPECT_EQ(DetectRelease(bytes).release, release);
  }
}

TEST(DwgRelease, OldAndForeignFilesAreRejectedByName) {
  try {
    ReadDwgContainer(Head("AC1009"), "old.dwg");
    FAIL() << "no error";
  } catch (const DwgError& e) {
    EXPECT_EQ(e.file(), "old.dwg");
    EXPECT_EQ(e.section(), "file header");
    EXPECT_NE(std::string(e.what()).find("AC1009 (R12 or older) is not supported yet"),
              std::string::npos) << e.what();
  }
  try {
    ReadDwgContainer(Head("%PDF-1.4"), "x.pdf");
    FAIL() << "no error";
  } catch (const DwgError& e) {
    EXPECT_NE(std::string(e.what()).find("not a DWG file"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vz::engine::dwg
