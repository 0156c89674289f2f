/*
 * Checks the shape font reader and interpreter on files built by ShxWriter. ReadShxFont parses
 * bytes into an ShxFont, InterpretShape turns one shape's codes into strokes and an end point, and
 * StrokeFontFromShx scales shapes into glyphs by the font's above height. Table cases cover line
 * and arc codes, subshapes in all three layouts, the information record, errors that carry the
 * file name and byte offset, and a bound on subshape fan-out. The last test writes fonts to a
 * temporary folder and plots a TEXT entity whose style names them, to show fonts are found on the
 * support path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "engine/render/fonts.h"
#include "engine/render/plotter.h"
#include "engine/render/recording_canvas.h"
#include "engine/render/shx_font.h"
#include "render_fixture.h"
#include "shx_fixture.h"

namespace vz::engine::render {
namespace {

using test::ShxInfo;
using test::ShxShapeDef;
using test::ShxWriter;
using Strokes = std::vector<std::vector<Pt>>;

// The file is named fixture.shx, the name error messages must start with.
ShxFont Shapes(std::vector<ShxShapeDef> shapes, ShxInfo info = {}) {
  return ReadShxFont(ShxWriter::Shapes(info, shapes), "fixture.shx");
}

::testing::AssertionResult SameStrokes(const Strokes& got, const Strokes& want) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " strokes, want " << want.size();
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i].size() != want[i].size())
      return ::testing::AssertionFailure()
             << "stroke " << i << " has " << got[i].size() << " points, want " << want[i].size();
    for (size_t k = 0; k < got[i].size(); ++k)
      if (std::abs(got[i][k].x - want[i][k].x) > 1e-9 ||
          std::abs(got[i][k].y - want[i][k].y) > 1e-9)
        return ::testing::AssertionFailure()
               << "stroke " << i << " point " << k << " is (" << got[i][k].x << ", "
               << got[i][k].y << "), want (" << want[i][k].x << ", " << want[i][k].y << ")";
  }
  return ::testing::AssertionSuccess();
}

struct LineCase {
  const char* name;
  std::vector<uint8_t> bytes;
  Strokes strokes;
  Pt end;
};

// Traced from the cases: a vector byte's high nibble is its length and its low nibble one of 16
// directions, 0 right and 4 up, so 0x14 then 0x20 reach (0,1) then (2,1). 0x21 is a half step
// between them, (2, 1). Code 4, 3 multiplies by 3 and 3, 2 divides by 2, so unit vectors give 3
// then 1.5. Code 6 returns to the pushed (0, 0) and starts a new stroke. Code 14 skips the next
// command with its operand bytes.
TEST(ShxFontTest, LineCodesGiveTheirStrokes) {
  // -2 as a byte, for the signed displacement operand.
  const uint8_t neg2 = static_cast<uint8_t>(-2);
  const LineCase cases[] = {
      {"vectors by length and direction", {0x14, 0x20}, {{{0, 0}, {0, 1}, {2, 1}}}, {2, 1}},
      {"directions between the axes are half steps", {0x21, 0x1B, 0x1E},
       {{{0, 0}, {2, 1}, {1.5, 0}, {2.5, -1}}}, {2.5, -1}},
      {"pen up and down", {0x10, 2, 0x10, 1, 0x14}, {{{0, 0}, {1, 0}}, {{2, 0}, {2, 1}}}, {2, 1}},
      {"scale up and down", {4, 3, 0x10, 3, 2, 0x10}, {{{0, 0}, {3, 0}, {4.5, 0}}}, {4.5, 0}},
      {"push and pop", {5, 0x14, 6, 0x10}, {{{0, 0}, {0, 1}}, {{0, 0}, {1, 0}}}, {1, 0}},
      {"one displacement", {8, 3, neg2}, {{{0, 0}, {3, -2}}}, {3, -2}},
      {"displacements up to (0, 0)", {9, 1, 1, 2, 0, 0, 0, 0x14},
       {{{0, 0}, {1, 1}, {3, 1}, {3, 2}}}, {3, 2}},
      {"bulge 0 is a line", {12, 2, 0, 0}, {{{0, 0}, {2, 0}}}, {2, 0}},
      {"vertical-only vector skipped", {14, 0x14, 0x10}, {{{0, 0}, {1, 0}}}, {1, 0}},
      {"vertical-only displacement skipped with its bytes", {14, 8, 5, 5, 0x10},
       {{{0, 0}, {1, 0}}}, {1, 0}},
      {"vertical-only pen up skipped", {14, 2, 0x10}, {{{0, 0}, {1, 0}}}, {1, 0}},
      {"pen up move only", {2, 0x30}, {}, {3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is shape 65 of a one-shape font.
    ShxFont f = Shapes({{65, c.bytes}});
    ShapeStrokes s = InterpretShape(f, 65);
    EXPECT_TRUE(SameStrokes(s.strokes, c.strokes));
    EXPECT_NEAR(s.end.x, c.end.x, 1e-9);
    EXPECT_NEAR(s.end.y, c.end.y, 1e-9);
  }
}

struct ArcCase {
  const char* name;
  std::vector<uint8_t> bytes;
  Pt center;
  double radius;
  Pt end;
  Box bounds;  // of the arc; its chords stay within kChordSag of it
};
// A chord of 1/32 circle on radius 3 sags 3 * (1 - cos(pi / 32)), about 0.0144.
constexpr double kChordSag = 0.015;  // radius 3, steps of 1/32 of a circle

Box BoxOf(double x0, double y0, double x1, double y1) {
  Box b;
  b.Add(Pt{x0, y0});
  b.Add(Pt{x1, y1});
  return b;
}

TEST(ShxFontTest, ArcCodesStayOnTheirCircles) {
  const double r2 = std::sqrt(2.0);
  const double deg = kPi / 180;
  // Fractional arc from 45 + 56/256 octants to 90 + 28/256 octants, radius 3.
  double fa0 = (45 + 56 * 45.0 / 256) * deg, fa1 = (90 + 28 * 45.0 / 256) * deg;
  // The centre is placed so the pen's start (0, 0) lies on the radius 3 circle at angle fa0.
  Pt fc{-3 * std::cos(fa0), -3 * std::sin(fa0)};
  // Byte 0x02 is start octant 0 over 2 octants, so radius 1 from angle 0 puts the centre at (-1,
  // 0) and the end at (-1, 1). -0x32 adds clockwise to start octant 3, so the start at 135 degrees
  // on radius 2 puts the centre at (sqrt 2, -sqrt 2). In the over-255 case code 3 divides by 100
  // and radius 1 * 256 + 44 = 300 gives 3, swept one octant to 45 degrees.
  const ArcCase cases[] = {
      {"octant arc counter-clockwise from octant 0 over 2", {10, 1, 0x02}, {-1, 0}, 1, {-1, 1},
       BoxOf(-1, 0, 0, 1)},
      {"octant arc clockwise from octant 3 over 2", {10, 2, static_cast<uint8_t>(-0x32)},
       {r2, -r2}, 2, {2 * r2, 0}, BoxOf(0, 0, 2 * r2, 2 - r2)},
      {"octant count 0 is a full circle", {10, 1, 0x40}, {1, 0}, 1, {0, 0}, BoxOf(0, -1, 2, 1)},
      {"fractional arc", {11, 56, 28, 0, 3, 0x12}, fc, 3,
       {fc.x + 3 * std::cos(fa1), fc.y + 3 * std::sin(fa1)},
       BoxOf(fc.x + 3 * std::cos(fa1), 0, 0, fc.y + 3)},
      {"fractional arc radius over 255", {3, 100, 11, 0, 0, 1, 44, 0x01}, {-3, 0}, 3,
       {-3 + 3 * std::cos(kPi / 4), 3 * std::sin(kPi / 4)},
       BoxOf(-3 + 3 * std::cos(kPi / 4), 0, 0, 3 * std::sin(kPi / 4))},
      {"bulge half circle below the chord", {12, 2, 0, 127}, {1, 0}, 1, {2, 0},
       BoxOf(0, -1, 2, 0)},
      {"bulge clockwise half circle above", {12, 2, 0, static_cast<uint8_t>(-127)}, {1, 0}, 1,
       {2, 0}, BoxOf(0, 0, 2, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShxFont f = Shapes({{65, c.bytes}});
    ShapeStrokes s = InterpretShape(f, 65);
    // The arc must be one stroke with every point within 1e-9 of the circle; the box checks the
    // sweep, allowing for chord sag at its extremes.
    ASSERT_EQ(s.strokes.size(), 1u);
    EXPECT_GT(s.strokes[0].size(), 2u) << "an arc is more than a chord";
    Box b;
    for (Pt p : s.strokes[0]) {
      EXPECT_NEAR(std::hypot(p.x - c.center.x, p.y - c.center.y), c.radius, 1e-9);
      b.Add(p);
    }
    EXPECT_NEAR(s.end.x, c.end.x, 1e-9);
    EXPECT_NEAR(s.end.y, c.end.y, 1e-9);
    EXPECT_NEAR(b.x0, c.bounds.x0, kChordSag);
    EXPECT_NEAR(b.y0, c.bounds.y0, kChordSag);
    EXPECT_NEAR(b.x1, c.bounds.x1, kChordSag);
    EXPECT_NEAR(b.y1, c.bounds.y1, kChordSag);
  }
}

TEST(ShxFontTest, PolyBulgesEndAtZeroDisplacement) {
  // A half circle below (2, 0), then a straight segment up; a vector after the (0, 0) ending.
  ShxFont f = Shapes({{65, {13, 2, 0, 127, 0, 2, 0, 0, 0, 0x10}}});
  ShapeStrokes s = InterpretShape(f, 65);
  ASSERT_EQ(s.strokes.size(), 1u);
  const auto& pts = s.strokes[0];
  // The last three points are the arc's end, the straight segment's end and the vector's end.
  EXPECT_NEAR(pts[pts.size() - 3].x, 2, 1e-9);
  EXPECT_NEAR(pts[pts.size() - 3].y, 0, 1e-9);
  EXPECT_NEAR(pts[pts.size() - 2].y, 2, 1e-9);
  EXPECT_NEAR(s.end.x, 3, 1e-9);
  EXPECT_NEAR(s.end.y, 2, 1e-9);
}

TEST(ShxFontTest, SubshapesInEachLayout) {
  // Shape 0x4E9C in a unifont draws shape 'A' by a two-byte reference, then goes up.
  std::vector<ShxShapeDef> uni = {{65, {0x10}}, {0x4E9C, {7, 0x00, 0x41, 0x14}}};
  ShxFont u = ReadShxFont(ShxWriter::Unifont({}, uni), "u.shx");
  EXPECT_EQ(u.kind, ShxFont::Kind::kUnifont);
  // Shape 65's move right continues in the caller's stroke, so the result is one stroke
  // (0,0)-(1,0)-(1,1).
  EXPECT_TRUE(SameStrokes(InterpretShape(u, 0x4E9C).strokes, {{{0, 0}, {1, 0}, {1, 1}}}));

  ShxFont plain = Shapes({{65, {0x10}}, {66, {7, 65, 0x14}}});
  EXPECT_TRUE(SameStrokes(InterpretShape(plain, 66).strokes, {{{0, 0}, {1, 0}, {1, 1}}}));

  // Big font: a one-byte reference and an escaped two-byte one.
  std::vector<ShxShapeDef> big = {{0x41, {0x10}},
                                  {0x8140, {0x14}},
                                  {0x889F, {7, 0x41, 7, 0, 0x81, 0x40}}};
  // Lead bytes come from the ranges 0x81-0x9F and 0xE0-0xFC, and 0xA0 lies between them. The
  // escaped reference 7, 0, 0x81, 0x40 names shape 0x8140.
  ShxFont b = ReadShxFont(ShxWriter::BigFont({}, {{0x81, 0x9F}, {0xE0, 0xFC}}, big), "b.shx");
  EXPECT_EQ(b.kind, ShxFont::Kind::kBigFont);
  EXPECT_TRUE(SameStrokes(InterpretShape(b, 0x889F).strokes, {{{0, 0}, {1, 0}, {1, 1}}}));
  ASSERT_EQ(b.escape_ranges.size(), 2u);
  EXPECT_TRUE(b.IsLeadByte(0x81));
  EXPECT_TRUE(b.IsLeadByte(0xFC));
  EXPECT_FALSE(b.IsLeadByte(0xA0));
  EXPECT_EQ(b.above, 10);
  EXPECT_EQ(b.shapes.size(), 3u) << "the unused index slot is no shape";

  // A reference to a missing shape draws nothing and goes on.
  ShxFont missing = Shapes({{66, {7, 99, 0x14}}});
  EXPECT_TRUE(SameStrokes(InterpretShape(missing, 66).strokes, {{{0, 0}, {0, 1}}}));
}

TEST(ShxFontTest, FontInformationAndGlyphScale) {
  // "Above" 10: a capital 10 units high is one cap height; the pen-up move is the advance.
  ShxInfo info{"fix", 10, 3, 0};
  std::vector<ShxShapeDef> shapes = {{'I', {0xA4, 2, 0x8C, 0x80}}, {' ', {2, 0x60}},
                                     {127, {0x10}}, {258, {0x14}}};
  // The same shapes in the shapes and unifont layouts must read back the same information.
  for (auto bytes : {ShxWriter::Shapes(info, shapes), ShxWriter::Unifont(info, shapes)}) {
    ShxFont f = ReadShxFont(bytes, "f.shx");
    EXPECT_EQ(f.name, "fix");
    EXPECT_EQ(f.above, 10);
    EXPECT_EQ(f.below, 3);
    ASSERT_TRUE(f.has_info);
    StrokeFont sf = StrokeFontFromShx(f);
    const StrokeGlyph* i = sf.Find('I');
    ASSERT_NE(i, nullptr);
    EXPECT_TRUE(SameStrokes(i->strokes, {{{0, 0}, {0, 1}}}));
    EXPECT_NEAR(i->advance, 0.8, 1e-12);
    EXPECT_NEAR(sf.Glyph(' ').advance, 0.6, 1e-12);
    // Only shapes-layout fonts map the old numbers 127 and 258 to 0xB0 and 0x2300; their one-unit
    // moves become 0.1.
    if (f.kind == ShxFont::Kind::kShapes) {
      // Degree from the old shape 127, diameter from shape 258.
      ASSERT_NE(sf.Find(0xB0), nullptr);
      EXPECT_NEAR(sf.Find(0xB0)->strokes[0][1].x, 0.1, 1e-12);
      ASSERT_NE(sf.Find(0x2300), nullptr);
      EXPECT_NEAR(sf.Find(0x2300)->strokes[0][1].y, 0.1, 1e-12);
    } else {
      EXPECT_EQ(sf.Find(0xB0), nullptr) << "unifonts are indexed by code point already";
    }
  }
}

struct ErrorCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* message;  // part of the error
};

TEST(ShxFontTest, BrokenShapesFailWithFileAndOffset) {
  // One more code-5 push than the position stack holds.
  std::vector<uint8_t> pushes(kMaxPositionStack + 1, 5);
  // Code 11 gets one operand byte of the five it takes. The pair 3, 0 divides by zero. Shape 65
  // calling 65 recurses until the nesting limit.
  const ErrorCase cases[] = {
      {"operand cut off by the end of the shape", {0x10, 11, 1}, "cut off"},
      {"zero scale factor", {0x10, 3, 0}, "scale factor 0"},
      {"scale past its range", {4, 255, 4, 255, 4, 255, 0x10}, "out of range"},
      {"pop from an empty stack", {0x10, 6}, "empty stack"},
      {"too many pushes", pushes, "position stack"},
      {"shape that draws itself", {0x10, 7, 65}, "nested deeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShxFont f = Shapes({{65, c.bytes}});
    try {
      InterpretShape(f, 65);
      ADD_FAILURE() << "no error";
    } catch (const ShxError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
      // rfind at position 0 checks that the message starts with the file name and offset.
      EXPECT_EQ(m.rfind("fixture.shx: offset ", 0), 0u) << m;
    }
  }
  // The offset is the code's own byte in the file.
  size_t first = ShxWriter::ShapesFirstShapeBytes(1, "fixture");
  try {
    InterpretShape(Shapes({{65, {0x10, 3, 0}}}), 65);
    ADD_FAILURE() << "no error";
  } catch (const ShxError& e) {
    EXPECT_NE(std::string(e.what()).find("offset " + std::to_string(first + 1) + ":"),
              std::string::npos)
        << e.what();
  }
}

TEST(ShxFontTest, FanOutOfSubshapesIsBounded) {
  // Each level draws the one below twice: 2^8 copies of 128 vectors pass the point limit.
  std::vector<ShxShapeDef> shapes;
  // Shape 1 is 128 vectors and shapes 2 to 9 each draw the one below twice, so shape 9 draws 2^8 =
  // 256 copies, 32768 vectors.
  shapes.push_back({1, std::vector<uint8_t>(128, 0x10)});
  for (uint32_t n = 2; n <= 9; ++n)
    shapes.push_back({n, {7, static_cast<uint8_t>(n - 1), 7, static_cast<uint8_t>(n - 1)}});
  ShxFont f = Shapes(shapes);
  try {
    InterpretShape(f, 9);
    ADD_FAILURE() << "no error";
  } catch (const ShxError& e) {
    EXPECT_NE(std::string(e.what()).find("more than"), std::string::npos) << e.what();
  }
  // Glyph tables leave out the broken glyph and keep the others.
  std::vector<std::string> problems;
  // Rather than throwing, it drops the glyph and records one message for it.
  StrokeFont sf = StrokeFontFromShx(f, &problems);
  EXPECT_EQ(sf.Find(9), nullptr);
  EXPECT_NE(sf.Find(1), nullptr);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("shape 9"), std::string::npos) << problems[0];
}

TEST(ShxFontTest, BrokenFilesFailWithFileAndOffset) {
  // A valid one-shape file that the cases below damage.
  std::vector<uint8_t> good = ShxWriter::Shapes({}, {{65, {0x10}}});
  auto cut = [](std::vector<uint8_t> v, size_t n) {
    v.resize(n);
    return v;
  };
  std::vector<uint8_t> bad_tag = good;
  bad_tag[ShxWriter::HeaderSize(shx::kShapesTag) - 6] = '9';  // "shapes 9.0"
  std::vector<uint8_t> big = ShxWriter::BigFont({}, {{0x81, 0x9F}}, {{0x8140, {0x10}}});
  std::vector<uint8_t> bad_range = big;
  // Six bytes past the header (entry size, slot count, range count) is the first range's first
  // lead byte; 0xA0 puts it past the last, 0x9F.
  bad_range[ShxWriter::HeaderSize(shx::kBigFontTag) + 6] = 0xA0;  // first lead > last
  std::vector<uint8_t> uni = ShxWriter::Unifont({}, {{65, {0x10}}});
  std::vector<uint8_t> uni_count = uni;
  // Byte 3 of the 32-bit count is its top byte, so 0x40 there adds 0x40000000 shapes.
  uni_count[ShxWriter::HeaderSize(shx::kUnifontTag) + 3] = 0x40;  // a billion shapes
  std::vector<uint8_t> no_nul = good;
  // Overwrites from the start of shape 65's name to the end, so the name has no NUL.
  for (size_t i = ShxWriter::ShapesFirstShapeBytes(1, "fixture") - 2; i < no_nul.size(); ++i)
    no_nul[i] = 'x';
  // Header + 8 stops inside the first index entry. size - 2 cuts into shape 65, the last
  // definition. The big font's header + 12 ends two bytes into its first slot. 33088 is 0x8140.
  const ErrorCase cases[] = {
      {"empty file", {}, "no header line"},
      {"text file", {'h', 'e', 'l', 'l', 'o', '\n'}, "no header line"},
      {"unknown layout", bad_tag, "names no known layout"},
      {"index cut off", cut(good, ShxWriter::HeaderSize(shx::kShapesTag) + 8), "shape index"},
      {"definition cut off", cut(good, good.size() - 2), "definition of shape 65"},
      {"name without NUL", no_nul, "NUL"},
      {"big font index cut off", cut(big, ShxWriter::HeaderSize(shx::kBigFontTag) + 12),
       "shape index"},
      {"big font escape range backwards", bad_range, "escape range"},
      {"big font offset past the end", cut(big, big.size() - 1), "definition of shape 33088"},
      {"unifont count past the file", uni_count, "does not fit"},
      {"unifont entry cut off", cut(uni, uni.size() - 1), "definition of shape 65"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadShxFont(c.bytes, "broken.shx");
      ADD_FAILURE() << "no error";
    } catch (const ShxError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
      EXPECT_EQ(m.rfind("broken.shx: offset ", 0), 0u) << m;
    }
  }
}

// A folder of its own, removed at the end of the test.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "vz_shx_XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  // Writes the bytes as they are, in binary mode; the stream closes at the end of the statement.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(path / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST(ShxFontTest, TextStylesDrawFontsFoundOnTheSupportPath) {
  using model::Tag;
  TempFolder fonts;
  // Main font: 'I' a bar one cap height tall, advance 0.8. Big font: a square for the
  // double-byte character 0x889F of code page 932.
  fonts.Write("FixFont.SHX", ShxWriter::Shapes({}, {{'I', {0xA4, 2, 0x8C, 0x80}}}));
  fonts.Write("fixbig.shx", ShxWriter::BigFont({}, {{0x81, 0x9F}, {0xE0, 0xFC}},
                                                {{0x889F, {0xA0, 0xA4, 0xA8, 0xAC, 2, 0xC0}}}));
  test::Drawing d;
  // With code page 932, the text's non-ASCII character is looked up as a double-byte code in the
  // big font.
  d.SetHeader("$DWGCODEPAGE", Tag::Text(3, "ANSI_932"));
  model::Object style;
  style.type = "STYLE";
  style.handle = d.db.NewHandle();
  // The main font is named without extension and in a case other than FixFont.SHX's, the big font
  // by its file name; both must be found on the support path.
  style.tags = {Tag::Text(2, "Fix"), Tag::Int(70, 0), Tag::Real(40, 0), Tag::Real(41, 1),
                Tag::Text(3, "fixfont"), Tag::Text(4, "fixbig.shx")};
  d.db.FindTable("STYLE")->entries.push_back(style);
  // Height 5 at (10, 10): each 'I' is a bar 5 high that advances 0.8 * 5 = 4, giving bars at x 10
  // and 14. The big font's square, 10 units on a cap height of 10, is 5 wide from x 18.
  d.Add(test::Entity("TEXT", {Tag::Text(8, "0"), Tag::Real(10, 10), Tag::Real(20, 10),
                              Tag::Real(40, 5), Tag::Text(1, "II\xe4\xba\x9c"), Tag::Text(7, "Fix")}));

  // Fitting is off, so recorded points plus the extents' lower corner give drawing coordinates.
  // Extents use the same support path because the text's size depends on the fonts found.
  auto plot = [&](const std::string& support) {
    PlotOptions o;
    o.fit = false;
    o.center = false;
    o.margin_mm = 0;
    o.page_width_mm = o.page_height_mm = 1000;
    o.support_path = support;
    RecordingCanvas c;
    PlotLayout(d.db, d.ModelLayout(), o, c);
    Box e = LayoutExtents(d.db, d.ModelLayout(), support);
    Strokes lines;
    for (auto& r : c.items)
      if (r.kind == Recorded::Kind::Polyline) {
        for (Pt& p : r.loops[0]) p = {p.x + e.x0, p.y + e.y0};
        lines.push_back(r.loops[0]);
      }
    return std::pair(lines, c);
  };
  // A missing folder comes first and a space precedes the real one, so missing entries are skipped
  // and the space before a name is dropped.
  auto [lines, canvas] = plot("/nonexistent; " + fonts.path.string());
  EXPECT_TRUE(SameStrokes(lines, {{{10, 10}, {10, 15}},
                                  {{14, 10}, {14, 15}},
                                  {{18, 10}, {23, 10}, {23, 15}, {18, 15}, {18, 10}}}));

  // Without the folder the bundled stroke font draws the capitals and an outline font the
  // character it lacks.
  auto [bundled, bundled_canvas] = plot("");
  EXPECT_FALSE(SameStrokes(bundled, lines));
  // The character the stroke fonts lack goes out as a single Text item.
  size_t runs = 0;
  for (const auto& r : bundled_canvas.items) runs += r.kind == Recorded::Kind::Text;
  EXPECT_EQ(runs, 1u);
}

}  // namespace
}  // namespace vz::engine::render
