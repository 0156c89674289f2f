// Hooks of layers: the flag word and its lineweight, the colour (negative when off) and plotting.
// Each hook's reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <cmath>
#include <cstdlib>

#include "engine/dwg/write/colour_encoding.h"
#include "engine/dwg/kinds/hook_codecs.h"
#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/tag_builder.h"
#include "engine/model/aci_palette.h"

namespace vz::engine::dwg {

using model::Tag;
using R = Release;

void DecodeLayerFlags(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  auto& tags = o.d().object.tags;
  int flags = 0;
  if (o.AtLeast(R::R2000)) {
    int v = in.BS();
    if (v & 1) flags |= 1;
    o.layer_off = (v & 2) != 0;
    if (v & 4) flags |= 2;
    if (v & 8) flags |= 4;
    o.layer_plot = (v & 16) != 0;
    o.layer_lineweight = LineweightFromIndex((v & 0x3E0) >> 5);
  } else {
    if (in.B()) flags |= 1;
    o.layer_off = in.B() != 0;
    if (in.B()) flags |= 2;
    if (in.B()) flags |= 4;
  }
  for (auto t = tags.rbegin(); t != tags.rend(); ++t)
    if (t->code == f.code) {
      t->integer |= flags;
      break;
    }
}

void write::EncodeLayerFlags(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const int64_t flags = t.Flags(70);
  const Tag* c = t.Peek(62);
  const bool off = c && c->AsInt() < 0;
  const Tag* plot = t.Peek(290);
  const bool plotted = !plot || plot->AsInt() != 0;
  const Tag* lw = t.Peek(370);
  if (w.AtLeast(R::R2000)) {
    int v = 0;
    if (flags & 1) v |= 1;
    if (off) v |= 2;
    if (flags & 2) v |= 4;
    if (flags & 4) v |= 8;
    if (plotted) v |= 16;
    v |= LineweightIndex(lw ? lw->AsInt() : -3) << 5;
    d.BS(static_cast<int16_t>(v));
  } else {
    d.B(flags & 1);
    d.B(off);
    d.B(flags & 2);
    d.B(flags & 4);
  }
  t.Take(290);
  t.Take(370);
}

void DecodeLayerColour(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  int color = in.BS();
  BookColourName book;
  if (o.AtLeast(R::R2004)) {
    // CMC: index, then an RGB value and a byte saying which names follow.
    uint32_t rgb = static_cast<uint32_t>(in.BL());
    int names = in.RC();
    if ((rgb >> 24) == 0xC3) color = static_cast<int>(rgb & 0xFF);
    // A true colour goes with an index for readers without true colours: where the file
    // holds none (files hold ByLayer there), the one nearest to it, as DXF files give it.
    if ((rgb >> 24) == 0xC2) {
      o.d().common.true_color = rgb & 0xFFFFFF;
      if (color < 1 || color > 255) color = model::NearestAci(rgb & 0xFFFFFF);
    }
    if (names & 1) book.name = o.TV();
    if (names & 2) book.book = o.TV();
  }
  if (color == 0) color = 7;
  o.Int(f.code, o.layer_off ? -std::abs(color) : std::abs(color));
  if (o.d().common.true_color >= 0) o.Int(420, o.d().common.true_color);
  if (!book.empty()) o.Str(430, JoinBookColour(book));
}

void write::EncodeLayerColour(write::HookWriter& hw, const DwgField& f) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  int64_t color = t.Int(f.code, 7);
  if (color < 0) color = -color;
  const model::Tag* rgb = t.Take(420);
  const auto true_colour =
      rgb ? std::optional<uint32_t>(static_cast<uint32_t>(rgb->AsInt())) : std::nullopt;
  const model::Tag* book = t.Take(430);
  write::WriteCmcNamed(w, static_cast<int>(color), true_colour,
                       book ? std::string_view(book->text) : std::string_view());
}

void DecodeLayerPlot(TagBuilder& o, const DwgField& f) {
  if (!o.layer_plot) o.Int(f.code, 0);
}

void DecodeLayerLineweight(TagBuilder& o, const DwgField& f) {
  o.Int(f.code, o.layer_lineweight);
}

}  // namespace vz::engine::dwg
