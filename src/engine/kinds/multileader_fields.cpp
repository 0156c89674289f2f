/*
 * Rewrites a MULTILEADER's tags for a target release. MultiLeaderForRelease keeps the tags up to
 * the AcDbMLeader marker and the extended data after them. It parses the fields between with
 * ParseMultiLeaderTags and writes them back through AppendMultiLeaderTags, which writes R2010 and
 * R2013 codes only for those releases. AppendContext writes the nested context data, with its
 * brace-delimited LEADER and LEADER_LINE groups, ahead of the other fields.
 */
#include "engine/kinds/multileader_fields.h"

#include <utility>

namespace vz::engine::dwg {

using model::Tag;

namespace {

// Tag makers for the DXF form.
void P(std::vector<Tag>& out, int code, const Vec3& p) {
  // Writes a point as x, y and z under code, code + 10 and code + 20.
  out.push_back(Tag::Real(code, p.x));
  out.push_back(Tag::Real(code + 10, p.y));
  out.push_back(Tag::Real(code + 20, p.z));
}
void H(std::vector<Tag>& out, int code, uint64_t h) {
  // A zero handle writes nothing, so an absent reference leaves no tag.
  if (h) out.push_back(Tag::Handle(code, h));
}
void I(std::vector<Tag>& out, int code, int64_t v) { out.push_back(Tag::Int(code, v)); }
void R(std::vector<Tag>& out, int code, double v) { out.push_back(Tag::Real(code, v)); }

// Context data opens with 300 "CONTEXT_DATA{" and closes with 301 "}". Leaders nest inside it as
// 302/303, and leader lines as 304/305.
void AppendContext(const MLeaderContext& x, Release release, std::vector<Tag>& out) {
  const bool r2010 = release >= Release::R2010;
  out.push_back(Tag::Text(300, "CONTEXT_DATA{"));
  R(out, 40, x.scale);
  P(out, 10, x.base);
  R(out, 41, x.text_height);
  R(out, 140, x.arrow_size);
  R(out, 145, x.landing_gap);
  I(out, 174, x.left_attachment);
  I(out, 175, x.right_attachment);
  I(out, 176, x.text_align);
  I(out, 177, x.attachment);
  I(out, 290, x.has_text);
  // Text fields are written only when has_text is set. 290 above still records the flag.
  if (x.has_text) {
    out.push_back(Tag::Text(304, x.text));
    P(out, 11, x.text_normal);
    H(out, 340, x.text_style);
    P(out, 12, x.text_location);
    P(out, 13, x.text_direction);
    R(out, 42, x.text_rotation);
    R(out, 43, x.text_width);
    R(out, 44, x.text_height_box);
    R(out, 45, x.line_spacing);
    I(out, 170, x.line_spacing_style);
    I(out, 90, x.text_colour);
    I(out, 171, x.text_attachment);
    I(out, 172, x.flow_direction);
    I(out, 91, x.background_colour);
    R(out, 141, x.background_scale);
    I(out, 92, x.background_transparency);
    I(out, 291, x.background_on);
    I(out, 292, x.background_mask);
    I(out, 173, x.column_type);
    I(out, 293, x.auto_height);
    R(out, 142, x.column_width);
    R(out, 143, x.column_gutter);
    I(out, 294, x.column_reversed);
    for (double v : x.column_sizes) R(out, 144, v);
    I(out, 295, x.word_break);
  }
  I(out, 296, x.has_block);
  // Block fields are written only when there is a block and no text: with both set, the text
  // fields win.
  if (x.has_block && !x.has_text) {
    H(out, 341, x.block);
    P(out, 14, x.block_normal);
    P(out, 15, x.block_location);
    P(out, 16, x.block_scale);
    R(out, 46, x.block_rotation);
    I(out, 93, x.block_colour);
    // Each matrix value becomes its own 47 tag, in stored order.
    for (double m : x.matrix) R(out, 47, m);
  }
  P(out, 110, x.plane_origin);
  P(out, 111, x.plane_x);
  P(out, 112, x.plane_y);
  I(out, 297, x.normal_reversed);
  for (const MLeaderRoot& r : x.roots) {
    out.push_back(Tag::Text(302, "LEADER{"));
    I(out, 290, r.content_valid);
    I(out, 291, r.unknown);
    P(out, 10, r.connection);
    P(out, 11, r.direction);
    // Each break of a root gives a start point (12) and an end point (13).
    for (const MLeaderGap& g : r.breaks) {
      P(out, 12, g.start);
      P(out, 13, g.end);
    }
    I(out, 90, r.index);
    R(out, 40, r.landing);
    for (const MLeaderLine& l : r.lines) {
      out.push_back(Tag::Text(304, "LEADER_LINE{"));
      // Each vertex of a leader line is one 10 point, so the count of points is the count of 10
      // groups.
      for (const Vec3& p : l.points) P(out, 10, p);
      for (const MLeaderLineBreak& b : l.breaks) {
        I(out, 90, b.segment);
        for (const MLeaderGap& g : b.gaps) {
          P(out, 11, g.start);
          P(out, 12, g.end);
        }
      }
      I(out, 91, l.index);
      // Per-line style overrides (type, colour, linetype, lineweight, arrow) exist only from
      // R2010, so earlier releases drop them.
      if (r2010) {
        I(out, 170, l.type);
        I(out, 92, l.colour);
        H(out, 340, l.linetype);
        I(out, 171, l.lineweight);
        R(out, 40, l.arrow_size);
        H(out, 341, l.arrow);
        I(out, 93, l.overrides);
      }
      out.push_back(Tag::Text(305, "}"));
    }
    if (r2010) I(out, 271, r.attachment_direction);
    out.push_back(Tag::Text(303, "}"));
  }
  // The bottom and top attachments of the context follow the leaders, from R2010 only.
  if (r2010) {
    I(out, 272, x.bottom_attachment);
    I(out, 273, x.top_attachment);
  }
  out.push_back(Tag::Text(301, "}"));
}

}  // namespace

void AppendMultiLeaderTags(const MultiLeaderFields& f, Release release, std::vector<Tag>& out) {
  // The version tag is written only from R2010. The fields after it keep one fixed order.
  if (release >= Release::R2010) I(out, 270, f.version);
  AppendContext(f.context, release, out);
  H(out, 340, f.style);
  I(out, 90, f.overrides);
  I(out, 170, f.leader_type);
  I(out, 91, f.leader_colour);
  H(out, 341, f.leader_linetype);
  I(out, 171, f.leader_lineweight);
  I(out, 290, f.landing);
  I(out, 291, f.dogleg);
  R(out, 41, f.landing_distance);
  H(out, 342, f.arrow);
  R(out, 42, f.arrow_size);
  I(out, 172, f.content_type);
  H(out, 343, f.text_style);
  I(out, 173, f.text_left_attachment);
  I(out, 95, f.text_right_attachment);
  I(out, 174, f.text_angle_type);
  I(out, 175, f.text_alignment);
  I(out, 92, f.text_colour);
  I(out, 292, f.text_frame);
  H(out, 344, f.block);
  I(out, 93, f.block_colour);
  P(out, 10, f.block_scale);
  R(out, 43, f.block_rotation);
  I(out, 176, f.block_connection);
  I(out, 293, f.annotative);
  // Each arrowhead is a pair: the default flag (94), then its arrow reference (345), which is
  // omitted when 0.
  for (const MLeaderArrowhead& a : f.arrowheads) {
    I(out, 94, a.is_default);
    H(out, 345, a.arrow);
  }
  // Each block label writes its attribute definition handle (330, omitted when 0), text (302), UI
  // index (177) and width (44).
  for (const MLeaderBlockLabel& l : f.labels) {
    H(out, 330, l.attdef);
    out.push_back(Tag::Text(302, l.text));
    I(out, 177, l.ui_index);
    R(out, 44, l.width);
  }
  I(out, 294, f.text_direction_negative);
  I(out, 178, f.ipe_align);
  I(out, 179, f.justification);
  R(out, 45, f.scale);
  if (release >= Release::R2010) {
    I(out, 271, f.attachment_direction);
    I(out, 272, f.bottom_attachment);
    I(out, 273, f.top_attachment);
  }
  // The extension-to-text flag exists only from R2013.
  if (release >= Release::R2013) I(out, 295, f.extended_to_text);
}

// Gives nullopt for other types, and for a multileader with no AcDbMLeader marker before its
// extended data.
std::optional<model::Object> MultiLeaderForRelease(const model::Object& o, Release release) {
  if (o.type != "MULTILEADER" && o.type != "MLEADER") return std::nullopt;
  const size_t end = o.XDataBegin();
  size_t marker = end;
  // When several markers match, the last one before the extended data wins.
  for (size_t i = 0; i < end; ++i)
    if (o.tags[i].code == 100 && o.tags[i].text == "AcDbMLeader") marker = i;
  if (marker == end) return std::nullopt;
  model::Object out = o;
  // The copy keeps every tag through the marker; the fields after it are rebuilt.
  out.tags.assign(o.tags.begin(), o.tags.begin() + static_cast<std::ptrdiff_t>(marker + 1));
  // Parses from just after the marker up to the start of the extended data, then rewrites those
  // fields for `release`.
  AppendMultiLeaderTags(ParseMultiLeaderTags(o.tags, marker + 1, end), release, out.tags);
  // The extended data is appended unchanged after the rewritten fields.
  out.tags.insert(out.tags.end(), o.tags.begin() + static_cast<std::ptrdiff_t>(end), o.tags.end());
  return out;
}

}  // namespace vz::engine::dwg
