// The views of MTEXT, the dimension kinds and MULTILEADER read each field from the part that
// holds it: codes repeated by an embedded object, a column list, an arc dimension's own part or
// a leader's nested groups do not stand in for the fields of another part. Short and damaged
// records give the defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/model/downgrade.h"
#include "engine/model/kind_id.h"
#include "engine/model/multileader.h"
#include "engine/model/multileader_fields.h"
#include "engine/model/structure.h"
#include "engine/model/views/dimension_view.h"
#include "engine/model/views/mtext_view.h"
#include "view_records.h"

namespace vz::engine::model {
namespace {

// The common part and the MTEXT subclass marker that begin each MTEXT record below.
std::vector<Tag> MTextStart() {
  return {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"), Tag::Text(100, "AcDbMText")};
}

// Returns a with b appended; a is taken by value, so the caller's vector stays unchanged.
std::vector<Tag> Join(std::vector<Tag> a, const std::vector<Tag>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(MTextView, FieldsComeFromTheTextPartAlone) {
  // Fields a case leaves out take the values of a record that sets nothing: spacing 1, width 0,
  // rotation 0, attachment 1 and a height present.
  struct Case {
    const char* what;
    Object record;
    std::string text;
    double spacing = 1;
    double width = 0;
    double rotation = 0;
    int64_t attachment = 1;
    bool has_height = true;
    MTextColumns columns = {};
  };
  // In the embedded-object case, the text part's 41 of 20 is the width and its 71 is the
  // attachment, while the embedded object's 40, 41, 71 and 44 are ignored, so spacing stays 1. In
  // the column case, the 50 before 75 is the rotation 0.5. 75, 76, 48 and 49 give type 1, two
  // columns, width 30 and gutter 2, and the two later 50s are the heights 7 and 8.
  const std::vector<Case> cases = {
      {"chunks 3 in order, then 1",
       Record("MTEXT", Join(MTextStart(), {Tag::Real(40, 2), Tag::Text(3, "ab"),
                                            Tag::Text(3, "cd"), Tag::Text(1, "ef")})),
       "abcdef"},
      // The embedded object (column data of 2018 files) repeats 11, 40, 41 and 44: its 44
      // once spaced the lines twenty times apart (clamped to four).
      {"the embedded object's codes are not the text's",
       Record("MTEXT", Join(MTextStart(), {Tag::Real(40, 1), Tag::Real(41, 20), Tag::Int(71, 1),
                                            Tag::Text(1, "x"), Tag::Text(101, "Embedded Object"),
                                            Tag::Int(70, 1), Tag::Real(11, 0), Tag::Real(21, 1),
                                            Tag::Real(40, 20), Tag::Real(41, 100),
                                            Tag::Int(71, 2), Tag::Real(44, 20)})),
       "x", 1, 20},
      {"column heights (50 after 75) are no rotation",
       Record("MTEXT", Join(MTextStart(), {Tag::Real(40, 1), Tag::Text(1, "x"), Tag::Real(50, 0.5),
                                            Tag::Int(75, 1), Tag::Int(76, 2), Tag::Real(48, 30),
                                            Tag::Real(49, 2), Tag::Real(50, 7), Tag::Real(50, 8)})),
       "x", 1, 0, 0.5, 1, true, {1, 2, false, false, 30, 2, {7, 8}}},
      {"the x axis wins over the angle",
       Record("MTEXT", Join(MTextStart(), {Tag::Real(40, 1), Tag::Real(50, 0.5), Tag::Real(11, 0),
                                            Tag::Real(21, 2), Tag::Real(31, 0), Tag::Int(71, 5)})),
       "", 1, 0, std::numbers::pi / 2, 5},
      {"without markers the common part's 48 is no column width",
       WithoutMarkers(Record("MTEXT", {Tag::Text(8, "0"), Tag::Real(48, 3), Tag::Real(10, 1),
                                       Tag::Real(40, 2), Tag::Text(1, "y"), Tag::Real(44, 2)})),
       "y", 2},
      {"a bare record gives the defaults", Record("MTEXT", MTextStart()), "", 1, 0, 0, 1, false},
      {"a truncated x axis (no 21) is read as far as it goes",
       Record("MTEXT", Join(MTextStart(), {Tag::Real(40, 1), Tag::Real(11, -1)})), "", 1, 0,
       std::numbers::pi},
      {"extended data is no text",
       Record("MTEXT", Join(MTextStart(), {Tag::Real(40, 1), Tag::Text(1, "z"),
                                            Tag::Text(1001, "APP"), Tag::Text(1000, "not text")})),
       "z"},
  };
  // Without subclass markers, the 48 before the text fields is not taken as a column width, while
  // 44 still sets the spacing to 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MTextView v = MTextView::Of(c.record);
    // Only codes 3 and 1 of the text part build the text, the 3 chunks first; the 1000 after the
    // 1001 application name is extended data.
    EXPECT_EQ(v.text, c.text);
    EXPECT_DOUBLE_EQ(v.spacing, c.spacing);
    EXPECT_DOUBLE_EQ(v.width, c.width);
    // In the axis case, 11 and 21 give the direction (0, 2), and atan2(2, 0) = pi/2 overrides the
    // 50 of 0.5; a lone 11 of -1 reads as (-1, 0), whose angle is pi.
    EXPECT_NEAR(v.Rotation(), c.rotation, 1e-12);
    EXPECT_EQ(v.attachment, c.attachment);
    // A record without 40, such as the bare one, has no height.
    EXPECT_EQ(v.height != nullptr, c.has_height);
    EXPECT_EQ(v.columns.type, c.columns.type);
    EXPECT_EQ(v.columns.count, c.columns.count);
    EXPECT_DOUBLE_EQ(v.columns.width, c.columns.width);
    EXPECT_DOUBLE_EQ(v.columns.gutter, c.columns.gutter);
    EXPECT_EQ(v.columns.heights, c.columns.heights);
  }
}

TEST(MTextView, BackgroundFields) {
  const Object record = Record(
      "MTEXT", Join(MTextStart(), {Tag::Real(40, 1), Tag::Int(90, 1), Tag::Int(63, 3),
                                   Tag::Int(421, 0x102030), Tag::Real(45, 1.25),
                                   Tag::Int(441, 0)}));
  // 90 gives the flags, 63 the colour index, 421 the true colour and 45 the scale; 441 is present
  // but not checked.
  const MTextView v = MTextView::Of(record);
  EXPECT_EQ(v.background.flags, 1);
  ASSERT_NE(v.background.color, nullptr);
  EXPECT_EQ(v.background.color->AsInt(), 3);
  ASSERT_NE(v.background.true_color, nullptr);
  EXPECT_EQ(v.background.true_color->AsInt(), 0x102030);
  EXPECT_DOUBLE_EQ(v.background.scale, 1.25);
}

// An MTEXT's 50 is in radians; its TEXT lines for R12 hold degrees. (The conversion once took
// the radians for degrees and lost the rotation.)
TEST(MTextView, RotationAngleSurvivesTheConversionToText) {
  Database db = NewDatabase();
  db.entities.push_back(Record(
      "MTEXT", Join(MTextStart(), {Tag::Real(10, 5), Tag::Real(20, 5), Tag::Real(30, 0),
                                   Tag::Real(40, 2), Tag::Real(50, std::numbers::pi / 2),
                                   Tag::Text(1, "up")})));
  // The downgrade to R12 yields TEXT in place of the MTEXT, and the loop keeps the last TEXT
  // entity it finds.
  Downgrade(db, Release::R12);
  const Object* text = nullptr;
  for (const Object& e : db.entities)
    if (KindOf(e) == Kind::kText) text = &e;
  ASSERT_NE(text, nullptr);
  // pi/2 radians must arrive as 90 degrees.
  EXPECT_NEAR(text->Real(50), 90, 1e-9);
}

// The common dimension part: block *D1, definition point (1, 2, 0), text middle (3, 4, 0), the
// given 70, attachment 71 of 5, spacing 41 of 1 and style Standard.
std::vector<Tag> DimensionStart(int64_t flags) {
  return {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"), Tag::Text(100, "AcDbDimension"),
          Tag::Text(2, "*D1"), Tag::Real(10, 1), Tag::Real(20, 2), Tag::Real(30, 0),
          Tag::Real(11, 3), Tag::Real(21, 4), Tag::Real(31, 0), Tag::Int(70, flags),
          Tag::Int(71, 5), Tag::Int(72, 1), Tag::Real(41, 1), Tag::Text(3, "Standard")};
}

TEST(DimensionView, EachFormReadsItsOwnPart) {
  // A 70 of 32 is form 0, rotated, with a flag bit set. 4 is a radius, 6 | 64 is an ordinate whose
  // 64 makes it an x type, and the ARC_DIMENSION record carries 5.
  const Object rotated = Record(
      "DIMENSION", Join(DimensionStart(32), {Tag::Text(100, "AcDbAlignedDimension"),
                                             Tag::Real(13, 5), Tag::Real(23, 6), Tag::Real(33, 0),
                                             Tag::Real(14, 7), Tag::Real(24, 8), Tag::Real(34, 0),
                                             Tag::Real(50, 30),
                                             Tag::Text(100, "AcDbRotatedDimension")}));
  const Object radius = Record(
      "DIMENSION", Join(DimensionStart(4), {Tag::Text(100, "AcDbRadialDimension"),
                                            Tag::Real(15, 9), Tag::Real(25, 1), Tag::Real(35, 0),
                                            Tag::Real(40, 2.5)}));
  const Object ordinate = Record(
      "DIMENSION", Join(DimensionStart(6 | 64), {Tag::Text(100, "AcDbOrdinateDimension"),
                                                 Tag::Real(13, 1), Tag::Real(14, 2)}));
  // An arc dimension's own part repeats 41, 70 and 71 of the common part.
  const Object arc = Record(
      "ARC_DIMENSION",
      Join(DimensionStart(5), {Tag::Text(100, "AcDbArcDimension"), Tag::Real(13, 1),
                               Tag::Real(14, 2), Tag::Real(15, 3), Tag::Real(40, 0.25),
                               Tag::Real(41, 1.5), Tag::Int(70, 1), Tag::Int(71, 1),
                               Tag::Real(16, 4), Tag::Real(17, 5)}));
  for (const Object* o : {&rotated, &radius, &ordinate, &arc}) {
    // Each record is also read with its subclass markers stripped, so every form must be told
    // apart and read without them too.
    for (const Object& form : {*o, WithoutMarkers(*o)}) {
      SCOPED_TRACE(form.type + (form.HasSubclassMarkers() ? " with markers" : " without"));
      const DimensionView v = DimensionView::Of(form);
      EXPECT_EQ(v.common.block, "*D1");
      EXPECT_DOUBLE_EQ(v.common.def_point.y, 2);
      EXPECT_DOUBLE_EQ(v.common.text_mid.x, 3);
      EXPECT_EQ(v.common.attachment, 5);
      EXPECT_DOUBLE_EQ(v.common.spacing, 1);
      EXPECT_EQ(v.common.style, "Standard");
      if (o == &rotated) {
        EXPECT_EQ(v.form, DimensionForm::kRotated);
        EXPECT_DOUBLE_EQ(v.linear.second.y, 8);
        EXPECT_DOUBLE_EQ(v.linear.angle, 30);
      } else if (o == &radius) {
        EXPECT_EQ(v.form, DimensionForm::kRadius);
        EXPECT_DOUBLE_EQ(v.radial.chord.x, 9);
        EXPECT_DOUBLE_EQ(v.radial.leader_length, 2.5);
      } else if (o == &ordinate) {
        EXPECT_EQ(v.form, DimensionForm::kOrdinate);
        EXPECT_TRUE(v.ordinate.x_type);
        EXPECT_DOUBLE_EQ(v.ordinate.leader_end.x, 2);
      } else {
        EXPECT_EQ(v.form, DimensionForm::kArc);
        // The arc part's own 70 of 1, 71 of 1 and 41 of 1.5 go to partial, has_leader and the end
        // parameter. The common part keeps flags 5, attachment 5 and spacing 1.
        EXPECT_EQ(v.common.flags, 5);
        EXPECT_DOUBLE_EQ(v.arc.start_param, 0.25);
        EXPECT_DOUBLE_EQ(v.arc.end_param, 1.5);
        EXPECT_TRUE(v.arc.partial);
        EXPECT_TRUE(v.arc.has_leader);
        EXPECT_DOUBLE_EQ(v.arc.center.x, 3);
        EXPECT_DOUBLE_EQ(v.arc.leader_end.x, 5);
      }
    }
  }
}

TEST(DimensionView, FormNumbersAndShortRecords) {
  struct Case {
    const char* what;
    Object record;
    DimensionForm form;
    std::string_view block;
  };
  // The form number is read from 70 with the flag bits 32 and 128 ignored, so 128 | 32 | 3 is a
  // diameter. 7 names no form, and a missing 70 means rotated. LARGE_RADIAL_DIMENSION is a large
  // radial whatever its 70.
  const std::vector<Case> cases = {
      {"no 70: a rotated dimension", Record("DIMENSION", {Tag::Text(2, "*D2")}),
       DimensionForm::kRotated, "*D2"},
      {"flags above the form number", Record("DIMENSION", {Tag::Int(70, 128 | 32 | 3)}),
       DimensionForm::kDiameter, ""},
      {"form 7 is none known", Record("DIMENSION", {Tag::Int(70, 7)}), DimensionForm::kUnknown,
       ""},
      {"a large radial dimension by its kind", Record("LARGE_RADIAL_DIMENSION", {Tag::Int(70, 9)}),
       DimensionForm::kLargeRadial, ""},
      {"an empty record", Record("DIMENSION", {}), DimensionForm::kRotated, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DimensionView v = DimensionView::Of(c.record);
    EXPECT_EQ(v.form, c.form);
    EXPECT_EQ(v.common.block, c.block);
  }
}

// A multileader in its DXF form: text content, one leader with a switched-off dogleg and one
// leader line.
std::vector<Tag> MultiLeaderTags(bool dogleg_set) {
  // In the context data, 41 is the text height 2.5, 140 the arrow size, 304 the text, 12/22/32 its
  // position, 43 the width and 171 the attachment. In the leader, 10/20/30 is the landing,
  // 11/21/31 the dogleg direction and 40 the dogleg length, and each 10/20/30 in LEADER_LINE is
  // one point.
  return {Tag::Int(270, 2),
          Tag::Text(300, "CONTEXT_DATA{"),
          Tag::Real(40, 1), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(30, 0),
          Tag::Real(41, 2.5), Tag::Real(140, 0.18),
          Tag::Int(290, 1), Tag::Text(304, "NOTE"),
          Tag::Real(12, 10), Tag::Real(22, 20), Tag::Real(32, 0),
          Tag::Real(13, 1), Tag::Real(23, 0), Tag::Real(33, 0),
          Tag::Real(43, 15), Tag::Int(171, 4),
          Tag::Int(296, 0),
          Tag::Text(302, "LEADER{"),
          Tag::Int(290, 1), Tag::Int(291, dogleg_set ? 1 : 0),
          Tag::Real(10, 8), Tag::Real(20, 19), Tag::Real(30, 0),
          Tag::Real(11, 1), Tag::Real(21, 0), Tag::Real(31, 0),
          Tag::Int(90, 0), Tag::Real(40, 2),
          Tag::Text(304, "LEADER_LINE{"),
          Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(30, 0),
          Tag::Real(10, 4), Tag::Real(20, 10), Tag::Real(30, 0),
          Tag::Int(91, 0),
          Tag::Text(305, "}"),
          Tag::Text(303, "}"),
          Tag::Text(301, "}"),
          Tag::Int(170, 1)};
}

TEST(MultiLeaderView, DrawnContentComesFromTheFields) {
  for (bool with_marker : {true, false})
    for (bool dogleg_set : {true, false}) {
      SCOPED_TRACE(std::string(with_marker ? "with marker" : "without marker") +
                   (dogleg_set ? ", dogleg set" : ", dogleg not set"));
      std::vector<Tag> tags = {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0")};
      // The record with the marker and the one without it must parse alike.
      if (with_marker) tags.push_back(Tag::Text(100, "AcDbMLeader"));
      for (const Tag& t : MultiLeaderTags(dogleg_set)) tags.push_back(t);
      const Object record = Record("MULTILEADER", tags);
      const MultiLeaderData d = ParseMultiLeader(record);
      ASSERT_EQ(d.leaders.size(), 1u);
      const MultiLeaderLeader& l = d.leaders.front();
      ASSERT_EQ(l.lines.size(), 1u);
      EXPECT_EQ(l.lines.front().size(), 2u);
      EXPECT_TRUE(l.has_landing);
      // The landing's y of 19 comes from the leader's own 20.
      EXPECT_DOUBLE_EQ(l.landing.y, 19);
      // 291 tells whether the dogleg is set; when it is 0, the 40 of 2 is not used and the dogleg
      // is 0.
      EXPECT_DOUBLE_EQ(l.dogleg, dogleg_set ? 2 : 0);
      EXPECT_TRUE(d.has_text);
      EXPECT_EQ(d.text, "NOTE");
      // 2.5 is the context's 41, not its 40 of 1, and the text position's y of 20 comes from 22,
      // not from the 20 of 0 before it.
      EXPECT_DOUBLE_EQ(d.text_height, 2.5);
      EXPECT_DOUBLE_EQ(d.text_at.y, 20);
      EXPECT_DOUBLE_EQ(d.text_width, 15);
      EXPECT_EQ(d.attachment, 4);
      EXPECT_DOUBLE_EQ(d.arrow, 0.18);
      EXPECT_FALSE(d.has_block);
    }
}

TEST(MultiLeaderView, DamagedRecordsGiveWhatTheyHold) {
  struct Case {
    const char* what;
    std::vector<Tag> tags;
    size_t leaders;
    bool has_landing;
  };
  // The leader's tags: 302 at 19, its landing (10, 20, 30) at 22 to 24.
  std::vector<Tag> cut = MultiLeaderTags(true);
  // Keeping tags 0 to 25 ends the list after the dogleg's 11, so the leader and its landing can be
  // read while the rest is missing.
  cut.resize(26);  // ends inside the leader, within its dogleg direction
  std::vector<Tag> no_landing = MultiLeaderTags(true);
  ASSERT_EQ(no_landing[22].code, 10);
  // Removes tags 22 to 24, the landing; the ASSERT above guards that index.
  no_landing.erase(no_landing.begin() + 22, no_landing.begin() + 25);
  const std::vector<Case> cases = {
      {"no context data", {Tag::Text(100, "AcDbMLeader"), Tag::Int(170, 1)}, 0, false},
      {"cut inside a leader", cut, 1, true},
      {"a leader without its landing", no_landing, 1, false},
  };
  // Without CONTEXT_DATA no leader is read. A leader that is cut short or lacks its landing is
  // still kept, and has_landing tells which case it is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MultiLeaderData d = ParseMultiLeader(Record("MULTILEADER", c.tags));
    ASSERT_EQ(d.leaders.size(), c.leaders);
    if (c.leaders) {
      EXPECT_EQ(d.leaders.front().has_landing, c.has_landing);
    }
  }
}

}  // namespace
}  // namespace vz::engine::model
