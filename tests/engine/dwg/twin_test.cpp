// The same drawing read from DWG and from its DXF twin must give the same model: entities per
// type, layers, blocks and layouts, and for the simple kinds the same field values per handle.
// The table lists the twins that match today; scripts/dwg_corpus_check.sh reports the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "dwg_files.h"
#include "twin_tags.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dwg/tools/model_summary.h"

namespace vz::engine::dwg {
namespace {

using test::TwinOf;

using test::CorpusDir;


// Each path is relative to the corpus and must contain "/dwg/" and end in a four-character
// extension, because TwinOf rewrites it into the twin's path. Three tests below loop over this
// list, and each of them reads every drawing and its twin afresh.
const char* const kMatchingTwins[] = {
    "acadsharp-samples/dwg/dynamic-blocks/BLOCKBASEPOINTPARAMETER.dwg",
    "acadsharp-samples/dwg/dynamic-blocks/BLOCKFLIPPARAMETER.dwg",
    "acadsharp-samples/dwg/dynamic-blocks/BLOCKLINEARPARAMETER.dwg",
    "acadsharp-samples/dwg/dynamic-blocks/BLOCKLOOKUPPARAMETER.dwg",
    "acadsharp-samples/dwg/dynamic-blocks/BLOCKPOINTPARAMETER.dwg",
    "acadsharp-samples/dwg/dynamic-blocks/BLOCKROTATIONPARAMETER.dwg",
    "acadsharp-samples/dwg/dynamic-blocks/BLOCKVISIBILITYPARAMETER.dwg",
    "acadsharp-samples/dwg/dynamic-blocks/BLOCKXYPARAMETER.dwg",
    "acadsharp-samples/dwg/sample_AC1015.dwg",
    "acadsharp-samples/dwg/sample_AC1018.dwg",
    "acadsharp-samples/dwg/sample_AC1021.dwg",
    "acadsharp-samples/dwg/sample_AC1024.dwg",
    "acadsharp-samples/dwg/sample_AC1027.dwg",
    "acadsharp-samples/dwg/sample_AC1032.dwg",
    "libredwg/dwg/2000/Constraints.dwg",
    "libredwg/dwg/2000/Leader.dwg",
    "libredwg/dwg/2000/PolyLine2D.dwg",
    "libredwg/dwg/2000/PolyLine3D.dwg",
    "libredwg/dwg/2000/TS1.dwg",
    "libredwg/dwg/2000/entities-2d.dwg",
    "libredwg/dwg/2000/entities-3d.dwg",
    "libredwg/dwg/2004/Constraints.dwg",
    "libredwg/dwg/2004/Leader.dwg",
    "libredwg/dwg/2004/Surface.dwg",
    "libredwg/dwg/2004/Underlay.dwg",
    "libredwg/dwg/2007/Arc.dwg",
    "libredwg/dwg/2007/Constraints.dwg",
    "libredwg/dwg/2007/ConstructionLine.dwg",
    "libredwg/dwg/2007/Donut.dwg",
    "libredwg/dwg/2007/Helix.dwg",
    "libredwg/dwg/2007/Leader.dwg",
    "libredwg/dwg/2007/Line.dwg",
    "libredwg/dwg/2007/Polygon.dwg",
    "libredwg/dwg/2007/Polyline.dwg",
    "libredwg/dwg/2007/RAY.dwg",
    "libredwg/dwg/2007/Text.dwg",
    "libredwg/dwg/2007/circle.dwg",
    "libredwg/dwg/2010/Constraints.dwg",
    "libredwg/dwg/2010/Leader.dwg",
    "libredwg/dwg/2010/gh209_1.dwg",
    "libredwg/dwg/2013/Constraints.dwg",
    "libredwg/dwg/2013/Leader.dwg",
    "libredwg/dwg/2018/Constraints.dwg",
    "libredwg/dwg/2018/LiveSection1.dwg",
    "libredwg/dwg/example_2000.dwg",
    "libredwg/dwg/example_2004.dwg",
    "libredwg/dwg/example_2010.dwg",
    "libredwg/dwg/example_2013.dwg",
    "libredwg/dwg/sample_2000.dwg",
    "libredwg/dwg/sample_2018.dwg",
    "nextgis-dwg-samples/dwg/arc_2004.dwg",
    "nextgis-dwg-samples/dwg/arc_2007.dwg",
    "nextgis-dwg-samples/dwg/arc_2010.dwg",
    "nextgis-dwg-samples/dwg/arc_2013.dwg",
    "nextgis-dwg-samples/dwg/circle_2000.dwg",
    "nextgis-dwg-samples/dwg/circle_2004.dwg",
    "nextgis-dwg-samples/dwg/circle_2010.dwg",
    "nextgis-dwg-samples/dwg/ellipse_2000.dwg",
    "nextgis-dwg-samples/dwg/ellipse_2007.dwg",
    "nextgis-dwg-samples/dwg/ellipse_2010.dwg",
    "nextgis-dwg-samples/dwg/ellipse_2013.dwg",
    "nextgis-dwg-samples/dwg/line_2004.dwg",
    "nextgis-dwg-samples/dwg/line_2010.dwg",
    "nextgis-dwg-samples/dwg/point2d_2000.dwg",
    "nextgis-dwg-samples/dwg/point2d_2004.dwg",
    "nextgis-dwg-samples/dwg/point2d_2007.dwg",
    "nextgis-dwg-samples/dwg/point2d_2010.dwg",
    "nextgis-dwg-samples/dwg/point2d_2013.dwg",
    "nextgis-dwg-samples/dwg/point3d_2000.dwg",
    "nextgis-dwg-samples/dwg/point3d_2007.dwg",
    "nextgis-dwg-samples/dwg/point3d_2013.dwg",
    "nextgis-dwg-samples/dwg/polyline2d_line_2000.dwg",
    "nextgis-dwg-samples/dwg/polyline2d_line_2004.dwg",
    "nextgis-dwg-samples/dwg/polyline2d_line_2007.dwg",
    "nextgis-dwg-samples/dwg/polyline2d_line_2013.dwg",
};

// Numbered block names ("*U3") by their stem: the numbers are given on writing.
std::string Stem(const std::string& name) {
  // Names without a leading '*', the empty one included, come back unchanged. A starred name whose
  // last character is not a digit, such as "*Model_Space", also keeps its whole text.
  if (name.empty() || name[0] != '*') return name;
  // The digits at the end are cut off. For "*U3", find_last_not_of finds 'U' at index 1, so the
  // result is "*U". That makes "*U3" and "*U12" compare equal.
  return name.substr(0, name.find_last_not_of("0123456789") + 1);
}

// Both readings of one drawing are kept side by side, so each test can compare a part of the one
// with the same part of the other.
struct Pair {
  model::Database dwg, dxf;
};

// A missing twin is only a nonfatal expectation: the test records it and goes on, and the caller's
// loop reaches the next drawing.
Pair ReadPair(const std::string& rel) {
  Pair p;
  std::string twin = TwinOf(rel);
  EXPECT_FALSE(twin.empty()) << rel;
  p.dwg = ReadDwgDatabase(test::ReadFile(CorpusDir() + rel), rel, false).database;
  p.dxf = dxf::ReadDxf(dxf::ReadFileBytes(CorpusDir() + twin), twin, {}).database;
  return p;
}

// anonymous false: entities of anonymous blocks (*U..) are left out; a save may generate
// those blocks afresh, under new handles.
std::map<uint64_t, const model::Object*> EntitiesByHandle(const model::Database& db,
                                                          bool anonymous = true) {
  // Keyed by handle, so iteration runs in ascending handle order. A later entity with the same
  // handle replaces the earlier one, so a block entity wins over a top-level entity with that
  // handle.
  std::map<uint64_t, const model::Object*> out;
  for (const auto& e : db.entities) out[e.handle] = &e;
  for (const auto& b : db.blocks) {
    // rfind with position 0 is a prefix test. With anonymous true, every block's entities go in.
    if (!anonymous && b.Name().rfind("*U", 0) == 0) continue;
    for (const auto& e : b.entities) out[e.handle] = &e;
  }
  return out;
}

// Summarize reduces each model to counts and names. Differences must return an empty string, and
// SCOPED_TRACE puts the failing drawing's path in the message.
TEST(DwgTwinTest, SameEntitiesLayersBlocksAndLayoutsAsTheDxfTwin) {
  for (const char* rel : kMatchingTwins) {
    SCOPED_TRACE(rel);
    Pair p = ReadPair(rel);
    EXPECT_EQ(Differences(Summarize(p.dwg), Summarize(p.dxf)), "");
  }
}

// Field values of the kinds whose fields are decoded in full, entity by entity.
TEST(DwgTwinTest, SimpleKindsHaveTheTwinsFieldValues) {
  // Entity type to the group codes compared for it. Entities of any other type are skipped. Codes
  // listed here that a twin's entity lacks are skipped one by one further down.
  const std::map<std::string, std::vector<int>> compared = {
      {"LINE", {8, 10, 20, 30, 11, 21, 31}},
      {"CIRCLE", {8, 10, 20, 30, 40}},
      {"ARC", {8, 10, 20, 30, 40, 50, 51}},
      {"POINT", {8, 10, 20, 30}},
      {"ELLIPSE", {8, 10, 20, 30, 11, 21, 31, 40, 41, 42}},
      {"TEXT", {8, 1, 7, 10, 20, 40}},
      {"LWPOLYLINE", {8, 90, 70}},
      {"INSERT", {8, 2, 10, 20, 30}},
      {"VERTEX", {8, 10, 20, 30}},
      {"VIEWPORT", {8, 10, 20, 30, 40, 41, 12, 22, 13, 23, 14, 24, 15, 25, 16, 26, 36, 17, 27, 37,
                    42, 43, 44, 45, 50, 51, 72, 90, 1, 281, 71, 74, 110, 111, 112, 79, 146, 170}},
  };
  // Counts entities over all drawings, not fields. It guards against the loop passing because
  // nothing was matched.
  int checked = 0;
  for (const char* rel : kMatchingTwins) {
    SCOPED_TRACE(rel);
    Pair p = ReadPair(rel);
    // The DWG side keeps anonymous blocks' entities, so any handle the twin offers can still be
    // found. Only the twin side leaves them out.
    auto dwg = EntitiesByHandle(p.dwg);
    for (const auto& [handle, want] : EntitiesByHandle(p.dxf, false)) {
      auto codes = compared.find(want->type);
      if (codes == compared.end()) continue;
      auto got = dwg.find(handle);
      // ASSERT_NE returns from the whole test, so an entity the DWG lacks stops the checks of
      // every later drawing too.
      ASSERT_NE(got, dwg.end()) << want->type << " " << model::FormatHandle(handle);
      for (int code : codes->second) {
        const model::Tag* w = want->Find(code);
        const model::Tag* g = got->second->Find(code);
        std::string where =
            want->type + " " + model::FormatHandle(handle) + " code " + std::to_string(code);
        if (!w) continue;  // a default the twin does not write
        // A field the twin writes must exist on the DWG side. The reverse is not checked.
        ASSERT_NE(g, nullptr) << where;
        // Some twins write six significant decimals only.
        if (w->type() == model::ValueType::Real)
          EXPECT_NEAR(g->AsReal(), w->AsReal(), 1e-6 * (1 + std::fabs(w->AsReal()))) << where;
        else if (model::IsIntegerType(w->type()))
          EXPECT_EQ(g->AsInt(), w->AsInt()) << where;
        else
          EXPECT_TRUE(model::EqualsNoCase(Stem(g->text), Stem(w->text)))
              << where << ": " << g->text << " vs " << w->text;
      }
      // An entity counts once its listed fields are compared. The counter grows even when one of
      // the EXPECTs has failed.
      ++checked;
    }
  }
  // The threshold applies to the sum over all drawings in kMatchingTwins.
  EXPECT_GT(checked, 50);  // the table holds at least that many simple entities
}

// Hides test::SameValue inside this namespace, so the table-records test below gets this rule. The
// mask applies to code 74 in every table and in extended data, not only to linetype dashes. For
// example, 12 and 4 agree, since 12 & 7 == 4.
bool SameValue(const model::Tag& g, const model::Tag& w) {
  // Dash flags: DXF before 2018 leaves out bit 8, the DWG keeps it.
  if (w.code == 74) return (g.AsInt() & 7) == (w.AsInt() & 7);
  // Every other code uses the shared rule: reals to 1e-9 of their size, integers exactly, and
  // texts regardless of case, which is TextCase::Ignore by default.
  return test::SameValue(g, w);
}

// Table records read field by field (views, viewports, dimension styles, text styles,
// linetypes with their dashes) hold the twin's values, record by record; so do their
// extended data.
TEST(DwgTwinTest, TableRecordsHaveTheTwinsFieldValues) {
  const std::vector<int> vport = {10, 20, 11, 21, 12, 22, 13, 23, 14, 24, 15,  25,  16,  26,
                                  36, 17, 27, 37, 40, 41, 42, 43, 44, 50, 51,  71,  72,  73,
                                  74, 75, 76, 77, 78, 65, 110, 111, 112, 79, 146, 60, 61};
  const std::vector<int> view = {40, 41, 10, 20, 11, 21, 31, 12, 22, 32, 42,
                                 43, 44, 50, 71, 72, 110, 111, 112, 79, 146};
  const std::vector<int> dimstyle = {3,   4,   40,  41,  42,  43,  44,  45,  46,  47,  48,
                                     140, 141, 142, 143, 144, 145, 146, 147, 71,  72,  73,
                                     74,  77,  78,  170, 171, 172, 173, 176, 177, 178, 271,
                                     272, 273, 274, 275, 277, 278, 280, 287, 371, 372, 340};
  // Dash fields in record order: every dash of every linetype.
  const std::vector<int> ltype = {3, 72, 73, 40, 49, 74, 75, 46, 50, 44, 45, 9, 340};
  const std::vector<int> style = {40, 41, 50, 71, 42, 3, 4};
  // The codes field refers to the vectors above, which live until the test ends. Each case rereads
  // its pair, even when the same file serves several tables.
  struct Case {
    const char* file;
    const char* table;
    const std::vector<int>& codes;
  };
  const Case cases[] = {
      {"acadsharp-samples/dwg/sample_AC1015.dwg", "VPORT", vport},
      {"acadsharp-samples/dwg/sample_AC1024.dwg", "VPORT", vport},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", "VPORT", vport},
      {"acadsharp-samples/dwg/sample_AC1015.dwg", "VIEW", view},
      {"acadsharp-samples/dwg/sample_AC1024.dwg", "VIEW", view},
      {"libredwg/dwg/example_r14.dwg", "DIMSTYLE", dimstyle},
      {"acadsharp-samples/dwg/sample_AC1015.dwg", "DIMSTYLE", dimstyle},
      {"acadsharp-samples/dwg/sample_AC1015.dwg", "LTYPE", ltype},
      {"acadsharp-samples/dwg/sample_AC1018.dwg", "LTYPE", ltype},
      {"acadsharp-samples/dwg/sample_AC1021.dwg", "LTYPE", ltype},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", "LTYPE", ltype},
      {"acadsharp-samples/dwg/sample_AC1015.dwg", "STYLE", style},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", "STYLE", style},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.table);
    Pair p = ReadPair(c.file);
    const model::Table* got = p.dwg.FindTable(c.table);
    const model::Table* want = p.dxf.FindTable(c.table);
    // Both lookups must succeed before the dereferences that follow.
    ASSERT_NE(want, nullptr);
    ASSERT_NE(got, nullptr);
    // An empty twin table would let the loop pass with nothing compared.
    ASSERT_FALSE(want->entries.empty());
    for (const model::Object& w : want->entries) {
      std::string name = w.Text(2);
      // By handle (shape files all have an empty name), else by name: some twins were saved
      // under other handles.
      const model::Object* g = nullptr;
      // The first loop needs both the handle and the name to match. If several entries match, the
      // last one wins.
      for (const model::Object& e : got->entries)
        if (e.handle == w.handle && model::EqualsNoCase(e.Text(2), name)) g = &e;
      // Runs only as a fallback: once g is set, !g is false, so the first entry whose name matches
      // is the one kept.
      for (const model::Object& e : got->entries)
        if (!g && model::EqualsNoCase(e.Text(2), name)) g = &e;
      ASSERT_NE(g, nullptr) << name;
      // Values per code in record order (the k-th 49 of one is the k-th 49 of the other).
      auto fields = [&](const model::Object& o) {
        // Only tags before the extended data count. They are grouped per code in record order, and
        // codes outside c.codes are dropped.
        std::map<int, std::vector<model::Tag>> out;
        for (size_t i = 0; i < o.XDataBegin(); ++i)
          if (std::find(c.codes.begin(), c.codes.end(), o.tags[i].code) != c.codes.end())
            out[o.tags[i].code].push_back(o.tags[i]);
        return out;
      };
      auto gf = fields(*g), wf = fields(w);
      // Only codes the twin holds are looked at. gf[code] makes an empty vector when the DWG
      // record lacks the code, so the missing field shows up as a size of 0 against n.
      for (const auto& [code, values] : wf) {
        // A field the twin leaves out (a default) is not compared.
        ASSERT_EQ(gf[code].size(), values.size()) << name << " code " << code;
        for (size_t i = 0; i < values.size(); ++i)
          EXPECT_TRUE(SameValue(gf[code][i], values[i]))
              << name << " code " << code << ": " << gf[code][i].text << gf[code][i].real
              << " vs " << values[i].text << values[i].real;
      }
      // Extended data runs from XDataBegin to the end. It is compared as a whole, tag by tag in
      // order, with no filtering by code.
      std::vector<model::Tag> gx(g->tags.begin() + static_cast<std::ptrdiff_t>(g->XDataBegin()),
                                 g->tags.end());
      std::vector<model::Tag> wx(w.tags.begin() + static_cast<std::ptrdiff_t>(w.XDataBegin()),
                                 w.tags.end());
      // A size mismatch stops this record's checks before indexing, and ends the test as well.
      ASSERT_EQ(gx.size(), wx.size()) << name << " extended data";
      for (size_t i = 0; i < wx.size(); ++i)
        EXPECT_TRUE(SameValue(gx[i], wx[i])) << name << " extended data " << wx[i].code;
    }
  }
}

// Header variables the twins agree on (extents are left out: a save may regenerate them).
TEST(DwgTwinTest, HeaderVariablesOfTheTwin) {
  for (const char* rel : kMatchingTwins) {
    SCOPED_TRACE(rel);
    Pair p = ReadPair(rel);
    for (const char* name :
         {"$LTSCALE", "$TEXTSIZE", "$TILEMODE", "$INSBASE", "$LIMMIN", "$LIMMAX", "$PLIMMAX",
          "$LUNITS", "$AUNITS", "$CLAYER", "$TEXTSTYLE", "$CELTYPE", "$DIMSTYLE"}) {
      // Each name is looked up in both headers. The twin decides whether the variable is checked
      // at all.
      const model::HeaderVariable* want = p.dxf.FindHeader(name);
      const model::HeaderVariable* got = p.dwg.FindHeader(name);
      if (!want) continue;
      ASSERT_NE(got, nullptr) << name;
      // Values are matched position by position, so both sides must hold the same number of tags.
      ASSERT_EQ(got->values.size(), want->values.size()) << name;
      for (size_t i = 0; i < want->values.size(); ++i) {
        const model::Tag& w = want->values[i];
        const model::Tag& g = got->values[i];
        // Texts compare regardless of case. Everything else, integers included, goes through
        // AsReal with a relative tolerance of 1e-9, so an integer 2 must read back as 2.
        if (model::IsTextType(w.type()))
          EXPECT_TRUE(model::EqualsNoCase(g.text, w.text)) << name << ": " << g.text;
        else
          EXPECT_NEAR(g.AsReal(), w.AsReal(), 1e-9 * (1 + std::fabs(w.AsReal()))) << name;
      }
    }
  }
}

}  // namespace
}  // namespace vz::engine::dwg
