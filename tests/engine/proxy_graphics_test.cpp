// Proxy graphics read into paths and text lines: each primitive kind, the property and
// transform chunks, the LWPOLYLINE chunk's bit-coded fields, and damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "engine/dwg/bit_writer.h"
#include "engine/model/downgrade.h"
#include "engine/model/proxy_graphics.h"

namespace vz::engine::model {
namespace {

// Builds graphics data chunk by chunk: the header (size, count) is filled in by Bytes().
class Graphics {
 public:
  // Runs `fields` against an emptied body, so whatever it writes is exactly this chunk's fields.
  // It then restores the body and appends the size word, the type word and those fields. Saving
  // and restoring lets a field callback call Chunk itself without losing what came before.
  Graphics& Chunk(uint32_t type, const std::function<void(Graphics&)>& fields) {
    std::vector<uint8_t> saved = std::move(body_);
    body_.clear();
    fields(*this);
    std::vector<uint8_t> chunk = std::move(body_);
    body_ = std::move(saved);
    // The size counts the chunk's own size and type words: a chunk whose only field is one 32-bit
    // value has size 4 + 8 = 12.
    Put32(static_cast<uint32_t>(chunk.size() + 8));
    Put32(type);
    body_.insert(body_.end(), chunk.begin(), chunk.end());
    ++count_;
    return *this;
  }
  // Little-endian, least significant byte first: 0x01020304 is written as 04 03 02 01.
  void Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) body_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // The double's bit pattern is copied into an integer with memcpy and written in the same
  // little-endian order, eight bytes per real.
  void Real(double d) {
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i) body_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Every point takes 24 bytes; z defaults to 0 for points in the plane.
  void P3(double x, double y, double z = 0) {
    Real(x);
    Real(y);
    Real(z);
  }
  void Raw(const std::vector<uint8_t>& b) { body_.insert(body_.end(), b.begin(), b.end()); }
  // The header is a size counting its own 8 bytes plus every chunk, then the chunk count.
  // extra_count raises only the count, so a test can claim chunks that the data do not hold.
  std::vector<uint8_t> Bytes(int extra_count = 0) const {
    std::vector<uint8_t> out;
    const uint32_t size = static_cast<uint32_t>(body_.size() + 8);
    const uint32_t count = static_cast<uint32_t>(count_ + extra_count);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(count >> (8 * i)));
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
  }

 private:
  // The chunks written so far, without the header; count_ is the number of Chunk calls, which the
  // header reports.
  std::vector<uint8_t> body_;
  int count_ = 0;
};

