// Every operation the writer knows, written in each encoding and read back: the record that
// comes back is the one that went in (absolute coordinates, whatever the opcode stored).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/w2d_opcodes.h"
#include "engine/dwf/w2d_reader.h"
#include "engine/dwf/w2d_writer.h"

namespace vz::engine::dwf {
namespace {

// Sets only the operation and its points; every other field keeps its W2dRecord default, which the
// round trip must reproduce too.
W2dRecord Rec(W2dOp op, std::vector<LogicalPoint> pts = {}) {
  W2dRecord r;
  r.op = op;
  r.points = std::move(pts);
  return r;
}

struct Case {
  const char* name;
  W2dRecord record;
};

// Values sit on both sides of encoding choices: short and long lines, small and large circles, and
// a polyline of 300 points, more than one byte can count. There are two- and 256-entry colour
// maps, and text with quotes, backslashes and multi-byte UTF-8.
std::vector<Case> Cases() {
  std::vector<Case> c;
  auto add = [&](const char* n, W2dRecord r) { c.push_back({n, std::move(r)}); };
  W2dRecord r;
  // Each assignment from Rec starts a fresh record, so fields set for an earlier case do not leak
  // into the next.
  r = Rec(W2dOp::kColorIndex); r.value = 200; add("colour index", r);
  r = Rec(W2dOp::kColorRgba); r.color = {10, 20, 30, 128}; add("rgba colour", r);
  r = Rec(W2dOp::kColorMap); r.colors = {{1, 2, 3, 4}, {250, 251, 252, 253}}; add("colour map", r);
  r = Rec(W2dOp::kColorMap); r.colors.assign(256, Rgba{9, 8, 7, 255}); add("full colour map", r);
  add("fill on", Rec(W2dOp::kFillOn));
  add("fill off", Rec(W2dOp::kFillOff));
  add("short line", Rec(W2dOp::kLine, {{100, 200}, {300, 400}}));
  add("long line", Rec(W2dOp::kLine, {{100, 200}, {3000000, 4000}}));
  add("short polyline", Rec(W2dOp::kPolyline, {{5, 5}, {10, 5}, {10, 10}, {5, 5}}));
  add("long polyline", Rec(W2dOp::kPolyline, {{5, 5}, {1000000, 5}, {10, 2000000000}}));
  {
    W2dRecord many = Rec(W2dOp::kPolyline);
    for (int i = 0; i < 300; ++i) many.points.push_back({i * 7, (i % 13) * 11});
    add("polyline with an extended count", many);
  }
  add("polytriangle", Rec(W2dOp::kPolytriangle, {{0, 0}, {10, 0}, {0, 10}, {10, 10}}));
  add("polymarker", Rec(W2dOp::kPolymarker, {{1, 1}, {2, 2}}));
  r = Rec(W2dOp::kContourSet, {{0, 0}, {100, 0}, {0, 100}, {10, 10}, {20, 10}, {10, 20}});
  // The counts split the six points into two contours of three.
  r.counts = {3, 3};
  add("contour set", r);
  r = Rec(W2dOp::kCircle, {{5000, 6000}}); r.radius = 300; add("small circle", r);
  r = Rec(W2dOp::kCircle, {{5000, 6000}}); r.radius = 300000; add("large circle", r);
  r = Rec(W2dOp::kCircleArc, {{5000, 6000}}); r.radius = 300; r.start = 100; r.end = 40000;
  add("arc", r);
  r = Rec(W2dOp::kEllipse, {{5000, 6000}}); r.radius = 300; r.radius2 = 100; r.start = 1;
  r.end = 2; r.tilt = 3; add("ellipse", r);
  r = Rec(W2dOp::kText, {{70, 80}}); r.text = "it's a \\ text"; add("ASCII text", r);
  r = Rec(W2dOp::kText, {{70, 80}}); r.text = "Grüße 東京 \xF0\x9F\x98\x80"; add("Unicode text", r);
  r = Rec(W2dOp::kFont); r.font = {"Liberation Sans", 2500, 16384, 800, 1000, 2};
  add("font", r);
  r = Rec(W2dOp::kLineWeight); r.value = 350; add("line weight", r);
  r = Rec(W2dOp::kLayer); r.value = 3; r.text = "Walls and doors"; add("layer with name", r);
  r = Rec(W2dOp::kLayer); r.value = 300; add("layer by number", r);
  r = Rec(W2dOp::kBackground); r.color = {0, 0, 0, 255}; r.value = -1; add("background", r);
  // The trailing spaces in the text are part of what must come back.
  r = Rec(W2dOp::kMetadata); r.name = "Description"; r.text = "dwf export  "; add("subject", r);
  r = Rec(W2dOp::kMetadata); r.name = "Copyright"; add("empty copyright", r);
  add("view", Rec(W2dOp::kView, {{0, 0}, {420000, 297000}}));
  r = Rec(W2dOp::kPlotInfo);
  // Sixteen numbers, which ExpectSame compares within a tolerance rather than exactly.
  r.numbers = {0, 420, 297, 0, 0, 420, 297, 0.001, 0, 0, 0, 0.001, 0, 0, 0, 1};
  add("plot info", r);
  return c;
}

// Compares field by field so that a failure names the field. The size check is an ASSERT, so the
// loop never indexes past the shorter list.
void ExpectSame(const W2dRecord& a, const W2dRecord& b, const std::string& what) {
  EXPECT_EQ(a.op, b.op) << what;
  EXPECT_EQ(a.points, b.points) << what;
  EXPECT_EQ(a.counts, b.counts) << what;
  EXPECT_EQ(a.radius, b.radius) << what;
  EXPECT_EQ(a.radius2, b.radius2) << what;
  EXPECT_EQ(a.start, b.start) << what;
  EXPECT_EQ(a.end, b.end) << what;
  EXPECT_EQ(a.tilt, b.tilt) << what;
  EXPECT_EQ(a.value, b.value) << what;
  EXPECT_EQ(a.color, b.color) << what;
  EXPECT_EQ(a.colors, b.colors) << what;
  EXPECT_EQ(a.name, b.name) << what;
  EXPECT_EQ(a.text, b.text) << what;
  EXPECT_EQ(a.font, b.font) << what;
  ASSERT_EQ(a.numbers.size(), b.numbers.size()) << what;
  for (size_t i = 0; i < a.numbers.size(); ++i) EXPECT_NEAR(a.numbers[i], b.numbers[i], 1e-9) << what;
}

TEST(W2dRoundTrip, EveryOperationInEveryEncodingReadsBackAsWritten) {
  // Every case is written in all three encodings, each with a fresh writer, so no state from one
  // case reaches the next.
  for (W2dEncoding enc : {W2dEncoding::kAscii, W2dEncoding::kBinary, W2dEncoding::kCompressed}) {
    for (const Case& c : Cases()) {
      // A point far away first, so that relative coordinates start from somewhere real.
      W2dWriter w(enc);
      W2dRecord lead = Rec(W2dOp::kLine, {{1000000, 1000000}, {1000001, 1000001}});
      w.Write(lead);
      w.Write(c.record);
      w.Write(c.record);  // again: now relative to the record's own last point
      W2dStream s = ReadW2d(w.Stream("(DWF V00.55)"), "test.dwf");
      std::string what = std::string(c.name) + " / encoding " + std::to_string(static_cast<int>(enc));
      // Three records: the lead line and the two copies. Version 55 comes from the "(DWF V00.55)"
      // header passed to Stream.
      ASSERT_EQ(s.records.size(), 3u) << what;
      EXPECT_TRUE(s.ended) << what;
      EXPECT_EQ(s.version, 55) << what;
      // Both copies must match the input, whichever of absolute or relative coordinates the writer
      // chose for each.
      ExpectSame(s.records[1], c.record, what);
      ExpectSame(s.records[2], c.record, what);
    }
  }
}

// The 16-bit opcode 0x10 is expected when each step fits a signed 16-bit value, and 'p' otherwise:
// 32767 and -32768 fit, 32768 does not.
TEST(W2dRoundTrip, BinaryChoosesSixteenBitOpcodesOnlyWhereEveryStepFits) {
  struct Row {
    std::vector<LogicalPoint> pts;
    uint8_t opcode;
  };
  const Row rows[] = {
      {{{10, 10}, {32767 + 10, 10}}, 0x10},
      {{{10, 10}, {32768 + 10, 10}}, 'p'},
      {{{10, 10}, {10, -32768 + 10}}, 0x10},
  };
  for (const Row& row : rows) {
    W2dWriter w(W2dEncoding::kBinary);
    w.Write(Rec(W2dOp::kPolyline, row.pts));
    // Body holds the records without a header, so its first byte is the opcode the writer chose.
    std::string body = w.Body();
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(static_cast<uint8_t>(body[0]), row.opcode);
  }
}

TEST(W2dRoundTrip, PolylinesLongerThanOneBinaryCountAreSplitAtASharedPoint) {
  W2dRecord r = Rec(W2dOp::kPolyline);
  // Ten points past one binary count force a second record.
  for (size_t i = 0; i < kMaxBinaryCount + 10; ++i)
    r.points.push_back({static_cast<int32_t>(i), static_cast<int32_t>(i % 3)});
  W2dWriter w(W2dEncoding::kBinary);
  w.Write(r);
  W2dStream s = ReadW2d(w.Stream("(DWF V00.42)"), "long.dwf");
  ASSERT_EQ(s.records.size(), 2u);
  EXPECT_EQ(s.records[0].points.size(), kMaxBinaryCount);
  // The second record repeats the first one's last point, so together they hold one point more
  // than the input.
  EXPECT_EQ(s.records[1].points.front(), s.records[0].points.back());
  EXPECT_EQ(s.records[0].points.size() + s.records[1].points.size() - 1, r.points.size());
}

// Byte-coded rows must not share a byte and extended ASCII rows must not share a name, or the
// reader could not tell them apart.
TEST(W2dOpcodeTable, EachByteAndNameHasOneRowAndEveryWrittenOperationAnOpcode) {
  std::set<int> bytes;
  std::set<std::string_view> names;
  for (const OpcodeInfo& row : OpcodeTable()) {
    if (row.form == OpcodeForm::kAsciiByte || row.form == OpcodeForm::kBinaryByte) {
      EXPECT_TRUE(bytes.insert(row.byte).second) << "byte " << int{row.byte};
    }
    if (row.form == OpcodeForm::kExtendedAscii) {
      EXPECT_TRUE(names.insert(row.name).second) << row.name;
    }
  }
  // Every operation in Cases must get a row for that same operation in both modes, and ASCII mode
  // must never get a single binary byte.
  for (const Case& c : Cases())
    for (bool binary : {false, true}) {
      const OpcodeInfo* row = ChooseOpcode(c.record.op, binary, false);
      ASSERT_NE(row, nullptr) << c.name;
      EXPECT_EQ(row->op, c.record.op) << c.name;
      if (!binary) {
        EXPECT_NE(row->form, OpcodeForm::kBinaryByte) << c.name;
      }
    }
}

}  // namespace
}  // namespace vz::engine::dwf
