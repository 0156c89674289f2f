/*
 * Encodes DXF-shaped objects back into R12 entity records, walking the same field lists the reader
 * uses. Write goes through an object list, pairing POLYLINE and INSERT owners with their children
 * and SEQEND, and calls Record for each object. Record builds the fields and extended data in
 * separate buffers first, then emits the common part, patches the size and appends a CRC. An
 * object that cannot be encoded is counted in left_out_ instead of failing the write.
 * owner_address_ carries the last owner's position to the SEQEND that follows it.
 */
#include "engine/dwg/r12/entity_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/r12/entity_records.h"
#include "engine/model/database.h"
#include "engine/model/kind_id.h"
#include "engine/model/views/table_entry_views.h"
#include "engine/model/hex_bytes.h"

namespace vz::engine::dwg::r12 {

namespace {

using model::Object;
using model::Tag;

constexpr uint8_t kFlagColor = 0x01, kFlagLinetype = 0x02, kFlagElevation = 0x04,
                  kFlagThickness = 0x08, kFlagHandle = 0x20, kFlagExtra = 0x40,
                  kFlagFollows = 0x80;
constexpr uint8_t kExtraXData = 0x02, kExtraViewport = 0x04;
constexpr uint8_t kSeqendType = 17;
// BYLAYER is written by leaving the linetype flag clear, so only BYBLOCK needs a reserved index.
constexpr int16_t kLinetypeByBlock = 0x7FFE;
// The record size is a signed 16-bit count.
constexpr size_t kMaxRecord = 0x7FFF;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Compares names without regard to case.
bool Upper(std::string_view a, std::string_view b) { return model::EqualsNoCase(a, b); }

// Whether an optional field is given a value other than the one its absence means.
bool Given(const Object& o, const EntityField& f, const WriteNames& names) {
  const Tag* t = o.Find(f.code);
  if (!t) return false;
  switch (f.value) {
    case EntityValue::kReal:
    case EntityValue::kAngle:
    case EntityValue::kInt8:
    case EntityValue::kInt16:
      // Numbers are compared with the field's unset value, so a TEXT width 41 of 1 counts as not
      // given while 0.8 counts as given.
      return t->AsReal() != f.unset;
    case EntityValue::kPoint3:
      if (f.code == 210)
        return !(o.Real(210) == 0 && o.Real(220) == 0 && o.Real(230, 1) == 1);
      return true;
    case EntityValue::kText: return !t->text.empty();
    // A style or dimstyle name missing from the tables counts as absent, so its option bit stays
    // clear.
    case EntityValue::kStyleIndex: return names.styles.Find(t->text) >= 0;
    case EntityValue::kEdgeFlags: return (t->AsInt() & 0x0F) != 0;
    case EntityValue::kDimStyleIndex: return names.dimstyles.Find(t->text) >= 0;
    default: return true;
  }
}

void Text(ByteWriter& out, const std::string& encoded, size_t room) {
  // Writes at most room bytes along with the cut length, so a 5000-byte string is written as 4096.
  const size_t n = std::min(encoded.size(), room);
  out.S16(static_cast<int16_t>(n));
  out.Bytes({reinterpret_cast<const uint8_t*>(encoded.data()), n});
}

// The record's fields after the common part; false when one cannot be written.
bool Fields(ByteWriter& out, const Object& o, const EntityKind& kind, const WriteNames& names,
            uint32_t owner, uint16_t& options) {
  for (const EntityField& f : kind.fields) {
    // Fields are chosen for R12, the release written, so DIMENSION gets its 3D points.
    if (Release::R12 < f.since || Release::R12 > f.until) continue;
    if (f.option) {
      if (!Given(o, f, names)) continue;
      // The option bit is set only for fields actually written, which is exactly what the reader
      // checks.
      options |= f.option;
    }
    switch (f.value) {
      case EntityValue::kReal: out.F64(o.Real(f.code, f.unset)); break;
      case EntityValue::kAngle: out.F64(Radians(o.Real(f.code, f.unset))); break;
      case EntityValue::kPoint2:
        out.F64(o.Real(f.code));
        out.F64(o.Real(f.code + 10));
        break;
      case EntityValue::kPoint3:
      case EntityValue::kFlatPoint:
        out.F64(o.Real(f.code));
        out.F64(o.Real(f.code + 10));
        // A missing z is written as 0, except for the extrusion's 230, which defaults to 1.
        out.F64(o.Real(f.code + 20, f.code == 210 ? 1.0 : 0.0));
        break;
      case EntityValue::kInt8:
        if (kind.type == 4 && f.code == 2) {
          // The shape number; a shape known only by its name has none to give.
          const std::string n = o.Text(2);
          const bool digits = !n.empty() && std::all_of(n.begin(), n.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
          });
          if (!digits) return false;
          // Only the first three digits are parsed and the low byte is kept, so "300" writes 44
          // (300 & 0xFF).
          out.U8(static_cast<uint8_t>(std::stoi(n.substr(0, 3)) & 0xFF));
        } else {
          out.U8(static_cast<uint8_t>(o.Int(f.code, static_cast<int64_t>(f.unset))));
        }
        break;
      case EntityValue::kInt16:
        out.S16(static_cast<int16_t>(f.code == 0 ? 0 : o.Int(f.code, static_cast<int64_t>(f.unset))));
        break;
      // Text is encoded with names.Encode and capped at 4096 bytes.
      case EntityValue::kText: Text(out, names.Encode(o.Text(f.code)), 4096); break;
      case EntityValue::kBlockIndex: {
        const int index = names.blocks.Find(o.Text(f.code));
        // A block name missing from the table makes the whole record unwritable.
        if (index < 0) return false;
        out.S16(static_cast<int16_t>(index));
        break;
      }
      case EntityValue::kStyleIndex: {
        const int index = names.styles.Find(o.Text(f.code));
        // The index must fit the u8 the record holds.
        if (index < 0 || index > 0xFF) return false;
        out.U8(static_cast<uint8_t>(index));
        break;
      }
      case EntityValue::kAddress: out.U32(owner); break;
      case EntityValue::kEdgeFlags: out.U16(static_cast<uint16_t>(o.Int(f.code) & 0x0F)); break;
      case EntityValue::kDimStyleIndex:
        // Given has already found the dimstyle when the option bit is set, so Find is not negative
        // here.
        out.S16(static_cast<int16_t>(names.dimstyles.Find(o.Text(f.code))));
        break;
    }
  }
  return true;
}

// The z the record's 2D points share (kinds whose points are 2D with one elevation).
double Elevation(const Object& o, const EntityKind& kind) {
  // POLYLINE's elevation is the z of its location, code 30.
  if (kind.type == 19) return o.Real(30);
  // kFlat kinds write z inside each point, so they get no separate elevation.
  if (kind.elevation != ElevationRule::kValue) return 0;
  for (const EntityField& f : kind.fields) {
    if (Release::R12 < f.since || Release::R12 > f.until) continue;
    // The z of the first kPoint2 stands for every point; for example, a CIRCLE with 30 = 2.5 gets
    // elevation 2.5.
    if (f.value == EntityValue::kPoint2) return o.Real(f.code + 20);
  }
  return 0;
}

bool HexBytes(const std::string& hex, std::vector<uint8_t>& out) {
  // Rejects odd lengths and anything over 255 bytes, the most that a u8 length can describe.
  if (hex.size() % 2 != 0 || hex.size() > 2 * 255) return false;
  return model::AppendHexBytes(hex, out);
}

}  // namespace