// Distance in the x-y plane only; z is ignored.
double Dist(const Vec3& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

TEST(ProxyGraphics, Primitives) {
  Graphics g;
  g.Chunk(6, [](Graphics& c) {  // line string
    c.Put32(3);
    c.P3(0, 0);
    c.P3(10, 0);
    c.P3(10, 5);
  });
  // The fill chunk draws nothing itself; the polygon after it is expected to come out filled.
  g.Chunk(20, [](Graphics& c) { c.Put32(1); });  // fill on
  g.Chunk(7, [](Graphics& c) {                   // polygon
    c.Put32(3);
    c.P3(0, 0);
    c.P3(1, 0);
    c.P3(0, 1);
  });
  // Circle fields: centre, radius, then the normal (0, 0, 1).
  g.Chunk(2, [](Graphics& c) {  // circle at (1, 1), radius 2
    c.P3(1, 1);
    c.Real(2);
    c.P3(0, 0, 1);
  });
  // Arc fields are centre, radius, normal, start direction, sweep in radians, then a 32-bit field
  // left at 0. With the start along +x and a sweep of pi / 2 about +z, the arc runs from (3, 0) to
  // (0, 3).
  g.Chunk(4, [](Graphics& c) {  // quarter arc from +x, radius 3 about the origin
    c.P3(0, 0);
    c.Real(3);
    c.P3(0, 0, 1);
    c.P3(1, 0, 0);
    c.Real(std::acos(-1.0) / 2);
    c.Put32(0);
  });
  g.Chunk(3, [](Graphics& c) {  // circle through three points of the unit circle about (5, 5)
    c.P3(6, 5);
    c.P3(5, 6);
    c.P3(4, 5);
  });
  // Vertex count and vertices come first. Then follow the length of the face list (4 integers) and
  // the list itself: one face of 3 vertices, indices 0, 1 and 2.
  g.Chunk(9, [](Graphics& c) {  // shell: one triangle
    c.Put32(3);
    c.P3(0, 0);
    c.P3(2, 0);
    c.P3(0, 2);
    c.Put32(4);
    c.Put32(3);
    c.Put32(0);
    c.Put32(1);
    c.Put32(2);
  });
  // Row count and column count come first, then the vertices row by row: the first row is (0, 0),
  // (1, 0) and the second (0, 1), (1, 1). Three zero words follow.
  g.Chunk(8, [](Graphics& c) {  // mesh of 2 x 2 vertices: two rows and two columns
    c.Put32(2);
    c.Put32(2);
    c.P3(0, 0);
    c.P3(1, 0);
    c.P3(0, 1);
    c.P3(1, 1);
    c.Put32(0);
    c.Put32(0);
    c.Put32(0);
  });
  const std::vector<uint8_t> bytes = g.Bytes();
  ProxyGraphics r = ParseProxyGraphics(bytes, 64);
  EXPECT_EQ(r.error, "");
  // Ten paths. The line string, polygon, both circles, the arc and the shell give one each. The
  // mesh gives four: its rows at 6 and 7 and its columns at 8 and 9. The fill chunk adds none.
  ASSERT_EQ(r.paths.size(), 10u);
  EXPECT_EQ(r.paths[0].points.size(), 3u);
  EXPECT_FALSE(r.paths[0].closed);
  EXPECT_DOUBLE_EQ(r.paths[0].points[2].y, 5);
  EXPECT_TRUE(r.paths[1].closed);
  EXPECT_TRUE(r.paths[1].filled);
  // Every sampled point of the circle, not just its ends, must lie on radius 2 about (1, 1).
  for (const Vec3& p : r.paths[2].points) EXPECT_NEAR(Dist(p, 1, 1), 2, 1e-9);
  EXPECT_TRUE(r.paths[2].closed);
  const auto& arc = r.paths[3].points;
  EXPECT_NEAR(Dist(arc.front(), 3, 0), 0, 1e-9);
  EXPECT_NEAR(Dist(arc.back(), 0, 3), 0, 1e-9);
  // The circle is found from its three points alone: each sample must lie at distance 1 from (5,
  // 5).
  for (const Vec3& p : r.paths[4].points) EXPECT_NEAR(Dist(p, 5, 5), 1, 1e-9);
  EXPECT_EQ(r.paths[5].points.size(), 3u);
  EXPECT_TRUE(r.paths[5].closed);
  EXPECT_EQ(r.paths[6].points.size(), 2u);  // mesh row 1
  EXPECT_NEAR(Dist(r.paths[8].points[1], 0, 1), 0, 1e-12);  // mesh column 1 ends at (0, 1)
}

TEST(ProxyGraphics, TextsColoursAndTransforms) {
  Graphics g;
  g.Chunk(14, [](Graphics& c) { c.Put32(1); });  // red
  g.Chunk(29, [](Graphics& c) {                 // move by (10, 20), scale 2
    // Row-major 4 x 4 matrix giving x' = 2x + 10 and y' = 2y + 20. The text at (1, 1) lands at
    // (12, 22), and its height 2.5 becomes 5.
    const double m[16] = {2, 0, 0, 10, 0, 2, 0, 20, 0, 0, 2, 0, 0, 0, 0, 1};
    for (double v : m) c.Real(v);
  });
  g.Chunk(10, [](Graphics& c) {  // text "AB" (zero-terminated, padded to 4 bytes)
    // Fields in order: position, normal, direction, height 2.5, width factor 0.8, a third real at
    // 0, then the bytes.
    c.P3(1, 1);
    c.P3(0, 0, 1);
    c.P3(1, 0, 0);
    c.Real(2.5);
    c.Real(0.8);
    c.Real(0);
    c.Raw({'A', 'B', 0, 0});
  });
  // Popping ends the move and scale for every later chunk, which is why the final line string
  // keeps its own coordinates.
  g.Chunk(31, [](Graphics&) {});  // transform popped
  // The colour applies to the UTF-16 text after it; the test expects its low three bytes,
  // 0xFF8000, as that text's rgb.
  g.Chunk(22, [](Graphics& c) { c.Put32(0xC2FF8000); });  // true colour
  g.Chunk(36, [](Graphics& c) {  // UTF-16 text
    c.P3(0, 0);
    c.P3(0, 0, 1);
    c.P3(0, 1, 0);
    c.Real(1);
    c.Real(1);
    c.Real(0);
    // Little-endian code units 0x00B0 and 'C', then a zero unit and padding. The text comes back
    // as the two-byte UTF-8 form of U+00B0 followed by C.
    c.Raw({0xB0, 0x00, 'C', 0, 0, 0, 0, 0});
  });
  g.Chunk(6, [](Graphics& c) {
    c.Put32(2);
    c.P3(0, 0);
    c.P3(1, 0);
  });
  const std::vector<uint8_t> bytes = g.Bytes();
  ProxyGraphics r = ParseProxyGraphics(bytes);
  EXPECT_EQ(r.error, "");
  ASSERT_EQ(r.texts.size(), 2u);
  EXPECT_EQ(r.texts[0].text, "AB");
  EXPECT_NEAR(Dist(r.texts[0].position, 12, 22), 0, 1e-12);
  EXPECT_DOUBLE_EQ(r.texts[0].height, 5);  // scaled with the transform
  EXPECT_DOUBLE_EQ(r.texts[0].width_factor, 0.8);
  // The colour index set before the transform still holds for the first text.
  EXPECT_EQ(r.texts[0].color.aci, 1);
  EXPECT_EQ(r.texts[1].text, "\xC2\xB0" "C");
  EXPECT_DOUBLE_EQ(r.texts[1].direction.y, 1);
  EXPECT_EQ(r.texts[1].color.rgb, 0xFF8000);
  ASSERT_EQ(r.paths.size(), 1u);
  // The point (1, 0) stays at (1, 0); under the popped transform it would have been (12, 20).
  EXPECT_NEAR(Dist(r.paths[0].points[1], 1, 0), 0, 1e-12);  // after the pop: not moved
}

// An LWPOLYLINE chunk: its record's fields from the flags on, bit-coded.
std::vector<uint8_t> LwPolylineBits(bool closed, double bulge) {
  // The flags set 512 when closed and 16 when bulges are present. The bulge count and bulge values
  // are written only when bulge is non-zero, and only the first of the two values carries it. The
  // test expects the two points at (0, 0) and (4, 0).
  dwg::BitWriter w;
  w.BS(static_cast<int16_t>((closed ? 512 : 0) | (bulge != 0 ? 16 : 0)));
  w.BL(2);                    // points
  if (bulge != 0) w.BL(2);    // bulges
  w.RD(0);
  w.RD(0);
  w.DD(4, 0);
  w.DD(0, 0);
  if (bulge != 0) {
    w.BD(bulge);
    w.BD(0);
  }
  return w.Take();
}

// A line string after property or clip chunks takes them; pops restore what came before.
TEST(ProxyGraphics, LinePropertiesAndClips) {
  // A two-point line string from (0, 0) to (4, 0), shared by every case.
  auto line = [](Graphics& c) {
    c.Put32(2);
    c.P3(0, 0);
    c.P3(4, 0);
  };
  // Clip push fields: normal, origin, point count, then the boundary as x-y pairs relative to the
  // origin. Then come 32 reals, two zero 32-bit words, two zero reals and a final zero word.
  auto push_square = [](double size) {
    return [size](Graphics& c) {
      c.P3(0, 0, 1);  // normal
      c.P3(1, 1);     // origin
      c.Put32(4);
      for (auto [x, y] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}}) {
        c.Real(x);
        c.Real(y);
      }
      for (int i = 0; i < 32; ++i) c.Real(i % 5 == 0 ? 1 : 0);  // the two matrices
      for (int i = 0; i < 2; ++i) c.Put32(0);
      c.Real(0);
      c.Real(0);
      c.Put32(0);
    };
  };
  struct Case {
    const char* name;
    std::function<void(Graphics&)> build;
    int64_t linetype;
    int lineweight;
    double ltscale;
    int clip_depth;  // clips the last path lies in
  };
  const Case cases[] = {
      {"nothing set: the entity's", [&](Graphics& g) { g.Chunk(6, line); }, -1, -1, 1, 0},
      {"linetype index 3, lineweight 0.50 mm, scale 2",
       [&](Graphics& g) {
         // Each property chunk sets one value for the line strings after it: linetype index 3,
         // lineweight 50 and linetype scale 2.
         g.Chunk(18, [](Graphics& c) { c.Put32(3); });
         g.Chunk(23, [](Graphics& c) { c.Put32(50); });
         g.Chunk(24, [](Graphics& c) { c.Real(2); });
         g.Chunk(6, line);
       },
       3, 50, 2, 0},
      {"by layer and by block linetypes, default lineweight: the entity's",
       [&](Graphics& g) {
         g.Chunk(18, [](Graphics& c) { c.Put32(3); });
         // The later linetype chunk replaces index 3. Neither it nor the lineweight of -3 keeps a
         // value of its own, so the path reports -1 for both, as when nothing is set.
         g.Chunk(18, [](Graphics& c) { c.Put32(0xFFFFFFFE); });
         g.Chunk(23, [](Graphics& c) { c.Put32(static_cast<uint32_t>(-3)); });
         g.Chunk(6, line);
       },
       -1, -1, 1, 0},
      {"clip inside a clip",
       [&](Graphics& g) {
         // Two pushes without a pop nest: the inner clip's parent is the outer one, giving depth
         // 2.
         g.Chunk(27, push_square(10));
         g.Chunk(27, push_square(5));
         g.Chunk(6, line);
       },
       -1, -1, 1, 2},
      {"clip popped", [&](Graphics& g) {
         g.Chunk(27, push_square(10));
         g.Chunk(28, [](Graphics&) {});
         g.Chunk(6, line);
       },
       -1, -1, 1, 0},
      {"more pops than pushes", [&](Graphics& g) {
         // A pop with nothing pushed is ignored, so the later push still gives depth 1.
         g.Chunk(28, [](Graphics&) {});
         g.Chunk(27, push_square(10));
         g.Chunk(6, line);
       },
       -1, -1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics g;
    c.build(g);
    const std::vector<uint8_t> bytes = g.Bytes();
    ProxyGraphics out = ParseProxyGraphics(bytes);
    EXPECT_EQ(out.error, "");
    ASSERT_EQ(out.paths.size(), 1u);
    const ProxyPath& p = out.paths.back();
    EXPECT_EQ(p.line.linetype, c.linetype);
    EXPECT_EQ(p.line.lineweight, c.lineweight);
    EXPECT_EQ(p.line.linetype_scale, c.ltscale);
    int depth = 0;
    // p.clip indexes out.clips and is negative for none. Following the parent links counts the
    // clips the path lies in.
    for (int k = p.clip; k >= 0; k = out.clips[static_cast<size_t>(k)].parent) ++depth;
    EXPECT_EQ(depth, c.clip_depth);
  }
  // The boundary: its points from the origin, in the plane of its normal.
  Graphics g;
  g.Chunk(27, push_square(10));
  g.Chunk(6, line);
  const std::vector<uint8_t> bytes = g.Bytes();
  ProxyGraphics out = ParseProxyGraphics(bytes);
  ASSERT_EQ(out.clips.size(), 1u);
  ASSERT_EQ(out.clips[0].boundary.size(), 4u);
  // Boundary points are the origin (1, 1) plus each pair: (0, 0) becomes (1, 1) and (10, 10)
  // becomes (11, 11).
  EXPECT_LT(Dist(out.clips[0].boundary[0], 1, 1), 1e-12);
  EXPECT_LT(Dist(out.clips[0].boundary[2], 11, 11), 1e-12);
}

