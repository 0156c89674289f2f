/*
 * Checks how input files are opened and how sizes and names are described. ReadRegularFile must
 * refuse anything but a regular file with an InputFileError whose message is the path, a colon and
 * a reason. It follows links to regular files, and throws InputTooLargeError when a file exceeds
 * the byte limit. DescribeSize turns byte counts into text, and ToValidUtf8 replaces invalid bytes
 * so that IsValidUtf8 accepts the result.
 */
#include "engine/io/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

#include "engine/dxf/text_codec.h"
#include "support/temp_dir.h"

namespace vz::engine::io {
namespace {

// Each of these must be refused at once, before any byte is read: a FIFO would block the
// reader forever, a device would be read until memory runs out.
TEST(ReadRegularFile, RefusesWhatIsNotARegularFile) {
  // Each case makes its path inside a fresh temporary folder and names the exact reason expected
  // after "path: ".
  const struct {
    const char* name;
    std::function<std::string(const test::TempDir&)> make;
    const char* reason;
  } cases[] = {
      {"FIFO",
       [](const test::TempDir& d) {
         EXPECT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
         return d / "pipe";
       },
       "a FIFO (named pipe), not a regular file"},
      {"link to a FIFO",
       [](const test::TempDir& d) {
         // The link is followed: it is reported as the FIFO it points to, not as a link.
         EXPECT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
         EXPECT_EQ(::symlink((d / "pipe").c_str(), (d / "link.dxf").c_str()), 0);
         return d / "link.dxf";
       },
       "a FIFO (named pipe), not a regular file"},
      {"link to /dev/zero",
       [](const test::TempDir& d) {
         // A link to a device is refused as that device, by its file type.
         EXPECT_EQ(::symlink("/dev/zero", (d / "zero.dxf").c_str()), 0);
         return d / "zero.dxf";
       },
       "a character device, not a regular file"},
      {"folder", [](const test::TempDir& d) { return d.path(); }, "a folder, not a regular file"},
      {"missing", [](const test::TempDir& d) { return d / "none.dxf"; },
       "cannot open the file: No such file or directory"},
      {"dangling link",
       [](const test::TempDir& d) {
         // A link whose target does not exist reads as missing, with the same system error text.
         EXPECT_EQ(::symlink((d / "gone").c_str(), (d / "dangling.dxf").c_str()), 0);
         return d / "dangling.dxf";
       },
       "cannot open the file: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = c.make(dir);
    try {
      // Returning counts as failure: every case must throw.
      ReadRegularFile(path);
      ADD_FAILURE() << "read";
    } catch (const InputTooLargeError&) {
      ADD_FAILURE() << "not a size error";
    } catch (const InputFileError& e) {
      // The message is the path as given, ": ", then the reason.
      EXPECT_EQ(std::string(e.what()), path + ": " + c.reason);
    }
  }
}

TEST(ReadRegularFile, ReadsUpToTheLimitAndNoFurther) {
  test::TempDir dir;
  const std::string content(5000, 'x');
  const std::string path = dir.WriteFile("plan.dxf", content);
  std::string linked = dir / "link.dxf";
  ASSERT_EQ(::symlink(path.c_str(), linked.c_str()), 0);
  EXPECT_EQ(ReadRegularFile(path), content);
  EXPECT_EQ(ReadRegularFile(linked), content) << "links are followed";
  // The limit is inclusive: 5000 bytes pass a limit of 5000 and fail one of 4999.
  EXPECT_EQ(ReadRegularFile(path, 5000), content) << "the limit itself is allowed";
  try {
    ReadRegularFile(path, 4999);
    ADD_FAILURE() << "read above the limit";
  } catch (const InputTooLargeError& e) {
    EXPECT_EQ(std::string(e.what()),
              path + ": the file is 5000 bytes, above the input limit of 4999 bytes");
  }
  // An empty file reads as an empty string without error.
  EXPECT_EQ(ReadRegularFile(dir.WriteFile("empty.dxf", "")), "");
}

// Small counts such as 700 stay in bytes, with "byte" for exactly 1. Larger ones use binary units:
// 2048 / 1024 = 2 KiB shows no decimal, 3000 / 1024 = 2.93 shows as 2.9 KiB, 4 << 30 is 4 GiB and
// 3 << 40 is 3 TiB.
TEST(DescribeSize, Units) {
  const std::pair<uint64_t, const char*> cases[] = {
      {1, "1 byte"},          {700, "700 bytes"},       {2048, "2 KiB"},
      {3000, "2.9 KiB"},      {uint64_t{4} << 30, "4 GiB"}, {uint64_t{3} << 40, "3 TiB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(DescribeSize(bytes), text) << bytes;
}

// Valid sequences, such as the two-byte one in the second case, are kept. Each stray byte becomes
// EF BF BD: the cut-off three-byte sequence at the end gives two of them, and a lone lead byte
// gives one.
TEST(ToValidUtf8, ReplacesOnlyBytesThatAreNotUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plan.dxf", "plan.dxf"},
      {"Pl\xC3\xA4ne", "Pl\xC3\xA4ne"},
      {"plan-\xFF\xFE.dxf", "plan-\xEF\xBF\xBD\xEF\xBF\xBD.dxf"},
      {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC3", "\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(dxf::ToValidUtf8(in), out) << in;
    // The output must itself pass IsValidUtf8.
    EXPECT_TRUE(dxf::IsValidUtf8(dxf::ToValidUtf8(in))) << in;
  }
}

}  // namespace
}  // namespace vz::engine::io