// Sums only the per-kind counts; dropped extended data, counted in xdata, is not included.
int LeftOut::Total() const {
  int n = 0;
  for (const auto& [kind, count] : by_kind) n += count;
  return n;
}

// Writes the tags from begin onward as items, each a code byte (DXF code less 1000) followed by
// its value. It returns false on a code it has no form for, an unknown APPID or layer, text over
// 255 bytes or bad hex; the caller then drops all extended data.
bool EncodeXData(const std::vector<Tag>& tags, size_t begin, const WriteNames& names,
                 std::vector<uint8_t>& bytes) {
  ByteWriter out(bytes);
  for (size_t i = begin; i < tags.size(); ++i) {
    const Tag& t = tags[i];
    const int code = t.code - 1000;
    switch (t.code) {
      case 1000: {
        const std::string s = names.Encode(t.text);
        if (s.size() > 255) return false;
        out.U8(0);
        out.U8(static_cast<uint8_t>(s.size()));
        out.Bytes({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
        break;
      }
      case 1001:
      case 1003: {
        const int index = (t.code == 1001 ? names.appids : names.layers).Find(t.text);
        if (index < 0) return false;
        out.U8(static_cast<uint8_t>(code));
        out.U16(static_cast<uint16_t>(index));
        break;
      }
      case 1002:
        out.U8(2);
        // Any text other than "}" is written as an opening brace.
        out.U8(t.text == "}" ? 1 : 0);
        break;
      case 1004: {
        std::vector<uint8_t> b;
        if (!HexBytes(t.text, b)) return false;
        out.U8(4);
        out.U8(static_cast<uint8_t>(b.size()));
        out.Bytes(b);
        break;
      }
      case 1005: {
        const uint64_t h = model::ParseHandle(t.text);
        out.U8(5);
        // Handles are always written as 8 bytes, high byte first.
        for (int k = 7; k >= 0; --k) out.U8(static_cast<uint8_t>(h >> (8 * k)));
        break;
      }
      case 1010: case 1011: case 1012: case 1013: {
        out.U8(static_cast<uint8_t>(code));
        out.F64(t.AsReal());
        // The other axes follow as their own tags (1020.., 1030..).
        for (int axis = 1; axis <= 2; ++axis) {
          // A missing 1020 or 1030 is written as 0. A following tag used here is consumed through
          // ++i, so the outer loop does not encode it again.
          const bool next = i + 1 < tags.size() && tags[i + 1].code == t.code + 10 * axis;
          out.F64(next ? tags[++i].AsReal() : 0.0);
        }
        break;
      }
      case 1040: case 1041: case 1042:
        out.U8(static_cast<uint8_t>(code));
        out.F64(t.AsReal());
        break;
      case 1070:
        out.U8(70);
        out.S16(static_cast<int16_t>(t.AsInt()));
        break;
      case 1071:
        out.U8(71);
        // Keeps the low 32 bits of the value.
        out.U32(static_cast<uint32_t>(static_cast<int32_t>(t.AsInt())));
        break;
      default: return false;
    }
  }
  return true;
}

bool EntityWriter::Record(const Object& o, uint8_t type, bool follows, bool paper) {
  const EntityKind* kind = FindEntityKind(type);
  // Returns false before touching out_ when the kind is unknown or a field cannot be encoded,
  // because the fields are built in their own buffer first.
  if (!kind) return false;
  std::vector<uint8_t> field_bytes;
  ByteWriter fields(field_bytes);
  uint16_t options = 0;
  if (!Fields(fields, o, *kind, names_, owner_address_, options)) return false;

  std::vector<uint8_t> xdata;
  if (o.XDataBegin() < o.tags.size()) {
    if (!EncodeXData(o.tags, o.XDataBegin(), names_, xdata) ||
        xdata.size() + field_bytes.size() + 64 > kMaxRecord) {
      xdata.clear();
      ++left_out_.xdata;
    }
  }
  uint8_t flags = 0, extra = 0;
  if (!xdata.empty()) extra |= kExtraXData;
  // The viewport marker is set only for paper space lists and only when 67 = 1.
  if (paper && o.Int(67) == 1) extra |= kExtraViewport;
  if (extra) flags |= kFlagExtra;
  std::optional<uint8_t> color;
  // A colour outside 0 to 255 is not written, so the record has no colour field.
  if (const Tag* c = o.Find(62); c && c->AsInt() >= 0 && c->AsInt() <= 255) color = c->AsInt();
  if (color) flags |= kFlagColor;
  std::optional<int16_t> linetype;
  // An empty name, BYLAYER, or a linetype missing from the table all leave the linetype flag
  // clear.
  if (const std::string lt = o.Text(6); !lt.empty() && !Upper(lt, "BYLAYER")) {
    if (Upper(lt, "BYBLOCK"))
      linetype = kLinetypeByBlock;
    else if (const int index = names_.ltypes.Find(lt); index >= 0)
      linetype = static_cast<int16_t>(index);
  }
  if (linetype) flags |= kFlagLinetype;
  const double elevation = Elevation(o, *kind);
  // A zero elevation is not written, so the reader gives the points no z tag.
  if (elevation != 0) flags |= kFlagElevation;
  const double thickness = o.Real(39);
  if (thickness != 0) flags |= kFlagThickness;
  // Handles are written only when handles_ is set; a zero handle is never written.
  const uint64_t handle = handles_ ? o.handle : 0;
  if (handle) flags |= kFlagHandle;
  if (follows) flags |= kFlagFollows;

  const size_t begin = out_.pos();
  out_.U8(type);
  out_.U8(flags);
  out_.U16(0);  // the record size, patched below
  // An unknown layer name falls back to index 0.
  out_.S16(static_cast<int16_t>(std::max(names_.layers.Find(o.Text(8, "0")), 0)));
  out_.U16(options);
  if (extra) out_.U8(extra);
  if (!xdata.empty()) {
    out_.U16(static_cast<uint16_t>(xdata.size()));
    out_.Bytes(xdata);
  }
  if (color) out_.U8(*color);
  if (linetype) out_.S16(*linetype);
  if (flags & kFlagElevation) out_.F64(elevation);
  if (flags & kFlagThickness) out_.F64(thickness);
  if (handle) {
    uint8_t n = 0;
    for (uint64_t h = handle; h != 0; h >>= 8) ++n;
    out_.U8(n);
    for (int k = n - 1; k >= 0; --k) out_.U8(static_cast<uint8_t>(handle >> (8 * k)));
  }
  if (extra & kExtraViewport) out_.U16(1);
  out_.Bytes(field_bytes);
  // The size counts from the type byte through the two CRC bytes still to come; for example, 40
  // bytes written so far give a size of 42.
  const size_t size = out_.pos() - begin + 2;
  out_.PatchU16(begin + 2, static_cast<uint16_t>(size));
  // The CRC covers the record from its type byte, including the size patched just above, so the
  // patch must come first.
  out_.U16(Crc16(0xC0C1, std::span<const uint8_t>(out_.bytes()).subspan(begin)));
  return true;
}

// Walks the list in order. A POLYLINE followed by a VERTEX, or an INSERT followed by an ATTRIB, is
// written with flag 0x80 and opens a sequence, and its SEQEND closes it. Children with no open
// sequence are counted as left out. If the owner fails, its children through the SEQEND are
// skipped without being counted.
void EntityWriter::Write(const std::vector<Object>& list, bool paper) {
  bool skipping = false;   // children of a record that was left out
  bool in_sequence = false;  // between a written POLYLINE/INSERT and its SEQEND
  for (size_t i = 0; i < list.size(); ++i) {
    const Object& o = list[i];
    const model::Kind k = model::KindOf(o);
    const bool child = model::IsSequenceChild(k);
    if (child && skipping) {
      if (k == model::Kind::kSeqend) skipping = false;
      continue;
    }
    // Any object that is not a sequence child ends skipping.
    skipping = false;
    if (child && !in_sequence) {
      left_out_.Add(o.type);  // a child without its owner
      continue;
    }
    if (k == model::Kind::kSeqend) in_sequence = false;
    // Objects marked kept are never written as records here; they are counted as left out.
    const EntityKind* kind = o.kept ? nullptr : FindEntityKindToWrite(o.type);
    const model::Kind next = i + 1 < list.size() ? model::KindOf(list[i + 1]) : model::Kind::kOther;
    const bool owner = kind && (kind->type == 19 || kind->type == 14);
    const bool follows = owner && ((kind->type == 19 && next == model::Kind::kVertex) ||
                                   (kind->type == 14 && next == model::Kind::kAttrib));
    const size_t at = out_.pos();
    if (!kind || !Record(o, kind->type, follows, paper)) {
      left_out_.Add(o.type);
      skipping = follows;
      continue;
    }
    if (follows) {
      // The owner's address is its output offset plus address_base_; the SEQEND written later
      // stores it through kAddress.
      owner_address_ = static_cast<uint32_t>(static_cast<int64_t>(at) + address_base_);
      in_sequence = true;
    }
  }
}

// Writes a BLOCK record holding the base point, the name as 3 and any xref path as 1, and returns
// the offset where it starts.
size_t EntityWriter::BlockBegin(const Object& begin, const std::string& name) {
  const auto block = model::BlockView::Of(begin);
  Object rec;
  rec.tags = {Tag::Text(8, begin.Text(8, "0")), Tag::Real(10, block.base.x),
              Tag::Real(20, block.base.y), Tag::Real(30, block.base.z), Tag::Text(3, name)};
  if (!block.xref_path.empty()) rec.tags.push_back(Tag::Text(1, std::string(block.xref_path)));
  const size_t at = out_.pos();
  Record(rec, kBlockType, false, false);
  return at;
}

// Writes an ENDBLK record that carries only the layer.
void EntityWriter::BlockEnd(const Object& end) {
  Object rec;
  rec.tags = {Tag::Text(8, end.Text(8, "0"))};
  Record(rec, kEndBlockType, false, false);
}

}  // namespace vz::engine::dwg::r12
