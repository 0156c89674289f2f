/*
 * Decodes the entity records of one section into DXF-shaped objects. ReadEntitySection builds a
 * SectionReader. Its Read walks the records by their size field, follows JUMP records into another
 * section, and hands each live record to Record. Record reads the common part (layer, option bits,
 * extra byte with extended data, colour, linetype, elevation, thickness, handle, viewport).
 * ReadFields then walks the kind's field list from entity_records and appends tags in file order,
 * and extended data tags are added last. Table indexes become names through IndexName. In strict
 * mode a failed read throws DwgError; when recovering, the record is dropped and counted in
 * SectionCounts.
 */
#include "engine/dwg/r12/entity_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numbers>
#include <optional>

#include "engine/dwg/detail/read_context.h"
#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/r12/byte_cursor.h"
#include "engine/dwg/r12/entity_records.h"
#include "engine/dwg/r12/text_escapes.h"
#include "engine/dwg/text_codec.h"
#include "engine/model/tag.h"

namespace vz::engine::dwg::r12 {

namespace {

using model::Tag;

// Bits of the entity flags byte. Record reads the common fields they announce in a fixed order:
// extra byte, colour, linetype, elevation, thickness, handle.
constexpr uint8_t kFlagColor = 0x01, kFlagLinetype = 0x02, kFlagElevation = 0x04,
                  kFlagThickness = 0x08, kFlagHandle = 0x20, kFlagExtra = 0x40,
                  kFlagFollows = 0x80;
// Bits of the extra byte, which is read only when kFlagExtra is set. One says extended data
// follows; the other marks a paper space entity, whose viewport number ends the common part.
constexpr uint8_t kExtraXData = 0x02, kExtraViewport = 0x04;
// Read subtracts 4 from this, so the smallest record size it accepts is 4, or 6 when the file has
// CRCs.
constexpr size_t kCommonSize = 8;  // type, flags, size, layer, options

// Extended data items: a code byte (the DXF group code less 1000) and its value.
enum class XValue : uint8_t { kText, kAppIndex, kControl, kLayerIndex, kBinary, kHandle,
                              kPoint, kReal, kInt16, kInt32 };
// Pairs an extended data code byte with the way its value is stored; ReadXData looks each code up
// by a linear search of kXData.
struct XDataKind {
  uint8_t code;
  XValue value;
};
// Codes 10 to 13 are points: their y and z are read with them and become codes 1020.. and 1030...
// Any code not in this table makes ReadXData fail.
constexpr std::array<XDataKind, 15> kXData{{
    {0, XValue::kText},     {1, XValue::kAppIndex}, {2, XValue::kControl},
    {3, XValue::kLayerIndex}, {4, XValue::kBinary}, {5, XValue::kHandle},
    {10, XValue::kPoint},   {11, XValue::kPoint},   {12, XValue::kPoint},
    {13, XValue::kPoint},   {40, XValue::kReal},    {41, XValue::kReal},
    {42, XValue::kReal},    {70, XValue::kInt16},   {71, XValue::kInt32},
}};

// Record angles are stored in radians and tags keep degrees, so pi becomes 180.
double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Reports an index below zero, or at or past the table size, through Fail at offset at, naming the
// table and its size (for example index 5 into a LAYER table of 3).
std::string IndexName(const std::vector<std::string>& names, int index, ByteCursor& in,
                      size_t at, const char* table) {
  if (index < 0 || static_cast<size_t>(index) >= names.size())
    in.Fail(at, std::string("index ") + std::to_string(index) + " names no " + table +
                    " record (the table has " + std::to_string(names.size()) + ")");
  return names[static_cast<size_t>(index)];
}

// Reads an s16 length and then that many bytes. A negative length fails at the length's own
// offset, two bytes back. The string is cut at its first NUL and then decoded with the header's
// code page.
std::string Text(ByteCursor& in, const FileHeader& header) {
  const int16_t n = in.S16();
  if (n < 0) in.Fail(in.pos() - 2, "negative text length " + std::to_string(n));
  std::span<const uint8_t> b = in.Bytes(static_cast<size_t>(n));
  std::string s(b.begin(), b.end());
  if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
  return DecodeR12Text(s, header.code_page);
}

// Spells each byte as two upper-case hex digits, so bytes 0x0A 0xFF become "0AFF". The buffer
// holds the two digits plus the terminator that snprintf writes.
std::string Hex(std::span<const uint8_t> b) {
  std::string out;
  char buf[3];
  for (uint8_t c : b) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += buf;
  }
  return out;
}

// Reads a u16 byte count and decodes items only inside a sub-cursor of that length, so an item
// that runs past the count fails instead of reading into the fields after it. Each tag's DXF code
// is 1000 plus the item's code byte.
void ReadXData(ByteCursor& in, const FileHeader& header, const TableNames& names,
               std::vector<Tag>& xdata) {
  ByteCursor x = in.Sub(in.U16());
  while (x.left() > 0) {
    const size_t at = x.pos();
    const uint8_t code = x.U8();
    auto kind = std::find_if(kXData.begin(), kXData.end(),
                             [&](const XDataKind& k) { return k.code == code; });
    // The size of an unknown item's value is unknown, so the items after it cannot be framed; the
    // read fails at the code's offset.
    if (kind == kXData.end())
      x.Fail(at, "unknown extended data code " + std::to_string(1000 + code));
    const int dxf = 1000 + code;
    switch (kind->value) {
      case XValue::kText: {
        std::span<const uint8_t> b = x.Bytes(x.U8());
        xdata.push_back(Tag::Text(dxf, DecodeR12Text(std::string(b.begin(), b.end()),
                                                      header.code_page)));
        break;
      }
      case XValue::kAppIndex:
        xdata.push_back(Tag::Text(dxf, IndexName(names.appids, x.U16(), x, at, "APPID")));
        break;
      // A nonzero byte closes a group ("}") and zero opens one ("{").
      case XValue::kControl: xdata.push_back(Tag::Text(dxf, x.U8() ? "}" : "{")); break;
      case XValue::kLayerIndex:
        xdata.push_back(Tag::Text(dxf, IndexName(names.layers, x.U16(), x, at, "LAYER")));
        break;
      case XValue::kBinary: xdata.push_back(Tag::Text(dxf, Hex(x.Bytes(x.U8())))); break;
      case XValue::kHandle: {
        std::span<const uint8_t> b = x.Bytes(8);
        uint64_t h = 0;
        // Shifts the bytes in high byte first, so bytes ending in 01 2C give handle 0x12C.
        for (uint8_t c : b) h = (h << 8) | c;
        xdata.push_back(Tag::Text(dxf, model::FormatHandle(h)));
        break;
      }
      case XValue::kPoint:
        // One point item yields three tags, for example 1010, 1020 and 1030.
        for (int i = 0; i < 3; ++i) xdata.push_back(Tag::Real(dxf + 10 * i, x.F64()));
        break;
      case XValue::kReal: xdata.push_back(Tag::Real(dxf, x.F64())); break;
      case XValue::kInt16: xdata.push_back(Tag::Int(dxf, x.S16())); break;
      // The u32 is reinterpreted as signed, so 0xFFFFFFFF becomes -1.
      case XValue::kInt32: xdata.push_back(Tag::Int(dxf, static_cast<int32_t>(x.U32()))); break;
    }
  }
}

// One record's fields after the common part, walked from its description.
void ReadFields(ByteCursor& in, const EntityKind& kind, uint8_t flags, uint16_t options,
                const FileHeader& header, const TableNames& names, std::optional<double> elevation,
                EntityRecord& out) {
  auto& tags = out.object.tags;
  const Release gen = header.release;
  // A kFlat kind from R10 with flag 0x04 clear stores a z in every kFlatPoint; with the flag set
  // its points are 2D.
  const bool flat_3d = kind.elevation == ElevationRule::kFlat && gen >= Release::R10 &&
                       !(flags & kFlagElevation);
  int flat_point = 0;  // index of the next kFlatPoint (their z bits before R10)
  for (const EntityField& f : kind.fields) {
    // Fields outside [since, until] for this file's release are not in the bytes at all. For
    // example, DIMENSION has a 2D point 10 up to R9 and a 3D one from R10.
    if (gen < f.since || gen > f.until) continue;
    // An optional field is in the bytes only when its option bit is set; when the bit is clear the
    // field gives no tag.
    if (f.option && !(options & f.option)) continue;
    // Kept so that an index error points at the start of this field.
    const size_t at = in.pos();
    switch (f.value) {
      case EntityValue::kReal: tags.push_back(Tag::Real(f.code, in.F64())); break;
      case EntityValue::kAngle: tags.push_back(Tag::Real(f.code, Degrees(in.F64()))); break;
      case EntityValue::kPoint2: {
        tags.push_back(Tag::Real(f.code, in.F64()));
        tags.push_back(Tag::Real(f.code + 10, in.F64()));
        // The elevation from the common part, if any, becomes the z; without one the point gets
        // only two tags.
        if (elevation) tags.push_back(Tag::Real(f.code + 20, *elevation));
        break;
      }
      case EntityValue::kPoint3:
        for (int i = 0; i < 3; ++i) tags.push_back(Tag::Real(f.code + 10 * i, in.F64()));
        break;
      case EntityValue::kFlatPoint: {
        tags.push_back(Tag::Real(f.code, in.F64()));
        tags.push_back(Tag::Real(f.code + 10, in.F64()));
        // Before R10, 3DLINE and 3DFACE say per point (option bits 1, 2, 4, 8) whether z follows.
        const bool old_z = gen < Release::R10 && (out.type == 21 || out.type == 22) &&
                           (options & (1u << flat_point));
        // Bit 1 << flat_point belongs to the current point. For example, a pre-R10 3DFACE with
        // options 0x05 has a z for its first and third points only.
        if (flat_3d || old_z)
          tags.push_back(Tag::Real(f.code + 20, in.F64()));
        else if (elevation)
          tags.push_back(Tag::Real(f.code + 20, *elevation));
        ++flat_point;
        break;
      }
      case EntityValue::kInt8: {
        const int v = in.U8();
        if (out.type == 4 && f.code == 2)
          tags.push_back(Tag::Text(2, std::to_string(v)));  // shape number; the name is in the font
        else
          tags.push_back(Tag::Int(f.code, v));
        break;
      }
      case EntityValue::kInt16: {
        const int16_t v = in.S16();
        // A code 0 field is still read to keep the cursor in step, but it gives no tag.
        if (f.code != 0) tags.push_back(Tag::Int(f.code, v));
        break;
      }
      case EntityValue::kText: {
        std::string s = Text(in, header);
        // A BLOCK record's code 3 is also handed to the caller as block_name.
        if (out.type == kBlockType && f.code == 3) out.block_name = s;
        tags.push_back(Tag::Text(f.code, std::move(s)));
        break;
      }
      case EntityValue::kBlockIndex:
        tags.push_back(Tag::Text(f.code, IndexName(names.blocks, in.S16(), in, at, "BLOCK")));
        break;
      case EntityValue::kStyleIndex:
        tags.push_back(Tag::Text(f.code, IndexName(names.styles, in.U8(), in, at, "STYLE")));
        break;
      // The SEQEND's owner address is stepped over; the tags carry no owner.
      case EntityValue::kAddress: in.Skip(4); break;
      // Only the low four bits are kept, one per edge.
      case EntityValue::kEdgeFlags: tags.push_back(Tag::Int(f.code, in.U16() & 0x0F)); break;
      case EntityValue::kDimStyleIndex: {
        // A style the table lacks leaves the dimension with the default style.
        const int16_t index = in.S16();
        if (index >= 0 && static_cast<size_t>(index) < names.dimstyles.size())
          tags.push_back(Tag::Text(f.code, names.dimstyles[static_cast<size_t>(index)]));
        break;
      }
    }
  }
}

// Holds the file bytes and the shared context for one ReadEntitySection call; it keeps references,
// so they must outlive it. Jump and Record catch DwgError themselves and either rethrow it
// (strict) or count the damage (recovering).
class SectionReader {
 public:
  SectionReader(std::span<const uint8_t> bytes, const FileHeader& header, const TableNames& names,
                const std::string& file, bool recover, SectionCounts& counts)
      : bytes_(bytes), header_(header), names_(names), file_(file), recover_(recover),
        counts_(counts) {}

