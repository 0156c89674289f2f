// Typed views of the table entries as the renderer and the converters read them: LAYER,
// LTYPE (with its dash elements), STYLE, DIMSTYLE, BLOCK_RECORD, VPORT, VIEW, UCS and APPID.
// An entry holds the common part (AcDbSymbolTableRecord, no fields of its own here) and then
// its own part, which holds the name (2) and the flags (70) with the rest.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

struct LayerView {
  static constexpr std::string_view kPart = "AcDbLayerTableRecord";
  static constexpr std::array<FieldAt, 7> kFields = {
      {{kPart, 2}, {kPart, 70}, {kPart, 62}, {kPart, 420}, {kPart, 6}, {kPart, 290},
       {kPart, 370}}};
  std::string_view name;             // 2
  int64_t flags = 0;                 // 70: 1 frozen, 4 locked
  int64_t color = 7;                 // 62: negative when the layer is off
  const Tag* true_color = nullptr;   // 420
  std::string_view linetype = "Continuous";  // 6
  bool plotted = true;               // 290
  int64_t lineweight = -3;           // 370: -3 the default
  static LayerView Of(const Object& o);
  // The view points into the record: a temporary record would leave it dangling.
  static LayerView Of(const Object&&) = delete;
};

// One element of a linetype: a dash (positive), a gap (negative) or a dot (0), with the
// shape or text drawn there when its flags say so.
struct LtypeDash {
  double length = 0;           // 49
  int64_t flags = 0;           // 74: 2 text, 4 shape; 1 rotation absolute
  int64_t shape = 0;           // 75
  const Tag* style = nullptr;  // 340: STYLE of the shape file or the text
  double scale = 1;            // 46
  double rotation = 0;         // 50
  double x = 0, y = 0;         // 44, 45
  std::string_view text;       // 9
};

struct LtypeView {
  static constexpr std::string_view kPart = "AcDbLinetypeTableRecord";
  static constexpr std::array<FieldAt, 5> kFields = {
      {{kPart, 2}, {kPart, 70}, {kPart, 3}, {kPart, 73}, {kPart, 40}}};
  // The codes of a dash, read in order after each 49 that starts one.
  static constexpr std::array<FieldAt, 9> kDashFields = {
      {{kPart, 49}, {kPart, 74}, {kPart, 75}, {kPart, 340}, {kPart, 46}, {kPart, 50},
       {kPart, 44}, {kPart, 45}, {kPart, 9}}};
  std::string_view name;         // 2
  int64_t flags = 0;             // 70
  std::string_view description;  // 3
  int64_t dash_count = 0;        // 73 as given (the dashes below are those present)
  double pattern_length = 0;     // 40
  std::vector<LtypeDash> dashes;
  static LtypeView Of(const Object& o);
  static LtypeView Of(const Object&&) = delete;
};

struct StyleView {
  static constexpr std::string_view kPart = "AcDbTextStyleTableRecord";
  static constexpr std::array<FieldAt, 9> kFields = {
      {{kPart, 2}, {kPart, 70}, {kPart, 40}, {kPart, 41}, {kPart, 50}, {kPart, 71},
       {kPart, 42}, {kPart, 3}, {kPart, 4}}};
  std::string_view name;     // 2
  int64_t flags = 0;         // 70: 1 a shape file, 4 vertical
  double height = 0;         // 40: fixed height, 0 none
  double width = 1;          // 41: width factor
  double oblique = 0;        // 50, degrees
  int64_t generation = 0;    // 71: 2 mirrored in x, 4 in y
  double last_height = 0;    // 42
  std::string_view font;     // 3: font file
  std::string_view bigfont;  // 4
  static StyleView Of(const Object& o);
  static StyleView Of(const Object&&) = delete;
};

// A dimension style: its name and its variables, each under its own code in the style's part.
struct DimStyleView {
  static constexpr std::string_view kPart = "AcDbDimStyleTableRecord";
  static constexpr FieldAt kName = {kPart, 2};
  static constexpr FieldAt kFlags = {kPart, 70};
  // Variables the renderer reads.
  static constexpr FieldAt kScale = {kPart, 40};       // DIMSCALE
  static constexpr FieldAt kTextHeight = {kPart, 140};  // DIMTXT
  static constexpr FieldAt kGap = {kPart, 147};        // DIMGAP
  std::string_view name;
  const Object* record = nullptr;
  // The variable with group code `code` (DIMTXT 140, DIMGAP 147, ...); nullptr when the
  // style leaves it to its default.
  const Tag* Variable(int code) const;
  static DimStyleView Of(const Object& o);
  static DimStyleView Of(const Object&&) = delete;
};

