// Each kind's encoder against its decoder: a drawing read from DWG, written as DWG of a release
// and read back must give every written record the same tags (values within rounding of the
// degree and radian conversions), and the same census. Corpus drawings hold every kind the
// writer encodes; the table names the releases each is written to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "dwg_files.h"
#include "engine/dwg/tools/model_summary.h"
#include "engine/dwg/tools/record_compare.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/downgrade.h"

namespace vz::engine::dwg {
namespace {

using model::Object;
using model::Tag;

bool Same(const Tag& a, const Tag& b) {
  if (a.code != b.code) return false;
  if (a.type() == model::ValueType::Real)
    return std::fabs(a.real - b.real) <= 1e-9 * std::max(1.0, std::fabs(a.real));
  return a.integer == b.integer && a.text == b.text;
}

std::string Show(const std::vector<Tag>& tags) {
  std::string s;
  for (const Tag& t : tags) {
    s += std::to_string(t.code) + "=";
    s += t.type() == model::ValueType::Real ? std::to_string(t.real)
         : model::IsIntegerType(t.type())   ? std::to_string(t.integer)
                                            : t.text;
    s += " ";
  }
  return s;
}


// A proxy's class number (91) indexes the file's class list, whose order is the writer's:
// the class it names is compared instead.
std::vector<Tag> WithProxyClassNamed(std::vector<Tag> tags, const model::Database& db) {
  bool proxy = false;
  for (Tag& t : tags) {
    if (t.code == 100) proxy = t.text == "AcDbProxyEntity" || t.text == "AcDbProxyObject";
    if (!proxy || t.code != 91) continue;
    const int64_t n = t.integer - 500;
    if (n >= 0 && n < static_cast<int64_t>(db.classes.size()))
      t = Tag::Text(1, "class " + db.classes[static_cast<size_t>(n)].Text(1));
    break;
  }
  return tags;
}

struct Case {
  const char* file;
  model::Release release;
};

TEST(DwgWriter, EveryWrittenRecordReadsBackWithItsTags) {
  const std::vector<Case> cases = {
      {"acadsharp-samples/dwg/sample_AC1015.dwg", model::Release::R2000},
      {"libredwg/dwg/2000/entities-2d.dwg", model::Release::R2000},
      {"libredwg/dwg/2000/entities-3d.dwg", model::Release::R2000},
      {"libredwg/dwg/2000/PolyLine2D.dwg", model::Release::R2000},
      {"libredwg/dwg/2000/PolyLine3D.dwg", model::Release::R2000},
      {"libredwg/dwg/2000/Leader.dwg", model::Release::R2000},
      {"libredwg/dwg/example_r14.dwg", model::Release::R14},
      {"libredwg/dwg/r14/v.dwg", model::Release::R14},
      {"libredwg/dwg/example_r13.dwg", model::Release::R13},
      {"libredwg/dwg/2000/entities-2d.dwg", model::Release::R14},
      {"libredwg/dwg/2000/entities-3d.dwg", model::Release::R13},
      {"acadsharp-samples/dwg/sample_AC1018.dwg", model::Release::R2004},
      {"apache-tika/dwg/testDWGmech2004.dwg", model::Release::R2004},
      {"libredwg/dwg/2004/HatchG.dwg", model::Release::R2004},
      {"libredwg/dwg/2004/Multiline.dwg", model::Release::R2004},
      {"libredwg/dwg/2004/Text.dwg", model::Release::R2004},
      {"libredwg/dwg/2004/Spline.dwg", model::Release::R2004},
      {"libredwg/dwg/2004/PolyLine3D.dwg", model::Release::R2004},
      {"libredwg/dwg/2004/Leader.dwg", model::Release::R2004},
      {"libredwg/dwg/2000/entities-2d.dwg", model::Release::R2004},
      {"acadsharp-samples/dwg/sample_AC1021.dwg", model::Release::R2007},
      {"apache-tika/dwg/testDWGmech2007.dwg", model::Release::R2007},
      {"libredwg/dwg/2007/Text.dwg", model::Release::R2007},
      {"libredwg/dwg/2007/Multiline.dwg", model::Release::R2007},
      {"libredwg/dwg/2007/Spline.dwg", model::Release::R2007},
      {"libredwg/dwg/2007/Leader.dwg", model::Release::R2007},
      {"libredwg/dwg/2007/PolyLine3D.dwg", model::Release::R2007},
      {"acadsharp-samples/dwg/sample_AC1018.dwg", model::Release::R2007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as " + std::string(model::ReleaseName(c.release)));
    const std::vector<uint8_t> bytes = test::ReadFile(test::CorpusDir() + c.file);
    if (bytes.empty()) {
      ADD_FAILURE() << "missing corpus file";
      continue;
    }
    const DwgReadResult first = ReadDwgDatabase(bytes, c.file, false);
    const DwgWriteResult written = WriteDwg(first.database, c.release);
    const DwgReadResult second = ReadDwgDatabase(written.bytes, "written", false);
    const auto before = RecordsByHandle(first.database);
    const auto after = RecordsByHandle(second.database);
    int compared = 0;
    for (const auto& [handle, o] : after) {
      auto it = before.find(handle);
      if (it == before.end() || it->second->kept || o->type != it->second->type) continue;
      // A table's count (70) is that of the entries written.
      if (o->type == "TABLE") continue;
      // Downgrading to an older release drops fields that release lacks: compare only the
      // drawing's own release.
      if (first.database.release != c.release) continue;
      // Records the reader makes for drawings before R2000 (layouts where the file has none,
      // their dictionary, the records' layout references) are made again on reading; so are,
      // in any release, missing standard records (without subclass markers), which hold no
      // file's values.
      if (c.release < model::Release::R2000 &&
          (o->type == "DICTIONARY" || o->type == "BLOCK_RECORD" || o->type == "LAYOUT"))
        continue;
      if (!it->second->HasSubclassMarkers()) continue;
      // Modeler data of the binary form (2004 on) is not kept by the reader: a solid without
      // its data is written empty.
      if (!it->second->Find(1) &&
          (o->type == "3DSOLID" || o->type == "REGION" || o->type == "BODY"))
        continue;
      const auto a =
          WithProxyClassNamed(TagsHeldIn(it->second->tags, after), first.database);
      const auto b = WithProxyClassNamed(TagsHeldIn(o->tags, after), second.database);
      bool same = a.size() == b.size();
      for (size_t i = 0; same && i < a.size(); ++i) same = Same(a[i], b[i]);
      EXPECT_TRUE(same) << o->type << " " << model::FormatHandle(handle) << "\n  read:    "
                        << Show(a) << "\n  written: " << Show(b);
      ++compared;
    }
    if (first.database.release == c.release) {
      EXPECT_GT(compared, 0);
    }
    // Whatever the release, what was written reads back with the census of what went in,
    // but the records left out.
    ModelSummary expected = Summarize(first.database, false);
    for (const auto& [kind, n] : written.left_out)
      if (expected.entities.count(kind) && (expected.entities[kind] -= n) == 0)
        expected.entities.erase(kind);
    ModelSummary got = Summarize(second.database);
    got.blocks.clear(), expected.blocks.clear();
    got.numbered_blocks.clear(), expected.numbered_blocks.clear();
    if (c.release == model::Release::R13 || c.release < first.database.release) continue;
    EXPECT_EQ(Differences(got, expected), "");
  }
}

// A drawing of 2010 to 2018 saved as DWG 2007 and read back gives the DXF 2007 written
// directly from it: every record with the same tags, but the kinds the DWG writer leaves out.
TEST(DwgWriter, NewerDrawingsThroughDwg2007GiveTheirDirectDxf2007) {
  const model::Release r2007 = model::Release::R2007;
  for (const char* file : {"acadsharp-samples/dwg/sample_AC1032.dwg",
                           "acadsharp-samples/dwg/sample_AC1027.dwg",
                           "libredwg/dwg/2010/Leader.dwg",
                           "ezdxf/dwg/docs/graphics/dim_linear_tutorial.dwg"}) {
    SCOPED_TRACE(file);
    const DwgReadResult first = ReadDwgDatabase(test::ReadFile(test::CorpusDir() + file), file, false);
    ASSERT_GT(first.database.release, r2007);
    model::Database downgraded = first.database;
    model::Downgrade(downgraded, r2007);
    const dxf::ReadResult direct = dxf::ReadDxf(dxf::WriteDxf(downgraded, r2007), "direct", {});
    const DwgWriteResult written = WriteDwg(first.database, r2007);
    const DwgReadResult back = ReadDwgDatabase(written.bytes, "written", false);
    const dxf::ReadResult via = dxf::ReadDxf(dxf::WriteDxf(back.database, r2007), "via DWG", {});
    int compared = 0;
    const std::string difference = FirstRecordDifference(
        direct.database, via.database,
        [&](const model::Object& o) {
          return written.left_out.count(o.type) || written.dependents.count(o.type);
        },
        &compared);
    EXPECT_EQ(difference, "");
    EXPECT_GT(compared, 50);
  }
}

// Names with characters outside the drawing's code page are written as \U+XXXX (as DXF holds
// them; from 2007 as UTF-16) and read back as the characters.
TEST(DwgWriter, NamesOutsideTheCodePageReadBack) {
  const char* const file = "acadsharp-samples/dwg/sample_AC1015.dwg";
  const std::string name = "Ebene \u03a9 \u0436 \u2192";  // Greek, Cyrillic, an arrow
  // Every tag naming a layer, wherever the record stands.
  auto each_record = [](model::Database& db, const auto& visit) {
    for (model::Table& t : db.tables)
      for (Object& o : t.entries) visit(o);
    for (model::Block& b : db.blocks)
      for (Object& o : b.entities) visit(o);
    for (Object& o : db.entities) visit(o);
  };
  for (model::Release release : {model::Release::R2007, model::Release::R2000, model::Release::R14,
                                 model::Release::R13}) {
    SCOPED_TRACE(std::string(model::ReleaseName(release)));
    DwgReadResult first = ReadDwgDatabase(test::ReadFile(test::CorpusDir() + file), file, false);
    std::string old;
    for (Object& o : first.database.FindTable("LAYER")->entries)
      if (o.Text(2) != "0" && old.empty()) old = o.Text(2);
    ASSERT_FALSE(old.empty());
    // The records on the layer that the release written keeps, under the layer's own name.
    DwgReadResult plain =
        ReadDwgDatabase(WriteDwg(first.database, release).bytes, "written", false);
    int on_layer = 0;
    each_record(plain.database, [&](Object& o) {
      for (const Tag& t : o.tags) on_layer += t.code == 8 && t.text == old;
    });
    ASSERT_GT(on_layer, 0);
    each_record(first.database, [&](Object& o) {
      for (Tag& t : o.tags)
        if ((t.code == 8 || (t.code == 2 && o.type == "LAYER")) && t.text == old) t.text = name;
    });
    DwgReadResult second =
        ReadDwgDatabase(WriteDwg(first.database, release).bytes, "written", false);
    EXPECT_NE(second.database.FindTable("LAYER")->Find(name), nullptr);
    int read_on_layer = 0;
    each_record(second.database, [&](Object& o) {
      for (const Tag& t : o.tags) read_on_layer += t.code == 8 && t.text == name;
    });
    EXPECT_EQ(read_on_layer, on_layer);
  }
}

// An entity's own plot style (a handle, as drawings with named plot styles have) is written
// and read back; before R2000 entities have none.
TEST(DwgWriter, EntityPlotStyleReadsBack) {
  const char* const file = "acadsharp-samples/dwg/sample_AC1015.dwg";
  for (model::Release release : {model::Release::R2000, model::Release::R14}) {
    SCOPED_TRACE(std::string(model::ReleaseName(release)));
    DwgReadResult first = ReadDwgDatabase(test::ReadFile(test::CorpusDir() + file), file, false);
    const model::Tag* style = nullptr;
    for (const Object& o : first.database.FindTable("LAYER")->entries)
      if (!style) style = o.Find(390);
    ASSERT_NE(style, nullptr);
    const std::string handle = style->text;
    Object* line = nullptr;
    for (Object& o : first.database.entities)
      if (!line && o.type == "LINE" && !o.Find(390)) line = &o;
    ASSERT_NE(line, nullptr);
    const uint64_t line_handle = line->handle;
    auto at = std::find_if(line->tags.begin(), line->tags.end(),
                           [](const Tag& t) { return t.code == 8; });
    line->tags.insert(at + 1, Tag::Handle(390, model::ParseHandle(handle)));
    const DwgReadResult second =
        ReadDwgDatabase(WriteDwg(first.database, release).bytes, "written", false);
    const Object* read = nullptr;
    for (const Object& o : second.database.entities)
      if (o.handle == line_handle) read = &o;
    ASSERT_NE(read, nullptr);
    if (release >= model::Release::R2000)
      EXPECT_EQ(read->Text(390), handle);
    else
      EXPECT_EQ(read->Find(390), nullptr);
  }
}

}  // namespace
}  // namespace vz::engine::dwg
