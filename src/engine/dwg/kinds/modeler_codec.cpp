// REGION, 3DSOLID and BODY: the modeler data as the text lines DXF holds.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <string>
#include <vector>

#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/kind_codecs.h"
#include "dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using model::Tag;

// REGION, 3DSOLID and BODY: the modeler data is kept as the SAT text lines of DXF when the
// file holds it as text blocks; binary modeler data is not decoded yet (the entity is kept).
void DecodeModelerGeometry(TagBuilder& o) {
  BitReader& in = o.in();
  o.Marker("AcDbModelerGeometry");
  if (in.B()) return;  // no data
  in.B();
  int version = in.BS();
  o.Int(70, 1);
  if (version != 1) return;
  std::string sat;
  for (;;) {
    int size = in.BL();
    if (size <= 0 || in.failed()) break;
    if (static_cast<uint64_t>(size) > in.bits_left() / 8) {
      in.Fail("modeler data size out of range");
      return;
    }
    std::vector<uint8_t> block = in.RawBytes(static_cast<uint64_t>(size));
    // Kept enciphered (0x9F minus each printable character) as DXF holds it too.
    sat.append(block.begin(), block.end());
  }
  size_t at = 0;
  while (at < sat.size()) {
    size_t nl = sat.find('\n', at);
    std::string line = sat.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines longer than a group holds continue in 3 groups.
    o.Str(1, line.substr(0, 255));
    for (size_t k = 255; k < line.size(); k += 255) o.Str(3, line.substr(k, 255));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
}

void write::EncodeModelerGeometry(RecordWriter& w) {
  BitWriter& d = w.data();
  std::string sat;
  for (const Tag* x : w.tags().tags()) {
    if (x->code == 1) {
      if (!sat.empty()) sat += '\n';
      sat += x->text;
    } else if (x->code == 3) {
      sat += x->text;  // the continuation of a long line
    }
  }
  if (sat.empty()) {
    d.B(true);  // no modeler data
  } else {
    sat += '\n';
    d.B(false);
    d.B(true);
    d.BS(1);
    d.BL(static_cast<int32_t>(sat.size()));
    d.RawBytes({reinterpret_cast<const uint8_t*>(sat.data()), sat.size()});
    d.BL(0);
  }
  d.B(false);  // no wireframe
  d.BL(0);     // no silhouettes
  d.B(true);   // no further modeler data
}

}  // namespace vz::engine::dwg
