/*
 * Turns the field descriptions of the table, entity, dimension, object, annotation, mesh and light
 * kinds into group-code release rules. FieldCodes maps one field to the DXF codes its values are
 * kept under, and HookCodes gives the codes of hook fields. Entries builds its table once, on
 * first use: a map from DXF type name to each code of each field, with the first and last release
 * holding it and the subclass marker seen last before it. DescribedCodes returns that list, and
 * DescribedCodeHeld uses it to rule on one code in one release after one marker.
 */
#include "engine/kinds/kind_codes.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/kinds/kind_field_parts.h"

namespace vz::engine::dwg {

namespace {

// Appends a point's x, y and z codes: 110 gives 110, 120 and 130.
void Point(std::vector<int>& out, int code) { out.insert(out.end(), {code, code + 10, code + 20}); }

// Hooks that keep no values of their own (counts, object starts, skipped previews, owned
// references) give no codes. The others give fixed codes, or codes counted from the field's own
// code `c`.
void HookCodes(const DwgField& f, std::vector<int>& out) {
  const int c = f.code;
  switch (f.hook) {
    case Hook::kNone:
    case Hook::kObjectStart:
    case Hook::kCount:
    case Hook::kAttribForm:
    case Hook::kBlockCount:
    case Hook::kBlockBase:
    case Hook::kBlockInserts:
    case Hook::kPreview:
    case Hook::kBlockEntities:
    case Hook::kEntryCount:
    case Hook::kOwnedAttribs:
    case Hook::kOwnedVertices:
      return;
    case Hook::kTableEntry:
      out.insert(out.end(), {2, 70});
      return;
    case Hook::kBlockEntry:  // the flags go to the BLOCK
      out.push_back(2);
      return;
    case Hook::kViewMode:
      out.push_back(71);
      return;
    case Hook::kAspectRatio:
      out.push_back(41);
      return;
    case Hook::kUcsIcon:
      out.push_back(74);
      return;
    case Hook::kViewUcs:
      out.push_back(72);
      for (int p : {110, 111, 112}) Point(out, p);
      out.insert(out.end(), {146, 79});
      return;
    case Hook::kViewUcsHandles:
      out.insert(out.end(), {345, 346});
      return;
    case Hook::kSpline:
      out.insert(out.end(), {70, 71, 72, 73, 74, 42, 43, 44, 40, 41});
      for (int p : {10, 11, 12, 13}) Point(out, p);
      return;
    case Hook::kCorners:
    case Hook::kFaceCorners:
      // With c = 10 this gives 10, 20, 30 up to 13, 23, 33, one point per corner; face corners
      // then add 70 for the invisible-edge flags.
      for (int i = 0; i < 4; ++i) Point(out, c + i);
      if (f.hook == Hook::kFaceCorners) out.push_back(70);
      return;
    case Hook::kLinePoints:
      Point(out, c);
      Point(out, c + 1);
      return;
    case Hook::kVertexWidths:
      out.insert(out.end(), {c, c + 1});
      return;
    case Hook::kInsertScale:
      out.insert(out.end(), {c, c + 1, c + 2});
      return;
    case Hook::kTextData:
      out.insert(out.end(), {39, 40, 1, 50, 41, 51, 7, 71, 72});
      for (int p : {10, 11, 210}) Point(out, p);
      return;
    case Hook::kTextStyle:
      out.push_back(7);
      return;
    case Hook::kAttribMText:
      out.insert(out.end(), {71, 72, 101});
      Point(out, 11);
      return;
    case Hook::kDimTextMid:
      Point(out, c);
      return;
    case Hook::kLayerColour:
      out.insert(out.end(), {c, 420});
      return;
    case Hook::kLongText:
      out.insert(out.end(), {3, c});
      return;
    case Hook::kMTextBackground:
      out.insert(out.end(), {c, 45, 63, 441});
      return;
    case Hook::kLeaderPoints:
      out.push_back(c);
      Point(out, 10);
      return;
    case Hook::kLtypeDashRefs:
      out.insert(out.end(), {c, 74, 75, 340, 46, 50, 44, 45, 9});
      return;
    case Hook::kClipBoundary:
      out.insert(out.end(), {c, 91, 14, 24});
      return;
    case Hook::kDictEntries:
      out.insert(out.end(), {c, 350, 360});
      return;
    case Hook::kCountedHandles:
    case Hook::kVertexTangent:
    case Hook::kPolyline3dFlags:
    case Hook::kTextValign:
    case Hook::kDimFlags:
    case Hook::kLayerFlags:
    case Hook::kLayerPlot:
    case Hook::kLayerLineweight:
    case Hook::kLtypeDashes:
    case Hook::kHasAttribs:
      out.push_back(c);
      return;
  }
}

// A described field as the release rules see it: its codes, its releases and the subclass
// marker it follows.
using CodeEntry = DescribedCode;

// Every description's fields, by DXF type name (the vertex, polyline and dimension forms
// gathered under their type).
// Looked up by a record's type for every tag written to an older release: found by view,
// without making a string each time.
struct NameHash {
  using is_transparent = void;
  // With is_transparent and std::equal_to<>, find takes a string_view directly, so no std::string
  // is built per lookup.
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using EntryMap = std::unordered_map<std::string, std::vector<CodeEntry>, NameHash, std::equal_to<>>;

// The lambda runs once, on the first call; the static pointer keeps the built map for the rest of
// the program.
const EntryMap& Entries() {
  static const auto* table = [] {
    auto* map = new EntryMap;
    detail::KindMap kinds;
    detail::AddTableFields(kinds);
    detail::AddEntityFields(kinds);
    detail::AddDimensionFields(kinds);
    detail::AddObjectFields(kinds);
    detail::AddAnnotationFields(kinds);
    detail::AddMeshLightFields(kinds);
    for (const auto& [name, kind] : kinds) {
      std::string type(name);
      // Trims a form name to its base type, so "VERTEX_2D" becomes "VERTEX" (the form's prefix
      // without its underscore). All forms of a kind then share one list.
      for (std::string_view form : {"VERTEX_", "POLYLINE_", "DIMENSION_"})
        if (name.substr(0, form.size()) == form)
          type = std::string(form.substr(0, form.size() - 1));
      // operator[] creates the list for the first form of a type; later forms append to the same
      // list.
      auto& entries = (*map)[type];
      std::string_view marker;
      // A marker field, or an object-start, table-entry or block-entry hook with text, sets the
      // marker for itself and the fields after it. Fields before any marker get an empty marker.
      for (const DwgField& f : kind.fields) {
        if (!f.text.empty() && (f.bits == Bits::kMarker || f.hook == Hook::kObjectStart ||
                                f.hook == Hook::kTableEntry || f.hook == Hook::kBlockEntry))
          marker = f.text;
        // Values of releases the description does not reach are not ruled on.
        const Release last = (kind.last >= f.last) ? f.last : kind.last;
        // Each code of a field becomes its own entry, with the field's releases and marker.
        for (int code : FieldCodes(f)) {
          // A layer's true colour comes with the colours of 2004.
          const bool true_colour = f.hook == Hook::kLayerColour && code == 420;
          // A layer colour field from R13 gives its own code from R13 but 420 from R2004. A field
          // already starting at R2007 keeps R2007 for both.
          const Release first =
              true_colour && !(f.first >= Release::R2004) ? Release::R2004 : f.first;
          entries.push_back({code, first, last, marker});
        }
      }
    }
    return map;
  }();
  return *table;
}

}  // namespace

// Hooks are handled first because HookAt fields carry code 0, and their fixed codes must still
// come out.
std::vector<int> FieldCodes(const DwgField& f) {
  std::vector<int> out;
  if (f.bits == Bits::kHook) {
    HookCodes(f, out);
    return out;
  }
  // Code 0 marks a value that is read and not kept. A marker has no value codes: its 100 is placed
  // by DXF order.
  if (f.code == 0 || f.bits == Bits::kMarker) return out;
  switch (f.bits) {
    case Bits::kRD2:
      out.insert(out.end(), {f.code, f.code + 10});
      break;
    case Bits::kBD3:
    case Bits::kBE:
    case Bits::kBD3Normal:
    case Bits::kElevation:
    case Bits::kOrigin:
    case Bits::kRD2AtElevation:
    case Bits::kRD2AtElevationNonZero:
      Point(out, f.code);
      break;
    case Bits::kBD2Pair:
      out.insert(out.end(), {f.code, f.code + 1});
      break;
    // The count goes under `code`, and each item's x and y go under `mask` and `mask` + 10 (no z).
    case Bits::kCountedRD2BS:
      out.insert(out.end(), {f.code, f.mask, f.mask + 10});
      break;
    // The index and its true colour: 62 gives 62 and 420.
    case Bits::kCmc:
      out.insert(out.end(), {f.code, f.code + 358});
      break;
    default:
      out.push_back(f.code);
  }
  return out;
}

// Types without a description get a reference to a static empty list, so callers can always
// iterate over the result.
const std::vector<DescribedCode>& DescribedCodes(std::string_view type) {
  static const std::vector<DescribedCode> kNone;
  const EntryMap& entries = Entries();
  auto it = entries.find(type);
  return it == entries.end() ? kNone : it->second;
}

// The first pass finds whether any entry has the code, and whether one does under `subclass`. The
// second pass counts only that subclass's entries when there are some, else entries under any
// marker. Example: 40 under marker A from R13 and under B from R2007. B at R2000 gives false,
// since only B's entry counts. An unknown marker C at R2000 gives true through A.
std::optional<bool> DescribedCodeHeld(std::string_view type, std::string_view subclass, int code,
                                      Release release) {
  const EntryMap& entries = Entries();
  auto it = entries.find(type);
  if (it == entries.end()) return std::nullopt;
  bool any = false, in_subclass = false;
  for (const CodeEntry& e : it->second)
    if (e.code == code) {
      any = true;
      in_subclass |= e.marker == subclass;
    }
  // No description has the code in any release, so there is no ruling.
  if (!any) return std::nullopt;
  for (const CodeEntry& e : it->second)
    if (e.code == code && (!in_subclass || e.marker == subclass) && (release >= e.first) &&
        (e.last >= release))
      return true;
  return false;
}

}  // namespace vz::engine::dwg
