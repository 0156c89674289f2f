// MULTILEADER: its embedded context data (leader roots, leader lines, breaks, the text or block
// content) and the entity's overrides, read from bits into the fields' structure and written
// back from it; the structure gives the DXF-shaped tags (engine/kinds/multileader_fields.h).
#include <string>

#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"
#include "engine/dwg/kinds/tag_sequence.h"
#include "engine/dwg/kind_values.h"
#include "engine/kinds/multileader_fields.h"

namespace vz::engine::dwg {

using R = Release;

namespace {

// Reads and writes a multileader entity through a MultiLeaderFields structure rather than tag by
// tag. Decoding fills the structure from bits: first the context data (roots, their leader lines
// and breaks, then the text or block content and the plane), then the entity's own overrides,
// arrowheads and labels. It then appends the DXF-shaped tags in one call. Encoding parses the tags
// after the AcDbMLeader marker back into the same structure and writes each field in the order the
// reader consumed it. The R2004, R2010 and R2013 checks match on both sides, and any handle this
// writer does not write goes out as 0.
Vec3 V(const Point3& p) { return {p.x, p.y, p.z}; }
Point3 P(const Vec3& v) { return {v.x, v.y, v.z}; }

// A colour as its 32-bit value: from R2004 a BS index, BL value, RC name flags and the names;
// before, a BS index only.
int64_t ReadColour(TagBuilder& o) {
  BitReader& in = o.in();
  // Before R2004 only an index is stored; CmcValueOfIndex turns it into a 32-bit value, so callers
  // get the same kind of value from every release.
  if (!o.AtLeast(R::R2004)) return static_cast<int32_t>(CmcValueOfIndex(in.BS()));
  // From R2004 the index is read and dropped, only the BL value is kept, and the name strings are
  // read just to move past them.
  in.BS();
  const int64_t value = in.BL();
  const int names = in.RC();
  if (names & 1) o.TV();
  if (names & 2) o.TV();
  return value;
}

void WriteColour(write::RecordWriter& w, int64_t value) {
  const auto v = static_cast<uint32_t>(value);
  // The index is derived from the value. From R2004 the value follows with a name flag of 0, so no
  // names are written.
  w.data().BS(static_cast<int16_t>(IndexOfCmcValue(v)));
  if (w.AtLeast(R::R2004)) {
    w.data().BL(static_cast<int32_t>(v));
    w.data().RC(0);
  }
}

MLeaderGap ReadGap(BitReader& in) {
  MLeaderGap g;
  g.start = V(in.BD3());
  g.end = V(in.BD3());
  return g;
}

void ReadLine(TagBuilder& o, MLeaderLine& l) {
  BitReader& in = o.in();
  // Each count passes through BoundedCount before its loop, and every loop also stops once the
  // reader is no longer ok.
  const int points = BoundedCount(in, in.BL(), 6);
  for (int i = 0; i < points && in.ok(); ++i) l.points.push_back(V(in.BD3()));
  const int breaks = BoundedCount(in, in.BL(), 2);
  for (int i = 0; i < breaks && in.ok(); ++i) {
    MLeaderLineBreak b;
    b.segment = in.BL();
    const int gaps = BoundedCount(in, in.BL(), 12);
    for (int k = 0; k < gaps && in.ok(); ++k) b.gaps.push_back(ReadGap(in));
    l.breaks.push_back(std::move(b));
  }
  l.index = in.BL();
  // The per-line style fields exist only from R2010; before that they keep the defaults of
  // MLeaderLine.
  if (o.AtLeast(R::R2010)) {
    l.type = in.BS();
    l.colour = ReadColour(o);
    l.linetype = o.r().Handle();
    l.lineweight = in.BL();
    l.arrow_size = in.BD();
    l.arrow = o.r().Handle();
    l.overrides = in.BL();
  }
}

void ReadRoot(TagBuilder& o, MLeaderRoot& r) {
  BitReader& in = o.in();
  r.content_valid = in.B();
  r.unknown = in.B();
  r.connection = V(in.BD3());
  r.direction = V(in.BD3());
  // Root breaks are gap pairs read directly, unlike a line's breaks, which each carry a segment
  // number and their own list of gaps.
  const int breaks = BoundedCount(in, in.BL(), 12);
  for (int i = 0; i < breaks && in.ok(); ++i) r.breaks.push_back(ReadGap(in));
  r.index = in.BL();
  r.landing = in.BD();
  const int lines = BoundedCount(in, in.BL(), 6);
  for (int i = 0; i < lines && in.ok(); ++i) {
    r.lines.emplace_back();
    ReadLine(o, r.lines.back());
  }
  // The attachment direction ends each root only from R2010, and WriteMLeaderContext writes it
  // under the same test.
  if (o.AtLeast(R::R2010)) r.attachment_direction = in.BS();
}

void ReadMLeaderContext(TagBuilder& o, MLeaderContext& x) {
  BitReader& in = o.in();
  const int roots = BoundedCount(in, in.BL(), 20);
  for (int i = 0; i < roots && in.ok(); ++i) {
    x.roots.emplace_back();
    ReadRoot(o, x.roots.back());
  }
  x.scale = in.BD();
  x.base = V(in.BD3());
  x.text_height = in.BD();
  x.arrow_size = in.BD();
  x.landing_gap = in.BD();
  x.left_attachment = in.BS();
  x.right_attachment = in.BS();
  x.text_align = in.BS();
  x.attachment = in.BS();
  x.has_text = in.B();
  // With text, the has_block bit comes after all the text fields. Without text it comes first, and
  // the block fields follow only when it is set. So text and block content are never both read.
  if (x.has_text) {
    x.text = o.TV();
    x.text_normal = V(in.BD3());
    x.text_style = o.r().Handle();
    x.text_location = V(in.BD3());
    x.text_direction = V(in.BD3());
    x.text_rotation = in.BD();
    x.text_width = in.BD();
    x.text_height_box = in.BD();
    x.line_spacing = in.BD();
    x.line_spacing_style = in.BS();
    x.text_colour = ReadColour(o);
    x.text_attachment = in.BS();
    x.flow_direction = in.BS();
    x.background_colour = ReadColour(o);
    x.background_scale = in.BD();
    x.background_transparency = in.BL();
    x.background_on = in.B();
    x.background_mask = in.B();
    x.column_type = in.BS();
    x.auto_height = in.B();
    x.column_width = in.BD();
    x.column_gutter = in.BD();
    x.column_reversed = in.B();
    const int sizes = BoundedCount(in, in.BL(), 2);
    for (int i = 0; i < sizes && in.ok(); ++i) x.column_sizes.push_back(in.BD());
    x.word_break = in.B();
    x.has_block = in.B();
  } else {
    x.has_block = in.B();
    if (x.has_block) {
      x.block = o.r().Handle();
      x.block_normal = V(in.BD3());
      x.block_location = V(in.BD3());
      x.block_scale = V(in.BD3());
      x.block_rotation = in.BD();
      x.block_colour = ReadColour(o);
      // The matrix is read as one BD for each element of x.matrix, so its length is fixed by the
      // field's type.
      for (double& m : x.matrix) m = in.BD();
    }
  }
  x.plane_origin = V(in.BD3());
  x.plane_x = V(in.BD3());
  x.plane_y = V(in.BD3());
  x.normal_reversed = in.B();
  // The top and bottom attachments close the context only from R2010.
  if (o.AtLeast(R::R2010)) {
    x.top_attachment = in.BS();
    x.bottom_attachment = in.BS();
  }
}

}  // namespace

void DecodeMultiLeader(TagBuilder& o) {
  BitReader& in = o.in();
  o.Marker("AcDbMLeader");
  MultiLeaderFields f;
  // The version field is present only from R2010; before that, f.version keeps its default.
  if (o.AtLeast(R::R2010)) f.version = in.BS();
  ReadMLeaderContext(o, f.context);
  f.style = o.r().Handle();
  f.overrides = in.BL();
  f.leader_type = in.BS();
  f.leader_colour = ReadColour(o);
  f.leader_linetype = o.r().Handle();
  f.leader_lineweight = in.BL();
  f.landing = in.B();
  f.dogleg = in.B();
  f.landing_distance = in.BD();
  f.arrow = o.r().Handle();
  f.arrow_size = in.BD();
  f.content_type = in.BS();
  f.text_style = o.r().Handle();
  f.text_left_attachment = in.BS();
  f.text_right_attachment = in.BS();
  f.text_angle_type = in.BS();
  f.text_alignment = in.BS();
  f.text_colour = ReadColour(o);
  f.text_frame = in.B();
  f.block = o.r().Handle();
  f.block_colour = ReadColour(o);
  f.block_scale = V(in.BD3());
  f.block_rotation = in.BD();
  f.block_connection = in.BS();
  f.annotative = in.B();
  // From R2010 each leader line holds its own arrowhead: the list of them is gone, the
  // block content's attribute values stay.
  const int arrowheads = o.AtLeast(R::R2010) ? 0 : BoundedCount(in, in.BL(), 1);
  // The arrowhead list exists only before R2010; from R2010 its count is taken as 0 without
  // reading anything.
  for (int i = 0; i < arrowheads && in.ok(); ++i) {
    MLeaderArrowhead a;
    a.is_default = in.B();
    a.arrow = o.r().Handle();
    f.arrowheads.push_back(a);
  }
  const int labels = BoundedCount(in, in.BL(), 4);
  for (int i = 0; i < labels && in.ok(); ++i) {
    MLeaderBlockLabel l;
    l.attdef = o.r().Handle();
    l.text = o.TV();
    l.ui_index = in.BS();
    l.width = in.BD();
    f.labels.push_back(std::move(l));
  }
  f.text_direction_negative = in.B();
  f.ipe_align = in.BS();
  f.justification = in.BS();
  f.scale = in.BD();
  if (o.AtLeast(R::R2010)) {
    f.attachment_direction = in.BS();
    f.top_attachment = in.BS();
    f.bottom_attachment = in.BS();
  }
  // The flag for extension to the text is present only from R2013.
  if (o.AtLeast(R::R2013)) f.extended_to_text = in.B();
  // Every tag of the entity's own data is produced here from the filled structure, for the
  // reader's release.
  AppendMultiLeaderTags(f, o.r().release(), o.d().object.tags);
}

namespace write {
namespace {

// References to handles that this writer does not write are written as 0, so no dangling reference
// is emitted.
void Ref(RecordWriter& w, uint8_t code, uint64_t h) { w.Ref(code, w.ctx().Writes(h) ? h : 0); }

void WriteGap(BitWriter& d, const MLeaderGap& g) {
  d.BD3(P(g.start));
  d.BD3(P(g.end));
}

void WriteLine(RecordWriter& w, const MLeaderLine& l) {
  BitWriter& d = w.data();
  // Counts are written from the sizes of the vectors, so each one always matches the elements that
  // follow it.
  d.BL(static_cast<int32_t>(l.points.size()));
  for (const Vec3& p : l.points) d.BD3(P(p));
  d.BL(static_cast<int32_t>(l.breaks.size()));
  for (const MLeaderLineBreak& b : l.breaks) {
    d.BL(b.segment);
    d.BL(static_cast<int32_t>(b.gaps.size()));
    for (const MLeaderGap& g : b.gaps) WriteGap(d, g);
  }
  d.BL(l.index);
  if (w.AtLeast(R::R2010)) {
    d.BS(l.type);
    WriteColour(w, l.colour);
    Ref(w, kHardPointer, l.linetype);
    d.BL(l.lineweight);
    d.BD(l.arrow_size);
    Ref(w, kHardPointer, l.arrow);
    d.BL(l.overrides);
  }
}

void WriteMLeaderContext(RecordWriter& w, const MLeaderContext& x) {
  BitWriter& d = w.data();
  // Roots are written in the reader's order, with each root's lines nested inside it by WriteLine.
  d.BL(static_cast<int32_t>(x.roots.size()));
  for (const MLeaderRoot& r : x.roots) {
    d.B(r.content_valid);
    d.B(r.unknown);
    d.BD3(P(r.connection));
    d.BD3(P(r.direction));
    d.BL(static_cast<int32_t>(r.breaks.size()));
    for (const MLeaderGap& g : r.breaks) WriteGap(d, g);
    d.BL(r.index);
    d.BD(r.landing);
    d.BL(static_cast<int32_t>(r.lines.size()));
    for (const MLeaderLine& l : r.lines) WriteLine(w, l);
    if (w.AtLeast(R::R2010)) d.BS(r.attachment_direction);
  }
  d.BD(x.scale);
  d.BD3(P(x.base));
  d.BD(x.text_height);
  d.BD(x.arrow_size);
  d.BD(x.landing_gap);
  d.BS(x.left_attachment);
  d.BS(x.right_attachment);
  d.BS(x.text_align);
  d.BS(x.attachment);
  d.B(x.has_text);
  // This mirrors ReadMLeaderContext's branch: with text, has_block is written last; without text
  // it is written first and guards the block fields.
  if (x.has_text) {
    w.Text(x.text);
    d.BD3(P(x.text_normal));
    Ref(w, kHardPointer, x.text_style);
    d.BD3(P(x.text_location));
    d.BD3(P(x.text_direction));
    d.BD(x.text_rotation);
    d.BD(x.text_width);
    d.BD(x.text_height_box);
    d.BD(x.line_spacing);
    d.BS(x.line_spacing_style);
    WriteColour(w, x.text_colour);
    d.BS(x.text_attachment);
    d.BS(x.flow_direction);
    WriteColour(w, x.background_colour);
    d.BD(x.background_scale);
    d.BL(x.background_transparency);
    d.B(x.background_on);
    d.B(x.background_mask);
    d.BS(x.column_type);
    d.B(x.auto_height);
    d.BD(x.column_width);
    d.BD(x.column_gutter);
    d.B(x.column_reversed);
    d.BL(static_cast<int32_t>(x.column_sizes.size()));
    for (double v : x.column_sizes) d.BD(v);
    d.B(x.word_break);
    d.B(x.has_block);
  } else {
    d.B(x.has_block);
    if (x.has_block) {
      // The context's block is written as a soft pointer, as are the label attdefs below; the
      // other references here are hard pointers.
      Ref(w, kSoftPointer, x.block);
      d.BD3(P(x.block_normal));
      d.BD3(P(x.block_location));
      d.BD3(P(x.block_scale));
      d.BD(x.block_rotation);
      WriteColour(w, x.block_colour);
      for (double m : x.matrix) d.BD(m);
    }
  }
  d.BD3(P(x.plane_origin));
  d.BD3(P(x.plane_x));
  d.BD3(P(x.plane_y));
  d.B(x.normal_reversed);
  if (w.AtLeast(R::R2010)) {
    d.BS(x.top_attachment);
    d.BS(x.bottom_attachment);
  }
}

}  // namespace

void EncodeMultiLeader(RecordWriter& w) {
  const auto& tags = w.object().tags;
  // The fields start after the last AcDbMLeader marker before the extended data. With no marker,
  // from equals end and the parser gets an empty range.
  const size_t end = w.object().XDataBegin();
  size_t from = end;
  for (size_t i = 0; i < end; ++i)
    if (tags[i].code == 100 && tags[i].text == "AcDbMLeader") from = i + 1;
  const MultiLeaderFields f = ParseMultiLeaderTags(tags, from, end);
  BitWriter& d = w.data();
  // The version is written only from R2010, where the decoder reads it.
  if (w.AtLeast(R::R2010)) d.BS(f.version);
  WriteMLeaderContext(w, f.context);
  Ref(w, kHardPointer, f.style);
  d.BL(f.overrides);
  d.BS(f.leader_type);
  WriteColour(w, f.leader_colour);
  Ref(w, kHardPointer, f.leader_linetype);
  d.BL(f.leader_lineweight);
  d.B(f.landing);
  d.B(f.dogleg);
  d.BD(f.landing_distance);
  Ref(w, kHardPointer, f.arrow);
  d.BD(f.arrow_size);
  d.BS(f.content_type);
  Ref(w, kHardPointer, f.text_style);
  d.BS(f.text_left_attachment);
  d.BS(f.text_right_attachment);
  d.BS(f.text_angle_type);
  d.BS(f.text_alignment);
  WriteColour(w, f.text_colour);
  d.B(f.text_frame);
  Ref(w, kHardPointer, f.block);
  WriteColour(w, f.block_colour);
  d.BD3(P(f.block_scale));
  d.BD(f.block_rotation);
  d.BS(f.block_connection);
  d.B(f.annotative);
  // Before R2010 the arrowhead list is written from the structure; from R2010 nothing is written,
  // mirroring the decoder.
  if (!w.AtLeast(R::R2010)) {
    d.BL(static_cast<int32_t>(f.arrowheads.size()));
    for (const MLeaderArrowhead& a : f.arrowheads) {
      d.B(a.is_default);
      Ref(w, kHardPointer, a.arrow);
    }
  }
  // The labels are written for every release, in the same field order as the decoder reads them.
  d.BL(static_cast<int32_t>(f.labels.size()));
  for (const MLeaderBlockLabel& l : f.labels) {
    Ref(w, kSoftPointer, l.attdef);
    w.Text(l.text);
    d.BS(l.ui_index);
    d.BD(l.width);
  }
  d.B(f.text_direction_negative);
  d.BS(f.ipe_align);
  d.BS(f.justification);
  d.BD(f.scale);
  // Written only from R2010, with the R2013 flag after it, so the record ends where the decoder
  // stops reading.
  if (w.AtLeast(R::R2010)) {
    d.BS(f.attachment_direction);
    d.BS(f.top_attachment);
    d.BS(f.bottom_attachment);
  }
  if (w.AtLeast(R::R2013)) d.B(f.extended_to_text);
}

}  // namespace write
}  // namespace vz::engine::dwg