  // Walks records by their size from section.begin and never reads past current->end. A followed
  // JUMP switches the current section. Records with type bit 0x80 set are deleted and stepped
  // over, deleted JUMPs included.
  std::vector<EntityRecord> Read(const Section& section) {
    std::vector<EntityRecord> out;
    const Section* current = &section;
    size_t pos = section.begin;
    // Every jump lands on a record of at least 8 bytes: more jumps than that are a loop.
    size_t jumps_left = bytes_.size() / 8 + 1;
    while (pos < current->end) {
      // Bounded by the current section's end, so the header fields of a truncated last record fail
      // rather than read beyond it.
      ByteCursor head(bytes_, pos, current->end, file_, current->name);
      const uint8_t type = head.U8();
      // The flags byte is not needed to frame the record.
      head.U8();
      const int16_t size = head.S16();
      const size_t min_size = kCommonSize - 4 + (header_.HasCrc() ? 2 : 0);
      // A size that is too small, or that reaches past the section end, leaves the next record's
      // position unknown. For example, size 200 with 120 bytes left stops the loop rather than
      // guessing where the next record starts.
      if (size < static_cast<int>(min_size) || static_cast<size_t>(size) > current->end - pos) {
        const std::string what = "record size " + std::to_string(size) + " does not fit the " +
                                 current->name + " section (" +
                                 std::to_string(current->end - pos) + " bytes left)";
        if (!recover_) head.Fail(pos, what);
        ++counts_.damaged;  // the framing is lost: the rest of the section is left out
        break;
      }
      const size_t next = pos + static_cast<size_t>(size);
      // A live JUMP is followed. A JUMP that fails to decode while recovering is stepped over like
      // any other record.
      if ((type & 0x7F) == kJumpType && !(type & 0x80)) {
        const Section* target = nullptr;
        size_t to = 0;
        if (!Jump(pos, static_cast<size_t>(size), *current, target, to)) {
          pos = next;
          continue;
        }
        // The budget is the file size / 8 + 1, so a 4000-byte file allows 501 jumps before the
        // chain counts as a loop.
        if (jumps_left-- == 0) {
          if (!recover_) head.Fail(pos, "the JUMP records form a loop");
          ++counts_.damaged;
          break;
        }
        // Reading continues at the target inside the target section, bounded by its end.
        current = target;
        pos = to;
        continue;
      }
      if (!(type & 0x80)) Record(pos, static_cast<size_t>(size), *current, out);
      pos = next;
    }
    return out;
  }

