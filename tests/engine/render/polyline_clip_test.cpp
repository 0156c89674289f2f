// Lines cut at clip boundaries: the pieces inside stay, with their ends on the boundary.
#include "engine/render/polyline_clip.h"

#include <gtest/gtest.h>

#include <string>

namespace vz::engine::render {
namespace {

// A single loop: points with x and y from 0 to 10 are inside, so a line along y = 5 keeps x 0..10.
const ClipArea kSquare = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
// A square frame: the square with a hole (even-odd).
const ClipArea kFrame = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}};
// Its far edges lie well beyond every test line, so it cuts only at x = 5. Combined with kSquare,
// the kept part is 5..10, which shows that clips intersect.
const ClipArea kRightHalf = {{{5, -100}, {100, -100}, {100, 100}, {5, 100}}};

// Rounds points to whole numbers and writes each piece as [(x,y)...], so a whole result compares
// as one string and no pieces give "".
std::string Show(const std::vector<std::vector<Pt>>& pieces) {
  std::string s;
  for (const auto& piece : pieces) {
    s += "[";
    for (Pt p : piece)
      s += "(" + std::to_string(static_cast<int>(std::lround(p.x))) + "," +
           std::to_string(static_cast<int>(std::lround(p.y))) + ")";
    s += "]";
  }
  return s;
}

TEST(PolylineClip, KeepsThePiecesInsideEveryClip) {
  struct Case {
    const char* what;
    std::vector<Pt> points;
    bool closed;
    std::vector<ClipArea> clips;
    const char* expected;
  };
  // In "closed, cut" the outline leaves the square at (10,2) and re-enters at (10,8). The pieces
  // before and after its start (2,2) form one run, which begins at the re-entry. A closed outline
  // wholly inside comes back with its start repeated at the end.
  const Case cases[] = {
      {"no clip", {{-5, 5}, {15, 5}}, false, {}, "[(-5,5)(15,5)]"},
      {"across the square", {{-5, 5}, {15, 5}}, false, {kSquare}, "[(0,5)(10,5)]"},
      {"wholly outside", {{20, 20}, {30, 30}}, false, {kSquare}, ""},
      {"wholly inside", {{1, 1}, {9, 1}, {9, 9}}, false, {kSquare}, "[(1,1)(9,1)(9,9)]"},
      {"through the hole", {{-5, 5}, {15, 5}}, false, {kFrame}, "[(0,5)(3,5)][(7,5)(10,5)]"},
      {"two clips at once", {{-5, 5}, {15, 5}}, false, {kSquare, kRightHalf}, "[(5,5)(10,5)]"},
      {"in and out and in",
       {{1, 5}, {20, 5}, {20, 8}, {1, 8}},
       false,
       {kSquare},
       "[(1,5)(10,5)][(10,8)(1,8)]"},
      // A closed outline cut once: the piece through its start is joined into one.
      {"closed, cut",
       {{2, 2}, {15, 2}, {15, 8}, {2, 8}},
       true,
       {kSquare},
       "[(10,8)(2,8)(2,2)(10,2)]"},
      {"closed, inside", {{2, 2}, {8, 2}, {8, 8}}, true, {kSquare}, "[(2,2)(8,2)(8,8)(2,2)]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Show(ClipPolyline(c.points, c.closed, c.clips)), c.expected);
  }
}

TEST(PolylineClip, InsideFollowsTheEvenOddRule) {
  EXPECT_TRUE(InsideArea({1, 1}, kFrame));
  EXPECT_FALSE(InsideArea({5, 5}, kFrame));
  EXPECT_FALSE(InsideArea({11, 5}, kFrame));
  EXPECT_TRUE(InsideAll({6, 1}, {kSquare, kRightHalf}));
  EXPECT_FALSE(InsideAll({4, 1}, {kSquare, kRightHalf}));
  // With no clip areas every point counts as inside.
  EXPECT_TRUE(InsideAll({400, 400}, {}));
}

}  // namespace
}  // namespace vz::engine::render
