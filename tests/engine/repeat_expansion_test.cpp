// REPEAT ... ENDREP arrays of the oldest files become the copies they draw.
#include "engine/model/repeat_expansion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz::engine::model {
namespace {


// Describe reads back only the x in group code 10 and the y in group code 20, so these two tags
// are all a point needs here.
Object Point(double x, double y) { return {"POINT", 0, 0, {Tag::Real(10, x), Tag::Real(20, y)}, nullptr}; }
Object Repeat() { return {"REPEAT", 0, 0, {}, nullptr}; }
// Code 70 holds the column count and 71 the row count. Codes 40 and 41 hold the spacing, and as
// the first case shows, columns step x by dx while rows step y by dy.
Object EndRepeat(int columns, int rows, double dx, double dy) {
  return {"ENDREP", 0, 0,
          {Tag::Int(70, columns), Tag::Int(71, rows), Tag::Real(40, dx), Tag::Real(41, dy)},
          nullptr};
}

// Each record becomes its type plus its x,y truncated to integers, so expected results compare as
// plain strings.
std::vector<std::string> Describe(const std::vector<Object>& records) {
  std::vector<std::string> out;
  for (const auto& r : records)
    out.push_back(r.type + " " + std::to_string(static_cast<int>(r.Real(10))) + "," +
                  std::to_string(static_cast<int>(r.Real(20))));
  return out;
}

struct RepeatCase {
  const char* name;
  std::vector<Object> records;
  std::vector<std::string> expected;
  int left_out;
};

class RepeatArrays : public testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatArrays, BecomeTheirCopies) {
  // The vector is copied so that ExpandRepeats can rewrite it in place without touching the shared
  // parameter.
  std::vector<Object> records = GetParam().records;
  size_t copies = 0;
  // The return value is checked as the number of copies left out; the copies out-parameter is not
  // checked.
  EXPECT_EQ(ExpandRepeats(records, copies), GetParam().left_out);
  EXPECT_EQ(Describe(records), GetParam().expected);
}

// In the first case, 3 columns by 2 rows with dx 1 and dy 10 turn POINT 1,7 into x 1, 2, 3 at y 7
// and then at y 17. POINT 0,0 before REPEAT stays once, and the REPEAT and ENDREP markers
// themselves vanish. The last case expects the records kept once and a return of 1 << 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatArrays,
    testing::Values(
        RepeatCase{"ColumnsAlongXRowsAlongY",
                   {Point(0, 0), Repeat(), Point(1, 7), EndRepeat(3, 2, 1, 10)},
                   {"POINT 0,0", "POINT 1,7", "POINT 2,7", "POINT 3,7", "POINT 1,17",
                    "POINT 2,17", "POINT 3,17"},
                   0},
        RepeatCase{"Nested",
                   {Repeat(), Repeat(), Point(0, 0), EndRepeat(2, 1, 1, 0), EndRepeat(1, 2, 0, 5)},
                   {"POINT 0,0", "POINT 1,0", "POINT 0,5", "POINT 1,5"},
                   0},
        RepeatCase{"NoEndKeepsTheRecordsOnce",
                   {Repeat(), Point(4, 4), Point(5, 5)},
                   {"POINT 4,4", "POINT 5,5"},
                   0},
        RepeatCase{"EndWithoutRepeatIsDropped",
                   {Point(1, 1), EndRepeat(2, 2, 1, 1), Point(2, 2)},
                   {"POINT 1,1", "POINT 2,2"},
                   0},
        RepeatCase{"ZeroCountsDrawOnce",
                   {Repeat(), Point(1, 1), EndRepeat(0, -3, 1, 1)},
                   {"POINT 1,1"},
                   0},
        RepeatCase{"TooManyCopiesKeepOneAndCountTheRest",
                   {Repeat(), Point(1, 1), Point(2, 2), EndRepeat(32767, 32767, 1, 1)},
                   {"POINT 1,1", "POINT 2,2"},
                   1 << 30}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vz::engine::model
