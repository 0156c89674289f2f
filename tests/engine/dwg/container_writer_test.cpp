// The 2004-family and 2007 container writers: synthetic section sets written and read back,
// corpus files written into a new container reading to the same drawing, and what cannot
// be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/dwg/detail/r2004_container_writer.h"
#include "engine/dwg/detail/sectioned_file.h"
#include "engine/dwg/dwg_container.h"
#include "engine/dwg/dwg_database.h"
#include "dwg_files.h"
#include "engine/dxf/dxf_writer.h"

namespace vz::engine::dwg::detail {
namespace {

// With random set, bytes come from a seeded mt19937, so they are repeatable and incompressible.
// Otherwise the i % 13 pattern repeats and compresses well.
std::vector<uint8_t> Bytes(size_t size, unsigned seed, bool random) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = random ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(i % 13);
  return v;
}

// R2007 uses its own container, and the other four use the 2004-family container, so both writers
// are run.
const Release kReleases[] = {Release::R2004, Release::R2007, Release::R2010,
                                Release::R2013, Release::R2018};

// Section sizes at the page limits of both families, empty ones and incompressible ones.
TEST(ContainerWriter, SectionsReadBackAsWritten) {
  for (Release release : kReleases) {
    SCOPED_TRACE(std::string(model::ReleaseName(release)));
    // Covers sizes on and one past a page limit, an empty section, a 3-byte and a 4-byte one, and
    // a large random section that spans several pages.
    std::map<std::string, std::vector<uint8_t>> payloads = {
        {"AcDb:Header", Bytes(0x7400, 1, false)},
        {"AcDb:Classes", Bytes(0x7401, 2, false)},
        {"AcDb:Handles", Bytes(0xF801, 3, true)},
        {"AcDb:AcDbObjects", Bytes(0x30000, 4, true)},
        {"AcDb:Template", Bytes(4, 5, false)},
        {"AcDb:ObjFreeSpace", {}},
        {"AcDb:SummaryInfo", Bytes(3, 6, true)},
        {"AcDb:Preview", Bytes(0x9000, 7, true)},
        {"AcDb:AcDsPrototype_1b", Bytes(100, 8, false)},
    };
    SectionedFile file;
    file.release = release;
    file.maintenance_version = 0x32;
    file.code_page = 30;
    // StandardSections turns the name-to-bytes map into the release's section list, with each
    // section's compression and page size.
    file.sections = StandardSections(release, payloads);
    const std::vector<uint8_t> bytes = WriteSectionedFile(file);
    // The written header alone must identify the release before any section is parsed.
    EXPECT_EQ(DetectRelease(bytes).release, release);
    const SectionedFile back = ReadSectionedFile(bytes, "written.dwg");
    EXPECT_EQ(back.maintenance_version, 0x32);
    EXPECT_EQ(back.code_page, 30);
    ASSERT_EQ(back.sections.size(), file.sections.size());
    for (size_t i = 0; i < file.sections.size(); ++i) {
      SCOPED_TRACE(file.sections[i].name);
      EXPECT_EQ(back.sections[i].name, file.sections[i].name);
      EXPECT_EQ(back.sections[i].data, file.sections[i].data);
      EXPECT_EQ(back.sections[i].compressed, file.sections[i].compressed);
      EXPECT_EQ(back.sections[i].max_page_size, file.sections[i].max_page_size);
      // Only the R2007 container records a hash and an encoding per section, so these fields are
      // compared only there.
      if (release == Release::R2007) {
        EXPECT_EQ(back.sections[i].hash, file.sections[i].hash);
        EXPECT_EQ(back.sections[i].encoding, file.sections[i].encoding);
      }
    }
  }
}

TEST(ContainerWriter, RejectsWhatCannotBeWritten) {
  struct Case {
    const char* name;
    Release release;
    SectionPayload section;
  };
  // A section flagged as encrypted, and one with a 64-character name that the map's field cannot
  // hold, must each make WriteSectionedFile throw DwgError.
  SectionPayload encrypted{"AcDb:Header", {1, 2, 3}, 0x7400, true, 1};
  SectionPayload long_name{std::string(64, 'x'), {1}, 0x7400, true, 0};
  const Case cases[] = {
      {"R2000 is not a sectioned release", Release::R2000, SectionPayload{}},
      {"encrypted section, 2004", Release::R2004, encrypted},
      {"encrypted section, 2007", Release::R2007, encrypted},
      {"name longer than the map's field", Release::R2018, long_name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SectionedFile file;
    file.release = c.release;
    // Every case carries exactly one section, so each throw comes from the case's release or from
    // that one section.
    file.sections = {c.section};
    EXPECT_THROW(WriteSectionedFile(file), DwgError);
  }
}

// A corpus file of each release, written into a new container: the same drawing comes out.
TEST(ContainerWriter, CorpusFilesKeepTheirDrawing) {
  for (const char* path :
       {"nextgis-dwg-samples/dwg/line_2004.dwg", "libredwg/dwg/2007/Line.dwg",
        "apache-tika/dwg/testDWGmech2007.dwg"}) {
    SCOPED_TRACE(path);
    const auto original = test::ReadFile(test::CorpusDir() + path);
    ASSERT_FALSE(original.empty());
    // Only the container is rewritten: sections are parsed from the original and written back
    // unchanged.
    const auto written = WriteSectionedFile(ReadSectionedFile(original, path));
    const auto before = ReadDwgDatabase(original, path, false);
    const auto after = ReadDwgDatabase(written, path, false);
    // Both databases are rendered as R2018 DXF text, so any difference in the decoded drawing
    // shows up as a string mismatch.
    EXPECT_EQ(dxf::WriteDxf(after.database, model::Release::R2018),
              dxf::WriteDxf(before.database, model::Release::R2018));
    // The new container may be larger than the original but must stay under one and a half times
    // its size.
    EXPECT_LT(written.size(), original.size() * 3 / 2);
  }
  // The newer releases of the 2004 family, from the manifest.
  for (const char* version : {"AC1024", "AC1027", "AC1032"}) {
    for (const auto& row : test::DwgManifest()) {
      if (row.release != version) continue;
      SCOPED_TRACE(row.path);
      const auto original = test::ReadFile(test::CorpusDir() + row.path);
      const SectionedFile file = ReadSectionedFile(original, row.path);
      const SectionedFile back = ReadSectionedFile(WriteSectionedFile(file), row.path);
      ASSERT_EQ(back.sections.size(), file.sections.size());
      for (size_t i = 0; i < file.sections.size(); ++i)
        EXPECT_EQ(back.sections[i].data, file.sections[i].data) << file.sections[i].name;
      // Stops after the first manifest row of this version, so each of the three versions costs
      // one file.
      break;  // one file per release
    }
  }
}

// The place of a stored section's data, worked out before writing, is where the written
// file holds it; sections behind a compressed one with data have no such place.
TEST(ContainerWriter, StoredSectionAddressIsWhereTheDataLands) {
  struct Case {
    const char* name;
    std::map<std::string, std::vector<uint8_t>> payloads;
    const char* section;
    bool known;
  };
  const Case cases[] = {
      {"preview first", {{"AcDb:Header", Bytes(300, 1, false)}, {"AcDb:Preview", Bytes(5000, 2, true)}},
       "AcDb:Preview", true},
      {"preview after stored summary info",
       {{"AcDb:SummaryInfo", Bytes(0x81, 3, true)}, {"AcDb:Preview", Bytes(0x9000, 4, true)}},
       "AcDb:Preview", true},
      {"stored sections after several stored ones",
       {{"AcDb:SummaryInfo", Bytes(0x100, 5, true)}, {"AcDb:Preview", Bytes(0x81, 6, true)},
        {"AcDb:AppInfo", Bytes(0x2F0, 7, true)}, {"AcDb:FileDepList", Bytes(0x10, 8, true)}},
       "AcDb:FileDepList", true},
      {"behind compressed objects", {{"AcDb:AcDbObjects", Bytes(100, 9, false)},
                                     {"AcDb:Header", Bytes(100, 10, false)}},
       "AcDb:Header", false},
      {"absent", {{"AcDb:Header", Bytes(100, 11, false)}}, "AcDb:Preview", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SectionedFile file;
    file.release = Release::R2004;
    file.sections = StandardSections(Release::R2004, c.payloads);
    // Computed from the section list alone, before any bytes exist.
    const std::optional<uint64_t> at = StoredSectionAddress(file, c.section);
    ASSERT_EQ(at.has_value(), c.known);
    // With no address there is nothing to look for. The has_value check above has already
    // confirmed this case expects none.
    if (!at) continue;
    const std::vector<uint8_t> bytes = WriteSectionedFile(file);
    const std::vector<uint8_t>& data = c.payloads.at(c.section);
    ASSERT_LE(*at + data.size(), bytes.size());
    // The payload must appear byte for byte at the predicted offset, which shows that stored
    // sections are written uncompressed there. The cast gives the iterator a signed offset.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bytes.begin() + static_cast<long>(*at)));
  }
}

}  // namespace
}  // namespace vz::engine::dwg::detail
