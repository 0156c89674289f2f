// Kinds once kept as data and now decoded: read from DWG they hold the values the DXF twin of
// the same drawing holds, record by record; written as DWG 2000 they read back decoded; and
// the conversions their fields need go both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dwg/kind_values.h"
#include "dwg_files.h"
#include "twin_tags.h"
#include "engine/dwg/tools/record_compare.h"
#include "engine/dxf/dxf_reader.h"

namespace vz::engine::dwg {
namespace {

using test::SameValue;
using test::TwinOf;

using model::Object;
using model::Tag;



// The values of `codes` in record order, per code, from the kind's own subclass on (the
// last marker): codes of the common part may repeat there.
std::map<int, std::vector<Tag>> Values(const Object& o, const std::vector<int>& codes) {
  std::map<int, std::vector<Tag>> out;
  size_t from = 0;
  for (size_t i = 0; i < o.XDataBegin(); ++i)
    if (o.tags[i].code == 100) from = i;
  for (size_t i = from; i < o.XDataBegin(); ++i)
    for (int c : codes)
      if (o.tags[i].code == c) out[c].push_back(o.tags[i]);
  return out;
}


TEST(DecodedKinds, HoldTheTwinsValues) {
  // SHAPE: the twin names the shape from its shape file, which the DWG does not hold (2 is
  // the shape's number here).
  const std::vector<int> shape = {10, 20, 30, 40, 50, 41, 51, 39, 210, 220, 230};
  const std::vector<int> underlay = {340, 10, 20, 30, 41, 42, 43, 50, 210, 220, 230,
                                     280, 281, 282, 11, 21};
  const std::vector<int> definition = {1, 2};
  const std::vector<int> mleader_style = {
      179, 170, 171, 172, 90,  40,  41,  173, 91,  340, 92,  290, 42,  291, 43,  3,   44,
      300, 342, 174, 178, 175, 176, 93,  45,  292, 297, 46,  343, 94,  47,  49,  140, 293,
      141, 294, 177, 142, 295, 296, 143, 271, 272, 273};
  const std::vector<int> mesh = {71, 72, 91, 92, 10, 20, 30, 93, 90, 94, 95, 140};
  const std::vector<int> light = {90, 1,  70, 290, 63, 421, 291, 40, 10, 20, 30,  11,  21,
                                  31, 72, 292, 41,  42, 50,  51, 293, 73, 91, 280};
  // (From R2004 the plot view, 6, is a reference: an empty name in the twin.)
  const std::vector<int> plot_settings = {1,  2,  40,  41,  42,  43,  44,  45,  4,  46,
                                          47, 76, 77,  78,  48,  49,  140, 141, 142, 143,
                                          70, 72, 73,  74,  7,   75,  147, 148, 149};
  const std::vector<int> geodata = {90,  330, 70,  10,  20,  30,  11,  21,  31,  40,
                                    91,  41,  92,  210, 220, 230, 12,  22,  95,  141,
                                    294, 142, 143, 301, 302, 305, 306, 307, 93,  96};
  // SUN: a true colour's index is 0 in the file; the twin writes the nearest index (63).
  const std::vector<int> sun = {90, 290, 421, 40, 291, 91, 92, 292, 70, 71, 280};
  // gh209_1: the file (and the independent reader) say shadow type 2, its twin says 0.
  const std::vector<int> sun_but_shadow_type = {90, 290, 421, 40, 291, 91, 92, 292, 71, 280};
  // The clip boundary, its plane and clipping planes, then both matrices (40 each).
  const std::vector<int> spatial_filter = {70,  10, 20, 210, 220, 230, 11,
                                           21,  31, 71, 72,  40,  73,  41};
  struct Case {
    const char* file;
    const char* kind;
    const std::vector<int>& codes;
  };
  const Case cases[] = {
      {"acadsharp-samples/dwg/sample_AC1015.dwg", "SHAPE", shape},
      {"acadsharp-samples/dwg/sample_AC1021.dwg", "SHAPE", shape},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", "SHAPE", shape},
      {"libredwg/dwg/2000/entities-3d.dwg", "SHAPE", shape},
      {"libredwg/dwg/2004/Underlay.dwg", "PDFUNDERLAY", underlay},
      {"acadsharp-samples/dwg/sample_AC1018.dwg", "PDFUNDERLAY", underlay},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", "PDFUNDERLAY", underlay},
      {"libredwg/dwg/2004/Underlay.dwg", "PDFDEFINITION", definition},
      {"acadsharp-samples/dwg/sample_AC1015.dwg", "MLEADERSTYLE", mleader_style},
      {"acadsharp-samples/dwg/sample_AC1021.dwg", "MLEADERSTYLE", mleader_style},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", "MLEADERSTYLE", mleader_style},
      {"libredwg/dwg/2000/Leader.dwg", "MLEADERSTYLE", mleader_style},
      {"acadsharp-samples/dwg/sample_AC1015.dwg", "MESH", mesh},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", "MESH", mesh},
      {"libredwg/dwg/2004/Surface.dwg", "MESH", mesh},
      // The DXF 2000 twin writes the colour in a form of its own (90).
      {"libredwg/dwg/example_2004.dwg", "LIGHT", light},
      {"libredwg/dwg/example_2013.dwg", "LIGHT", light},
      {"libredwg/dwg/2013/gh109_1.dwg", "PLOTSETTINGS", plot_settings},
      {"libredwg/dwg/2010/gh209_1.dwg", "SUN", sun_but_shadow_type},
      {"libredwg/dwg/example_2013.dwg", "SUN", sun},
      {"libredwg/dwg/2010/gh209_1.dwg", "GEODATA", geodata},
      {"acadsharp-samples/dwg/sample_AC1015.dwg", "SPATIAL_FILTER", spatial_filter},
      {"acadsharp-samples/dwg/sample_AC1018.dwg", "SPATIAL_FILTER", spatial_filter},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", "SPATIAL_FILTER", spatial_filter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.kind);
    const std::string twin = TwinOf(c.file);
    ASSERT_FALSE(twin.empty());
    const model::Database dwg =
        ReadDwgDatabase(test::ReadFile(test::CorpusDir() + c.file), c.file, false).database;
    const model::Database dxf =
        dxf::ReadDxf(dxf::ReadFileBytes(test::CorpusDir() + twin), twin, {}).database;
    const auto got = RecordsByHandle(dwg);
    int compared = 0;
    for (const auto& [handle, want] : RecordsByHandle(dxf)) {
      if (want->type != c.kind) continue;
      const std::string where = model::FormatHandle(handle);
      auto it = got.find(handle);
      ASSERT_NE(it, got.end()) << where;
      const Object& g = *it->second;
      EXPECT_EQ(g.type, c.kind) << where;
      EXPECT_EQ(g.kept, nullptr) << where << " is kept as data";
      auto gv = Values(g, c.codes), wv = Values(*want, c.codes);
      for (const auto& [code, values] : wv) {
        ASSERT_EQ(gv[code].size(), values.size()) << where << " code " << code;
        for (size_t i = 0; i < values.size(); ++i)
          EXPECT_TRUE(SameValue(gv[code][i], values[i]))
              << where << " code " << code << ": " << gv[code][i].text << gv[code][i].real
              << gv[code][i].integer << " vs " << values[i].text << values[i].real
              << values[i].integer;
      }
      ++compared;
    }
    EXPECT_GT(compared, 0) << "the twin holds no " << c.kind;
  }
}

// Each decoded kind written as DWG 2000 reads back decoded, with the tags it was read with
// (the full tag comparison of every written record is the writer's round-trip test's).
TEST(DecodedKinds, WrittenAsDwg2000ReadBackDecoded) {
  struct Case {
    const char* file;
    std::vector<const char*> kinds;
  };
  const Case cases[] = {
      {"acadsharp-samples/dwg/sample_AC1015.dwg", {"SHAPE", "PDFUNDERLAY", "PDFDEFINITION",
                                                   "MLEADERSTYLE", "MESH", "SPATIAL_FILTER"}},
      {"libredwg/dwg/2000/entities-3d.dwg", {"SHAPE"}},
      {"libredwg/dwg/example_2000.dwg", {"LIGHT", "SUN"}},
      {"acadsharp-samples/dwg/sample_AC1014.dwg", {"ACDBDICTIONARYWDFLT", "SPATIAL_FILTER"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const DwgReadResult first =
        ReadDwgDatabase(test::ReadFile(test::CorpusDir() + c.file), c.file, false);
    const DwgWriteResult written = WriteDwg(first.database, model::Release::R2000);
    const DwgReadResult second = ReadDwgDatabase(written.bytes, "written", false);
    const auto before = RecordsByHandle(first.database), after = RecordsByHandle(second.database);
    for (const char* kind : c.kinds) {
      int found = 0;
      for (const auto& [handle, o] : before) {
        if (o->type != kind) continue;
        ++found;
        auto it = after.find(handle);
        ASSERT_NE(it, after.end()) << kind << " " << model::FormatHandle(handle) << " not written";
        EXPECT_EQ(it->second->kept, nullptr) << kind;
        // References to records not written (kinds still kept as data) do not read back.
        std::vector<Tag> want;
        for (const Tag& t : o->tags) {
          if (t.code >= 330 && t.code <= 369 && !after.count(model::ParseHandle(t.text))) continue;
          if (t.code == 102 && t.text == "}" && !want.empty() && want.back().code == 102)
            want.pop_back();  // a group left empty is not written
          else
            want.push_back(t);
        }
        const std::vector<Tag>& got = it->second->tags;
        ASSERT_EQ(got.size(), want.size()) << kind;
        for (size_t i = 0; i < want.size(); ++i)
          EXPECT_TRUE(SameValue(got[i], want[i]) && got[i].code == want[i].code)
              << kind << " tag " << i << " code " << want[i].code;
      }
      EXPECT_GT(found, 0) << "no " << kind << " read";
    }
  }
}

// Before R2000 a dictionary with a default holds more than its 2000 form; read whole, its
// default is one of its own entries.
TEST(DecodedKinds, OlderDictionaryWithDefaultRefersToItsEntry) {
  for (const char* file : {"libredwg/dwg/example_r13.dwg", "acadsharp-samples/dwg/sample_AC1014.dwg",
                           "nextgis-dwg-samples/dwg/circle_R14.dwg"}) {
    SCOPED_TRACE(file);
    const model::Database db =
        ReadDwgDatabase(test::ReadFile(test::CorpusDir() + file), file, false).database;
    int found = 0;
    for (const Object& o : db.objects) {
      if (o.type != "ACDBDICTIONARYWDFLT") continue;
      ++found;
      EXPECT_EQ(o.kept, nullptr);
      std::vector<std::string> entries;
      for (const Tag& t : o.tags)
        if (t.code == 350 || t.code == 360) entries.push_back(t.text);
      ASSERT_FALSE(entries.empty());
      EXPECT_NE(std::find(entries.begin(), entries.end(), o.Text(340)), entries.end())
          << "default " << o.Text(340);
    }
    EXPECT_EQ(found, 1);
  }
}

// The viewport entity headers of R13 to R2000 files index the file's viewports: they are
// read (a damaged one fails the strict read) and none is kept, neither as an object nor as
// data left out of every saved copy.
TEST(DecodedKinds, ViewportEntityHeadersAreReadNotKept) {
  for (const char* file : {"libredwg/dwg/example_r13.dwg", "acadsharp-samples/dwg/sample_AC1014.dwg",
                           "libredwg/dwg/example_2000.dwg"}) {
    SCOPED_TRACE(file);
    const DwgReadResult read =
        ReadDwgDatabase(test::ReadFile(test::CorpusDir() + file), file, false);
    for (const Object& o : read.database.objects) {
      EXPECT_NE(o.type, "VX_TABLE_RECORD");
      EXPECT_NE(o.type, "VX_CONTROL");
    }
    EXPECT_EQ(read.damaged, 0);
  }
}

TEST(DecodedKinds, ColourValuesAndShapeNumbersConvertBothWays) {
  struct Colour {
    int index;
    uint32_t value;
  };
  for (const Colour& c : {Colour{0, 0xC1000000u}, Colour{256, 0xC0000000u},
                          Colour{1, 0xC3000001u}, Colour{255, 0xC30000FFu}}) {
    EXPECT_EQ(CmcValueOfIndex(c.index), c.value) << c.index;
    EXPECT_EQ(IndexOfCmcValue(c.value), c.index) << c.index;
  }
  EXPECT_EQ(IndexOfCmcValue(0xC2123456u), 256);  // a true colour: no index holds it
  struct Name {
    const char* name;
    int number;
  };
  for (const Name& n : {Name{"129", 129}, Name{"0", 0}, Name{"MY-SHAPE", 0}, Name{"", 0},
                        Name{"99999", 0}, Name{"12a", 0}})
    EXPECT_EQ(ShapeNumberOfName(n.name), n.number) << n.name;
}

}  // namespace
}  // namespace vz::engine::dwg
