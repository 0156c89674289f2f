// Internal: the reading side of the kind codecs: the tags of one record built while its
// fields are read, and the parts every record shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/kinds/kind_fields.h"
#include "engine/dwg/object_decoders.h"

namespace vz::engine::dwg {

// One dash of a linetype, kept from its data until its reference is read.
struct LtypeDash {
  double length, x, y, scale, rotation;
  int shape, flags;
};

// Builds the tags of one record while its fields are read.
class TagBuilder {
 public:
  // Room for the tags of most records at once, rather than growing one tag at a time.
  TagBuilder(ObjectReader& r, DecodedObject& d) : r_(r), d_(d) { d_.object.tags.reserve(16); }
  ObjectReader& r() { return r_; }
  BitReader& in() { return r_.data(); }
  DecodedObject& d() { return d_; }
  void Marker(std::string_view m) {
    d_.object.tags.push_back(model::Tag::Text(100, std::string(m)));
  }
  void Str(int code, std::string v) {
    d_.object.tags.push_back(model::Tag::Text(code, std::move(v)));
  }
  void Real(int code, double v) { d_.object.tags.push_back(model::Tag::Real(code, v)); }
  void Int(int code, int64_t v) { d_.object.tags.push_back(model::Tag::Int(code, v)); }
  void Handle(int code, uint64_t h) { d_.object.tags.push_back(model::Tag::Handle(code, h)); }
  void NameOf(int code, uint64_t h) {
    d_.name_refs.emplace_back(d_.object.tags.size(), h);
    Str(code, "");
  }
  void P3(int code, const Point3& p) {
    Real(code, p.x);
    Real(code + 10, p.y);
    Real(code + 20, p.z);
  }
  void P2(int code, const Point2& p) {
    Real(code, p.x);
    Real(code + 10, p.y);
  }
  std::string TV() { return r_.TV(); }
  int64_t count = 0;     // a count read by one field for a later one (Hook::kCount)
  bool attribs = false;  // whether attributes follow (Hook::kHasAttribs)
  int valign = 0;        // the vertical alignment of a text (Hook::kTextData)
  double elevation = 0;  // of a dimension's points (Hook::kDimTextMid)
  // A linetype's dashes and string area (Hook::kLtypeDashes).
  std::vector<LtypeDash> dashes;
  std::vector<uint8_t> area;
  // A multi-line attribute's embedded MTEXT, read by Hook::kAttribForm from the data and
  // finished by Hook::kAttribMText from the handles: its tags in DXF form, how many handles
  // of its entity part precede its text style, and whether a registered application follows.
  struct EmbeddedMText {
    bool present = false;
    std::vector<model::Tag> tags;
    int handles_before_style = 0;
    bool regapp = false;
  } embedded;
  // A layer's state from its flags (Hook::kLayerFlags).
  bool layer_off = false, layer_plot = true;
  int layer_lineweight = -3;
  bool AtLeast(Release rel) const { return r_.AtLeast(rel); }
  double BT() { return in().BT(AtLeast(Release::R2000)); }
  Point3 BE() { return in().BE(AtLeast(Release::R2000)); }
  void Thickness() {
    double t = BT();
    if (t != 0.0) Real(39, t);
  }
  void Extrusion() {
    Point3 e = BE();
    if (e.x != 0.0 || e.y != 0.0 || e.z != 1.0) P3(210, e);
  }

 private:
  ObjectReader& r_;
  DecodedObject& d_;
};

// The reactors and extension dictionary groups (102) of a record.
void Groups(TagBuilder& o);
// The common entity tags: groups, marker, layer, linetype, colour and the rest.
void EntityTags(TagBuilder& o);
// Name, flags and xref index of every table record; returns the DXF flags so far.
int TableRecordStart(TagBuilder& o, std::string_view marker);
// A count read from the data, bounded by the bits left (each item takes at least `bits`).
int BoundedCount(BitReader& in, int n, unsigned bits);
// Reads the fields of a described kind in order, each into the tag of its group code.
void WalkFields(TagBuilder& o, const DwgKindFields& kind);

}  // namespace vz::engine::dwg
