// MLINESTYLE: name, description, flags (bits in another order than DXF), fill, angles and the
// lines.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <string>
#include <vector>

#include "engine/dwg/write/colour_encoding.h"
#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using R = Release;

namespace {

// CMC colour: the ACI index (from the RGB value when it gives one); names skipped.
int ReadCmcIndex(TagBuilder& o) {
  BitReader& in = o.in();
  int index = in.BS();
  if (o.AtLeast(R::R2004)) {
    uint32_t rgb = static_cast<uint32_t>(in.BL());
    int names = in.RC();
    if (names & 1) o.TV();
    if (names & 2) o.TV();
    if ((rgb >> 24) == 0xC3) index = static_cast<int>(rgb & 0xFF);
  }
  return index;
}

}  // namespace

void DecodeMLineStyle(TagBuilder& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbMlineStyle");
  std::string name = o.TV(), description = o.TV();
  int bits = in.BS();
  // The file's flag bits differ from DXF's: 1 <-> 2, 32 <-> 64, 512 <-> 1024.
  static constexpr int kSwap[][2] = {{1, 2}, {2, 1}, {16, 16}, {32, 64},
                                     {64, 32}, {256, 256}, {512, 1024}, {1024, 512}};
  int flags = 0;
  for (const auto& [from, to] : kSwap)
    if (bits & from) flags |= to;
  int fill = ReadCmcIndex(o);
  double start = in.BD(), end = in.BD();
  int lines = in.RC();
  o.Str(2, name);
  o.Int(70, flags);
  o.Str(3, description);
  o.Int(62, fill);
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  o.Real(51, start * kDeg);
  o.Real(52, end * kDeg);
  o.Int(71, lines);
  for (int i = 0; i < lines && in.ok(); ++i) {
    o.Real(49, in.BD());
    o.Int(62, ReadCmcIndex(o));
    if (o.AtLeast(R::R2018)) {
      o.NameOf(6, o.r().Handle());
    } else {
      // A linetype index: 32767 by layer, 32766 by block, else the linetype's place in
      // its table (not resolved here).
      int index = in.BS();
      o.Str(6, index == 32766 ? "BYBLOCK" : "BYLAYER");
    }
  }
}

void write::EncodeMLineStyle(RecordWriter& w) {
  TagSource& t = w.tags();
  BitWriter& d = w.data();
  const std::string name = t.Text(2, "Standard");
  const int64_t flags = t.Int(70, 0);
  w.Text(name);
  w.Text(t.Text(3));
  static constexpr int kSwap[][2] = {{1, 2}, {2, 1}, {16, 16}, {32, 64},
                                     {64, 32}, {256, 256}, {512, 1024}, {1024, 512}};
  int bits = 0;
  for (const auto& [file, dxf] : kSwap)
    if (flags & dxf) bits |= file;
  d.BS(static_cast<int16_t>(bits));
  auto colour = [&](int64_t index) {
    write::WriteCmc(d, w.ctx().release, static_cast<int>(index));
  };
  colour(t.Int(62, 256));
  d.BD(t.Real(51, 90) / (180.0 / kPi));
  d.BD(t.Real(52, 90) / (180.0 / kPi));
  const size_t lines = t.Count(49);
  t.Take(71);
  d.RC(static_cast<uint8_t>(lines));
  std::vector<uint64_t> ltypes;
  for (size_t i = 0; i < lines; ++i) {
    d.BD(t.Real(49, 0));
    colour(t.Int(62, 256));
    const std::string lt = t.Text(6, "BYLAYER");
    if (w.AtLeast(R::R2018))
      ltypes.push_back(w.ctx().Named("LTYPE", lt));
    else
      d.BS(model::EqualsNoCase(lt, "BYBLOCK") ? 32766 : 32767);
  }
  for (uint64_t h : ltypes) w.Ref(kHardPointer, h);
}

}  // namespace vz::engine::dwg
