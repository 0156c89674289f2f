/*
 * Converts the header variables of early DWG files, which sit at fixed file offsets, to and from
 * the tag lists the model keeps under names such as $LTSCALE. Each table entry gives a name, an
 * offset and an HV storage kind. SizeOf turns that kind into a byte width, and both directions
 * skip a variable whose bytes would pass the end of the area they work on. WriteHeaderVariables
 * first lays down kFixed and then fills each variable from the database or from kDefaults.
 * ReadHeaderVariables picks kR14Variables or kVariables by release and stores each decoded
 * variable with SetHeader. Layer and style variables are stored as table indexes and converted to
 * names on read and back to indexes on write.
 */
#include "engine/dwg/r12/header_variables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/dwg/r12/byte_cursor.h"
#include "engine/dwg/r12/entity_reader.h"
#include "engine/dwg/r12/text_escapes.h"
#include "engine/dwg/text_codec.h"

namespace vz::engine::dwg::r12 {

namespace {

using model::Tag;

// The storage kind fixes both the byte width (through SizeOf) and the group codes of the tags the
// value maps to.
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
  // The number is the field width in bytes. On write at most width - 1 bytes of text are copied,
  // so the field always ends in a zero byte.
  kText15, kText16, kText33,  // fixed-size strings, DXF 1
  kRealPair,  // one f8 for both axes, DXF 10, 20 (R1.4)
  kLayerNumber,  // s16 layer number, DXF 8 (R1.4)
};

struct HeaderVariable {
  const char* name;
  uint16_t offset;
  HV value;
};

// Offsets are absolute file offsets, beginning at 0x5e, and they ascend. The table does not cover
// every byte: on write the gaps hold kFixed or whatever the area already held.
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

// kRealPair is a single f8, so its 8 bytes give two tags on read. Points are 8 bytes per axis, for
// example 24 for kPoint3. The final return 0 covers a value outside the enumerators.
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

// What a drawing without the variable has (values other than zero; text in quotes).
struct HeaderDefault {
  const char* name;
  double values[3];
};
// Rows give up to three values, with unlisted ones 0. On write all three become tags 10, 20 and 30
// even for a scalar, and only the positions the kind uses are read. A variable that is in neither
// the drawing nor this table is written as zeros or as empty text.
constexpr HeaderDefault kDefaults[] = {
    {"$LIMMAX", {12, 9}},      {"$VIEWCTR", {6, 4.5}},   {"$VIEWSIZE", {9}},
    {"$SNAPUNIT", {1, 1}},     {"$GRIDUNIT", {0.5, 0.5}}, {"$REGENMODE", {1}},
    {"$FILLMODE", {1}},        {"$DRAGMODE", {2}},       {"$LTSCALE", {1}},
    {"$TEXTSIZE", {0.2}},      {"$TRACEWID", {0.05}},    {"$LUNITS", {2}},
    {"$LUPREC", {4}},          {"$SKETCHINC", {0.1}},    {"$ATTMODE", {1}},
    {"$DIMSCALE", {1}},        {"$DIMASZ", {0.18}},      {"$DIMEXO", {0.0625}},
    {"$DIMDLI", {0.38}},       {"$DIMEXE", {0.18}},      {"$DIMTXT", {0.18}},
    {"$DIMCEN", {0.09}},       {"$DIMTIH", {1}},         {"$DIMTOH", {1}},
    {"$VIEWDIR", {0, 0, 1}},   {"$BLIPMODE", {1}},       {"$COORDS", {1}},
    {"$SKPOLY", {0}},          {"$PDSIZE", {0}},         {"$DIMALTD", {2}},
    {"$DIMASO", {1}},          {"$DIMSHO", {1}},         {"$DIMALTF", {25.4}},
    {"$DIMLFAC", {1}},         {"$SPLINESEGS", {8}},     {"$ATTREQ", {1}},
    {"$ATTDIA", {0}},          {"$MIRRTEXT", {1}},       {"$UCSXDIR", {1, 0, 0}},
    {"$UCSYDIR", {0, 1, 0}},   {"$HANDLING", {1}},       {"$SURFU", {6}},
    {"$SURFV", {6}},           {"$SURFTYPE", {6}},       {"$SURFTAB1", {6}},
    {"$SURFTAB2", {6}},        {"$SPLINETYPE", {6}},     {"$UCSICON", {1}},
    {"$WORLDVIEW", {1}},       {"$DIMTFAC", {1}},        {"$PUCSXDIR", {1, 0, 0}},
    {"$PUCSYDIR", {0, 1, 0}},  {"$TILEMODE", {1}},       {"$PLIMMAX", {12, 9}},
    {"$MAXACTVP", {16}},       {"$DIMGAP", {0.09}},      {"$SHADEDGE", {3}},
    {"$SHADEDIF", {70}},       {"$VISRETAIN", {0}},      {"$EXTMIN", {1e20, 1e20, 1e20}},
    {"$EXTMAX", {-1e20, -1e20, -1e20}}, {"$PEXTMIN", {1e20, 1e20, 1e20}},
    {"$PEXTMAX", {-1e20, -1e20, -1e20}},
};

// Offsets between the variables this engine keeps, with the values drawings of this release
// carry there (none of them has a DXF variable).
struct FixedBytes {
  uint16_t offset;
  uint8_t size;
  uint8_t bytes[8];
};
// Written before any variable, so a variable whose range overlapped one of these entries would
// take precedence. Only the first size bytes of each entry are copied.
constexpr FixedBytes kFixed[] = {
    {0x14c, 2, {0x0f, 0x00}},
    {0x317, 2, {0x64, 0x00}},
    {0x31b, 4, {0x00, 0x01, 0xff, 0x7f}},
    {0x341, 2, {0x01, 0x00}},
    {0x461, 8, {0, 0, 0, 0, 0, 0, 0x49, 0x40}},
    {0x510, 2, {0xff, 0xff}},
    {0x51e, 4, {0x05, 0x00, 0x01, 0x00}},
    {0x52c, 2, {0xff, 0xff}},
    {0x541, 2, {0x1c, 0x00}},
    {0x62f, 2, {0xff, 0xff}},
};

// Stores the low n bytes of v little-endian. There is no bounds check, so at + n must lie within
// area.
void PutLE(std::span<uint8_t> area, size_t at, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) area[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the bit pattern of d through memcpy, which avoids type-punning casts, and stores it
// little-endian.
void PutReal(std::span<uint8_t> area, size_t at, double d) {
  uint64_t v;
  std::memcpy(&v, &d, sizeof v);
  PutLE(area, at, v, 8);
}

// Empty text for a negative or out-of-range index. ReadHeaderVariables takes empty text to mean
// that the variable has no value.
std::string NameAt(const std::vector<std::string>& names, int index) {
  return index >= 0 && static_cast<size_t>(index) < names.size() ? names[index] : std::string();
}

}  // namespace

// Only kVariables is written, never the R1.4 table. Offsets index area directly, so area[0] stands
// for file offset 0 and area.size() limits how many variables fit.
void WriteHeaderVariables(const model::Database& db, const WriteNames& names,
                          std::span<uint8_t> area) {
  for (const FixedBytes& f : kFixed)
    for (size_t i = 0; i < f.size; ++i) area[f.offset + i] = f.bytes[i];
  for (const HeaderVariable& v : kVariables) {
    const size_t size = SizeOf(v.value);
    if (v.offset + size > area.size()) continue;
    // The variable's values by position: the drawing's, else a new drawing's.
    std::vector<Tag> values;
    // A stored variable with an empty tag list counts as missing and takes the default.
    if (const auto* have = db.FindHeader(v.name)) values = have->values;
    if (values.empty()) {
      for (const HeaderDefault& d : kDefaults)
        if (std::string_view(d.name) == v.name)
          for (int i = 0; i < 3; ++i) values.push_back(Tag::Real(10 + 10 * i, d.values[i]));
    }
    // Values are taken by position, not by group code: number(1) is the second tag whatever its
    // code, and a missing position reads as 0.
    auto number = [&](size_t i) { return i < values.size() ? values[i].AsReal() : 0.0; };
    // The first tag with non-empty text, so a name is found even if numeric tags come before it.
    auto text = [&]() {
      for (const Tag& t : values)
        if (!t.text.empty()) return t.text;
      return std::string();
    };
    const size_t at = v.offset;
    switch (v.value) {
      case HV::kInt16:
        // Converted through int16_t first, so that -1 is stored as 0xFFFF.
        PutLE(area, at, static_cast<uint16_t>(static_cast<int16_t>(number(0))), 2);
        break;
      case HV::kInt8: area[at] = static_cast<uint8_t>(number(0)); break;
      case HV::kReal: PutReal(area, at, number(0)); break;
      // The model keeps degrees and the file keeps radians: 90 is stored as pi/2.
      case HV::kAngle: PutReal(area, at, number(0) * std::numbers::pi / 180.0); break;
      case HV::kPoint2:
      case HV::kPoint3:
        for (size_t i = 0; i < size / 8; ++i) PutReal(area, at + 8 * i, number(i));
        break;
      // Splits a Julian date into whole days and milliseconds of the day, the inverse of the read
      // below. Negative dates are clamped to 0. Example: 2451545.25 is stored as day 2451545 and
      // 21600000 ms.
      case HV::kDate: {
        const double julian = std::max(number(0), 0.0);
        const double days = std::floor(julian);
        PutLE(area, at, static_cast<uint32_t>(days), 4);
        PutLE(area, at + 4, static_cast<uint32_t>((julian - days) * 86400000.0), 4);
        break;
      }
      case HV::kLayer:
      case HV::kStyle: {
        const NameIndex& table = v.value == HV::kLayer ? names.layers : names.styles;
        // A negative result from Find is stored as index 0.
        PutLE(area, at, static_cast<uint16_t>(std::max(table.Find(text()), 0)), 2);
        break;
      }
      case HV::kHandle: {
        const uint64_t h = model::ParseHandle(text());
        // Big-endian, most significant byte first, the same order the read below assembles.
        for (size_t i = 0; i < 8; ++i) area[at + i] = static_cast<uint8_t>(h >> (8 * (7 - i)));
        break;
      }
      case HV::kText15:
      case HV::kText16:
      case HV::kText33: {
        const std::string s = names.Encode(text());
        // The encoded text is cut to size - 1 bytes and the rest of the field is zeroed. Example:
        // 20 encoded bytes in a kText16 field keep their first 15, followed by one zero.
        const size_t n = std::min(s.size(), size - 1);
        std::memcpy(area.data() + at, s.data(), n);
        std::fill(area.begin() + static_cast<std::ptrdiff_t>(at + n),
                  area.begin() + static_cast<std::ptrdiff_t>(at + size), 0);
        break;
      }
      case HV::kRealPair:
      case HV::kLayerNumber: break;  // R1.4 only
    }
  }
}

// Every variable that fits within variables_end is replaced in the database, except layer and
// style variables whose index names no table record. Those are skipped and keep any earlier value.
void ReadHeaderVariables(std::span<const uint8_t> bytes, const FileHeader& header,
                         const TableNames& names, const std::string& file, model::Database& db) {
  // Only Release::R1_4 selects the shorter table, with its different offsets.
  const std::span<const HeaderVariable> variables =
      header.release == Release::R1_4 ? std::span<const HeaderVariable>(kR14Variables)
                                            : std::span<const HeaderVariable>(kVariables);
  for (const HeaderVariable& v : variables) {
    const size_t size = SizeOf(v.value);
    // Bounded by variables_end rather than by the file size, so no variable is read from the CRC
    // or the entities. This is also how a shorter header of an older release loses later
    // variables.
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
        // Example: day 2451545 and 43200000 ms read as 2451545.5.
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
        // Each byte is shifted in from the right, so the first byte ends up most significant.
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
      // The layer number is kept as decimal text under code 8 and is not looked up in any table.
      case HV::kLayerNumber: values.push_back(Tag::Text(8, std::to_string(in.S16()))); break;
      case HV::kText15:
      case HV::kText16:
      case HV::kText33:
        // Decoded with the code page from the file header, so that value must be read before the
        // variables.
        values.push_back(Tag::Text(1, DecodeR12Text(in.FixedText(size), header.code_page)));
        break;
    }
    db.SetHeader(v.name, std::move(values));
  }
}

}  // namespace vz::engine::dwg::r12