 private:
  // Reads a JUMP record; false (after counting) when a recovering read skips it.
  bool Jump(size_t pos, size_t size, const Section& in_section, const Section*& target,
            size_t& to) {
    try {
      ByteCursor in(bytes_, pos + 4, pos + size, file_, in_section.name);
      // The top byte of the address word selects the section (0x00 entities, 0x40 blocks, 0x80
      // extras); header_.Resolve turns the raw word into the byte offset that is checked below.
      const uint32_t raw = in.U32();
      // The CRC is checked before the target is trusted for anything.
      CheckCrc(pos, size, in_section);
      to = header_.Resolve(raw);
      switch (raw >> 24) {
        case 0x00: target = &header_.entities; break;
        case 0x40: target = &header_.blocks; break;
        case 0x80: target = &header_.extras; break;
        default: in.Fail(pos + 4, "JUMP to an unknown section " + std::to_string(raw >> 24));
      }
      // The target must fall in the section's [begin, end), so Read never starts a record outside
      // the range it then walks.
      if (to < target->begin || to >= target->end)
        in.Fail(pos + 4, "JUMP to " + std::to_string(to) + ", outside the " + target->name +
                             " section");
      return true;
    } catch (const DwgError&) {
      if (!recover_) throw;
      ++counts_.damaged;
      return false;
    }
  }

