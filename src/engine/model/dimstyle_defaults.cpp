/*
 * Holds the default of each dimension variable, keyed by its DIMSTYLE group code, and builds tags
 * from those defaults. DimStyleDefault gives the default for one code. DefaultDimStyleTags builds
 * the fields of a new style: it keeps the variables whose header-variable spec covers the release,
 * and leaves out colours and the fields filtered by LeftOutOfNewStyle. TagOf picks the tag form
 * from the value type of the code.
 */
#include "engine/model/dimstyle_defaults.h"

#include "engine/model/header_vars.h"

namespace vz::engine::model {

namespace {

// The colours' codes: ByBlock (0) is both their default and what an absent colour means.
bool IsColour(int code) { return code >= 176 && code <= 178; }

// Fields a new style leaves out: those only R13 and R14 records hold, and DXF's code of the
// fit variable from 2000 on (289): records read from DWG hold it as 287 in every release.
bool LeftOutOfNewStyle(int code) { return (code >= 5 && code <= 7) || code == 270 || code == 289; }

// DimVariables and DefaultDimStyleTags both follow this order. Defaults are stored as doubles for
// every type: integer codes take them back by a cast, so {278, 46} becomes Int(278, 46), and text
// codes ignore them.
constexpr DimVariable kVariables[] = {
    {3, "$DIMPOST", 0},       {4, "$DIMAPOST", 0},      {40, "$DIMSCALE", 1},
    {41, "$DIMASZ", 0.18},    {42, "$DIMEXO", 0.0625},  {43, "$DIMDLI", 0.38},
    {44, "$DIMEXE", 0.18},    {45, "$DIMRND", 0},       {46, "$DIMDLE", 0},
    {47, "$DIMTP", 0},        {48, "$DIMTM", 0},        {49, "$DIMFXL", 1},
    {50, "$DIMJOGANG", 45},  // degrees, as DXF holds the angle
    {69, "$DIMTFILL", 0},     {71, "$DIMTOL", 0},       {72, "$DIMLIM", 0},
    {73, "$DIMTIH", 1},       {74, "$DIMTOH", 1},       {75, "$DIMSE1", 0},
    {76, "$DIMSE2", 0},       {77, "$DIMTAD", 0},       {78, "$DIMZIN", 0},
    {79, "$DIMAZIN", 0},      {90, "$DIMARCSYM", 0},    {140, "$DIMTXT", 0.18},
    {141, "$DIMCEN", 0.09},   {142, "$DIMTSZ", 0},      {143, "$DIMALTF", 25.4},
    {144, "$DIMLFAC", 1},     {145, "$DIMTVP", 0},      {146, "$DIMTFAC", 1},
    {147, "$DIMGAP", 0.09},   {148, "$DIMALTRND", 0},   {170, "$DIMALT", 0},
    {171, "$DIMALTD", 2},     {172, "$DIMTOFL", 0},     {173, "$DIMSAH", 0},
    {174, "$DIMTIX", 0},      {175, "$DIMSOXD", 0},     {176, "$DIMCLRD", 0},
    {177, "$DIMCLRE", 0},     {178, "$DIMCLRT", 0},     {179, "$DIMADEC", 0},
    {271, "$DIMDEC", 4},      {272, "$DIMTDEC", 4},     {273, "$DIMALTU", 2},
    {274, "$DIMALTTD", 2},    {275, "$DIMAUNIT", 0},    {276, "$DIMFRAC", 0},
    {277, "$DIMLUNIT", 2},    {278, "$DIMDSEP", 46},  // '.'
    {279, "$DIMTMOVE", 0},    {280, "$DIMJUST", 0},     {281, "$DIMSD1", 0},
    {282, "$DIMSD2", 0},      {283, "$DIMTOLJ", 1},     {284, "$DIMTZIN", 0},
    {285, "$DIMALTZ", 0},     {286, "$DIMALTTZ", 0},    {288, "$DIMUPT", 0},
    {287, "$DIMFIT", 3},      {289, "$DIMATFIT", 3},    {290, "$DIMFXLON", 0},
    {295, "$DIMTXTDIRECTION", 0},                       {371, "$DIMLWD", -2},
    {372, "$DIMLWE", -2},     {5, "$DIMBLK", 0},        {6, "$DIMBLK1", 0},
    {7, "$DIMBLK2", 0},       {270, "$DIMUNIT", 2},
};

Tag TagOf(const DimVariable& v) {
  switch (ValueTypeOf(v.code)) {
    case ValueType::Real: return Tag::Real(v.code, v.value);
    // A text variable's default is always empty text, whatever its `value` holds.
    case ValueType::String: return Tag::Text(v.code, "");
    default: return Tag::Int(v.code, static_cast<int64_t>(v.value));
  }
}

}  // namespace

std::span<const DimVariable> DimVariables() { return kVariables; }

std::optional<Tag> DimStyleDefault(int code) {
  // The search is linear, and the first entry with the code is returned.
  for (const DimVariable& v : kVariables)
    if (v.code == code) return TagOf(v);
  return std::nullopt;
}

std::vector<Tag> DefaultDimStyleTags(const std::string& name, Release release) {
  // The name (2) and flags of 0 (70) come first, then the variables in table order.
  std::vector<Tag> tags = {Tag::Text(2, name), Tag::Int(70, 0)};
  for (const DimVariable& v : kVariables) {
    const HeaderVarSpec* spec = FindHeaderVar(v.header);
    // A variable whose header name has no spec is left out. Code 287 ignores the spec's last
    // release, so DWG-read records, which hold the fit value at 287 in every release, still get it
    // once the spec's first release is reached.
    const bool held =
        spec && spec->first <= release && (release <= spec->last || v.code == 287);
    if (held && !IsColour(v.code) && !LeftOutOfNewStyle(v.code)) tags.push_back(TagOf(v));
  }
  return tags;
}

}  // namespace vz::engine::model
