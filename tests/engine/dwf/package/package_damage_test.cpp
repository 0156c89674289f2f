// Files that are no package, damaged packages and hostile ones: each fails with a DwfError that
// names the file, the entry and says what is wrong, and nothing else escapes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/package/dwf_package.h"
#include "package_fixtures.h"

namespace vz::engine::dwf {
namespace {

using ::testing::HasSubstr;

// A short graphics stream of 26 bytes: the 12-byte header, CRLF, the end marker, CRLF. The
// check-sum test searches for its literal end marker.
const std::string kW2d = "(W2D V06.00)\r\n(EndOfDWF)\r\n";

// A valid one-sheet package built with libzip; `edit` changes one of its entries first.
std::string OneSheet(const std::function<void(std::vector<test::ZipEntry>&)>& edit = {},
                     test::Offsets offsets = test::Offsets::kFromFileStart) {
  // The section name S1 ties the three entries together. The manifest points at S1\descriptor.xml,
  // whose page named One points at S1\g.w2d, and One becomes the sheet title.
  std::vector<test::ZipEntry> entries = {
      {"manifest.xml", test::ManifestXml({"S1"})},
      {"S1\\descriptor.xml", test::DescriptorXml("S1", R"(name="One")")},
      {"S1\\g.w2d", kW2d},
  };
  // The edit runs before archiving, so libzip still writes correct sizes and check sums, and each
  // case damages only the content it means to.
  if (edit) edit(entries);
  return test::MakeArchive(entries, "(DWF V06.00)", offsets);
}

// An unknown name changes nothing, so a misspelt name leaves a valid package and the case fails
// with 'read without error'.
void SetEntry(std::vector<test::ZipEntry>& entries, const std::string& name, std::string bytes) {
  for (auto& e : entries) {
    if (e.name == name) e.bytes = std::move(bytes);
  }
}

void Erase(std::vector<test::ZipEntry>& entries, const std::string& name) {
  std::erase_if(entries, [&](const test::ZipEntry& e) { return e.name == name; });
}

// Stores v little-endian, as ZIP fields are: v = 5 writes 05 00 00 00 from at to at+3, which must
// lie inside b.
void PutLe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Where the header with `signature` whose name field (at `name_at`) is `name` begins.
size_t HeaderOf(const std::string& bytes, const char* signature, size_t name_at,
                const std::string& name) {
  // Each occurrence of the four signature bytes is tried; comparing the name field skips matches
  // inside entry data and picks the wanted entry's header.
  for (size_t at = bytes.find(signature, 0, 4); at != std::string::npos;
       at = bytes.find(signature, at + 1, 4)) {
    if (bytes.compare(at + name_at, name.size(), name) == 0) return at;
  }
  // This is a std::runtime_error, not a DwfError, so a helper that misses its entry shows as an
  // unexpected exception rather than as a read failure.
  throw std::runtime_error("no header of " + name);
}

// Claims another uncompressed size for `name`, in its local header and its directory record.
std::string WithStatedSize(std::string bytes, const std::string& name, uint32_t size) {
  // The uncompressed size sits 22 bytes into a local header and 24 bytes into a directory record,
  // whose names start at 30 and 46. Both are changed so the reader meets the same claim whichever
  // record it reads, while data and check sum stay as they were.
  PutLe32(bytes, HeaderOf(bytes, "PK\x03\x04", 30, name) + 22, size);
  PutLe32(bytes, HeaderOf(bytes, "PK\x01\x02", 46, name) + 24, size);
  return bytes;
}

void ExpectFailure(const std::string& bytes, const std::vector<std::string>& parts) {
  // This passes only if a DwfError comes out naming bad.dwf and holding every part. A read that
  // succeeds adds a failure, and any other exception escapes this catch and fails the test.
  try {
    ReadDwfPackage(bytes, "bad.dwf");
    ADD_FAILURE() << "read without error";
  } catch (const DwfError& e) {
    EXPECT_EQ(e.file(), "bad.dwf");
    for (const auto& p : parts) EXPECT_THAT(e.what(), HasSubstr(p));
  }
}

// The first file passes the sniff yet cannot be read, and its message gives both offsets. The
// others fail the sniff, and reading them anyway still gives a DwfError that says what kind of
// file they are.
TEST(DwfPackageDamage, CorpusFilesThatAreNoReadablePackageFailClearly) {
  const struct {
    const char* file;
    bool looks_like_package;
    std::vector<std::string> message;
  } cases[] = {
      {"mapguide_corrupted_v0600.dwf", true,
       {"ZIP archive", "offset 57917", "central directory offset 57634", "damaged"}},
      {"aspose_line_misnamed_dxf.dwf", false, {"not a DWF package"}},
      {"aspose_tyrannosaurus.dwfx", false, {"DWFx", "not supported"}},
      {"mapguide_spaceship_extracted_v0042_zlib.dwf", false, {"(DWF V00.42)", "single-stream"}},
      {"dwftk_ocean_90_w2d0600_ascii.w2d", false, {"not a DWF package"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = test::ReadFile(test::CorpusPath(c.file));
    EXPECT_EQ(LooksLikeDwfPackage(bytes), c.looks_like_package);
    ExpectFailure(bytes, c.message);
  }
}

TEST(DwfPackageDamage, HeadersOfOtherVersions) {
  // A cut header and a letter in the version fail the sniff. Version 07.00 passes it, and only the
  // reader refuses it as newer.
  EXPECT_FALSE(LooksLikeDwfPackage("(DWF V06.0"));
  EXPECT_FALSE(LooksLikeDwfPackage("(DWF V0x.00)PK"));
  EXPECT_TRUE(LooksLikeDwfPackage("(DWF V07.00)PK"));
  ExpectFailure("(DWF V07.00)PK\x03\x04", {"newer than version 6"});
  ExpectFailure("(DWF V00.55)", {"single-stream"});
}

TEST(DwfPackageDamage, EveryTruncationFailsCleanly) {
  const std::string whole = OneSheet();
  // The whole package must read, so every failure in the loop comes from cutting; the loop covers
  // every prefix from 0 bytes up to one byte short.
  ASSERT_NO_THROW(ReadDwfPackage(whole, "whole.dwf"));
  for (size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_THROW(ReadDwfPackage(whole.substr(0, size), "cut.dwf"), DwfError);
  }
}

// Each edit breaks one rule, and the message must name the entry where the fault shows. A missing
// descriptor is reported against manifest.xml, which lists it, and missing graphics against the
// descriptor, which points at them.
TEST(DwfPackageDamage, BrokenStructureNamesTheEntry) {
  using Entries = std::vector<test::ZipEntry>;
  const std::string kPaper = R"(units="mm" width="297" height="210")";
  const struct {
    const char* name;
    std::function<void(Entries&)> edit;
    std::vector<std::string> message;
  } cases[] = {
      {"no manifest", [](Entries& e) { Erase(e, "manifest.xml"); },
       {"manifest.xml", "has no manifest.xml"}},
      {"manifest not XML",
       [](Entries& e) { SetEntry(e, "manifest.xml", "<dwf:Manifest><dwf:Sections>"); },
       {"manifest.xml", "not well-formed XML"}},
      {"manifest nested too deep",
       [](Entries& e) {
         // These are 5000 nested elements that are never closed. The expected message is the same
         // as for any broken XML, so deep nesting must end in a DwfError.
         std::string deep;
         for (int i = 0; i < 5000; ++i) deep += "<a>";
         SetEntry(e, "manifest.xml", deep);
       },
       {"manifest.xml", "not well-formed XML"}},
      {"manifest without sections",
       [](Entries& e) { SetEntry(e, "manifest.xml", "<dwf:Manifest/>"); },
       {"manifest.xml", "lists no Sections"}},
      {"section without descriptor",
       [](Entries& e) {
         // The table of contents has only a thumbnail, and the elements lack the dwf prefix. The
         // reader still finds the section and then misses the descriptor role.
         SetEntry(e, "manifest.xml",
                  R"(<Manifest><Sections><Section type="com.autodesk.dwf.ePlot" name="S1">)"
                  R"(<Toc><Resource role="thumbnail" href="S1\t.png"/></Toc></Section>)"
                  "</Sections></Manifest>");
       },
       {"manifest.xml", "'S1' lists no descriptor"}},
      {"descriptor missing from the archive", [](Entries& e) { Erase(e, "S1\\descriptor.xml"); },
       {"manifest.xml", "the descriptor 'S1\\descriptor.xml' is not in the archive"}},
      {"graphics missing from the archive", [](Entries& e) { Erase(e, "S1\\g.w2d"); },
       {"S1\\descriptor.xml", "the graphics resource 'S1\\g.w2d' is not in the archive"}},
      {"descriptor of another kind",
       [](Entries& e) { SetEntry(e, "S1\\descriptor.xml", "<ePlot:Global/>"); },
       {"S1\\descriptor.xml", "not a Page"}},
      {"no paper",
       [](Entries& e) {
         SetEntry(e, "S1\\descriptor.xml", R"(<Page name="x"><Resources/></Page>)");
       },
       {"S1\\descriptor.xml", "no Paper"}},
      {"no graphics resource",
       [](Entries& e) {
         SetEntry(e, "S1\\descriptor.xml",
                  R"(<Page name="x"><Paper units="mm" width="1" height="1"/></Page>)");
       },
       {"S1\\descriptor.xml", "no resource of role '2d streaming graphics'"}},
      {"paper units unknown",
       [&](Entries& e) {
         // The corpus pages use mm and in; ft is refused and quoted in the message.
         SetEntry(e, "S1\\descriptor.xml",
                  test::DescriptorXml("S1", "", R"(units="ft" width="1" height="1")"));
       },
       {"paper units 'ft'"}},
      {"paper width not a number",
       [&](Entries& e) {
         SetEntry(e, "S1\\descriptor.xml",
                  test::DescriptorXml("S1", "", R"(units="mm" width="wide" height="1")"));
       },
       {"paper width 'wide'"}},
      {"paper height zero",
       [&](Entries& e) {
         SetEntry(e, "S1\\descriptor.xml",
                  test::DescriptorXml("S1", "", R"(units="mm" width="1" height="0")"));
       },
       {"paper height '0'"}},
      {"paper colour out of range",
       [&](Entries& e) {
         // The colour is three decimal components; 256 is one past the top of 0 to 255.
         SetEntry(e, "S1\\descriptor.xml",
                  test::DescriptorXml("S1", "", kPaper + R"( color="256 0 0")"));
       },
       {"paper color '256 0 0'"}},
      {"transform too short",
       [&](Entries& e) {
         SetEntry(e, "S1\\descriptor.xml", test::DescriptorXml("S1", "", kPaper, "1 0 0 1"));
       },
       {"transform '1 0 0 1' is not 16 numbers"}},
      {"transform not finite",
       [&](Entries& e) {
         // nan is refused with the same message as a short list, so a non-finite number counts as
         // no number.
         SetEntry(e, "S1\\descriptor.xml",
                  test::DescriptorXml("S1", "", kPaper, "nan 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"));
       },
       {"is not 16 numbers"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFailure(OneSheet(c.edit), c.message);
  }
}

TEST(DwfPackageDamage, SizesAnEntryLiesAboutAreCaughtBeforeAllocating) {
  // WithStatedSize changes only the stated sizes and leaves data and check sum alone, so the size
  // claim is the one thing wrong in each case.
  const std::string good = OneSheet();
  // A zip bomb's stated size: refused before any memory is taken for it.
  ExpectFailure(WithStatedSize(good, "S1\\g.w2d", 0x7FFFFFFF),
                {"S1\\g.w2d", "inflates to 2147483647 bytes"});
  // A stated size smaller than the data: reading stops right after it.
  ExpectFailure(WithStatedSize(good, "S1\\g.w2d", 5), {"S1\\g.w2d", "more than its stated 5 bytes"});
}

TEST(DwfPackageDamage, DamagedDataFailsTheCheckSum) {
  // Stored entries keep their bytes as given, so the end marker appears literally in the archive.
  // Changing its 'E' to 'e' leaves the ZIP structure intact, and only the entry's CRC-32 can catch
  // it.
  std::string bytes = OneSheet([](std::vector<test::ZipEntry>& e) {
    for (auto& entry : e) entry.deflate = false;
  });
  const size_t at = bytes.find("(EndOfDWF)");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 1] = 'e';
  ExpectFailure(bytes, {"S1\\g.w2d"});
}

TEST(DwfPackageDamage, ArchivesWithOffsetsFromEitherStartAreRead) {
  // libzip writes offsets from the start of the archive, and kFromFileStart moves them past the
  // 12-byte header. The reader must accept both, giving the same title and graphics.
  for (const auto offsets : {test::Offsets::kFromFileStart, test::Offsets::kFromArchiveStart}) {
    const Package p = ReadDwfPackage(OneSheet({}, offsets), "either.dwf");
    ASSERT_EQ(p.sheets.size(), 1u);
    EXPECT_EQ(p.sheets[0].title, "One");
    EXPECT_EQ(p.sheets[0].w2d, kW2d);
  }
}

}  // namespace
}  // namespace vz::engine::dwf