  // Compares the record's last two bytes with a CRC16 over every byte before them, starting from
  // the type byte. It does nothing for files without CRCs or when detail::kVerifyChecksums is off,
  // and a mismatch fails at the record's start.
  void CheckCrc(size_t pos, size_t size, const Section& section) {
    if (!header_.HasCrc() || !detail::kVerifyChecksums) return;
    ByteCursor c(bytes_, pos + size - 2, pos + size, file_, section.name);
    const uint16_t stored = c.U16();
    const uint16_t computed = Crc16(0xC0C1, bytes_.subspan(pos, size - 2));
    if (stored != computed) c.Fail(pos, "record CRC mismatch");
  }

  void Record(size_t pos, size_t size, const Section& section, std::vector<EntityRecord>& out) {
    try {
      // The cursor ends before the CRC bytes, so field reads cannot consume them.
      ByteCursor in(bytes_, pos, pos + size - (header_.HasCrc() ? 2 : 0), file_, section.name);
      EntityRecord rec;
      rec.offset = pos;
      rec.type = in.U8();
      const EntityKind* kind = FindEntityKind(rec.type);
      // Unknown types are counted as undecoded and dropped without a CRC check.
      if (!kind) {
        ++counts_.undecoded;
        return;
      }
      CheckCrc(pos, size, section);
      // The 3D line of the oldest releases is a line with Z coordinates.
      rec.object.type = rec.type == 21 ? "LINE" : kind->name;
      const uint8_t flags = in.U8();
      // Skips the record size, which Read has already checked.
      in.Skip(2);
      const size_t layer_at = in.pos();
      const std::string layer = IndexName(names_.layers, in.S16(), in, layer_at, "LAYER");
      const uint16_t options = in.U16();
      const Release gen = header_.release;
      uint8_t extra = 0;
      // The extra byte is read only for R12 files with flag 0x40.
      if (gen >= Release::R12 && (flags & kFlagExtra)) extra = in.U8();
      auto& tags = rec.object.tags;
      tags.push_back(Tag::Text(8, layer));
      std::vector<Tag> xdata;
      // Extended data comes right after the extra byte in the bytes, but its tags are appended
      // after all others at the end.
      if (extra & kExtraXData) ReadXData(in, header_, names_, xdata);
      std::optional<int> color;
      if (flags & kFlagColor) color = in.U8();
      if (flags & kFlagLinetype) {
        const size_t at = in.pos();
        // The index is an s16 from R12 and a u8 before. 0x7FFE (or 0xFF before R12) means BYBLOCK;
        // 0x7FFF means BYLAYER and adds no tag.
        const int index = gen >= Release::R12 ? in.S16() : in.U8();
        if (index == 0x7FFE || (gen < Release::R12 && index == 0xFF))
          tags.push_back(Tag::Text(6, "BYBLOCK"));
        else if (index != 0x7FFF)
          tags.push_back(Tag::Text(6, IndexName(names_.ltypes, index, in, at, "LTYPE")));
      }
      // Colour is read before the linetype but tagged after it, giving the order 8, 6, 62.
      if (color) tags.push_back(Tag::Int(62, *color));
      std::optional<double> elevation;
      // The elevation is read for kValue kinds, and for every kind before R10. For kFlat kinds
      // from R10, flag 0x04 only says the points are 2D, so nothing is read.
      const bool elevation_value = kind->elevation == ElevationRule::kValue ||
                                   gen < Release::R10;
      if ((flags & kFlagElevation) && elevation_value) elevation = in.F64();
      if (flags & kFlagThickness) tags.push_back(Tag::Real(39, in.F64()));
      if (flags & kFlagHandle) {
        const uint8_t n = in.U8();
        // A handle of more than 8 bytes would not fit in 64 bits.
        if (n > 8) in.Fail(in.pos() - 1, "handle of " + std::to_string(n) + " bytes");
        uint64_t h = 0;
        for (uint8_t c : in.Bytes(n)) h = (h << 8) | c;
        rec.object.handle = h;
      }
      // Paper space entities carry the viewport they belong to.
      if (extra & kExtraViewport) {
        in.Skip(2);
        // The viewport number is skipped; 67 = 1 is inserted before the layer tag so that it leads
        // the record.
        tags.insert(tags.begin(), Tag::Int(67, 1));
      }
      // Types 14 (INSERT) and 19 (POLYLINE) get 66 = 1 when flag 0x80 says children follow.
      if ((flags & kFlagFollows) && (rec.type == 14 || rec.type == 19))
        tags.push_back(Tag::Int(66, 1));
      if (rec.type == 19) {
        // The polyline's elevation is the z of its (otherwise unused) location.
        tags.push_back(Tag::Real(10, 0));
        tags.push_back(Tag::Real(20, 0));
        // For example, elevation 5 gives 10 = 0, 20 = 0, 30 = 5; it is then reset so that
        // ReadFields does not reuse it.
        tags.push_back(Tag::Real(30, elevation.value_or(0)));
        elevation.reset();
      }
      ReadFields(in, *kind, flags, options, header_, names_, elevation, rec);
      tags.insert(tags.end(), xdata.begin(), xdata.end());
      out.push_back(std::move(rec));
    } catch (const DwgError&) {
      if (!recover_) throw;
      ++counts_.damaged;
    }
  }

  // Spans the whole file: section bounds, record positions and JUMP targets are all offsets into
  // it.
  std::span<const uint8_t> bytes_;
  const FileHeader& header_;
  const TableNames& names_;
  const std::string& file_;
  bool recover_;
  SectionCounts& counts_;
};

}  // namespace

// SectionCounts is only incremented, so it accumulates across calls that share it.
std::vector<EntityRecord> ReadEntitySection(std::span<const uint8_t> bytes,
                                            const FileHeader& header, const Section& section,
                                            const TableNames& names, const std::string& file,
                                            bool recover, SectionCounts& counts) {
  return SectionReader(bytes, header, names, file, recover, counts).Read(section);
}

}  // namespace vz::engine::dwg::r12
