/*
 * Parses the sections that surround the object data and locates every object record. Header
 * variables and classes share one frame, read by ReadSizedSection: start sentinel, size, data,
 * CRC, end sentinel. The object map becomes a sorted list of handle and offset pairs, which
 * LocateObjects walks so that LocateObject can check each record's size, CRC and own handle and
 * note where its main data, handle stream and string stream lie. Results go into ctx.out and
 * errors through ctx.Throw, but with ctx.recover set a failing object is only counted. For R13/R14
 * records of type 500 or above, ctx.out.classes must already be filled, as IsEntityType looks
 * classes up there.
 */
#include "engine/dwg/detail/section_parsers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "engine/dwg/detail/string_stream.h"
#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/detail/sentinels.h"
#include "engine/dwg/detail/hex_text.h"

namespace vz::engine::dwg::detail {

namespace {


// R2010 and R2013 files of maintenance version 4 and later, and every R2018 file, carry a
// second size long after the size of the header variables and classes sections.
bool HasSizeHighWord(const DwgContainer& c) {
  if (c.release == Release::R2018) return true;
  return (c.release == Release::R2010 || c.release == Release::R2013) &&
         c.maintenance_version > 3;
}

// Byte offsets from the section's start; size_field is always 16, just past the start sentinel.
struct SizedData {
  uint64_t size_field = 0;  // where the size field starts
  uint64_t data_start = 0;
  uint64_t size = 0;
};

// Sentinel, RL size [, RL high], the data and an RS CRC over size and data, end sentinel.
SizedData ReadSizedSection(ReadContext& ctx, std::span<const uint8_t> section,
                           uint64_t base, const std::string& name,
                           const std::array<uint8_t, 16>& start,
                           const std::array<uint8_t, 16>& end) {
  BitReader r(section);
  r.Sentinel(start);
  ctx.Check(r, name, base);
  SizedData s;
  s.size_field = 16;
  s.size = r.RL();
  // The high word is read and discarded; only the low RL bounds the data.
  if (HasSizeHighWord(ctx.out)) r.RL();
  ctx.Check(r, name, base);
  // 20 bytes without the high word, 24 with it.
  s.data_start = r.position() / 8;
  // Testing s.size alone first keeps the sum below from wrapping; room is needed for the 2-byte
  // CRC and the 16-byte end sentinel.
  if (s.size > section.size() || s.data_start + s.size + 2 + 16 > section.size())
    ctx.Throw(name, base + s.size_field,
              "size " + Hex(s.size) + " runs past the end of the section (" +
                  Hex(section.size()) + " bytes)");
  const uint64_t crc_at = s.data_start + s.size;
  // The CRC is little-endian, seeded 0xC0C1, and covers the size fields and data but not the start
  // sentinel.
  const uint16_t stored = static_cast<uint16_t>(section[crc_at] | (section[crc_at + 1] << 8));
  const uint16_t computed =
      Crc16(0xC0C1, section.subspan(s.size_field, crc_at - s.size_field));
  if (kVerifyChecksums && stored != computed)
    ctx.Throw(name, base + crc_at,
              "CRC mismatch (stored " + Hex(stored) + ", computed " + Hex(computed) + ")");
  BitReader tail(section.subspan(crc_at + 2, 16));
  tail.Sentinel(end);
  ctx.Check(tail, name, base + crc_at + 2);
  return s;
}

}  // namespace

// Types of 500 and above are entities only if their class carries item_class_id 0x1F2; type 0 and
// all fixed types not listed are not.
bool IsEntityType(const DwgContainer& container, uint16_t type) {
  if (type >= 500) {
    const DwgClass* c = container.FindClass(type);
    return c != nullptr && c->item_class_id == 0x1F2;
  }
  if (type >= 1 && type <= 0x29) return true;
  switch (type) {
    case 0x2B: case 0x2C: case 0x2D: case 0x2E: case 0x2F:
    case 0x4A: case 0x4D: case 0x4E: case 0x1F2:
      return true;
    default:
      return false;
  }
}

void ParseHeaderVariables(ReadContext& ctx, std::span<const uint8_t> section, uint64_t base,
                          const std::string& name) {
  const SizedData s = ReadSizedSection(ctx, section, base, name, kHeaderStart,
                                       kHeaderEnd);
  const auto data = section.subspan(s.data_start, s.size);
  ctx.out.header_variables.assign(data.begin(), data.end());
  ctx.out.header_variables_bits = s.size * 8;
  // Without this the bit count stays the byte size times 8.
  if (ctx.unicode()) {
    // The stream starts with its own size in bits, which must fit the bytes.
    BitReader r(data);
    const uint32_t bits = r.RL();
    ctx.Check(r, name, base + s.data_start);
    if (bits > s.size * 8)
      ctx.Throw(name, base + s.data_start,
                "bit size " + Hex(bits) + " exceeds the data (" + Hex(s.size) + " bytes)");
    ctx.out.header_variables_bits = bits;
  }
}

void ParseClasses(ReadContext& ctx, std::span<const uint8_t> section, uint64_t base,
                  const std::string& name) {
  const SizedData s = ReadSizedSection(ctx, section, base, name, kClassesStart, kClassesEnd);
  const auto data = section.subspan(s.data_start, s.size);
  const uint64_t data_base = base + s.data_start;
  const Release release = ctx.out.release;
  const bool r2004 = AtLeast(release, Release::R2004);

  uint64_t end_bit = s.size * 8;
  BitReader r(data);
  BitReader strings;  // R2007+: texts come from the string stream at the end of the data
  if (ctx.unicode()) {
    const uint32_t bits = r.RL();
    ctx.Check(r, name, data_base);
    // The bit size counts from the start of the size field before the data.
    const uint64_t total = static_cast<uint64_t>(bits) + 32;
    if (total > s.size * 8 + 32 || bits < 1)
      ctx.Throw(name, data_base, "bit size " + Hex(bits) + " does not fit the data");
    std::string why;
    const auto at = LocateStringStream(section.subspan(s.data_start - 4), total, &why);
    if (!why.empty()) ctx.Throw(name, data_base, why);
    if (!at) ctx.Throw(name, data_base, "no string stream");
    strings = BitReader(section.subspan(s.data_start - 4), total);
    strings.Seek(*at);
    // The string stream's position is in that earlier-starting span; less 32, it is where class
    // records end in data, and r is rebuilt to stop there and skip the size again.
    end_bit = (*at >= 32) ? *at - 32 : 0;
    r = BitReader(data, end_bit);
    r.RL();
  }
  if (r2004) {
    // Skipped after the class count: two RC and one B, all unused.
    r.BS();  // highest class number
    r.RC();
    r.RC();
    r.B();
  }
  ctx.Check(r, name, data_base);

  // R2007+ texts come from the shared string stream whatever reader is passed; older texts use the
  // file's code page from the record stream.
  auto text = [&](BitReader& reader) {
    if (ctx.unicode()) return strings.TU();
    return reader.T(ctx.out.code_page);
  };
  // A class record takes at least 13 bits; what remains after the last one is padding.
  while (r.ok() && r.bits_left() >= 13 && r.position() + 13 <= end_bit) {
    DwgClass c;
    c.number = static_cast<uint16_t>(r.BS());
    c.proxy_flags = static_cast<uint16_t>(r.BS());
    c.app_name = text(r);
    c.cpp_class_name = text(r);
    c.dxf_name = text(r);
    c.was_zombie = r.B() != 0;
    c.item_class_id = static_cast<uint16_t>(r.BS());
    if (r2004) {
      c.instance_count = r.BL();
      c.dwg_version = r.BL();
      c.maintenance_version = r.BL();
      r.BL();
      r.BL();
    }
    ctx.Check(r, name, data_base);
    ctx.Check(strings, name + " string stream", data_base);
    // Class numbers must lie in 500..0x7FFF.
    if (c.number < 500 || c.number > 0x7FFF)
      ctx.Throw(name, data_base + r.position() / 8, "class number " + Hex(c.number) +
                                                        " out of range");
    ctx.out.classes.push_back(std::move(c));
    if (ctx.out.classes.size() > 0x8000) ctx.Throw(name, data_base, "too many classes");
  }
  ctx.Check(r, name, data_base);
}

// Chunks carry a 2-byte big-endian size that counts itself and the data, followed by a big-endian
// CRC; a chunk of size 2 ends the map. Within a chunk, handle and offset start at zero and grow by
// deltas: UMC 5, MC 0x100, then UMC 1, MC -0x10 give (5, 0x100) and (6, 0xF0).
std::vector<std::pair<uint64_t, uint64_t>> ParseObjectMap(ReadContext& ctx,
                                                          std::span<const uint8_t> section,
                                                          uint64_t base,
                                                          const std::string& name) {
  std::vector<std::pair<uint64_t, uint64_t>> map;
  uint64_t at = 0;
  for (;;) {
    if (at + 2 > section.size()) ctx.Throw(name, base + at, "ends without its last section");
    const uint32_t size = (static_cast<uint32_t>(section[at]) << 8) | section[at + 1];
    if (size < 2 || at + size + 2 > section.size())
      ctx.Throw(name, base + at, "section size " + Hex(size) + " does not fit");
    const uint16_t stored =
        static_cast<uint16_t>((section[at + size] << 8) | section[at + size + 1]);
    const uint16_t computed = Crc16(0xC0C1, section.subspan(at, size));
    if (kVerifyChecksums && stored != computed)
      ctx.Throw(name, base + at + size,
                "CRC mismatch (stored " + Hex(stored) + ", computed " + Hex(computed) + ")");
    // The end chunk is CRC-checked before it stops the loop.
    if (size == 2) break;
    BitReader r(section.subspan(at + 2, size - 2));
    uint64_t handle = 0;
    int64_t offset = 0;
    while (r.ok() && r.bits_left() > 0) {
      handle += r.UMC();
      const int64_t step = r.MC();
      // A failed read leaves the loop; ctx.Check below turns it into an error.
      if (r.failed()) break;
      // A crafted map can carry deltas that overflow: an error, never a wrapped offset.
      if (__builtin_add_overflow(offset, step, &offset)) {
        ctx.Throw(name, base + at + 2 + r.position() / 8, "offset out of range");
      }
      if (offset < 0) ctx.Throw(name, base + at + 2 + r.position() / 8, "negative offset");
      map.emplace_back(handle, static_cast<uint64_t>(offset));
    }
    ctx.Check(r, name, base + at + 2);
    at += size + 2;
  }
  // Sorting puts equal handles side by side so one pass finds each duplicate.
  std::sort(map.begin(), map.end());
  for (size_t i = 1; i < map.size(); ++i)
    if (map[i].first == map[i - 1].first)
      ctx.Throw(name, base, "handle " + Hex(map[i].first) + " is mapped twice");
  return map;
}

// One record of the object map: located, its checksum checked, its streams found.
static void LocateObject(ReadContext& ctx, std::span<const uint8_t> stream,
                         const std::string& stream_name, Release release, bool r2010,
                         uint64_t handle, uint64_t offset);

// The map is sorted, so objects are appended in handle order; in recover mode a record that fails
// is skipped and counted, and the others still go in.
void LocateObjects(ReadContext& ctx, const std::vector<std::pair<uint64_t, uint64_t>>& map,
                   const std::string& stream_name) {
  const std::span<const uint8_t> stream(ctx.out.object_stream);
  const Release release = ctx.out.release;
  const bool r2010 = ctx.r2010_types();
  ctx.out.objects.reserve(map.size());
  for (const auto& [handle, offset] : map) {
    try {
      LocateObject(ctx, stream, stream_name, release, r2010, handle, offset);
    } catch (const DwgError&) {
      if (!ctx.recover) throw;
      ++ctx.out.damaged_objects;
    }
  }
}

// A record is an MS size, for R2010+ a UMC handle stream size in bits, then size bytes of data and
// a little-endian CRC over all of it before the CRC.
static void LocateObject(ReadContext& ctx, std::span<const uint8_t> stream,
                         const std::string& stream_name, Release release, bool r2010,
                         uint64_t handle, uint64_t offset) {
  {
    const std::string what = "object " + Hex(handle);
    if (offset >= stream.size())
      ctx.Throw(stream_name, offset, what + " lies past the end of the stream");
    ObjectRecord rec;
    rec.handle = handle;
    rec.offset = offset;
    BitReader head(stream.subspan(offset));
    rec.size = head.MS();
    const uint64_t handle_stream_bits = r2010 ? head.UMC() : 0;
    ctx.Check(head, stream_name, offset);
    rec.data_offset = static_cast<uint32_t>(head.position() / 8);
    const uint64_t room = stream.size() - offset - rec.data_offset;
    // Size must be nonzero, within kMaxObjectBytes, and leave room for the 2-byte CRC inside the
    // stream.
    if (rec.size == 0 || rec.size > kMaxObjectBytes || rec.size + 2ull > room)
      ctx.Throw(stream_name, offset, what + ": size " + Hex(rec.size) + " does not fit");
    const uint64_t crc_at = offset + rec.data_offset + rec.size;
    const uint16_t stored = static_cast<uint16_t>(stream[crc_at] | (stream[crc_at + 1] << 8));
    const uint16_t computed = Crc16(0xC0C1, stream.subspan(offset, rec.data_offset + rec.size));
    if (kVerifyChecksums && stored != computed)
      ctx.Throw(stream_name, crc_at, what + ": CRC mismatch (stored " + Hex(stored) +
                                         ", computed " + Hex(computed) + ")");

    const auto data = stream.subspan(offset + rec.data_offset, rec.size);
    const uint64_t data_bits = uint64_t{rec.size} * 8;
    BitReader r(data);
    rec.type = r.OT(r2010);
    if (r2010) {
      if (handle_stream_bits > data_bits)
        ctx.Throw(stream_name, offset, what + ": handle stream larger than the object");
      // Main data is everything before the handle stream: size 0x40 (0x200 bits) with a 0x58-bit
      // handle stream leaves 0x1A8 bits.
      rec.main_bits = data_bits - handle_stream_bits;
    } else if (AtLeast(release, Release::R2000)) {
      // R2000 to R2007 store the main data size in bits right after the type.
      rec.main_bits = r.RL();
    }
    // Bit position of the record's own handle within data.
    rec.handle_bit = r.position();
    const HandleRef own = r.H();
    ctx.Check(r, stream_name, offset + rec.data_offset);
    // The handle in the record must equal the one the map gave for this offset.
    if (own.value != handle)
      ctx.Throw(stream_name, offset, what + ": holds handle " + Hex(own.value));
    if (!AtLeast(release, Release::R2000)) {
      // R13/R14 keep the main data size after the extended data (and an entity's graphics).
      for (int16_t eed = r.BS(); r.ok() && eed != 0; eed = r.BS()) {
        if (eed < 0) r.Fail("negative extended data size");
        r.H();
        r.Skip(static_cast<uint64_t>(static_cast<uint16_t>(eed)) * 8);
      }
      // An entity flagged with graphics skips an RL byte count of them before the main size.
      if (IsEntityType(ctx.out, rec.type) && r.B()) r.Skip(uint64_t{r.RL()} * 8);
      rec.main_bits = r.RL();
      ctx.Check(r, stream_name, offset + rec.data_offset);
    }
    // The main data size must cover every bit read so far and stay within the data.
    if (rec.main_bits > data_bits || rec.main_bits < r.position())
      ctx.Throw(stream_name, offset, what + ": main data size " + Hex(rec.main_bits) +
                                         " bits does not fit " + Hex(rec.size) + " bytes");
    if (ctx.unicode()) {
      std::string why;
      // R2007+ texts sit in a string stream found from the end of the main data.
      rec.string_stream_bit = LocateStringStream(data, rec.main_bits, &why);
      if (!why.empty()) ctx.Throw(stream_name, offset, what + ": " + why);
    }
    ctx.out.objects.push_back(rec);
  }
}

}  // namespace vz::engine::dwg::detail