TEST(ProxyGraphics, LwPolylineChunk) {
  struct Case {
    const char* name;
    bool closed;
    double bulge;
    size_t min_points;
    double far_y;  // the lowest y of the path (arcs of positive bulge turn left: below)
  };
  // Worked from the chord of 4. A bulge of 1 is a half circle of radius 2 dipping to y = -2. A
  // bulge of 0.5 gives a sagitta of 0.5 x 2 = 1, and a bulge of 2 gives 2 x 2 = 4. The closed
  // case's bulge of -1 bows upward and its closing segment is straight, so its lowest y stays 0.
  const Case cases[] = {
      {"straight", false, 0, 2, 0},
      {"half circle", false, 1, 8, -2},
      // The sagitta is the bulge times half the chord.
      {"shallow arc", false, 0.5, 4, -1},
      {"arc over half a circle", false, 2, 8, -4},
      {"closed with a bulge", true, -1, 8, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<uint8_t> bits = LwPolylineBits(k.closed, k.bulge);
    Graphics g;
    // Chunk 33 holds a 32-bit byte count followed by the bit-coded record.
    g.Chunk(33, [&](Graphics& c) {
      c.Put32(static_cast<uint32_t>(bits.size()));
      c.Raw(bits);
    });
    const std::vector<uint8_t> bytes = g.Bytes();
    ProxyGraphics r = ParseProxyGraphics(bytes, 32);
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.paths.size(), 1u);
    const ProxyPath& p = r.paths[0];
    EXPECT_EQ(p.closed, k.closed);
    // Arcs must be split into several points; the straight case may keep just its two.
    EXPECT_GE(p.points.size(), k.min_points);
    // Starting at 0 makes cases that never dip below the chord report 0.
    double lowest = 0;
    for (const Vec3& q : p.points) lowest = std::min(lowest, q.y);
    EXPECT_NEAR(lowest, k.far_y, 0.05);
    EXPECT_NEAR(Dist(p.points.front(), 0, 0), 0, 1e-12);
    // Even when closed, the path ends at (4, 0): the closing point is not repeated at the end.
    EXPECT_NEAR(Dist(p.points.back(), 4, 0), 0, 1e-12);
  }
}

