// MULTILEADER read from DWG holds, tag by tag, what the DXF twin of the same drawing holds
// (context data, leader roots and lines, content, overrides); written as DWG 2000/2004 it
// reads back with the same tags; and older DXF releases get the fields they hold.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "dwg_files.h"
#include "twin_tags.h"
#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/kinds/multileader_fields.h"

namespace vz::engine::dwg {
namespace {

using test::SameValue;

using model::Object;
using model::Tag;

std::unordered_map<uint64_t, const Object*> MultiLeaders(const model::Database& db) {
  std::unordered_map<uint64_t, const Object*> m;
  for (const auto& b : db.blocks)
    for (const auto& e : b.entities)
      if (e.type == "MULTILEADER") m[e.handle] = &e;
  for (const auto& e : db.entities)
    if (e.type == "MULTILEADER") m[e.handle] = &e;
  return m;
}

// The tags after the AcDbMLeader marker, up to the extended data.
std::vector<Tag> Own(const Object& o) {
  std::vector<Tag> out;
  bool in = false;
  for (size_t i = 0; i < o.XDataBegin(); ++i) {
    if (in) out.push_back(o.tags[i]);
    if (o.tags[i].code == 100 && o.tags[i].text == "AcDbMLeader") in = true;
  }
  return out;
}


std::string Show(const Tag& t) {
  return std::to_string(t.code) + "=" +
         (t.type() == model::ValueType::Real      ? std::to_string(t.real)
          : model::IsIntegerType(t.type())        ? std::to_string(t.integer)
                                                  : t.text);
}

// A leader line's own properties (from R2010) are written to DXF by the program that made
// the twins only in part; the DWG always holds all of them. Those tags are compared where the
// twin has them.
bool LineProperty(int code) {
  return code == 170 || code == 92 || code == 340 || code == 171 || code == 40 || code == 341 ||
         code == 93;
}

// A file before R2004 holds a colour as an index only: where the twin (saved by a newer
// program) has a true colour, the file has the index nearest to it.
bool IndexForTrueColour(const Tag& g, const Tag& w, bool index_only) {
  const auto method = [](const Tag& t) { return static_cast<uint32_t>(t.AsInt()) >> 24; };
  return index_only && g.code == w.code && (w.code >= 90 && w.code <= 93) && method(w) == 0xC2 &&
         method(g) == 0xC3;
}

// Compares `got` with the twin's `want`, tag by tag; inside a LEADER_LINE{ group a line
// property the twin leaves out is passed over.
void ExpectSameTags(const std::vector<Tag>& got, const std::vector<Tag>& want,
                    const std::string& where, bool index_only) {
  size_t g = 0, w = 0;
  bool in_line = false;
  while (g < got.size() && w < want.size()) {
    const Tag& a = got[g];
    const Tag& b = want[w];
    if (b.code == 304 && b.text == "LEADER_LINE{") in_line = true;
    if (SameValue(a, b) || IndexForTrueColour(a, b, index_only)) {
      if (b.code == 305) in_line = false;
      ++g;
      ++w;
      continue;
    }
    if (in_line && LineProperty(a.code)) {
      ++g;
      continue;
    }
    ADD_FAILURE() << where << ": tag " << g << " is " << Show(a) << ", the twin's " << w
                  << " is " << Show(b);
    return;
  }
  while (g < got.size() && LineProperty(got[g].code)) ++g;
  EXPECT_EQ(g, got.size()) << where << ": more tags than the twin, from " << Show(got[g]);
  EXPECT_EQ(w, want.size()) << where << ": the twin has more, from " << Show(want[w]);
}

struct TwinCase {
  const char* dwg;
  const char* dxf;
};

const TwinCase kTwins[] = {
    {"libredwg/dwg/2000/Leader.dwg", "libredwg/dxf/2000/Leader.dxf"},
    {"libredwg/dwg/2004/Leader.dwg", "libredwg/dxf/2004/Leader.dxf"},
    {"libredwg/dwg/2007/Leader.dwg", "libredwg/dxf/2007/Leader.dxf"},
    {"libredwg/dwg/2010/Leader.dwg", "libredwg/dxf/2010/Leader.dxf"},
    {"libredwg/dwg/2013/Leader.dwg", "libredwg/dxf/2013/Leader.dxf"},
    {"libredwg/dwg/2018/Leader.dwg", "libredwg/dxf/2018/Leader.dxf"},
    {"libredwg/dwg/example_2000.dwg", "libredwg/dxf/example_2000.dxf"},
    {"libredwg/dwg/example_2010.dwg", "libredwg/dxf/example_2010.dxf"},
    {"acadsharp-samples/dwg/sample_AC1015.dwg", "acadsharp-samples/dxf/sample_AC1015_ascii.dxf"},
    {"acadsharp-samples/dwg/sample_AC1018.dwg", "acadsharp-samples/dxf/sample_AC1018_ascii.dxf"},
    {"acadsharp-samples/dwg/sample_AC1021.dwg", "acadsharp-samples/dxf/sample_AC1021_ascii.dxf"},
    {"acadsharp-samples/dwg/sample_AC1024.dwg", "acadsharp-samples/dxf/sample_AC1024_ascii.dxf"},
    {"acadsharp-samples/dwg/sample_AC1027.dwg", "acadsharp-samples/dxf/sample_AC1027_ascii.dxf"},
    {"acadsharp-samples/dwg/sample_AC1032.dwg", "acadsharp-samples/dxf/sample_AC1032_ascii.dxf"},
};

model::Database ReadDwg(const std::string& rel) {
  return ReadDwgDatabase(test::ReadFile(test::CorpusDir() + rel), rel, false).database;
}

TEST(MultiLeader, HoldsTheTwinsTags) {
  for (const TwinCase& c : kTwins) {
    SCOPED_TRACE(c.dwg);
    const model::Database dwg = ReadDwg(c.dwg);
    const model::Database dxf =
        dxf::ReadDxf(dxf::ReadFileBytes(test::CorpusDir() + c.dxf), c.dxf, {}).database;
    const auto got = MultiLeaders(dwg);
    const auto want = MultiLeaders(dxf);
    ASSERT_FALSE(want.empty()) << "the twin holds no MULTILEADER";
    for (const auto& [handle, w] : want) {
      const std::string where = model::FormatHandle(handle);
      auto it = got.find(handle);
      ASSERT_NE(it, got.end()) << where << " not read";
      EXPECT_EQ(it->second->kept, nullptr) << where << " is kept as data";
      ExpectSameTags(Own(*it->second), Own(*w), where, dwg.release < model::Release::R2004);
    }
  }
}

// Written as DWG of the release it was read from (2000 and 2004 hold multileaders as their
// files do), every multileader reads back decoded with the same tags: read from DWG, and read
// from DXF (the tags in the order a DXF writer gives them).
TEST(MultiLeader, WrittenAsDwgReadsBackTheSame) {
  for (const char* file :
       {"libredwg/dwg/2000/Leader.dwg", "acadsharp-samples/dwg/sample_AC1015.dwg",
        "libredwg/dwg/2004/Leader.dwg", "acadsharp-samples/dwg/sample_AC1018.dwg",
        "libredwg/dxf/2000/Leader.dxf", "acadsharp-samples/dxf/sample_AC1018_ascii.dxf"}) {
    SCOPED_TRACE(file);
    const std::string name = file;
    const model::Database first =
        name.ends_with(".dxf")
            ? dxf::ReadDxf(dxf::ReadFileBytes(test::CorpusDir() + name), name, {}).database
            : ReadDwg(file);
    const DwgWriteResult written = WriteDwg(first, first.release);
    EXPECT_EQ(written.left_out.count("MULTILEADER"), 0u);
    const DwgReadResult second = ReadDwgDatabase(written.bytes, "written", false);
    EXPECT_EQ(second.damaged, 0);
    const auto before = MultiLeaders(first);
    const auto after = MultiLeaders(second.database);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [handle, b] : before) {
      const std::string where = model::FormatHandle(handle);
      auto it = after.find(handle);
      ASSERT_NE(it, after.end()) << where;
      EXPECT_EQ(it->second->kept, nullptr) << where;
      ExpectSameTags(Own(*it->second), Own(*b), where, false);
    }
  }
}

// Older DXF releases get the fields they hold: a 2018 multileader written as DXF 2007 keeps
// its leaders and content and loses the fields of 2010 on (version, the leader lines' own
// properties, attachment directions, extension to the text), the nesting whole.
TEST(MultiLeader, OlderDxfReleasesGetTheFieldsTheyHold) {
  const model::Database db = ReadDwg("libredwg/dwg/2018/Leader.dwg");
  const auto all = MultiLeaders(db);
  ASSERT_EQ(all.size(), 1u);
  const Object& o = *all.begin()->second;
  struct Case {
    model::Release release;
    std::vector<int> absent;
  };
  const Case cases[] = {
      {model::Release::R2018, {}},
      {model::Release::R2010, {295}},
      {model::Release::R2007, {270, 271, 272, 273, 295}},
      {model::Release::R2000, {270, 271, 272, 273, 295}},
  };
  const std::vector<Tag> full = Own(o);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.release));
    const auto older = MultiLeaderForRelease(o, c.release);
    ASSERT_TRUE(older.has_value());
    const std::vector<Tag> tags = Own(*older);
    int opened = 0, closed = 0, line_props = 0;
    bool in_line = false, in_context = false;
    for (const Tag& t : tags) {
      if (t.code == 300) in_context = true;
      if (t.code == 301) in_context = false;
      // (295 in the context data is the text's word break, in every release.)
      for (int code : c.absent) {
        if (in_context && code == 295) continue;
        EXPECT_NE(t.code, code) << "code " << code << " kept";
      }
      if (t.code == 304 && t.text == "LEADER_LINE{") in_line = true;
      if (t.code == 305) in_line = false;
      if (in_line && LineProperty(t.code)) ++line_props;
      if (t.text.size() > 1 && t.text.back() == '{') ++opened;
      if (t.text == "}") ++closed;
    }
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(line_props > 0, c.release >= model::Release::R2010);
    if (c.release == model::Release::R2018) ExpectSameTags(tags, full, "2018", false);
    // The leaders and the content are those of the full record.
    const MultiLeaderFields a = ParseMultiLeaderTags(tags, 0, tags.size());
    const MultiLeaderFields b = ParseMultiLeaderTags(full, 0, full.size());
    ASSERT_EQ(a.context.roots.size(), b.context.roots.size());
    EXPECT_EQ(a.context.roots[0].lines[0].points.size(), b.context.roots[0].lines[0].points.size());
    EXPECT_EQ(a.context.text, b.context.text);
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.justification, b.justification);
  }
}

}  // namespace
}  // namespace vz::engine::dwg