struct BlockRecordView {
  static constexpr std::string_view kPart = "AcDbBlockTableRecord";
  static constexpr std::array<FieldAt, 5> kFields = {
      {{kPart, 2}, {kPart, 340}, {kPart, 70}, {kPart, 280}, {kPart, 281}}};
  std::string_view name;          // 2
  const Tag* layout = nullptr;    // 340: the LAYOUT of a space
  int64_t insert_units = 0;       // 70
  bool explodable = true;         // 280
  bool scalable = true;           // 281
  static BlockRecordView Of(const Object& o);
  static BlockRecordView Of(const Object&&) = delete;
};

// The BLOCK that opens a block's entities (the block record's partner): its base point and,
// for an external reference, the file it comes from.
struct BlockView {
  static constexpr std::string_view kPart = "AcDbBlockBegin";
  static constexpr std::array<FieldAt, 7> kFields = {
      {{kPart, 2}, {kPart, 70}, {kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 1}, {kPart, 4}}};
  std::string_view name;       // 2
  int64_t flags = 0;           // 70: 1 anonymous, 2 attributes, 4 external reference
  Vec3 base;                   // 10
  std::string_view xref_path;  // 1
  std::string_view description;  // 4
  static BlockView Of(const Object& o);
  static BlockView Of(const Object&&) = delete;
};

struct AppIdView {
  static constexpr std::string_view kPart = "AcDbRegAppTableRecord";
  static constexpr std::array<FieldAt, 2> kFields = {{{kPart, 2}, {kPart, 70}}};
  std::string_view name;
  int64_t flags = 0;
  static AppIdView Of(const Object& o);
  static AppIdView Of(const Object&&) = delete;
};

// VPORT: a viewport configuration of model space ("*Active" the current one).
struct VportView {
  static constexpr std::string_view kPart = "AcDbViewportTableRecord";
  static constexpr std::array<FieldAt, 11> kFields = {
      {{kPart, 2}, {kPart, 70}, {kPart, 10}, {kPart, 20}, {kPart, 11}, {kPart, 21},
       {kPart, 12}, {kPart, 22}, {kPart, 40}, {kPart, 41}, {kPart, 51}}};
  std::string_view name;
  int64_t flags = 0;
  double lower_left_x = 0, lower_left_y = 0;    // 10, 20 (of the screen, 0..1)
  double upper_right_x = 1, upper_right_y = 1;  // 11, 21
  double center_x = 0, center_y = 0;            // 12, 22 (DCS)
  double height = 0;                            // 40: view height
  double aspect = 0;                            // 41: width over height
  double twist = 0;                             // 51, degrees
  static VportView Of(const Object& o);
  static VportView Of(const Object&&) = delete;
};

// VIEW: a named view.
struct ViewView {
  static constexpr std::string_view kPart = "AcDbViewTableRecord";
  static constexpr std::array<FieldAt, 8> kFields = {
      {{kPart, 2}, {kPart, 70}, {kPart, 40}, {kPart, 41}, {kPart, 10}, {kPart, 20},
       {kPart, 50}, {kPart, 11}}};
  std::string_view name;
  int64_t flags = 0;
  double height = 0, width = 0;     // 40, 41
  double center_x = 0, center_y = 0;  // 10, 20 (DCS)
  double twist = 0;                 // 50, degrees
  const Tag* direction = nullptr;   // 11 (21, 31): view direction from the target
  static ViewView Of(const Object& o);
  static ViewView Of(const Object&&) = delete;
};

// UCS: a named coordinate system.
struct UcsView {
  static constexpr std::string_view kPart = "AcDbUCSTableRecord";
  static constexpr std::array<FieldAt, 11> kFields = {
      {{kPart, 2}, {kPart, 70}, {kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 11},
       {kPart, 21}, {kPart, 31}, {kPart, 12}, {kPart, 22}, {kPart, 32}}};
  std::string_view name;
  int64_t flags = 0;
  Vec3 origin, x_axis{1, 0, 0}, y_axis{0, 1, 0};
  static UcsView Of(const Object& o);
  static UcsView Of(const Object&&) = delete;
};

// The name (2) of an entry of any table, read from the entry's own part: the code converters
// look entries up by.
std::string_view EntryName(const Object& entry);

}  // namespace vz::engine::model
