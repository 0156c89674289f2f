// Dimension styles that set nothing: the style the reader adds when a drawing lacks "Standard",
// and a style that holds only its name and flags (as DXF files hold a style keeping every
// default), written as DWG, carry the defaults of the dimension variables, not zeros.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dwg/tools/record_compare.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/dimstyle_defaults.h"
#include "engine/model/header_vars.h"
#include "engine/model/structure.h"

namespace vz::engine::dwg {
namespace {

using model::Release;

struct Expected {
  int code;
  double value;
  Release first;  // the first release whose DWG records hold the field
};

// A scale or text height of 0 makes a broken style; so do 0 decimals and a 0 fit.
const std::vector<Expected> kDefaults = {
    {40, 1, Release::R13},     {41, 0.18, Release::R13},   {42, 0.0625, Release::R13},
    {43, 0.38, Release::R13},  {44, 0.18, Release::R13},   {140, 0.18, Release::R13},
    {141, 0.09, Release::R13}, {143, 25.4, Release::R13},  {144, 1, Release::R13},
    {146, 1, Release::R13},    {147, 0.09, Release::R13},  {73, 1, Release::R13},
    {74, 1, Release::R13},     {171, 2, Release::R13},     {271, 4, Release::R13},
    {272, 4, Release::R13},    {273, 2, Release::R13},     {274, 2, Release::R13},
    {283, 1, Release::R13},    {287, 3, Release::R13},     {270, 2, Release::R13},
    {277, 2, Release::R2000},  {278, 46, Release::R2000},  {371, -2, Release::R2000},
    {372, -2, Release::R2000}, {49, 1, Release::R2007},    {50, 45, Release::R2007},
};

const model::Object& Standard(const model::Database& db) {
  for (const model::Table& t : db.tables)
    if (t.name == "DIMSTYLE")
      for (const model::Object& o : t.entries)
        if (o.Text(2) == "Standard") return o;
  throw std::runtime_error("no Standard dimension style");
}

void ExpectDefaults(const model::Object& style, Release release, bool every_field_held) {
  for (const Expected& e : kDefaults) {
    if (e.first > release || (release >= Release::R2000 && e.code == 270)) continue;
    SCOPED_TRACE("code " + std::to_string(e.code));
    const model::Tag* t = style.Find(e.code);
    if (!t) {
      EXPECT_FALSE(every_field_held);
      continue;
    }
    EXPECT_NEAR(t->AsReal(), e.value, 1e-9);
  }
}

TEST(DimStyleDefaults, TheStyleAddedToADrawingHoldsTheDefaults) {
  const model::Database db = model::NewDatabase();
  // Fields of R13/R14 records only are not among a new style's.
  for (const Expected& e : kDefaults) {
    if (e.code == 270) continue;
    SCOPED_TRACE("code " + std::to_string(e.code));
    ASSERT_NE(Standard(db).Find(e.code), nullptr);
    EXPECT_NEAR(Standard(db).Find(e.code)->AsReal(), e.value, 1e-9);
  }
}

TEST(DimStyleDefaults, AStyleOfNameAndFlagsIsWrittenAsDwgWithTheDefaults) {
  model::Database db = model::NewDatabase();
  db.FindTable("DIMSTYLE")->Find("Standard")->tags = {model::Tag::Text(2, "Standard"), model::Tag::Int(70, 0)};
  for (Release release : {Release::R13, Release::R14, Release::R2000, Release::R2004,
                          Release::R2007}) {
    SCOPED_TRACE(std::string(model::ReleaseName(release)));
    const DwgReadResult back = ReadDwgDatabase(WriteDwg(db, release).bytes, "written", false);
    ExpectDefaults(Standard(back.database), release, true);
  }
}

// The header's dimension variables are its current style's: a drawing that names Standard
// (or no style) and lacks it gets them in the added style, the defaults for the rest.
TEST(DimStyleDefaults, TheAddedStyleTakesTheHeadersValues) {
  const std::string dxf =
      "  0\nSECTION\n  2\nHEADER\n  9\n$DIMTXT\n 40\n5.0\n  9\n$DIMASZ\n 40\n0.5\n"
      "  0\nENDSEC\n  0\nEOF\n";
  const model::Database db = dxf::ReadDxf(dxf, "header", {}).database;
  EXPECT_DOUBLE_EQ(Standard(db).Real(140), 5.0);
  EXPECT_DOUBLE_EQ(Standard(db).Real(41), 0.5);
  EXPECT_DOUBLE_EQ(Standard(db).Real(147), 0.09);
  const std::string other = "  0\nSECTION\n  2\nHEADER\n  9\n$DIMSTYLE\n  2\nISO\n"
                            "  9\n$DIMTXT\n 40\n5.0\n  0\nENDSEC\n  0\nEOF\n";
  EXPECT_DOUBLE_EQ(Standard(dxf::ReadDxf(other, "other", {}).database).Real(140), 0.18);
}

// The added style holds what the drawing's release has; every variable is a header variable
// the model knows (its release comes from there).
TEST(DimStyleDefaults, TheAddedStyleHoldsTheFieldsOfTheDrawingsRelease) {
  for (const model::DimVariable& v : model::DimVariables())
    EXPECT_NE(model::FindHeaderVar(v.header), nullptr) << v.header;
  struct Case {
    Release release;
    std::vector<int> held, not_held;
  };
  for (const Case& c : std::vector<Case>{
           {Release::R12, {40, 140, 147, 73, 171}, {271, 278, 371, 49, 50}},
           {Release::R14, {40, 140, 271, 283}, {278, 371, 49}},
           {Release::R2000, {40, 140, 271, 278, 371}, {49, 50, 90}},
           {Release::R2018, {40, 140, 271, 278, 371, 49, 50, 90}, {176, 5, 270}}}) {
    SCOPED_TRACE(std::string(model::ReleaseName(c.release)));
    model::Object style;
    style.tags = model::DefaultDimStyleTags("Standard", c.release);
    EXPECT_EQ(style.Text(2), "Standard");
    for (int code : c.held) EXPECT_NE(style.Find(code), nullptr) << code;
    for (int code : c.not_held) EXPECT_EQ(style.Find(code), nullptr) << code;
  }
}

// The added style, written as DWG 2007 and read back, gives the DXF 2007 record written
// directly.
TEST(DimStyleDefaults, TheAddedStyleThroughDwg2007IsItsDirectDxf) {
  model::Database db = model::NewDatabase();
  const Release r2007 = Release::R2007;
  const dxf::ReadResult direct = dxf::ReadDxf(dxf::WriteDxf(db, r2007), "direct", {});
  const DwgReadResult back = ReadDwgDatabase(WriteDwg(db, r2007).bytes, "written", false);
  const dxf::ReadResult via = dxf::ReadDxf(dxf::WriteDxf(back.database, r2007), "via", {});
  const auto held = RecordsByHandle(via.database);
  const auto a = TagsHeldIn(Standard(direct.database).tags, held);
  const auto b = TagsHeldIn(Standard(via.database).tags, held);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_TRUE(SameTag(a[i], b[i])) << "tag " << i << ": " << a[i].code << " vs " << b[i].code;
}

}  // namespace
}  // namespace vz::engine::dwg
