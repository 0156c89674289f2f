// Typed views of the kinds placed by corners or an insertion point: SOLID, TRACE and 3DFACE
// (four corners), INSERT (a block placed, in rows and columns) and TEXT, ATTRIB and ATTDEF
// (one line of text).
#pragma once

#include <array>
#include <string_view>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

// SOLID and TRACE (AcDbTrace), 3DFACE (AcDbFace). A missing fourth corner is the third.
struct CornersView {
  static constexpr std::string_view kTracePart = "AcDbTrace";
  static constexpr std::string_view kFacePart = "AcDbFace";
  static constexpr std::array<FieldAt, 15> kTraceFields = {
      {{kTracePart, 10}, {kTracePart, 20}, {kTracePart, 30}, {kTracePart, 11}, {kTracePart, 21},
       {kTracePart, 31}, {kTracePart, 12}, {kTracePart, 22}, {kTracePart, 32}, {kTracePart, 13},
       {kTracePart, 23}, {kTracePart, 33}, {kTracePart, 210}, {kTracePart, 220},
       {kTracePart, 230}}};
  static constexpr std::array<FieldAt, 13> kFaceFields = {
      {{kFacePart, 10}, {kFacePart, 20}, {kFacePart, 30}, {kFacePart, 11}, {kFacePart, 21},
       {kFacePart, 31}, {kFacePart, 12}, {kFacePart, 22}, {kFacePart, 32}, {kFacePart, 13},
       {kFacePart, 23}, {kFacePart, 33}, {kFacePart, 70}}};
  std::array<Vec3, 4> corners{};
  Vec3 extrusion{0, 0, 1};  // SOLID and TRACE
  int64_t invisible_edges = 0;  // 3DFACE: bit k hides the edge from corner k to the next
  static CornersView Of(const Object& e);
};

struct InsertView {
  static constexpr std::string_view kPart = "AcDbBlockReference";
  static constexpr std::array<FieldAt, 16> kFields = {
      {{kPart, 2}, {kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 41}, {kPart, 42},
       {kPart, 43}, {kPart, 50}, {kPart, 70}, {kPart, 71}, {kPart, 44}, {kPart, 45},
       {kPart, 66}, {kPart, 210}, {kPart, 220}, {kPart, 230}}};
  std::string_view block;
  Vec3 insert;
  Vec3 scale{1, 1, 1};
  double rotation = 0;  // degrees
  int64_t columns = 1, rows = 1;
  double column_spacing = 0, row_spacing = 0;
  bool attributes_follow = false;  // 66 is 1
  Vec3 extrusion{0, 0, 1};
  static InsertView Of(const Object& e);
  // The view points into the record: a temporary record would leave it dangling.
  static InsertView Of(const Object&&) = delete;
};

// TEXT, ATTRIB and ATTDEF. The text part is AcDbText; an attribute's own fields stand in
// AcDbAttribute, a definition's in AcDbAttributeDefinition.
struct TextView {
  static constexpr std::string_view kPart = "AcDbText";
  static constexpr std::string_view kAttribPart = "AcDbAttribute";
  static constexpr std::string_view kAttdefPart = "AcDbAttributeDefinition";
  // The fields of the text part come first (kOwnFirst of them), then each kind's own.
  static constexpr size_t kOwnFirst = 15;
  static constexpr std::array<FieldAt, 16> kTextFields = {
      {{kPart, 1}, {kPart, 7}, {kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 11}, {kPart, 21},
       {kPart, 31}, {kPart, 40}, {kPart, 41}, {kPart, 50}, {kPart, 51}, {kPart, 71}, {kPart, 72},
       {kPart, 39}, {kPart, 73}}};
  static constexpr std::array<FieldAt, 18> kAttribFields = {
      {{kPart, 1}, {kPart, 7}, {kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 11}, {kPart, 21},
       {kPart, 31}, {kPart, 40}, {kPart, 41}, {kPart, 50}, {kPart, 51}, {kPart, 71}, {kPart, 72},
       {kPart, 39}, {kAttribPart, 74},
       {kAttribPart, 2}, {kAttribPart, 70}}};
  static constexpr std::array<FieldAt, 19> kAttdefFields = {
      {{kPart, 1}, {kPart, 7}, {kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 11}, {kPart, 21},
       {kPart, 31}, {kPart, 40}, {kPart, 41}, {kPart, 50}, {kPart, 51}, {kPart, 71}, {kPart, 72},
       {kPart, 39}, {kAttdefPart, 74},
       {kAttdefPart, 2}, {kAttdefPart, 70}, {kAttdefPart, 3}}};

  std::string_view text;   // 1: the default value of a definition
  const Tag* style = nullptr;  // 7
  Vec3 insert;             // 10: first alignment point
  const Tag* align_x = nullptr;  // 11, 21, 31: second alignment point, when given
  const Tag* align_y = nullptr;
  const Tag* align_z = nullptr;
  const Tag* height = nullptr;        // 40
  const Tag* width_factor = nullptr;  // 41
  double rotation = 0;     // 50, degrees
  double oblique = 0;      // 51, degrees
  int64_t generation = 0;  // 71: 2 mirrored in x, 4 in y
  int64_t halign = 0;      // 72
  int64_t valign = 0;      // TEXT 73, attributes 74
  double thickness = 0;    // 39
  std::string_view tag;    // attributes: 2
  int64_t flags = 0;       // attributes: 70 (1 invisible)
  std::string_view prompt;  // definitions: 3
  static TextView Of(const Object& e);
  // The view points into the record: a temporary record would leave it dangling.
  static TextView Of(const Object&&) = delete;
};

}  // namespace vz::engine::model
