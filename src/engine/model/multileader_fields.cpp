/*
 * Reads a MULTILEADER's DXF tags into MultiLeaderFields by walking them in their fixed order with
 * a Cursor. ParseMultiLeaderTags reads the version and then the CONTEXT_DATA{ group through
 * ParseContext. ParseContext reads each LEADER{ group through ParseRoot, and ParseRoot reads each
 * LEADER_LINE{ group through ParseLine; the entity's own fields follow the context.
 * MultiLeaderFieldsOf picks the tag range a record's fields are read from.
 */
#include "engine/model/multileader_fields.h"

#include <utility>

namespace vz::engine::model {

namespace {

// The tags of one record in DXF order, each taken only where it stands with the expected code:
// the nested groups repeat codes whose meaning depends on the group.
class Cursor {
 public:
  Cursor(const std::vector<Tag>& tags, size_t from, size_t to) : tags_(tags), pos_(from), to_(to) {}
  // Every reader below consumes a tag only when the tag at the cursor has the expected code;
  // otherwise the cursor and the field's default stay untouched. A tag that no read expects at
  // that point therefore holds the cursor until a SkipTo moves past it.
  bool At(int code) const { return pos_ < to_ && tags_[pos_].code == code; }
  bool AtText(int code, std::string_view text) const { return At(code) && tags_[pos_].text == text; }
  bool Done() const { return pos_ >= to_; }
  void Skip() { ++pos_; }
  template <typename T>
  void Int(int code, T& v) {
    if (At(code)) v = static_cast<T>(tags_[pos_++].AsInt());
  }
  void Bool(int code, bool& v) {
    if (At(code)) v = tags_[pos_++].AsInt() != 0;
  }
  void Real(int code, double& v) {
    if (At(code)) v = tags_[pos_++].AsReal();
  }
  void Text(int code, std::string& v) {
    if (At(code)) v = tags_[pos_++].text;
  }
  void Handle(int code, uint64_t& v) {
    if (At(code)) v = model::ParseHandle(tags_[pos_++].text);
  }
  // The first coordinate is required; y (code+10) and z (code+20) are taken only if they follow,
  // so a missing z leaves p.z as it was.
  void Point(int code, Vec3& p) {
    if (!At(code)) return;
    p.x = tags_[pos_++].AsReal();
    Real(code + 10, p.y);
    Real(code + 20, p.z);
  }
  // Moves past the tag `code` with `text`, wherever it stands from here on within `limit`
  // tags; false (not moved) when there is none.
  bool SkipTo(int code, std::string_view text) {
    // Searches up to the end of the range the cursor was given. On success the cursor lands just
    // after the matching tag, skipping any unread tags of the group.
    for (size_t i = pos_; i < to_; ++i)
      if (tags_[i].code == code && tags_[i].text == text) {
        pos_ = i + 1;
        return true;
      }
    return false;
  }
  size_t pos() const { return pos_; }