TEST(ProxyGraphics, DamagedDataKeepWhatCameBefore) {
  Graphics g;
  g.Chunk(6, [](Graphics& c) {
    c.Put32(2);
    c.P3(0, 0);
    c.P3(1, 1);
  });
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t paths;
    bool error;
  };
  // The header claims two chunks but only one is there: the first line string survives and an
  // error is set.
  std::vector<uint8_t> more_chunks_than_data = g.Bytes(1);
  std::vector<uint8_t> short_points = g.Bytes();
  // Byte 16 follows the 8-byte header and the chunk's size and type words, so it is the low byte
  // of the point count. 200 points need 4800 bytes, while the chunk holds 48.
  short_points[16] = 200;  // 200 points in a chunk room for 2
  Graphics wild_arc;  // a sweep of 1e300 radians: drawn as the full circle
  wild_arc.Chunk(4, [](Graphics& c) {
    c.P3(0, 0);
    c.Real(1);
    c.P3(0, 0, 1);
    c.P3(1, 0, 0);
    c.Real(1e300);
    c.Put32(0);
  });
  Graphics far_arc;  // an arc through points so far apart that its geometry overflows
  far_arc.Chunk(5, [](Graphics& c) {
    c.P3(1e308, 0);
    c.P3(0, 1e308);
    c.P3(-1e308, 0);
    c.Put32(0);
  });
  std::vector<uint8_t> huge_chunk = g.Bytes();
  // Bytes 8 to 11 are the chunk's size word, 60 (0x3C) before. Setting its first and last bytes
  // makes it 0x7F0000FF.
  huge_chunk[8] = 0xFF;  // chunk size beyond the data
  huge_chunk[11] = 0x7F;
  const Case cases[] = {
      {"header only", {8, 0, 0, 0, 0, 0, 0, 0}, 0, false},
      {"shorter than a header", {1, 2, 3}, 0, true},
      {"a chunk more than the data hold", more_chunks_than_data, 1, true},
      {"a count beyond the chunk", short_points, 0, true},
      {"a chunk size beyond the data", huge_chunk, 0, true},
      {"an arc of a huge sweep", wild_arc.Bytes(), 1, false},
      {"an arc whose geometry overflows", far_arc.Bytes(), 0, false},
  };
  // The number of paths kept and whether an error is set are checked apart: the overflowing arc
  // drops its path without setting an error.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ProxyGraphics r = ParseProxyGraphics(k.bytes);
    EXPECT_EQ(r.paths.size(), k.paths);
    EXPECT_EQ(!r.error.empty(), k.error) << r.error;
  }
}

