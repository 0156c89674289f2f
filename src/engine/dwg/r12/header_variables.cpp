#include "dwg/r12/header_variables.h"

#include <numbers>

#include "dwg/r12/byte_cursor.h"
#include "dwg/r12/entity_reader.h"
#include "dwg/text_codec.h"

namespace vz::engine::dwg::r12 {

namespace {

using model::Tag;

enum class HV : uint8_t {
  kInt16,     // s16, DXF 70
  kInt8,      // u8, DXF 70
  kReal,      // f8, DXF 40
  kAngle,     // f8 radians, DXF 50 in degrees
  kPoint2,    // DXF 10, 20
  kPoint3,    // DXF 10, 20, 30
  kDate,      // u32 days + u32 milliseconds, DXF 40 as a Julian date
  kLayer,     // s16 LAYER index, DXF 8
  kStyle,     // s16 STYLE index, DXF 7
  kHandle,    // 8 bytes big-endian, DXF 5
  kText15, kText16, kText33,  // fixed-size strings, DXF 1
  kRealPair,  // one f8 for both axes, DXF 10, 20 (R1.4)
  kLayerNumber,  // s16 layer number, DXF 8 (R1.4)
};

struct HeaderVariable {
  const char* name;
  uint16_t offset;
  HV value;
};

constexpr HeaderVariable kVariables[] = {
    {"$INSBASE", 0x5e, HV::kPoint3},     {"$EXTMIN", 0x78, HV::kPoint3},
    {"$EXTMAX", 0x90, HV::kPoint3},      {"$LIMMIN", 0xa8, HV::kPoint2},
    {"$LIMMAX", 0xb8, HV::kPoint2},      {"$VIEWCTR", 0xc8, HV::kPoint2},
    {"$VIEWSIZE", 0xe0, HV::kReal},      {"$SNAPMODE", 0xe8, HV::kInt16},
    {"$SNAPUNIT", 0xea, HV::kPoint2},    {"$SNAPBASE", 0xfa, HV::kPoint2},
    {"$SNAPANG", 0x10a, HV::kAngle},     {"$SNAPSTYLE", 0x112, HV::kInt16},
    {"$SNAPISOPAIR", 0x114, HV::kInt16}, {"$GRIDMODE", 0x116, HV::kInt16},
    {"$GRIDUNIT", 0x118, HV::kPoint2},   {"$ORTHOMODE", 0x128, HV::kInt16},
    {"$REGENMODE", 0x12a, HV::kInt16},   {"$FILLMODE", 0x12c, HV::kInt16},
    {"$QTEXTMODE", 0x12e, HV::kInt16},   {"$DRAGMODE", 0x130, HV::kInt16},
    {"$LTSCALE", 0x132, HV::kReal},      {"$TEXTSIZE", 0x13a, HV::kReal},
    {"$TRACEWID", 0x142, HV::kReal},     {"$CLAYER", 0x14a, HV::kLayer},
    {"$LUNITS", 0x164, HV::kInt16},      {"$LUPREC", 0x166, HV::kInt16},
    {"$AXISMODE", 0x168, HV::kInt16},    {"$AXISUNIT", 0x16a, HV::kPoint2},
    {"$SKETCHINC", 0x17a, HV::kReal},    {"$FILLETRAD", 0x182, HV::kReal},
    {"$AUNITS", 0x18a, HV::kInt16},      {"$AUPREC", 0x18c, HV::kInt16},
    {"$TEXTSTYLE", 0x18e, HV::kStyle},   {"$OSMODE", 0x190, HV::kInt16},
    {"$ATTMODE", 0x192, HV::kInt16},     {"$MENU", 0x194, HV::kText15},
    {"$DIMSCALE", 0x1a3, HV::kReal},     {"$DIMASZ", 0x1ab, HV::kReal},
    {"$DIMEXO", 0x1b3, HV::kReal},       {"$DIMDLI", 0x1bb, HV::kReal},
    {"$DIMEXE", 0x1c3, HV::kReal},       {"$DIMTP", 0x1cb, HV::kReal},
    {"$DIMTM", 0x1d3, HV::kReal},        {"$DIMTXT", 0x1db, HV::kReal},
    {"$DIMCEN", 0x1e3, HV::kReal},       {"$DIMTSZ", 0x1eb, HV::kReal},
    {"$DIMTOL", 0x1f3, HV::kInt8},       {"$DIMLIM", 0x1f4, HV::kInt8},
    {"$DIMTIH", 0x1f5, HV::kInt8},       {"$DIMTOH", 0x1f6, HV::kInt8},
    {"$DIMSE1", 0x1f7, HV::kInt8},       {"$DIMSE2", 0x1f8, HV::kInt8},
    {"$DIMTAD", 0x1f9, HV::kInt8},       {"$LIMCHECK", 0x1fa, HV::kInt16},
    {"$ELEVATION", 0x229, HV::kReal},    {"$THICKNESS", 0x231, HV::kReal},
    {"$VIEWDIR", 0x239, HV::kPoint3},    {"$BLIPMODE", 0x2e3, HV::kInt16},
    {"$DIMZIN", 0x2e5, HV::kInt8},       {"$DIMRND", 0x2e6, HV::kReal},
    {"$DIMDLE", 0x2ee, HV::kReal},       {"$DIMBLK", 0x2f6, HV::kText33},
    {"$COORDS", 0x319, HV::kInt16},      {"$TDCREATE", 0x31f, HV::kDate},
    {"$TDUPDATE", 0x327, HV::kDate},     {"$USRTIMER", 0x33f, HV::kInt16},
    {"$SKPOLY", 0x343, HV::kInt16},      {"$ANGBASE", 0x353, HV::kAngle},
    {"$ANGDIR", 0x35b, HV::kInt16},      {"$PDMODE", 0x35d, HV::kInt16},
    {"$PDSIZE", 0x35f, HV::kReal},       {"$PLINEWID", 0x367, HV::kReal},
    {"$USERI1", 0x36f, HV::kInt16},      {"$USERI2", 0x371, HV::kInt16},
    {"$USERI3", 0x373, HV::kInt16},      {"$USERI4", 0x375, HV::kInt16},
    {"$USERI5", 0x377, HV::kInt16},      {"$USERR1", 0x379, HV::kReal},
    {"$USERR2", 0x381, HV::kReal},       {"$USERR3", 0x389, HV::kReal},
    {"$USERR4", 0x391, HV::kReal},       {"$USERR5", 0x399, HV::kReal},
    {"$DIMALT", 0x3a1, HV::kInt8},       {"$DIMALTD", 0x3a2, HV::kInt8},
    {"$DIMASO", 0x3a3, HV::kInt8},       {"$DIMSHO", 0x3a4, HV::kInt8},
    {"$DIMPOST", 0x3a5, HV::kText16},    {"$DIMAPOST", 0x3b5, HV::kText16},
    {"$DIMALTF", 0x3c5, HV::kReal},      {"$DIMLFAC", 0x3cd, HV::kReal},
    {"$SPLINESEGS", 0x3d5, HV::kInt16},  {"$SPLFRAME", 0x3d7, HV::kInt16},
    {"$ATTREQ", 0x3d9, HV::kInt16},      {"$ATTDIA", 0x3db, HV::kInt16},
    {"$CHAMFERA", 0x3dd, HV::kReal},     {"$CHAMFERB", 0x3e5, HV::kReal},
    {"$MIRRTEXT", 0x3ed, HV::kInt16},    {"$UCSORG", 0x3fb, HV::kPoint3},
    {"$UCSXDIR", 0x413, HV::kPoint3},    {"$UCSYDIR", 0x42b, HV::kPoint3},
    {"$DIMTOFL", 0x47d, HV::kInt8},      {"$DIMBLK1", 0x47e, HV::kText33},
    {"$DIMBLK2", 0x49f, HV::kText33},    {"$DIMSAH", 0x4c0, HV::kInt8},
    {"$DIMTIX", 0x4c1, HV::kInt8},       {"$DIMSOXD", 0x4c2, HV::kInt8},
    {"$DIMTVP", 0x4c3, HV::kReal},       {"$HANDLING", 0x4ec, HV::kInt16},
    {"$HANDSEED", 0x4ee, HV::kHandle},   {"$SURFU", 0x4f6, HV::kInt16},
    {"$SURFV", 0x4f8, HV::kInt16},       {"$SURFTYPE", 0x4fa, HV::kInt16},
    {"$SURFTAB1", 0x4fc, HV::kInt16},    {"$SURFTAB2", 0x4fe, HV::kInt16},
    {"$FLATLAND", 0x50a, HV::kInt16},    {"$SPLINETYPE", 0x50c, HV::kInt16},
    {"$UCSICON", 0x50e, HV::kInt16},     {"$WORLDVIEW", 0x51c, HV::kInt16},
    {"$DIMCLRD", 0x531, HV::kInt16},     {"$DIMCLRE", 0x533, HV::kInt16},
    {"$DIMCLRT", 0x535, HV::kInt16},     {"$SHADEDGE", 0x537, HV::kInt16},
    {"$SHADEDIF", 0x539, HV::kInt16},    {"$UNITMODE", 0x53d, HV::kInt16},
    {"$DIMTFAC", 0x5df, HV::kReal},      {"$PUCSORG", 0x5e7, HV::kPoint3},
    {"$PUCSXDIR", 0x5ff, HV::kPoint3},   {"$PUCSYDIR", 0x617, HV::kPoint3},
    {"$TILEMODE", 0x631, HV::kInt16},    {"$PLIMCHECK", 0x633, HV::kInt16},
    {"$PEXTMIN", 0x637, HV::kPoint3},    {"$PEXTMAX", 0x64f, HV::kPoint3},
    {"$PLIMMIN", 0x667, HV::kPoint2},    {"$PLIMMAX", 0x677, HV::kPoint2},
    {"$PINSBASE", 0x687, HV::kPoint3},   {"$MAXACTVP", 0x6a9, HV::kInt16},
    {"$DIMGAP", 0x6ab, HV::kReal},       {"$PELEVATION", 0x6b3, HV::kReal},
    {"$VISRETAIN", 0x6bb, HV::kInt16},
};

// R1.4 (AC1.40) keeps fewer variables, at other offsets.
constexpr HeaderVariable kR14Variables[] = {
    {"$INSBASE", 0x0c, HV::kPoint3},    {"$EXTMIN", 0x2a, HV::kPoint3},
    {"$EXTMAX", 0x42, HV::kPoint3},     {"$LIMMIN", 0x5a, HV::kPoint2},
    {"$LIMMAX", 0x6a, HV::kPoint2},     {"$VIEWCTR", 0x7a, HV::kPoint2},
    {"$VIEWSIZE", 0x92, HV::kReal},     {"$SNAPMODE", 0x9a, HV::kInt16},
    {"$SNAPUNIT", 0x9c, HV::kRealPair}, {"$GRIDMODE", 0xa4, HV::kInt16},
    {"$GRIDUNIT", 0xa6, HV::kRealPair}, {"$ORTHOMODE", 0xae, HV::kInt16},
    {"$REGENMODE", 0xb0, HV::kInt16},   {"$FILLMODE", 0xb2, HV::kInt16},
    {"$TEXTSIZE", 0xb4, HV::kReal},     {"$TRACEWID", 0xbc, HV::kReal},
    {"$CLAYER", 0xc4, HV::kLayerNumber}, {"$DIMASZ", 0x1c8, HV::kReal},
    {"$LUNITS", 0x1d8, HV::kInt16},     {"$LUPREC", 0x1da, HV::kInt16},
    {"$AXISMODE", 0x1e0, HV::kInt16},   {"$AXISUNIT", 0x1e2, HV::kPoint2},
    {"$SKETCHINC", 0x1f2, HV::kReal},   {"$FILLETRAD", 0x1fa, HV::kReal},
};

size_t SizeOf(HV v) {
  switch (v) {
    case HV::kInt8: return 1;
    case HV::kInt16: case HV::kLayer: case HV::kStyle: case HV::kLayerNumber: return 2;
    case HV::kRealPair: return 8;
    case HV::kReal: case HV::kAngle: case HV::kDate: case HV::kHandle: return 8;
    case HV::kPoint2: return 16;
    case HV::kPoint3: return 24;
    case HV::kText15: return 15;
    case HV::kText16: return 16;
    case HV::kText33: return 33;
  }
  return 0;
}

std::string NameAt(const std::vector<std::string>& names, int index) {
  return index >= 0 && static_cast<size_t>(index) < names.size() ? names[index] : std::string();
}

}  // namespace

void ReadHeaderVariables(std::span<const uint8_t> bytes, const FileHeader& header,
                         const TableNames& names, const std::string& file, model::Database& db) {
  const std::span<const HeaderVariable> variables =
      header.generation == Generation::kR14 ? std::span<const HeaderVariable>(kR14Variables)
                                            : std::span<const HeaderVariable>(kVariables);
  for (const HeaderVariable& v : variables) {
    const size_t size = SizeOf(v.value);
    if (v.offset + size > header.variables_end) continue;
    ByteCursor in(bytes, v.offset, v.offset + size, file, "header variables");
    std::vector<Tag> values;
    switch (v.value) {
      case HV::kInt16: values.push_back(Tag::Int(70, in.S16())); break;
      case HV::kInt8: values.push_back(Tag::Int(70, in.U8())); break;
      case HV::kReal: values.push_back(Tag::Real(40, in.F64())); break;
      case HV::kAngle: values.push_back(Tag::Real(50, in.F64() * 180.0 / std::numbers::pi)); break;
      case HV::kPoint2:
      case HV::kPoint3:
        for (size_t i = 0; i < size / 8; ++i)
          values.push_back(Tag::Real(10 + 10 * static_cast<int>(i), in.F64()));
        break;
      case HV::kDate: {
        const double days = in.U32();
        const double ms = in.U32();
        values.push_back(Tag::Real(40, days + ms / 86400000.0));
        break;
      }
      case HV::kLayer: {
        std::string n = NameAt(names.layers, in.S16());
        if (n.empty()) continue;
        values.push_back(Tag::Text(8, n));
        break;
      }
      case HV::kStyle: {
        std::string n = NameAt(names.styles, in.S16());
        if (n.empty()) continue;
        values.push_back(Tag::Text(7, n));
        break;
      }
      case HV::kHandle: {
        uint64_t h = 0;
        for (uint8_t c : in.Bytes(8)) h = (h << 8) | c;
        values.push_back(Tag::Handle(5, h));
        break;
      }
      case HV::kRealPair: {
        const double d = in.F64();
        values.push_back(Tag::Real(10, d));
        values.push_back(Tag::Real(20, d));
        break;
      }
      case HV::kLayerNumber: values.push_back(Tag::Text(8, std::to_string(in.S16()))); break;
      case HV::kText15:
      case HV::kText16:
      case HV::kText33:
        values.push_back(Tag::Text(1, CodePageToUtf8(in.FixedText(size), header.code_page)));
        break;
    }
    db.SetHeader(v.name, std::move(values));
  }
}

}  // namespace vz::engine::dwg::r12