 private:
  const std::vector<Tag>& tags_;
  size_t pos_, to_;
};

void ParseLine(Cursor& c, MLeaderLine& l) {
  // Consecutive 10/20/30 triples are the line's vertices. Each 90 then opens a break on that
  // segment with its 11/12 gap pairs.
  while (c.At(10)) {
    Vec3 p;
    c.Point(10, p);
    l.points.push_back(p);
  }
  while (c.At(90)) {
    MLeaderLineBreak b;
    c.Int(90, b.segment);
    while (c.At(11)) {
      MLeaderGap g;
      c.Point(11, g.start);
      c.Point(12, g.end);
      b.gaps.push_back(g);
    }
    l.breaks.push_back(std::move(b));
  }
  c.Int(91, l.index);
  c.Int(170, l.type);
  c.Int(92, l.colour);
  c.Handle(340, l.linetype);
  c.Int(171, l.lineweight);
  c.Real(40, l.arrow_size);
  c.Handle(341, l.arrow);
  c.Int(93, l.overrides);
}

void ParseRoot(Cursor& c, MLeaderRoot& r) {
  c.Bool(290, r.content_valid);
  c.Bool(291, r.unknown);
  // Recorded before reading, since Point leaves the default in place when the tag is absent.
  r.has_connection = c.At(10);
  c.Point(10, r.connection);
  r.has_direction = c.At(11);
  c.Point(11, r.direction);
  while (c.At(12)) {
    MLeaderGap g;
    c.Point(12, g.start);
    c.Point(13, g.end);
    r.breaks.push_back(g);
  }
  c.Int(90, r.index);
  c.Real(40, r.landing);
  while (c.AtText(304, "LEADER_LINE{")) {
    c.Skip();
    MLeaderLine l;
    ParseLine(c, l);
    // Moving to the closing brace of the line group also skips whatever the line held that
    // ParseLine did not read.
    c.SkipTo(305, "}");
    r.lines.push_back(std::move(l));
  }
  c.Int(271, r.attachment_direction);
}

void ParseContext(Cursor& c, MLeaderContext& x) {
  c.Real(40, x.scale);
  c.Point(10, x.base);
  c.Real(41, x.text_height);
  c.Real(140, x.arrow_size);
  c.Real(145, x.landing_gap);
  c.Int(174, x.left_attachment);
  c.Int(175, x.right_attachment);
  c.Int(176, x.text_align);
  c.Int(177, x.attachment);
  c.Bool(290, x.has_text);
  // The text fields are read only when 290 is set; otherwise none of them is consumed.
  if (x.has_text) {
    c.Text(304, x.text);
    c.Point(11, x.text_normal);
    c.Handle(340, x.text_style);
    c.Point(12, x.text_location);
    c.Point(13, x.text_direction);
    c.Real(42, x.text_rotation);
    c.Real(43, x.text_width);
    c.Real(44, x.text_height_box);
    c.Real(45, x.line_spacing);
    c.Int(170, x.line_spacing_style);
    c.Int(90, x.text_colour);
    c.Int(171, x.text_attachment);
    c.Int(172, x.flow_direction);
    c.Int(91, x.background_colour);
    c.Real(141, x.background_scale);
    c.Int(92, x.background_transparency);
    c.Bool(291, x.background_on);
    c.Bool(292, x.background_mask);
    c.Int(173, x.column_type);
    c.Bool(293, x.auto_height);
    c.Real(142, x.column_width);
    c.Real(143, x.column_gutter);
    c.Bool(294, x.column_reversed);
    while (c.At(144)) {
      double v = 0;
      c.Real(144, v);
      x.column_sizes.push_back(v);
    }
    c.Bool(295, x.word_break);
  }
  c.Bool(296, x.has_block);
  // With both content flags set, the block's fields are not read and keep their defaults.
  if (x.has_block && !x.has_text) {
    c.Handle(341, x.block);
    c.Point(14, x.block_normal);
    c.Point(15, x.block_location);
    c.Point(16, x.block_scale);
    c.Real(46, x.block_rotation);
    c.Int(93, x.block_colour);
    // Sixteen 47 tags fill the matrix in order. Once one is missing, the rest keep their identity
    // values.
    for (double& m : x.matrix) c.Real(47, m);
  }
  c.Point(110, x.plane_origin);
  c.Point(111, x.plane_x);
  c.Point(112, x.plane_y);
  c.Bool(297, x.normal_reversed);
  while (c.AtText(302, "LEADER{")) {
    c.Skip();
    MLeaderRoot r;
    ParseRoot(c, r);
    c.SkipTo(303, "}");
    x.roots.push_back(std::move(r));
  }
  c.Int(272, x.bottom_attachment);
  c.Int(273, x.top_attachment);
}

}  // namespace

MultiLeaderFields ParseMultiLeaderTags(const std::vector<Tag>& tags, size_t from, size_t to) {
  MultiLeaderFields f;
  Cursor c(tags, from, to);
  c.Int(270, f.version);
  // Without a CONTEXT_DATA{ group the context keeps all its defaults.
  if (c.AtText(300, "CONTEXT_DATA{")) {
    c.Skip();
    ParseContext(c, f.context);
    c.SkipTo(301, "}");
  }
  c.Handle(340, f.style);
  c.Int(90, f.overrides);
  c.Int(170, f.leader_type);
  c.Int(91, f.leader_colour);
  c.Handle(341, f.leader_linetype);
  c.Int(171, f.leader_lineweight);
  c.Bool(290, f.landing);
  c.Bool(291, f.dogleg);
  c.Real(41, f.landing_distance);
  c.Handle(342, f.arrow);
  c.Real(42, f.arrow_size);
  c.Int(172, f.content_type);
  c.Handle(343, f.text_style);
  c.Int(173, f.text_left_attachment);
  c.Int(95, f.text_right_attachment);
  c.Int(174, f.text_angle_type);
  c.Int(175, f.text_alignment);
  c.Int(92, f.text_colour);
  c.Bool(292, f.text_frame);
  c.Handle(344, f.block);
  c.Int(93, f.block_colour);
  c.Point(10, f.block_scale);
  c.Real(43, f.block_rotation);
  c.Int(176, f.block_connection);
  c.Bool(293, f.annotative);
  // Arrowhead entries are 94/345 pairs, either of which may be missing. Labels likewise group 330,
  // 302, 177 and 44, each entry started by a 330 or a 302.
  while (c.At(94) || c.At(345)) {
    MLeaderArrowhead a;
    int64_t is_default = 0;
    c.Int(94, is_default);
    a.is_default = is_default != 0;
    c.Handle(345, a.arrow);
    f.arrowheads.push_back(a);
  }
  while (c.At(330) || c.At(302)) {
    MLeaderBlockLabel l;
    c.Handle(330, l.attdef);
    c.Text(302, l.text);
    c.Int(177, l.ui_index);
    c.Real(44, l.width);
    f.labels.push_back(std::move(l));
  }
  c.Bool(294, f.text_direction_negative);
  c.Int(178, f.ipe_align);
  c.Int(179, f.justification);
  c.Real(45, f.scale);
  c.Int(271, f.attachment_direction);
  c.Int(272, f.bottom_attachment);
  c.Int(273, f.top_attachment);
  c.Bool(295, f.extended_to_text);
  return f;
}

// The range starts after the last AcDbMLeader marker before the extended data. Without one it
// starts at CONTEXT_DATA{, or at a 270 just before it so the version is read too. With neither,
// the range is empty and every field keeps its default.
MultiLeaderFields MultiLeaderFieldsOf(const Object& record) {
  const std::vector<Tag>& tags = record.tags;
  const size_t end = record.XDataBegin();
  size_t from = end;
  for (size_t i = 0; i < end; ++i)
    if (tags[i].code == 100 && tags[i].text == "AcDbMLeader") from = i + 1;
  if (from == end) {
    for (size_t i = 0; i < end; ++i)
      if (tags[i].code == 300 && tags[i].text == "CONTEXT_DATA{") {
        from = i > 0 && tags[i - 1].code == 270 ? i - 1 : i;
        break;
      }
  }
  return ParseMultiLeaderTags(tags, from, end);
}

}  // namespace vz::engine::model