// The 92 tag gives the byte count, 3. The 310 hex strings after it are joined, in either letter
// case, into 0A 0B 0C. The 310 after the 93 tag is not part of the graphics.
TEST(ProxyGraphics, BytesFromTheProxyTags) {
  Object o;
  o.type = "ACAD_PROXY_ENTITY";
  o.tags = {Tag::Text(100, "AcDbProxyEntity"), Tag::Int(90, 498), Tag::Int(91, 500),
            Tag::Int(92, 3), Tag::Text(310, "0A0B"), Tag::Text(310, "0c"),
            Tag::Int(93, 8), Tag::Text(310, "FF"), Tag::Int(94, 0)};
  EXPECT_EQ(ProxyGraphicsBytes(o), (std::vector<uint8_t>{0x0A, 0x0B, 0x0C}));
  // A 160 in place of the 92 gives the same three bytes.
  o.tags[3] = Tag::Int(160, 3);  // the 64-bit size of newer files
  EXPECT_EQ(ProxyGraphicsBytes(o).size(), 3u);
  o.tags.erase(o.tags.begin() + 3);  // no graphics: the data are not taken for them
  EXPECT_TRUE(ProxyGraphicsBytes(o).empty());
}

}  // namespace
}  // namespace vz::engine::model

namespace vz::engine::model {
namespace {

// Hex text of bytes, as 310 tags hold them.
std::string Hex(const std::vector<uint8_t>& b) {
  // Two upper-case digits per byte, high half first: 0x2A becomes "2A".
  static const char* kHex = "0123456789ABCDEF";
  std::string s;
  for (uint8_t v : b) {
    s += kHex[v >> 4];
    s += kHex[v & 15];
  }
  return s;
}

TEST(ProxyGraphics, OlderReleasesGetWhatTheyShow) {
  Graphics g;
  g.Chunk(6, [](Graphics& c) {
    c.Put32(3);
    c.P3(0, 0);
    c.P3(10, 0);
    c.P3(10, 5);
  });
  g.Chunk(14, [](Graphics& c) { c.Put32(3); });  // green from here on
  g.Chunk(10, [](Graphics& c) {
    c.P3(1, 2);
    c.P3(0, 0, 1);
    c.P3(0, 1, 0);  // turned a quarter
    c.Real(2.5);
    c.Real(1);
    c.Real(0);
    c.Raw({'W', 0, 0, 0});
  });
  const std::vector<uint8_t> bytes = g.Bytes();
  Object proxy;
  proxy.type = "ACAD_PROXY_ENTITY";
  // The proxy's handle 0x2A must pass to the first record made from it.
  proxy.handle = 0x2A;
  // The 92 tag is the graphics byte count and the 310 their hex. The 1001 / 1070 pair is extended
  // data, checked below to go with the first record only.
  proxy.tags = {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "WALLS"),
                Tag::Text(100, "AcDbProxyEntity"), Tag::Int(90, 498), Tag::Int(91, 500),
                Tag::Int(92, static_cast<int64_t>(bytes.size())), Tag::Text(310, Hex(bytes)),
                Tag::Int(93, 0), Tag::Int(94, 0), Tag::Text(1001, "APP"), Tag::Int(1070, 7)};
  for (Release target : {Release::R12, Release::R2000}) {
    SCOPED_TRACE(std::string(ReleaseName(target)));
    Database db;
    db.release = Release::R2013;
    db.entities.push_back(proxy);
    Downgrade(db, target);
    // R2000 compares at or after R13, so its proxy is kept as it is; for R12 the graphics must be
    // converted.
    if (target >= Release::R13) {  // proxies are held from R13 on
      ASSERT_EQ(db.entities.size(), 1u);
      EXPECT_EQ(db.entities[0].type, "ACAD_PROXY_ENTITY");
      continue;
    }
    // POLYLINE, 3 VERTEX, SEQEND, TEXT.
    ASSERT_EQ(db.entities.size(), 6u);
    EXPECT_EQ(db.entities[0].type, "POLYLINE");
    EXPECT_EQ(db.entities[0].handle, 0x2Au);
    EXPECT_EQ(db.entities[0].Text(8), "WALLS");
    // The extended data go with the first record only.
    auto app_data = [](const Object& o) {
      return std::count_if(o.tags.begin(), o.tags.end(),
                           [](const Tag& t) { return t.code == 1070 && t.integer == 7; });
    };
    EXPECT_EQ(app_data(db.entities[0]), 1);
    // entities[2] is the second vertex, at (10, 0).
    EXPECT_DOUBLE_EQ(db.entities[2].Real(10), 10);
    const Object& text = db.entities[5];
    EXPECT_EQ(text.type, "TEXT");
    EXPECT_EQ(text.Text(1), "W");
    // The colour index 3 comes from the chunk before the text.
    EXPECT_EQ(text.Int(62), 3);
    // The direction (0, 1, 0) gives a rotation of 90 degrees.
    EXPECT_NEAR(text.Real(50), 90, 1e-9);
    EXPECT_DOUBLE_EQ(text.Real(40), 2.5);
    EXPECT_EQ(app_data(text), 0);
  }
}

}  // namespace
}  // namespace vz::engine::model
