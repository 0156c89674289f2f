// The limits of the package's ZIP reading, with limits small enough to reach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/package/detail/zip_reader.h"
#include "package_fixtures.h"

namespace vz::engine::dwf::detail {
namespace {

using ::testing::HasSubstr;

// Three 20-byte entries, the second stored under a backslash path; at 20 bytes each, a 50-byte
// total cap runs out on the third read.
const std::vector<test::ZipEntry> kThree = {
    {"a", std::string(20, 'a')}, {"dir\\b", std::string(20, 'b')}, {"c", std::string(20, 'c')}};

TEST(DwfZipReader, TooManyEntriesAreRefusedBeforeReading) {
  const std::string bytes = test::MakeArchive(kThree);
  try {
    // The archive holds 3 entries, so a cap of 2 makes the constructor throw before any entry is
    // read.
    ZipReader zip(bytes, "many.dwf", 12, ZipLimits{.max_entries = 2});
    ADD_FAILURE() << "opened";
  } catch (const DwfError& e) {
    EXPECT_EQ(e.part(), "ZIP archive");
    EXPECT_THAT(e.what(), HasSubstr("3 entries, more than the 2 allowed"));
  }
}

TEST(DwfZipReader, TheTotalOfAllEntriesReadIsCapped) {
  const std::string bytes = test::MakeArchive(kThree);
  ZipReader zip(bytes, "total.dwf", 12, ZipLimits{.max_total_bytes = 50});
  EXPECT_EQ(zip.Read(*zip.Find("a"), 100), std::string(20, 'a'));
  EXPECT_EQ(zip.Read(*zip.Find("dir/b"), 100), std::string(20, 'b'));  // either separator
  // After "a" and "dir/b", 40 of the 50 bytes are used and 10 remain, so the 20 bytes of "c" are
  // refused and the error names that entry.
  try {
    zip.Read(*zip.Find("c"), 100);
    ADD_FAILURE() << "read past the total";
  } catch (const DwfError& e) {
    EXPECT_EQ(e.part(), "c");
    EXPECT_THAT(e.what(), HasSubstr("inflates to 20 bytes, more than the 10 still allowed"));
  }
  EXPECT_THROW(zip.Read(*zip.Find("a"), 19), DwfError);  // and each read has its own cap
}

TEST(DwfZipReader, ErrorsGiveTheEntrysOffsetInTheFile) {
  for (const auto offsets : {test::Offsets::kFromFileStart, test::Offsets::kFromArchiveStart}) {
    const std::string bytes = test::MakeArchive(kThree, "(DWF V06.00)", offsets);
    ZipReader zip(bytes, "offsets.dwf", 12);
    const uint64_t b = *zip.Find("dir\\b");
    // The first entry begins right after the 12-character "(DWF V06.00)" prefix.
    EXPECT_EQ(zip.Offset(0), 12u);
    EXPECT_EQ(bytes.substr(zip.Offset(b), 4), std::string("PK\x03\x04", 4));
    // A ZIP local header has 30 fixed bytes before the name, and the name is stored as written,
    // backslash included.
    EXPECT_EQ(bytes.substr(zip.Offset(b) + 30, 5), "dir\\b");
  }
}

}  // namespace
}  // namespace vz::engine::dwf::detail
