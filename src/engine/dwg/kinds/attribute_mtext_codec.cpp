// Multi-line attributes of 2018 files. After the text data and version, an RC gives the
// attribute's form: 1 one line; 2 a multi-line attribute, 4 a multi-line definition. The
// multi-line forms embed an MTEXT: its entity part (from the entity mode on, its references in
// the handle stream after the attribute's text style), its MTEXT fields, and then a BS size of
// annotative data. The attribute's tag, flags and lock follow as in the one-line form.
// Kept in the DXF form 2018 files give it: after the attribute's fields 71 (the form), 72, the
// alignment point (11), then 101 "Embedded Object" and the MTEXT's fields.
#include <string>

#include "engine/dwg/kinds/hook_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using model::Tag;

namespace {

// The MTEXT's entity part; returns how many references it puts in the handle stream.
int EmbeddedEntityPart(BitReader& in) {
  int handles = 0;
  if (in.BB() == 0) ++handles;  // entity mode 0: the owner is given
  const int reactors = in.BL();
  if (reactors < 0 || static_cast<uint64_t>(reactors) > in.bits_left()) {
    in.Fail("embedded reactor count out of range");
    return 0;
  }
  handles += reactors;
  if (!in.B()) ++handles;  // an extension dictionary
  in.B();                  // data store flag
  const int colour = static_cast<uint16_t>(in.BS());
  if ((colour & 0x8000) && !(colour & 0x4000)) in.BL();  // its value
  if (colour & 0x2000) in.BL();                          // transparency
  if (colour & 0x4000) ++handles;                        // a colour book's colour
  in.BD();                                               // linetype scale
  ++handles;                                             // layer
  if (in.BB() == 3) ++handles;                           // linetype
  if (in.BB() == 3) ++handles;                           // plot style
  if (in.BB() == 3) ++handles;                           // material
  in.RC();                                               // shadows
  for (int i = 0; i < 3; ++i)
    if (in.B()) ++handles;  // visual styles
  in.BS();                  // invisibility
  in.RC();                  // lineweight
  return handles;
}

void PointTags(std::vector<Tag>& out, int code, const Point3& p) {
  out.push_back(Tag::Real(code, p.x));
  out.push_back(Tag::Real(code + 10, p.y));
  out.push_back(Tag::Real(code + 20, p.z));
}

}  // namespace

void DecodeAttribForm(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  const int form = in.RC();
  if (form == 1) return;
  if (form != 2 && form != 4) {
    in.Fail("attribute form " + std::to_string(form) + " is not one of 1, 2, 4");
    return;
  }
  TagBuilder::EmbeddedMText& m = o.embedded;
  m.present = true;
  m.handles_before_style = EmbeddedEntityPart(in);
  std::vector<Tag>& t = m.tags;
  const Point3 ins = in.BD3();
  const Point3 extrusion = in.BD3();
  const Point3 x_axis = in.BD3();
  const double rect_width = in.BD();
  const double rect_height = in.BD();
  const double height = in.BD();
  const int attachment = in.BS();
  const int direction = in.BS();
  in.BD();  // extents height and width: not in DXF
  in.BD();
  const std::string text = o.TV();
  const int spacing_style = in.BS();
  const double spacing = in.BD();
  in.B();
  const int background = in.BL();
  double fill_scale = 0;
  int fill_colour = 0;
  int fill_transparency = 0;
  if ((background & 1) || (background & 0x10)) {
    fill_scale = in.BD();
    fill_colour = in.BS();
    const uint32_t rgb = static_cast<uint32_t>(in.BL());
    const int names = in.RC();
    if (names & 1) o.TV();
    if (names & 2) o.TV();
    if ((rgb >> 24) == 0xC3) fill_colour = static_cast<int>(rgb & 0xFF);
    fill_transparency = in.BL();
  }
  m.regapp = in.B() != 0;  // not annotative: its redundant fields and columns follow
  if (m.regapp) {
    in.BS();  // version
    in.B();   // default flag
    in.BL();  // attachment
    in.BD3();  // x axis
    in.BD3();  // insertion point
    for (int i = 0; i < 4; ++i) in.BD();  // rectangle and extents
    const int columns = in.BS();
    if (columns != 0) {
      const int count = in.BL();
      in.BD();  // width
      in.BD();  // gutter
      const bool auto_height = in.B() != 0;
      in.B();   // flow reversed
      if (!auto_height && columns == 2) {
        if (count < 0 || static_cast<uint64_t>(count) > in.bits_left() / 2) {
          in.Fail("embedded column count out of range");
          return;
        }
        for (int i = 0; i < count; ++i) in.BD();
      }
    }
  }
  // Annotative data: bytes, an application reference and a BS the DXF form gives as 72.
  const int annotative = in.BS();
  int unknown72 = 0;
  if (annotative > 0) {
    if (static_cast<uint64_t>(annotative) > in.bits_left() / 8) {
      in.Fail("annotative data size out of range");
      return;
    }
    in.Skip(static_cast<uint64_t>(annotative) * 8);
    ++m.handles_before_style;  // taken as coming before the style, as the entity part's do
    unknown72 = in.BS();
  }
  t.push_back(Tag::Int(71, form));
  t.push_back(Tag::Int(72, unknown72));
  PointTags(t, 11, ins);
  t.push_back(Tag::Text(101, "Embedded Object"));
  PointTags(t, 10, ins);
  if (extrusion.x != 0.0 || extrusion.y != 0.0 || extrusion.z != 1.0) PointTags(t, 210, extrusion);
  if (x_axis.x != 1.0 || x_axis.y != 0.0 || x_axis.z != 0.0) PointTags(t, 11, x_axis);
  t.push_back(Tag::Real(40, height));
  t.push_back(Tag::Real(41, rect_width));
  t.push_back(Tag::Real(46, rect_height));
  t.push_back(Tag::Int(71, attachment));
  t.push_back(Tag::Int(72, direction));
  // Text longer than a group holds goes in 250-character pieces (3), the rest in 1.
  size_t at = 0;
  while (text.size() - at > 250) {
    size_t n = 250;  // not within a UTF-8 sequence
    while (n > 0 && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
    t.push_back(Tag::Text(3, text.substr(at, n)));
    at += n;
  }
  t.push_back(Tag::Text(1, text.substr(at)));
  t.push_back(Tag::Int(73, spacing_style));
  t.push_back(Tag::Real(44, spacing));
  if (background) {
    t.push_back(Tag::Int(90, background));
    if ((background & 1) || (background & 0x10)) {
      t.push_back(Tag::Int(63, fill_colour));
      t.push_back(Tag::Real(45, fill_scale));
      t.push_back(Tag::Int(441, fill_transparency));
    }
  }
}

void DecodeAttribMText(TagBuilder& o, const DwgField&) {
  TagBuilder::EmbeddedMText& m = o.embedded;
  if (!m.present) return;
  for (int i = 0; i < m.handles_before_style && o.r().ok(); ++i) o.r().Handle();
  o.r().Handle();  // its text style: the attribute's gives the DXF form's
  if (m.regapp) o.r().Handle();
  for (Tag& t : m.tags) o.d().object.tags.push_back(std::move(t));
  m = {};
}

}  // namespace vz::engine::dwg
