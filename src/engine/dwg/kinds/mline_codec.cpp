// MLINE: scale, justification, style, and per vertex its directions and per line its segment and
// fill parameters.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <string>

#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/kind_codecs.h"
#include "dwg/kinds/tag_builder.h"
#include "dwg/kinds/tag_sequence.h"

namespace vz::engine::dwg {

// Reads and writes the multiline record: header values and a style handle, then, for each vertex,
// three points and, for each line, two counted lists of parameters. The decoder emits the header
// tags in DXF order and then flattens the nested loops into repeated 11, 12, 13, 74, 41, 75 and 42
// tags. The encoder reads the header with defaults and walks those repeated tags with a Sequence,
// using the same nesting.
void DecodeMLine(TagBuilder& o) {
  BitReader& in = o.in();
  o.Marker("AcDbMline");
  double scale = in.BD();
  int justification = in.RC();
  Point3 base = in.BD3(), e = in.BD3();
  int open_closed = in.BS();
  int lines = in.RC();
  int vertices = BoundedCount(in, in.BS(), 18);
  uint64_t style = o.r().Handle();
  o.NameOf(2, style);
  o.Handle(340, style);
  o.Real(40, scale);
  o.Int(70, justification);
  // Tag 71 gets 1 when there are vertices and 2 when the stored open/closed value is 3; for
  // example, 4 vertices with value 3 give 3.
  o.Int(71, (vertices ? 1 : 0) | (open_closed == 3 ? 2 : 0));
  o.Int(72, vertices);
  o.Int(73, lines);
  o.P3(10, base);
  o.P3(210, e);
  // The loops stop as soon as the reader is no longer ok, so a failed read ends the tag output.
  for (int v = 0; v < vertices && in.ok(); ++v) {
    o.P3(11, in.BD3());
    o.P3(12, in.BD3());
    o.P3(13, in.BD3());
    for (int l = 0; l < lines && in.ok(); ++l) {
      int n = BoundedCount(in, in.BS(), 2);
      o.Int(74, n);
      for (int i = 0; i < n && in.ok(); ++i) o.Real(41, in.BD());
      n = BoundedCount(in, in.BS(), 2);
      o.Int(75, n);
      for (int i = 0; i < n && in.ok(); ++i) o.Real(42, in.BD());
    }
  }
}

void write::EncodeMLine(RecordWriter& w) {
  BitWriter& d = w.data();
  TagSource& t = w.tags();
  const std::string style_name = t.Text(2, "Standard");
  uint64_t style = model::ParseHandle(t.Text(340));
  // A style handle that this writer does not write is replaced by the handle of the style with the
  // same name in the context, or by 0 when there is none.
  if (!w.ctx().Writes(style)) {
    auto it = w.ctx().mline_styles.find(style_name);
    style = it == w.ctx().mline_styles.end() ? 0 : it->second;
  }
  d.BD(t.Real(40, 1));
  d.RC(static_cast<uint8_t>(t.Int(70, 0)));
  const int64_t flags = t.Int(71, 1);
  const int64_t vertices = t.Int(72, 0);
  const int64_t lines = t.Int(73, 0);
  d.BD3(t.P3(10));
  d.BD3(t.P3(210, {0, 0, 1}));
  // This reverses the decoder: DXF bit 2 writes the value 3, otherwise 1 is written.
  d.BS((flags & 2) ? 3 : 1);
  d.RC(static_cast<uint8_t>(lines));
  d.BS(static_cast<int16_t>(vertices));
  w.Ref(kHardPointer, style);
  Sequence s(t);
  for (int64_t v = 0; v < vertices; ++v) {
    // Each vertex begins at the next 11 tag; when none is left, writing stops.
    if (!s.SeekTo(11)) break;
    d.BD3(s.P3(11));
    d.BD3(s.P3(12));
    d.BD3(s.P3(13));
    for (int64_t l = 0; l < lines; ++l) {
      const int64_t n = s.Int(74);
      d.BS(static_cast<int16_t>(n));
      for (int64_t k = 0; k < n; ++k) d.BD(s.Real(41));
      const int64_t m = s.Int(75);
      d.BS(static_cast<int16_t>(m));
      for (int64_t k = 0; k < m; ++k) d.BD(s.Real(42));
    }
  }
}

}  // namespace vz::engine::dwg
