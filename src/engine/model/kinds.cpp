/*
 * Builds the per-kind field tables once and answers lookups against them. BuildKinds assembles
 * every KindSpec from small helpers that expand a point into its three axis codes and join field
 * groups in order. Kinds keeps the result in a function-local static, and FindKind indexes it by
 * type name, so the KindSpec pointers it hands out stay valid for the program's life.
 * ReleaseHoldsField searches a kind's subclasses and the shared AcDbEntity table, and treats a
 * code as held unless every matching entry excludes the release.
 */
#include "engine/model/kinds.h"

#include <algorithm>
#include <unordered_map>

namespace vz::engine::model {
namespace {

using R = Release;

// Fields of the AcDbEntity subclass; ReleaseHoldsField searches these apart from a kind's own
// subclasses, and only for kinds with entity set or for a null kind. Elevation (38) ends at R12.
const SubclassSpec kCommon = {
    "AcDbEntity",
    {
        {67, "paper_space", R::R9},
        {410, "layout_name", R::R2000},
        {8, "layer", R::R9, R::R2018, "0"},
        {6, "linetype", R::R9},
        {347, "material", R::R2007},
        {62, "color", R::R9},
        {370, "lineweight", R::R2000},
        {48, "linetype_scale", R::R13},
        {60, "invisible", R::R13},
        {92, "proxy_graphics_size", R::R2000},
        {160, "proxy_graphics_size64", R::R2010},
        {310, "proxy_graphics", R::R2000},
        {420, "true_color", R::R2004},
        {430, "color_name", R::R2004},
        {440, "transparency", R::R2004},
        {390, "plot_style", R::R2000},
        {284, "shadow_mode", R::R2007},
        {38, "elevation", R::R9, R::R12},
    }};

// Expands one point into its X, Y and Z codes, which sit 10 apart: Point(10, "start") gives codes
// 10, 20 and 30, all with the same name and first release.
std::vector<FieldSpec> Point(int code, std::string_view name, R first = R::R9) {
  return {{code, name, first}, {code + 10, name, first}, {code + 20, name, first}};
}

// Concatenates field groups in the order given, so a subclass keeps the order of its parts.
std::vector<FieldSpec> Join(std::initializer_list<std::vector<FieldSpec>> parts) {
  std::vector<FieldSpec> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::vector<FieldSpec> kThicknessExtrusion =
    Join({{{39, "thickness"}}, Point(210, "extrusion", R::R10)});

// Fields that TEXT, ATTRIB and ATTDEF share in AcDbText; returned by value, so each kind gets its
// own vector.
std::vector<FieldSpec> TextFields() {
  return Join({{{39, "thickness"}},
               Point(10, "insert"),
               {{40, "height", R::R9, R::R2018, "2.5"},
                {1, "text"},
                {50, "rotation"},
                {41, "width_factor"},
                {51, "oblique"},
                {7, "style"},
                {71, "generation"},
                {72, "halign"}},
               Point(11, "align_point"),
               Point(210, "extrusion", R::R10)});
}

// Each entry gives the type name, the first release holding the kind, whether it is an entity (so
// the AcDbEntity table applies) and its subclasses in order.
std::vector<KindSpec> BuildKinds() {
  std::vector<KindSpec> k;
  // Entities.
  k.push_back({"LINE", R::R9, true,
               {{"AcDbLine", Join({{{39, "thickness"}}, Point(10, "start"), Point(11, "end"),
                                   Point(210, "extrusion", R::R10)})}}});
  k.push_back({"POINT", R::R9, true,
               {{"AcDbPoint", Join({Point(10, "location"), kThicknessExtrusion,
                                    {{50, "x_axis_angle", R::R12}}})}}});
  k.push_back({"CIRCLE", R::R9, true,
               {{"AcDbCircle", Join({{{39, "thickness"}}, Point(10, "center"),
                                     {{40, "radius"}}, Point(210, "extrusion", R::R10)})}}});
  // Repeats the circle's fields and adds the angles under AcDbArc; a lookup naming AcDbArc
  // searches only the angles, so code 40 there is reported as held.
  k.push_back({"ARC", R::R9, true,
               {{"AcDbCircle", Join({{{39, "thickness"}}, Point(10, "center"),
                                     {{40, "radius"}}, Point(210, "extrusion", R::R10)})},
                {"AcDbArc", {{50, "start_angle"}, {51, "end_angle"}}}}});
  k.push_back({"SOLID", R::R9, true,
               {{"AcDbTrace", Join({Point(10, "p1"), Point(11, "p2"), Point(12, "p3"),
                                    Point(13, "p4"), kThicknessExtrusion})}}});
  k.push_back({"TRACE", R::R9, true,
               {{"AcDbTrace", Join({Point(10, "p1"), Point(11, "p2"), Point(12, "p3"),
                                    Point(13, "p4"), kThicknessExtrusion})}}});
  k.push_back({"3DFACE", R::R9, true,
               {{"AcDbFace", Join({Point(10, "p1"), Point(11, "p2"), Point(12, "p3"),
                                   Point(13, "p4"), {{70, "invisible_edges"}}})}}});
  k.push_back({"SHAPE", R::R9, true,
               {{"AcDbShape", Join({{{39, "thickness"}}, Point(10, "insert"),
                                    {{40, "size"}, {2, "name"}, {50, "rotation"},
                                     {41, "x_scale"}, {51, "oblique"}},
                                    Point(210, "extrusion", R::R10)})}}});
  // Both subclasses carry the AcDbText marker, so a lookup naming AcDbText searches both and finds
  // code 73 in the second, held from R12 only.
  k.push_back({"TEXT", R::R9, true,
               {{"AcDbText", TextFields()}, {"AcDbText", {{73, "valign", R::R12}}}}});
  // Code 280 appears twice; lookup goes by code alone, so both entries are checked and, as both
  // start at R2010, they answer alike.
  k.push_back({"ATTDEF", R::R9, true,
               {{"AcDbText", TextFields()},
                {"AcDbAttributeDefinition",
                 {{280, "version", R::R2010}, {3, "prompt"}, {2, "tag"}, {70, "flags"},
                  {73, "field_length"}, {74, "valign", R::R12}, {280, "lock_position", R::R2010}}}}});
  k.push_back({"ATTRIB", R::R9, true,
               {{"AcDbText", TextFields()},
                {"AcDbAttribute",
                 {{280, "version", R::R2010}, {2, "tag"}, {70, "flags"}, {73, "field_length"},
                  {74, "valign", R::R12}, {280, "lock_position", R::R2010}}}}});
  k.push_back({"INSERT", R::R9, true,
               {{"AcDbBlockReference",
                 Join({{{66, "attributes_follow"}, {2, "block"}},
                       Point(10, "insert"),
                       {{41, "x_scale"}, {42, "y_scale"}, {43, "z_scale"}, {50, "rotation"},
                        {70, "columns"}, {71, "rows"}, {44, "column_spacing"},
                        {45, "row_spacing"}},
                       Point(210, "extrusion", R::R10)})}}});
  // Only AcDb2dPolyline is listed; a lookup naming any other polyline marker finds no named
  // subclass and so searches this one. Mesh counts and densities (71 to 75) start at R10.
  k.push_back({"POLYLINE", R::R9, true,
               {{"AcDb2dPolyline",
                 Join({{{66, "vertices_follow"}},
                       Point(10, "elevation_point"),
                       {{39, "thickness"}, {70, "flags"}, {40, "start_width"},
                        {41, "end_width"}, {71, "m_count", R::R10}, {72, "n_count", R::R10},
                        {73, "m_density", R::R10}, {74, "n_density", R::R10},
                        {75, "smooth_type", R::R10}},
                       Point(210, "extrusion", R::R10)})}}});
  // AcDbVertex has no fields: a lookup naming it searches only that empty subclass, matches
  // nothing and reports the code as held, while a vertex marker not listed here searches all
  // subclasses, AcDb2dVertex included.
  k.push_back({"VERTEX", R::R9, true,
               {{"AcDbVertex", {}},
                {"AcDb2dVertex",
                 Join({Point(10, "location"),
                       {{40, "start_width"}, {41, "end_width"}, {42, "bulge"}, {70, "flags"},
                        {50, "tangent"}, {71, "face_1", R::R10}, {72, "face_2", R::R10},
                        {73, "face_3", R::R10}, {74, "face_4", R::R10},
                        {91, "vertex_id", R::R2010}}})}}});
  // With no subclasses, only codes in the AcDbEntity table can be reported as not held.
  k.push_back({"SEQEND", R::R9, true, {}});
  // A lookup naming AcDbAlignedDimension searches only def_point2 to def_point5 and the angles; a
  // dimension marker not listed here searches both subclasses.
  k.push_back({"DIMENSION", R::R9, true,
               {{"AcDbDimension",
                 Join({{{280, "version", R::R2010}, {2, "block"}},
                       Point(10, "def_point"), Point(11, "text_mid"), Point(12, "clone_ins"),
                       // R13 and R14 hold the attachment and line spacing as constants.
                       {{70, "dimtype"}, {71, "attachment", R::R13},
                        {72, "line_spacing_style", R::R13}, {41, "line_spacing", R::R13},
                        {42, "measurement", R::R2000}, {73, "unknown73", R::R2010},
                        {74, "flip1", R::R2010}, {75, "flip2", R::R2010}, {1, "text"},
                        {53, "text_rotation"}, {51, "horizontal_direction"},
                        {3, "dimstyle", R::R12}},
                       Point(210, "extrusion", R::R10)})},
                // Kind-specific points; which subclass holds them depends on the dimension type.
                {"AcDbAlignedDimension",
                 Join({Point(13, "def_point2"), Point(14, "def_point3"), Point(15, "def_point4"),
                       Point(16, "def_point5"), {{40, "leader_length"}, {50, "angle"},
                                                 {52, "oblique_angle"}}})}}});
  k.push_back({"VIEWPORT", R::R12, true,
               {{"AcDbViewport",
                 Join({Point(10, "center"), {{40, "width"}, {41, "height"}, {68, "status"},
                                             {69, "id"}}})}}});
  k.push_back({"ELLIPSE", R::R13, true,
               {{"AcDbEllipse", Join({Point(10, "center"), Point(11, "major_axis"),
                                      Point(210, "extrusion"),
                                      {{40, "ratio"}, {41, "start_param"}, {42, "end_param"}}})}}});
  // An empty subclass describes no fields, so ReleaseHoldsField reports every code of the kind
  // outside the AcDbEntity table as held.
  k.push_back({"SPLINE", R::R13, true, {{"AcDbSpline", {}}}});
  k.push_back({"MTEXT", R::R13, true, {{"AcDbMText", {}}}});
  k.push_back({"XLINE", R::R13, true, {{"AcDbXline", {}}}});
  k.push_back({"RAY", R::R13, true, {{"AcDbRay", {}}}});
  k.push_back({"MLINE", R::R13, true, {{"AcDbMline", {}}}});
  k.push_back({"TOLERANCE", R::R13, true, {{"AcDbFcf", {}}}});
  k.push_back({"LEADER", R::R13, true, {{"AcDbLeader", {}}}});
  k.push_back({"REGION", R::R13, true, {{"AcDbModelerGeometry", {}}}});
  k.push_back({"3DSOLID", R::R13, true, {{"AcDbModelerGeometry", {}}}});
  k.push_back({"BODY", R::R13, true, {{"AcDbModelerGeometry", {}}}});
  k.push_back({"LWPOLYLINE", R::R14, true, {{"AcDbPolyline", {}}}});
  // Hatch data are ordered groups; the table names what came after R14 (gradients).
  k.push_back({"HATCH", R::R14, true,
               {{"AcDbHatch",
                 {{450, "gradient", R::R2004}, {451, "gradient_reserved", R::R2004},
                  {452, "gradient_one_color", R::R2004}, {453, "gradient_colors", R::R2004},
                  {460, "gradient_angle", R::R2004}, {461, "gradient_shift", R::R2004},
                  {462, "gradient_tint", R::R2004}, {463, "gradient_value", R::R2004},
                  {470, "gradient_name", R::R2004}, {421, "gradient_rgb", R::R2004},
                  {63, "gradient_aci", R::R2004}}}}});
  k.push_back({"IMAGE", R::R14, true, {{"AcDbRasterImage", {}}}});
  k.push_back({"WIPEOUT", R::R2000, true, {{"AcDbRasterImage", {}}, {"AcDbWipeout", {}}}});
  k.push_back({"ACAD_TABLE", R::R2004, true, {{"AcDbBlockReference", {}}, {"AcDbTable", {}}}});
  k.push_back({"MULTILEADER", R::R2007, true, {{"AcDbMLeader", {}}}});
  k.push_back({"OLE2FRAME", R::R14, true, {{"AcDbOle2Frame", {}}}});
  // Newer kinds kept as data; listed so that older releases leave them out.
  for (auto [type, first] : {std::pair{"ARC_DIMENSION", R::R2004},
                             std::pair{"LARGE_RADIAL_DIMENSION", R::R2004},
                             std::pair{"HELIX", R::R2007}, std::pair{"LIGHT", R::R2007},
                             std::pair{"SECTIONOBJECT", R::R2007},
                             std::pair{"EXTRUDEDSURFACE", R::R2007},
                             std::pair{"LOFTEDSURFACE", R::R2007},
                             std::pair{"REVOLVEDSURFACE", R::R2007},
                             std::pair{"SWEPTSURFACE", R::R2007},
                             std::pair{"PLANESURFACE", R::R2007},
                             std::pair{"NURBSURFACE", R::R2010},
                             std::pair{"MESH", R::R2010},
                             // Underlays: files of R14 on hold them (DXF from 2000).
                             std::pair{"DWFUNDERLAY", R::R2000},
                             std::pair{"DGNUNDERLAY", R::R2000},
                             std::pair{"PDFUNDERLAY", R::R2000},
                             std::pair{"POINTCLOUD", R::R2010},
                             std::pair{"GEOPOSITIONMARKER", R::R2013}})
    k.push_back({type, first, true, {}});
  // Same subclass as MULTILEADER; IsMultiLeaderKind treats the two type names alike.
  k.push_back({"MLEADER", R::R2007, true, {{"AcDbMLeader", {}}}});

  k.push_back({"BLOCK", R::R9, true,
               {{"AcDbBlockBegin",
                 Join({{{2, "name"}, {70, "flags"}}, Point(10, "base_point"),
                       {{3, "name2", R::R9, R::R2018, ""}, {1, "xref_path", R::R9, R::R2018, ""},
                        {4, "description", R::R2000}}})}}});
  k.push_back({"ENDBLK", R::R9, true, {{"AcDbBlockEnd", {}}}});
  // Table entries (after AcDbSymbolTableRecord).
  k.push_back({"LAYER", R::R9, false,
               {{"AcDbLayerTableRecord",
                 {{2, "name"}, {70, "flags"}, {62, "color", R::R9, R::R2018, "7"},
                  {420, "true_color", R::R2004}, {6, "linetype", R::R9, R::R2018, "CONTINUOUS"},
                  {290, "plot", R::R2000}, {370, "lineweight", R::R2000},
                  {390, "plot_style", R::R2000}, {347, "material", R::R2007},
                  {348, "unknown348", R::R2013}}}}});
  // Dash details (74, 75, 340, 46, 50, 44, 45, 9) start at R13, while the dash count, pattern
  // length and dash length go back to R9.
  k.push_back({"LTYPE", R::R9, false,
               {{"AcDbLinetypeTableRecord",
                 {{2, "name"}, {70, "flags"}, {3, "description", R::R9, R::R2018, ""},
                  {72, "alignment", R::R9, R::R2018, "65"}, {73, "dash_count"},
                  {40, "pattern_length"}, {49, "dash"}, {74, "dash_flags", R::R13},
                  {75, "shape", R::R13}, {340, "style", R::R13}, {46, "scale", R::R13},
                  {50, "rotation", R::R13}, {44, "x_offset", R::R13}, {45, "y_offset", R::R13},
                  {9, "text", R::R13}}}}});
  k.push_back({"STYLE", R::R9, false,
               {{"AcDbTextStyleTableRecord",
                 {{2, "name"}, {70, "flags"}, {40, "height"}, {41, "width"}, {50, "oblique"},
                  {71, "generation"}, {42, "last_height"}, {3, "font"},
                  {4, "bigfont", R::R10}, {1071, "font_flags", R::R2000}}}}});
  // These entries list no fields and have entity false, so the AcDbEntity table is never consulted
  // either: ReleaseHoldsField reports every code they carry as held.
  k.push_back({"VIEW", R::R9, false, {{"AcDbViewTableRecord", {}}}});
  k.push_back({"UCS", R::R10, false, {{"AcDbUCSTableRecord", {}}}});
  k.push_back({"VPORT", R::R10, false, {{"AcDbViewportTableRecord", {}}}});
  k.push_back({"APPID", R::R12, false, {{"AcDbRegAppTableRecord", {{2, "name"}, {70, "flags"}}}}});
  k.push_back({"DIMSTYLE", R::R12, false, {{"AcDbDimStyleTableRecord", {}}}});
  // With entity false, a code here is judged only by this list; 310, for example, means preview
  // from R2000 and is not looked up among the proxy graphics of AcDbEntity.
  k.push_back({"BLOCK_RECORD", R::R13, false,
               {{"AcDbBlockTableRecord",
                 {{2, "name"}, {340, "layout", R::R2000}, {70, "insert_units", R::R2007},
                  {280, "explodable", R::R2007}, {281, "scalable", R::R2007},
                  {310, "preview", R::R2000}, {1070, "design_center_units", R::R2000}}}}});
  return k;
}

// Built on first call and kept for the program's life; FindKind stores pointers into this vector,
// which nothing modifies afterwards.
const std::vector<KindSpec>& Kinds() {
  static const std::vector<KindSpec> kinds = BuildKinds();
  return kinds;
}

}  // namespace

const SubclassSpec& CommonEntityFields() { return kCommon; }

// Linear scan of kCommon: code 8 (layer) gives true, code 10 gives false.
bool IsCommonEntityCode(int code) {
  for (const FieldSpec& f : kCommon.fields)
    if (f.code == code) return true;
  return false;
}

const std::vector<KindSpec>& AllKinds() { return Kinds(); }

// Index built once from Kinds(); emplace keeps the first entry for a repeated type name, and types
// not in the table give nullptr.
const KindSpec* FindKind(std::string_view type) {
  static const auto index = [] {
    std::unordered_map<std::string_view, const KindSpec*> m;
    for (const KindSpec& k : Kinds()) m.emplace(k.type, &k);
    return m;
  }();
  auto it = index.find(type);
  return it == index.end() ? nullptr : it->second;
}

// Two passes. Unless the marker is AcDbEntity, the kind's subclasses are searched: only those
// bearing the marker if any do, otherwise all. Then, for an entity or a null kind, the common
// table is searched when the marker is AcDbEntity or empty. A matching entry whose range covers
// the release returns true at once; otherwise the result is true only if nothing matched. Example:
// LINE, "AcDbEntity", code 38, R2000: only the elevation entry matches, it ends at R12, so the
// result is false.
bool ReleaseHoldsField(const KindSpec* kind, std::string_view subclass, int code,
                       Release release) {
  // Both ends inclusive: an entry from R2000 to R2018 is held by each of them.
  auto holds = [&](const FieldSpec& f) { return release >= f.first && release <= f.last; };
  bool found = false;
  bool common = subclass == kCommon.marker;
  if (kind && !common) {
    // Kinds whose marker depends on their flags (polylines, vertices, dimensions) are looked
    // up in all their subclasses.
    bool named = false;
    // A marker no subclass lists leaves named false, so the loop below searches every subclass.
    for (const SubclassSpec& s : kind->subclasses) named |= s.marker == subclass;
    for (const SubclassSpec& s : kind->subclasses) {
      if (named && s.marker != subclass) continue;
      for (const FieldSpec& f : s.fields)
        if (f.code == code) {
          if (holds(f)) return true;
          // Remember the match but keep looking, since a later entry with the same code may cover
          // the release.
          found = true;
        }
    }
  }
  // An empty marker reaches both tables for an entity: for LINE and code 39, the AcDbLine
  // thickness entry answers before the common table is reached.
  if ((kind == nullptr || kind->entity) && (common || subclass.empty())) {
    for (const FieldSpec& f : kCommon.fields)
      if (f.code == code) {
        if (holds(f)) return true;
        found = true;
      }
  }
  // Also true when neither table matched, so codes the tables do not describe, and null kinds with
  // codes outside the common table, are held.
  return !found;
}

}  // namespace vz::engine::model
