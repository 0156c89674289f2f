/*
 * Builds the tag parts that many records share. Groups turns the reactors and extension dictionary
 * already in the decoded common data into 102 groups. EntityTags calls it, then adds most entity
 * tags only where the value differs from its default. TableRecordStart reads a table record's name
 * and flag bits from the data and emits the name. BoundedCount rejects counts that the remaining
 * bits could not hold, so the loops that use them stop early.
 */
#include "engine/dwg/kinds/tag_builder.h"

#include "engine/dwg/transparency_value.h"

namespace vz::engine::dwg {

using R = Release;

void Groups(TagBuilder& o) {
  const CommonData& c = o.d().common;
  if (!c.reactors.empty()) {
    o.Str(102, "{ACAD_REACTORS");
    for (uint64_t h : c.reactors) o.Handle(330, h);
    o.Str(102, "}");
  }
  if (c.xdictionary) {
    o.Str(102, "{ACAD_XDICTIONARY");
    o.Handle(360, c.xdictionary);
    o.Str(102, "}");
  }
}

void EntityTags(TagBuilder& o) {
  const CommonData& c = o.d().common;
  Groups(o);
  o.Marker("AcDbEntity");
  if (c.entity_mode == 1) o.Int(67, 1);
  o.NameOf(8, c.layer);
  if (c.linetype_flags == 1)
    o.Str(6, "ByBlock");
  else if (c.linetype_flags == 2)
    o.Str(6, "Continuous");
  else if (c.linetype_flags == 3 && c.linetype)
    o.NameOf(6, c.linetype);
  if (c.material) o.Handle(347, c.material);
  if (c.color != 256) o.Int(62, c.color);
  if (c.lineweight != -1) o.Int(370, c.lineweight);
  if (c.linetype_scale != 1.0) o.Real(48, c.linetype_scale);
  if (c.invisible & 1) o.Int(60, 1);
  if (c.true_color >= 0) o.Int(420, c.true_color);
  // A book colour is only emitted when no true colour was written; the index of the 420 tag about
  // to be pushed is kept with the colour, and 420 0 and an empty 430 stand in its place.
  if (c.book_colour != 0 && c.true_color < 0) {
    o.d().book_colour_ref = {o.d().object.tags.size(), c.book_colour};
    o.Int(420, 0);
    o.Str(430, "");
  }
  if (c.transparency >= 0)
    if (const auto t = TransparencyOfFileWord(static_cast<uint32_t>(c.transparency))) o.Int(440, *t);
  if (c.plot_style) o.Handle(390, c.plot_style);
}

int TableRecordStart(TagBuilder& o, std::string_view marker) {
  Groups(o);
  o.Marker("AcDbSymbolTableRecord");
  o.Marker(marker);
  std::string name = o.TV();
  // The first bit sets DXF flag 64 and the bit after the optional xref index sets 16, so both set
  // give 80.
  int flags = o.in().B() ? 64 : 0;
  // R2007 and later files hold no xref index here (checked against the corpus).
  if (!o.AtLeast(R::R2007)) o.in().BS();  // xref index + 1
  if (o.in().B()) flags |= 16;
  o.Str(2, name);
  return flags;
}

int BoundedCount(BitReader& in, int n, unsigned bits) {
  // The product is taken in 64 bits, so it cannot overflow. Example: n = 1000 with bits = 8 needs
  // 8000 bits, so with 5000 left the reader fails and 0 comes back, and a caller's loop runs no
  // times.
  if (n < 0 || static_cast<uint64_t>(n) * bits > in.bits_left()) {
    in.Fail("count out of range");
    return 0;
  }
  return n;
}

}  // namespace vz::engine::dwg
