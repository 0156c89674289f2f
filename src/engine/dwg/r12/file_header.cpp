/*
 * Parses the fixed-layout file header of early DWG releases into a FileHeader: the version text,
 * the extents of the three entity sections, the table locators, the code page and, for R12, a CRC
 * over the header variables. ReadFileHeader reads the entities locator first because it fixes
 * variables_end, and variables_end then bounds which table locators, code page and CRC can be
 * read. Table and Resolve answer later lookups from that result. The sentinel pairs are looked up
 * by section name, and TableLocatorAt exposes the same offsets ReadFileHeader reads.
 */
#include "engine/dwg/r12/file_header.h"

#include <algorithm>
#include <array>

#include "engine/dwg/detail/read_context.h"
#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/dwg_error.h"
#include "engine/dwg/r12/byte_cursor.h"

namespace vz::engine::dwg::r12 {

namespace {

using Sentinel = std::array<uint8_t, 16>;

// The name is the key FindSentinel compares against, so callers must pass these exact strings,
// such as "block entities" rather than "blocks".
struct SentinelPair {
  const char* section;
  Sentinel begin, end;
};

// Each end sentinel is the bitwise complement of its begin sentinel.
constexpr std::array<SentinelPair, 14> kSentinels{{
    {"entities",
     {0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30, 0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01},
     {0x3B, 0x91, 0x97, 0xAB, 0x07, 0x91, 0xCC, 0xCF, 0x9C, 0xC1, 0x3E, 0x7A, 0xD5, 0x23, 0x6B, 0xFE}},
    {"BLOCK",
     {0xDB, 0xEF, 0xB3, 0xF0, 0xC7, 0x3E, 0x6D, 0xA6, 0xC9, 0xB6, 0x24, 0x5C, 0x4C, 0x6F, 0x32, 0xCB},
     {0x24, 0x10, 0x4C, 0x0F, 0x38, 0xC1, 0x92, 0x59, 0x36, 0x49, 0xDB, 0xA3, 0xB3, 0x90, 0xCD, 0x34}},
    {"LAYER",
     {0x0E, 0xC4, 0x64, 0x6F, 0xBB, 0x1D, 0xD3, 0x8B, 0x00, 0x49, 0xC2, 0xEF, 0x18, 0xEA, 0x6F, 0xFB},
     {0xF1, 0x3B, 0x9B, 0x90, 0x44, 0xE2, 0x2C, 0x74, 0xFF, 0xB6, 0x3D, 0x10, 0xE7, 0x15, 0x90, 0x04}},
    {"STYLE",
     {0xE2, 0x3E, 0xC1, 0x82, 0x43, 0x9F, 0x61, 0x77, 0x50, 0xAB, 0xC7, 0x66, 0x96, 0x00, 0x06, 0x18},
     {0x1D, 0xC1, 0x3E, 0x7D, 0xBC, 0x60, 0x9E, 0x88, 0xAF, 0x54, 0x38, 0x99, 0x69, 0xFF, 0xF9, 0xE7}},
    {"LTYPE",
     {0xAC, 0x90, 0x1A, 0xCA, 0x1C, 0xBD, 0x95, 0x15, 0x16, 0x16, 0x4C, 0x14, 0xCE, 0x18, 0x88, 0xAF},
     {0x53, 0x6F, 0xE5, 0x35, 0xE3, 0x42, 0x6A, 0xEA, 0xE9, 0xE9, 0xB3, 0xEB, 0x31, 0xE7, 0x77, 0x50}},
    {"VIEW",
     {0xC1, 0x3C, 0xAA, 0x56, 0x68, 0xF4, 0xB4, 0x1E, 0x4B, 0x74, 0xF4, 0x08, 0x42, 0x4D, 0xBF, 0xA5},
     {0x3E, 0xC3, 0x55, 0xA9, 0x97, 0x0B, 0x4B, 0xE1, 0xB4, 0x8B, 0x0B, 0xF7, 0xBD, 0xB2, 0x40, 0x5A}},
    {"UCS",
     {0x60, 0x4A, 0xFA, 0x3D, 0x84, 0x90, 0xCC, 0x5B, 0xEF, 0xE7, 0xD6, 0xA5, 0x7F, 0x1E, 0x61, 0xCD},
     {0x9F, 0xB5, 0x05, 0xC2, 0x7B, 0x6F, 0x33, 0xA4, 0x10, 0x18, 0x29, 0x5A, 0x80, 0xE1, 0x9E, 0x32}},
    {"VPORT",
     {0xF6, 0xED, 0x44, 0x61, 0x2A, 0xDC, 0xE4, 0x7B, 0x4E, 0xB9, 0x2B, 0xBB, 0x66, 0x60, 0x63, 0x8D},
     {0x09, 0x12, 0xBB, 0x9E, 0xD5, 0x23, 0x1B, 0x84, 0xB1, 0x46, 0xD4, 0x44, 0x99, 0x9F, 0x9C, 0x72}},
    {"APPID",
     {0xE1, 0x25, 0xC2, 0x50, 0x36, 0x68, 0x6C, 0x0C, 0x3B, 0xD3, 0x5D, 0x56, 0xC1, 0x79, 0x1C, 0x3A},
     {0x1E, 0xDA, 0x3D, 0xAF, 0xC9, 0x97, 0x93, 0xF3, 0xC4, 0x2C, 0xA2, 0xA9, 0x3E, 0x86, 0xE3, 0xC5}},
    {"DIMSTYLE",
     {0xB4, 0x18, 0x3E, 0x42, 0xC9, 0x9F, 0xFF, 0xE5, 0xB6, 0xE2, 0xCB, 0xB3, 0x75, 0xC3, 0xC3, 0xB0},
     {0x4B, 0xE7, 0xC1, 0xBD, 0x36, 0x60, 0x00, 0x1A, 0x49, 0x1D, 0x34, 0x4C, 0x8A, 0x3C, 0x3C, 0x4F}},
    {"VX",
     {0xE0, 0xCA, 0x36, 0x7C, 0xCE, 0xE7, 0x58, 0x6F, 0x2B, 0x7D, 0x74, 0x55, 0x05, 0xF1, 0x44, 0x7F},
     {0x1F, 0x35, 0xC9, 0x83, 0x31, 0x18, 0xA7, 0x90, 0xD4, 0x82, 0x8B, 0xAA, 0xFA, 0x0E, 0xBB, 0x80}},
    {"block entities",
     {0x72, 0x2B, 0x7D, 0xEC, 0x3E, 0x8C, 0x88, 0x6C, 0x7A, 0x72, 0x0A, 0xFD, 0xC8, 0x6C, 0x84, 0x26},
     {0x8D, 0xD4, 0x82, 0x13, 0xC1, 0x73, 0x77, 0x93, 0x85, 0x8D, 0xF5, 0x02, 0x37, 0x93, 0x7B, 0xD9}},
    {"extra entities",
     {0xD5, 0xF9, 0xD3, 0xBB, 0x0A, 0xA9, 0x69, 0xA6, 0xCD, 0x1C, 0x87, 0xC7, 0xEE, 0x80, 0x4B, 0x17},
     {0x2A, 0x06, 0x2C, 0x44, 0xF5, 0x56, 0x96, 0x59, 0x32, 0xE3, 0x78, 0x38, 0x11, 0x7F, 0xB4, 0xE8}},
    {"file trailer",
     {0x29, 0x8D, 0xD1, 0x49, 0xA9, 0x73, 0x1F, 0xEA, 0x99, 0xDE, 0x32, 0xF9, 0x4D, 0x0A, 0xE0, 0x19},
     {0xD6, 0x72, 0x2E, 0xB6, 0x56, 0x8C, 0xE0, 0x15, 0x66, 0x21, 0xCD, 0x06, 0xB2, 0xF5, 0x1F, 0xE6}},
}};

// Linear search by exact, case-sensitive name. An unknown name yields nullptr, which the two
// public wrappers turn into an empty span.
const SentinelPair* FindSentinel(const std::string& section) {
  for (const auto& s : kSentinels)
    if (section == s.section) return &s;
  return nullptr;
}

// Table locators: item size (u16), item count (u16), a flag word, the first record (u32).
struct TableSlot {
  const char* name;
  size_t at;
};
// The offset in the file header where each table's 10-byte locator starts, in the order
// ReadFileHeader appends tables to FileHeader::tables. A slot whose locator would pass
// variables_end is skipped, which is how a shorter header of an older release ends up with fewer
// tables.
constexpr std::array<TableSlot, 10> kTableSlots{{
    {"BLOCK", 0x2c},  {"LAYER", 0x36},  {"STYLE", 0x40},    {"LTYPE", 0x4a}, {"VIEW", 0x54},
    {"UCS", 0x3ef},   {"VPORT", 0x500}, {"APPID", 0x512},   {"DIMSTYLE", 0x522}, {"VX", 0x69f},
}};

constexpr size_t kSentinelSize = 16;
// The header variables begin directly after the last of the first five locators (0x54 + 10 =
// 0x5e), so an entities section that starts earlier cannot be valid.
constexpr size_t kFirstVariable = 0x5e;
// The code page lies among the header variables, so it is read only when variables_end lies past
// it.
constexpr size_t kCodePageAt = 0x3f9;

// Unlisted strings fall through to R2_6, so this mapping alone does not tell a known version from
// an unknown one; IsReadRelease does that.
Release ReleaseOf(const std::string& version) {
  if (version == "AC1009") return Release::R12;
  if (version == "AC1006") return Release::R10;
  if (version == "AC1004") return Release::R9;
  if (version == "AC2.10") return Release::R2_1;
  return Release::R2_6;
}

}  // namespace

// First locator with exactly this name, or nullptr when the table was skipped for this release or
// header size. The pointer refers into tables and goes stale if that vector grows.
const TableLocation* FileHeader::Table(const std::string& name) const {
  for (const auto& t : tables)
    if (t.name == name) return &t;
  return nullptr;
}

// The top byte selects the section and the low 24 bits give the offset within it. Example: raw
// 0x40000010 with blocks.begin 0x2000 resolves to 0x2010, while raw 0x00001234 is the file offset
// 0x1234. Any top byte other than 0x40 or 0x80 is treated like 0, and the result is not checked
// against the file size.
size_t FileHeader::Resolve(uint32_t raw) const {
  const size_t offset = raw & 0xFFFFFFu;
  switch (raw >> 24) {
    case 0x40: return blocks.begin + offset;
    case 0x80: return extras.begin + offset;
    default: return offset;
  }
}

bool IsReadRelease(const std::string& version) {
  return version == "AC1.40" || version == "AC2.10" || version == "AC1001" || version == "AC1002" || version == "AC1003" ||
         version == "AC1004" || version == "AC1006" || version == "AC1009";
}

// Returns 0 for a name that is not in kTableSlots.
size_t TableLocatorAt(const std::string& table) {
  for (const auto& slot : kTableSlots)
    if (table == slot.name) return slot.at;
  return 0;
}

// The span views the static kSentinels array, so it stays valid for the program's lifetime. An
// unknown section gives an empty span, not an error.
std::span<const uint8_t> BeginSentinel(const std::string& section) {
  const SentinelPair* s = FindSentinel(section);
  return s ? std::span<const uint8_t>(s->begin) : std::span<const uint8_t>();
}

std::span<const uint8_t> EndSentinel(const std::string& section) {
  const SentinelPair* s = FindSentinel(section);
  return s ? std::span<const uint8_t>(s->end) : std::span<const uint8_t>();
}

FileHeader ReadFileHeader(std::span<const uint8_t> bytes, const std::string& file, bool recover,
                          int& damaged) {
  FileHeader h;
  ByteCursor in(bytes, 0, bytes.size(), file, "file header");
  h.version = in.FixedText(6);
  h.release = ReleaseOf(h.version);
  // Moves from the end of the 6-byte version text to 0x14, where the section locators start.
  in.Skip(0x14 - 6);
  const uint32_t entities_begin = in.U32(), entities_end = in.U32();
  // The size words of the block and extra locators are masked to 24 bits, the same width Resolve
  // gives a section-relative offset.
  const uint32_t blocks_begin = in.U32(), blocks_size = in.U32() & 0xFFFFFFu;
  const uint32_t extras_begin = in.U32(), extras_size = in.U32() & 0xFFFFFFu;

  // The header variables run from 0x5e to the entities (less the CRC and sentinel of R11).
  const size_t trailer = h.HasCrc() ? 2 + kSentinelSize : 0;
  // This check ignores recover, because without a usable entities start there is no variables_end.
  // Example: an R12 file whose entities begin at 0x60 fails, since 0x5e plus the 18-byte CRC and
  // sentinel is 0x70.
  if (entities_begin < kFirstVariable + trailer || entities_begin > bytes.size())
    in.Fail(0x14, "the entities section starts at " + std::to_string(entities_begin) +
                      ", outside the file (" + std::to_string(bytes.size()) + " bytes)");
  h.variables_end = entities_begin - trailer;

  // Extents are taken as uint64_t so that begin + size cannot wrap. In recover mode a bad extent
  // is clamped, begin to the file size and end between begin and the file size. Example: in a
  // 1000-byte file, blocks 900 to 1200 become 900 to 1000, and 1200 to 1300 become 1000 to 1000.
  auto section = [&](Section& s, const char* name, uint64_t begin, uint64_t end, size_t at) {
    s.name = name;
    if (begin > end || end > bytes.size()) {
      if (!recover)
        in.Fail(at, std::string("the ") + name + " section (" + std::to_string(begin) + " to " +
                        std::to_string(end) + ") lies outside the file (" +
                        std::to_string(bytes.size()) + " bytes)");
      ++damaged;
      begin = std::min<uint64_t>(begin, bytes.size());
      end = std::clamp<uint64_t>(end, begin, bytes.size());
    }
    s.begin = begin;
    s.end = end;
  };
  section(h.entities, "entities", entities_begin, entities_end, 0x18);
  // The block and extra locators give a start and a size, while the entities locator gives a start
  // and an end, hence the sum.
  section(h.blocks, "block entities", blocks_begin, uint64_t{blocks_begin} + blocks_size, 0x1c);
  // Before R11 the extras locator is not always filled in; only a consistent one is used.
  if (h.HasCrc() || (extras_begin <= bytes.size() && extras_size <= bytes.size() - extras_begin))
    section(h.extras, "extra entities", extras_begin, uint64_t{extras_begin} + extras_size, 0x24);
  else
    h.extras = {"extra entities", 0, 0};

  for (const auto& slot : kTableSlots) {
    // Later releases add tables whose locators lie further into the header variables.
    if (slot.at + 10 > h.variables_end) continue;
    // VX is taken only for R12, even when its slot lies within variables_end.
    if (std::string(slot.name) == "VX" && h.release != Release::R12) continue;
    ByteCursor t(bytes, slot.at, slot.at + 10, file, "file header");
    TableLocation loc;
    loc.name = slot.name;
    loc.header_at = slot.at;
    loc.item_size = t.U16();
    loc.items = t.U16();
    // The flag word is not kept in TableLocation.
    t.Skip(2);
    loc.begin = t.U32();
    // Computed in 64 bits so that 65535 * 65535 cannot overflow.
    const uint64_t size = uint64_t{loc.item_size} * loc.items;
    // A table with no items is accepted whatever its item size and start. Otherwise a zero item
    // size, or records running past the end of the file, count as damage.
    if (loc.items > 0 && (loc.item_size == 0 || loc.begin > bytes.size() ||
                          size > bytes.size() - loc.begin)) {
      if (!recover)
        in.Fail(slot.at, std::string("the ") + slot.name + " table (" +
                             std::to_string(loc.items) + " records of " +
                             std::to_string(loc.item_size) + " bytes at " +
                             std::to_string(loc.begin) + ") lies outside the file");
      ++damaged;
      // Only the records that lie wholly within the file are kept.
      const size_t room = loc.begin < bytes.size() ? bytes.size() - loc.begin : 0;
      // Example: a table beginning at 900 in a 1000-byte file with 30-byte items has room for 100
      // bytes, so 3 items are kept. A zero item size keeps none.
      loc.items = loc.item_size == 0 ? 0 : static_cast<uint16_t>(room / loc.item_size);
    }
    h.tables.push_back(loc);
  }

  // Read only for R12. A stored 0 leaves the default code page of 30 in place.
  if (kCodePageAt + 2 <= h.variables_end && h.release == Release::R12) {
    ByteCursor cp(bytes, kCodePageAt, kCodePageAt + 2, file, "file header");
    if (const int n = cp.U16(); n != 0) h.code_page = n;
  }

  // The CRC covers bytes 0 up to variables_end and is stored in the two bytes right after them.
  // detail::kVerifyChecksums turns the whole check off.
  if (h.HasCrc() && detail::kVerifyChecksums) {
    ByteCursor crc(bytes, h.variables_end, h.variables_end + 2, file, "file header");
    const uint16_t stored = crc.U16();
    const uint16_t computed = Crc16(0xC0C1, bytes.first(h.variables_end));
    if (stored != computed) {
      if (!recover)
        crc.Fail(h.variables_end, "header CRC mismatch (stored " + std::to_string(stored) +
                                      ", computed " + std::to_string(computed) + ")");
      ++damaged;
    }
  }
  return h;
}

}  // namespace vz::engine::dwg::r12
