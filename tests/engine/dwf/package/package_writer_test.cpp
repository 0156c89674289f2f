// Writing packages: what is written reads back the same, by our reader and by other ZIP and XML
// readers; entries are deflated or stored as asked; the same package gives the same bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/package/dwf_package.h"
#include "package_fixtures.h"

namespace vz::engine::dwf {
namespace {

using ::testing::HasSubstr;

// The texts carry XML specials, quotes, leading and trailing spaces, line breaks, a tab and
// non-ASCII bytes, so a round trip exposes any escaping that loses something. Sheet b keeps the
// default paper colour.
Package TwoSheets() {
  Package p;
  p.version = 601;
  p.info.author = "Ana Ølzweig";
  p.info.title = "  Site plan <A&B> \"1\" 'x'";
  p.info.subject = "dwf export  ";
  p.info.comments = "line 1\nline 2\r\n\ttabbed";
  p.info.copyright = "\xC2\xA9 2026";
  p.info.creator = "VuzuZavarid";
  PlotSheet a;
  a.title = "Layout1 ";
  a.paper_width = 420;
  a.paper_height = 297;
  a.paper_units = "mm";
  a.paper_color = 0x102030;
  // -0.0 keeps its sign only if written as -0, and 1.0 / 3 needs 0.3333333333333333 to come back
  // as the same double. The Python test below expects exactly these texts.
  a.transform = {0.1, 0, 0, 0, 0, 1.0 / 3, 0, 0, 0, 0, 1, 0, -0.0, 1e-300, 0, 1};
  a.w2d = "(W2D V06.00)" + std::string(5000, 'L') + "(EndOfDWF)";
  PlotSheet b;
  b.title = "Model";
  b.paper_width = 11;
  b.paper_height = 8.5;
  b.paper_units = "in";
  b.transform = {0.00015625, 0, 0, 0, 0, 0.00015625, 0, 0, 0, 0, 1, 0, 0.25, 0.5, 0, 1};
  // The length 15 keeps the NUL and the two bytes after it; the literal's own terminator is left
  // out.
  b.w2d = std::string("(DWF V00.42)\0\x01\x02", 15);
  p.sheets = {a, b};
  return p;
}

// EXPECT_EQ on doubles is exact, and since -0.0 == 0.0 holds, signbit is compared as well.
void ExpectSameSheets(const Package& got, const Package& want) {
  ASSERT_EQ(got.sheets.size(), want.sheets.size());
  for (size_t i = 0; i < got.sheets.size(); ++i) {
    SCOPED_TRACE(i);
    const PlotSheet& g = got.sheets[i];
    const PlotSheet& w = want.sheets[i];
    EXPECT_EQ(g.title, w.title);
    EXPECT_EQ(g.paper_width, w.paper_width);
    EXPECT_EQ(g.paper_height, w.paper_height);
    EXPECT_EQ(g.paper_units, w.paper_units);
    EXPECT_EQ(g.paper_color, w.paper_color);
    for (size_t k = 0; k < 16; ++k) {
      EXPECT_EQ(g.transform[k], w.transform[k]) << k;
      EXPECT_EQ(std::signbit(g.transform[k]), std::signbit(w.transform[k])) << k;
    }
    EXPECT_EQ(g.w2d, w.w2d);
  }
}

void ExpectSameInfo(const PackageInfo& g, const PackageInfo& w) {
  EXPECT_EQ(g.author, w.author);
  EXPECT_EQ(g.title, w.title);
  EXPECT_EQ(g.subject, w.subject);
  EXPECT_EQ(g.comments, w.comments);
  EXPECT_EQ(g.copyright, w.copyright);
  EXPECT_EQ(g.creator, w.creator);
}

// Name and compression method of each entry, as libzip sees them.
std::vector<std::pair<std::string, int>> Entries(const std::string& bytes) {
  zip_error_t ze;
  zip_error_init(&ze);
  // The offsets count from the file start: libzip gets the whole file, header included.
  zip_source_t* whole = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
  // ZIP_CHECKCONS makes libzip check the archive's records against each other, so inconsistent
  // ones fail the open.
  zip_t* z = zip_open_from_source(whole, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
  if (!z) {
    // A failed open leaves the source with the caller, hence the free. The empty result then fails
    // the caller's size check.
    zip_source_free(whole);
    ADD_FAILURE() << "libzip: " << zip_error_strerror(&ze);
    return {};
  }
  std::vector<std::pair<std::string, int>> out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    out.emplace_back(st.name, st.comp_method);
  }
  // zip_discard closes without writing and frees the source along with the archive.
  zip_discard(z);
  return out;
}

TEST(DwfPackageWriter, WrittenPackagesReadBackTheSame) {
  const Package want = TwoSheets();
  for (const bool compress : {true, false}) {
    SCOPED_TRACE(compress);
    Package p = want;
    p.compress_resources = compress;
    const std::string bytes = WriteDwfPackage(p);
    // Version 601 is written as 06.01 in the 12-byte header.
    EXPECT_EQ(bytes.substr(0, 12), "(DWF V06.01)");
    EXPECT_TRUE(LooksLikeDwfPackage(bytes));
    const Package got = ReadDwfPackage(bytes, "written.dwf");
    EXPECT_EQ(got.version, 601);
    EXPECT_EQ(got.skipped_sections, 0);
    ExpectSameSheets(got, want);
    ExpectSameInfo(got.info, want.info);
  }
}

TEST(DwfPackageWriter, EntriesAreDeflatedOrStoredAsAsked) {
  Package p = TwoSheets();
  for (const bool compress : {true, false}) {
    p.compress_resources = compress;
    const auto entries = Entries(WriteDwfPackage(p));
    ASSERT_EQ(entries.size(), 5u);  // the manifest, then a descriptor and a W2D per sheet
    EXPECT_EQ(entries[0].first, "manifest.xml");
    EXPECT_THAT(entries[1].first, ::testing::EndsWith("\\descriptor.xml"));
    EXPECT_THAT(entries[2].first, ::testing::EndsWith(".w2d"));
    for (const auto& [name, method] : entries) {
      // Every entry follows compress_resources, the manifest and descriptors included.
      EXPECT_EQ(method, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE) << name;
    }
  }
  p.compress_resources = true;
  const size_t deflated = WriteDwfPackage(p).size();
  p.compress_resources = false;
  // Sheet a's 5000 repeated bytes shrink when deflated, so the deflated package must be more than
  // 4000 bytes smaller.
  EXPECT_LT(deflated + 4000, WriteDwfPackage(p).size());
}

TEST(DwfPackageWriter, TheSamePackageGivesTheSameBytes) {
  // Two packages built separately must give identical bytes, and one added byte in a resource must
  // change them, so equality cannot come from ignoring content.
  const std::string first = WriteDwfPackage(TwoSheets());
  EXPECT_EQ(WriteDwfPackage(TwoSheets()), first);
  Package other = TwoSheets();
  other.sheets[0].w2d += " ";
  EXPECT_NE(WriteDwfPackage(other), first);
}

TEST(DwfPackageWriter, APackageReadBackWritesTheSameBytesEvenAfterReplacements) {
  // Found by fuzzing: texts XML cannot carry changed on the first writing, and with them the
  // identifiers, so that a package read back did not write the same bytes again.
  Package p = TwoSheets();
  // Two bytes that are not UTF-8 and a NUL inside a title get replaced on the first writing. The
  // second writing starts from the replaced texts and must still give the first bytes.
  p.info.copyright = "\xFF\xFF";
  p.sheets[1].title = std::string("a\0b", 3);
  const std::string first = WriteDwfPackage(p);
  EXPECT_EQ(WriteDwfPackage(ReadDwfPackage(first, "first.dwf")), first);
}

TEST(DwfPackageWriter, OffsetsCountFromTheFileStartLikeTheCorpusPackages) {
  const std::string bytes = WriteDwfPackage(TwoSheets());
  // The 12-byte header is followed at once by the first local header.
  EXPECT_EQ(bytes.substr(12, 4), std::string("PK\x03\x04", 4));
  // With no archive comment, the end record is the last 22 bytes. The central directory's offset
  // sits 16 bytes into it and is read here little-endian, high byte first into the shift.
  const size_t end = bytes.size() - 22;
  ASSERT_EQ(bytes.substr(end, 4), std::string("PK\x05\x06", 4));
  uint32_t directory = 0;
  for (int i = 3; i >= 0; --i) directory = directory << 8 | static_cast<uint8_t>(bytes[end + 16 + i]);
  // Read from the file start, that offset must land on a directory record, so it counts the header
  // bytes too.
  EXPECT_EQ(bytes.substr(directory, 4), std::string("PK\x01\x02", 4));
}

TEST(DwfPackageWriter, TextsXmlCannotCarryBecomeReplacementCharacters) {
  Package p = TwoSheets();
  // The five bytes are a, 0x01, b, 0xFF, c. 0x01 is a control character XML 1.0 cannot carry, 0xFF
  // is never valid UTF-8, and each becomes one three-byte replacement character.
  p.info.author = std::string("a\x01" "b\xFF" "c", 5);
  p.sheets[0].title = "\xED\xA0\x80";  // an encoded surrogate
  const Package got = ReadDwfPackage(WriteDwfPackage(p), "replaced.dwf");
  EXPECT_EQ(got.info.author, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
  // Each of the surrogate's three bytes is replaced on its own, giving three replacement
  // characters.
  EXPECT_EQ(got.sheets[0].title, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Each edit breaks one rule, and the message must quote the value or rule: no sheets, version 55
// below 6, cm units, a zero width, an infinite transform entry, a colour over 24 bits.
TEST(DwfPackageWriter, RefusesWhatAPackageCannotHold) {
  const struct {
    const char* name;
    void (*edit)(Package&);
    const char* message;
  } cases[] = {
      {"no sheets", [](Package& p) { p.sheets.clear(); }, "at least one sheet"},
      {"old version", [](Package& p) { p.version = 55; }, "version 55"},
      {"units", [](Package& p) { p.sheets[1].paper_units = "cm"; }, "units 'cm'"},
      {"width", [](Package& p) { p.sheets[1].paper_width = 0; }, "paper size"},
      {"transform",
       [](Package& p) { p.sheets[0].transform[3] = std::numeric_limits<double>::infinity(); },
       "not finite"},
      {"colour", [](Package& p) { p.sheets[0].paper_color = 0x1000000; }, "0xRRGGBB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Package p = TwoSheets();
    c.edit(p);
    try {
      WriteDwfPackage(p);
      ADD_FAILURE() << "written";
    } catch (const DwfError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

// Other readers: Python's zipfile and ElementTree (expat), and Info-ZIP's unzip.
class DwfPackageOtherReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name joins the run's random seed with this fixture's address, so concurrent
    // runs do not share files; TearDown removes it.
    dir_ = std::filesystem::temp_directory_path() /
           ("vz_dwf_package_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Save(const std::string& name, const std::string& bytes) {
    const auto path = (dir_ / name).string();
    // Binary mode lets the package bytes reach the file unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(DwfPackageOtherReaders, PythonReadsTheArchiveAndTheTextsAsWritten) {
  // The test is skipped, not failed, where python3 or its zipfile and ElementTree modules are
  // missing.
  if (std::system("/usr/bin/python3 -c 'import zipfile, xml.etree' 2>/dev/null") != 0) {
    GTEST_SKIP() << "no /usr/bin/python3";
  }
  const Package p = TwoSheets();
  const std::string package = Save("two.dwf", WriteDwfPackage(p));
  // The script prints the manifest's properties, then each descriptor's page name, paper and
  // transform, as Python reads them; it fails if zipfile finds a damaged entry.
  const std::string script = Save("check.py", R"(import sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
m = ET.fromstring(z.read('manifest.xml'))
ns = {'dwf': 'DWF-Manifest:6.0', 'e': 'DWF-ePlot:1.2'}
out = []
for prop in m.find('dwf:Properties', ns):
    out.append(prop.get('name') + '=' + prop.get('value'))
for res in m.iter('{DWF-Manifest:6.0}Resource'):
    if res.get('{DWF-Manifest:6.0}role') == 'descriptor':
        page = ET.fromstring(z.read(res.get('{DWF-Manifest:6.0}href')))
        paper = page.find('e:Paper', ns)
        out.append('page=' + page.get('name') + '|' + paper.get('units') + '|' + paper.get('width'))
        out.append('transform=' + page.find('e:Resources/e:GraphicResource', ns).get('transform'))
sys.stdout.buffer.write('\x1e'.join(out).encode('utf-8'))
)");
  const std::string out_path = (dir_ / "out.txt").string();
  // The script's output goes to a file; a failed assert or parse gives a nonzero exit and fails
  // this check.
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + package + " > " + out_path).c_str()), 0);
  const std::string out = test::ReadFile(out_path);
  // Fields are joined with 0x1E, as in the script. Python reads the comments' line breaks and tab
  // back exactly, which an XML parser does for attribute values only when they are written as
  // character references. 'Layout1 ' also keeps its trailing space.
  const std::string want = "author=" + p.info.author + "\x1etitle=" + p.info.title +
                           "\x1esubject=" + p.info.subject + "\x1e" "comments=" + p.info.comments +
                           "\x1e" "copyright=" + p.info.copyright + "\x1e" "creator=" +
                           p.info.creator + "\x1epage=Layout1 |mm|420\x1etransform=" +
                           "0.1 0 0 0 0 0.3333333333333333 0 0 0 0 1 0 -0 1e-300 0 1" +
                           "\x1epage=Model|in|11\x1etransform=" +
                           "0.00015625 0 0 0 0 0.00015625 0 0 0 0 1 0 0.25 0.5 0 1";
  EXPECT_EQ(out, want);
}

TEST_F(DwfPackageOtherReaders, UnzipTestsTheArchiveClean) {
  // unzip -tq checks every entry's data against its CRC-32 and exits with 0 only when all pass.
  if (std::system("unzip -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "no unzip";
  for (const bool compress : {true, false}) {
    Package p = TwoSheets();
    p.compress_resources = compress;
    const std::string path = Save("t.dwf", WriteDwfPackage(p));
    EXPECT_EQ(std::system(("unzip -tq " + path + " > /dev/null").c_str()), 0) << compress;
  }
}

}  // namespace
}  // namespace vz::engine::dwf
