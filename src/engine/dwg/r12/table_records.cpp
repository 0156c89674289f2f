/*
 * Describes each table's record once as a TableField list, and both the reader and the writer walk
 * that same list. ReadTable checks that the header's record size can hold the fields of the file's
 * release, and on R11/R12 it checks the sentinel. It then decodes each fixed-size record with
 * DecodeRecord and checks its CRC. WriteTableRecord walks the list in its R12 form and appends a
 * CRC over the bytes it wrote. A field is skipped for releases older than its `since`. SizeOf and
 * FieldBytes give the byte counts that both sides depend on.
 */
#include "engine/dwg/r12/table_records.h"

#include <array>
#include <cmath>
#include <numbers>

#include "engine/dwg/detail/read_context.h"
#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/r12/byte_cursor.h"
#include "engine/dwg/r12/text_escapes.h"
#include "engine/dwg/text_codec.h"

namespace vz::engine::dwg::r12 {

namespace {

using G = Release;
using V = TableValue;
using model::Tag;

// Each entry is {value, DXF code, since, fallback}; code 0 means no tag is kept, so BLOCK's
// address goes only into TableRecord::address, and its use count and reserved word exist only from
// R12.
constexpr TableField kBlock[] = {{V::kFlags, 70},
                                 {V::kName, 2},
                                 {V::kUsed, 0, G::R12},
                                 {V::kAddress, 0},
                                 {V::kReserved, 0, G::R12}};
constexpr TableField kLayer[] = {{V::kFlags, 70},
                                 {V::kName, 2},
                                 {V::kUsed, 0, G::R12},
                                 {V::kInt16, 62},
                                 {V::kLtypeIndex, 6}};
// {kReal, 41, R2_1, 1} writes 1 when the entry has no 41; the second 64-byte text exists only from
// R2_6 onward.
constexpr TableField kStyle[] = {
    {V::kFlags, 70}, {V::kName, 2},  {V::kUsed, 0, G::R12}, {V::kReal, 40},   {V::kReal, 41, G::R2_1, 1},
    {V::kAngle, 50}, {V::kUInt8, 71}, {V::kReal, 42},         {V::kText64, 3}, {V::kText64, 4, G::R2_6}};
// 73 (the dash count) must precede kDashes, because DecodeRecord uses it to decide how many of the
// twelve dashes to keep. An R12 record takes 1+32+2+48+1+1+8+96 = 189 bytes, plus a 2-byte CRC.
constexpr TableField kLtype[] = {{V::kFlags, 70}, {V::kName, 2},   {V::kUsed, 0, G::R12},
                                 {V::kText48, 3}, {V::kUInt8, 72, G::R2_1, 'A'}, {V::kUInt8, 73},
                                 {V::kReal, 40},  {V::kDashes, 49}};
// From R11 a view also has its target, lens, clipping planes, twist and view mode.
constexpr TableField kView[] = {
    {V::kFlags, 70},           {V::kName, 2},          {V::kUsed, 0, G::R12},
    {V::kReal, 40},            {V::kPoint2, 10},       {V::kReal, 41},
    {V::kPoint3, 11, G::R2_1, 1}, {V::kPoint3, 12, G::R12}, {V::kReal, 42, G::R12, 50},
    {V::kReal, 43, G::R12},   {V::kReal, 44, G::R12}, {V::kAngle, 50, G::R12},
    {V::kInt16, 71, G::R12},  {V::kUsed, 0, G::R12}};
// Three kPoint3 fields of 24 bytes each, so an R12 UCS record takes 1+32+2+72 = 107 bytes before
// its CRC.
constexpr TableField kUcs[] = {{V::kFlags, 70},   {V::kName, 2},     {V::kUsed, 0, G::R12},
                               {V::kPoint3, 10}, {V::kPoint3, 11}, {V::kPoint3, 12}};
// Point fallbacks apply only to the last axis, so a missing 11 is written as (0, 1); the angle
// under 51 comes before the one under 50 in the file.
constexpr TableField kVport[] = {
    {V::kFlags, 70},  {V::kName, 2},    {V::kUsed, 0, G::R12}, {V::kPoint2, 10},
    {V::kPoint2, 11, G::R2_1, 1}, {V::kPoint3, 17}, {V::kPoint3, 16, G::R2_1, 1}, {V::kAngle, 51},
    {V::kReal, 40},   {V::kPoint2, 12}, {V::kReal, 41, G::R2_1, 1}, {V::kReal, 42, G::R2_1, 50},
    {V::kReal, 43},   {V::kReal, 44},   {V::kInt16, 71},        {V::kInt16, 72},
    {V::kInt16, 73},  {V::kInt16, 74},  {V::kInt16, 75},        {V::kInt16, 76},
    {V::kInt16, 77},  {V::kInt16, 78},  {V::kAngle, 50},        {V::kPoint2, 13},
    {V::kPoint2, 14, G::R2_1, 1}, {V::kPoint2, 15, G::R2_1, 1}};
constexpr TableField kNameOnly[] = {{V::kFlags, 70}, {V::kName, 2}, {V::kUsed, 0, G::R12}};
// The dimension variables of a style, in the order and with the defaults of the header's.
constexpr TableField kDimStyle[] = {
    {V::kFlags, 70},           {V::kName, 2},            {V::kUsed, 0, G::R12},
    {V::kReal, 40, G::R12, 1}, {V::kReal, 41, G::R12, 0.18}, {V::kReal, 42, G::R12, 0.0625},
    {V::kReal, 43, G::R12, 0.38}, {V::kReal, 44, G::R12, 0.18}, {V::kReal, 45, G::R12},
    {V::kReal, 46, G::R12},   {V::kReal, 47, G::R12},  {V::kReal, 48, G::R12},
    {V::kReal, 140, G::R12, 0.18}, {V::kReal, 141, G::R12, 0.09}, {V::kReal, 142, G::R12},
    {V::kReal, 143, G::R12, 25.4}, {V::kReal, 144, G::R12, 1}, {V::kReal, 145, G::R12},
    {V::kUInt8, 71, G::R12},  {V::kUInt8, 72, G::R12}, {V::kUInt8, 73, G::R12, 1},
    {V::kUInt8, 74, G::R12, 1}, {V::kUInt8, 75, G::R12}, {V::kUInt8, 76, G::R12},
    {V::kUInt8, 77, G::R12},  {V::kUInt8, 78, G::R12}, {V::kUInt8, 170, G::R12},
    {V::kUInt8, 171, G::R12, 2}, {V::kUInt8, 172, G::R12}, {V::kUInt8, 173, G::R12},
    {V::kUInt8, 174, G::R12}, {V::kUInt8, 175, G::R12}, {V::kText16, 3, G::R12},
    {V::kText16, 4, G::R12},  {V::kText33, 5, G::R12}, {V::kText33, 6, G::R12},
    {V::kText33, 7, G::R12},  {V::kInt16, 176, G::R12}, {V::kInt16, 177, G::R12},
    {V::kInt16, 178, G::R12}, {V::kReal, 146, G::R12, 1}, {V::kReal, 147, G::R12, 0.09}};

// Looked up by table name in FindTableRecordKind; a table missing here is not read.
constexpr std::array<TableRecordKind, 9> kKinds{{
    {"BLOCK", kBlock},
    {"LAYER", kLayer},
    {"STYLE", kStyle},
    {"LTYPE", kLtype},
    {"VIEW", kView},
    {"UCS", kUcs},
    {"VPORT", kVport},
    {"APPID", kNameOnly},
    {"DIMSTYLE", kDimStyle},
}};

// Stored angles are radians and tags hold degrees: Degrees(pi / 2) is 90, and Radians(90) gives
// back pi / 2.
double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Declared ahead because DecodeRecord needs the text field widths before SizeOf is defined.
size_t SizeOf(TableValue v);

// Decodes one record; throws DwgError when a field runs past the record.
TableRecord DecodeRecord(ByteCursor& in, const TableRecordKind& kind, const FileHeader& header) {
  TableRecord rec;
  rec.object.type = kind.table;
  auto& tags = rec.object.tags;
  // Set by a u8 field under code 73 and capped at 12; it stays 0 for kinds that have no such
  // field, so no dash is kept.
  int dashes = 0;
  for (const TableField& f : kind.fields) {
    if (header.release < f.since) continue;
    switch (f.value) {
      case V::kFlags:
        rec.flags = in.U8();
        // The high bit marks a deleted record; only the low seven bits reach the 70 tag.
        rec.deleted = (rec.flags & 0x80) != 0;
        break;
      case V::kName:
        rec.name = DecodeR12Text(in.FixedText(32), header.code_page);
        tags.push_back(Tag::Text(2, rec.name));
        // The 70 tag is pushed together with the name, so every list must have kFlags before
        // kName, as all of them do.
        tags.push_back(Tag::Int(70, rec.flags & 0x7F));
        break;
      case V::kUsed: in.Skip(2); break;
      case V::kInt16: tags.push_back(Tag::Int(f.code, in.S16())); break;
      case V::kUInt8: {
        const int v = in.U8();
        // A stored count of 15 keeps 15 in the 73 tag, but only 12 dashes can follow.
        if (f.code == 73) dashes = std::min(v, 12);
        tags.push_back(Tag::Int(f.code, v));
        break;
      }
      case V::kReal: tags.push_back(Tag::Real(f.code, in.F64())); break;
      case V::kAngle: tags.push_back(Tag::Real(f.code, Degrees(in.F64()))); break;
      case V::kPoint2:
      case V::kPoint3: {
        const int n = f.value == V::kPoint2 ? 2 : 3;
        // The codes step by 10 per axis: a point under 10 yields 10, 20 and 30.
        for (int i = 0; i < n; ++i) tags.push_back(Tag::Real(f.code + 10 * i, in.F64()));
        break;
      }
      case V::kText16:
      case V::kText33:
      case V::kText48:
      case V::kText64:
        tags.push_back(
            Tag::Text(f.code, DecodeR12Text(in.FixedText(SizeOf(f.value)), header.code_page)));
        break;
      // A raw index into LTYPE; it becomes a name only after LTYPE has been read.
      case V::kLtypeIndex: rec.ltype_index = in.S16(); break;
      case V::kDashes:
        // All twelve f8 are always read so that the cursor passes the whole block; only the first
        // `dashes` are kept.
        for (int i = 0; i < 12; ++i) {
          const double d = in.F64();
          if (i < dashes) tags.push_back(Tag::Real(f.code, d));
        }
        break;
      case V::kAddress: rec.address = in.U32(); break;
      case V::kReserved: in.Skip(4); break;
    }
  }
  return rec;
}

// Byte widths on disk; they must match what DecodeRecord reads and WriteTableRecord writes,
// because FieldBytes sums them to check that a record is large enough.
size_t SizeOf(TableValue v) {
  switch (v) {
    case V::kFlags: case V::kUInt8: return 1;
    case V::kUsed: case V::kInt16: case V::kLtypeIndex: return 2;
    case V::kAddress: case V::kReserved: return 4;
    case V::kReal: case V::kAngle: return 8;
    case V::kPoint2: return 16;
    case V::kPoint3: return 24;
    case V::kText16: return 16;
    case V::kName: return 32;
    case V::kText33: return 33;
    case V::kText48: return 48;
    case V::kText64: return 64;
    case V::kDashes: return 96;
  }
  // Reached only for a value outside the enum.
  return 0;
}

// The tags of a record with `code`, in order (LTYPE dashes repeat 49).
std::vector<double> AllReals(const model::Object& o, int code) {
  std::vector<double> out;
  for (const Tag& t : o.tags)
    if (t.code == code) out.push_back(t.real);
  return out;
}

}  // namespace

void WriteTableRecord(ByteWriter& out, const model::Object& entry, const TableRecordKind& kind,
                      const WriteNames& names, uint32_t address, std::string_view written_name) {
  // Where this record starts, so the CRC covers only its own bytes.
  const size_t begin = out.pos();
  const std::vector<double> dashes = AllReals(entry, 49);
  for (const TableField& f : kind.fields) {
    // The writer always produces the R12 layout, so every field up to R12 is written.
    if (Release::R12 < f.since) continue;
    switch (f.value) {
      // The deletion bit is cleared, so a written record is never marked deleted.
      case V::kFlags: out.U8(static_cast<uint8_t>(entry.Int(70) & 0x7F)); break;
      case V::kName:
        // A non-empty written_name is used verbatim. Otherwise the encoded name is cut to
        // kMaxNameBytes without splitting an escape, leaving room in the kMaxNameBytes + 1 field.
        out.FixedText(written_name.empty()
                          ? CutEncoded(names.Encode(entry.Text(2)), kMaxNameBytes)
                          : std::string(written_name),
                      kMaxNameBytes + 1);
        break;
      case V::kUsed: out.U16(0); break;
      // A missing value writes the fallback, truncated to an integer.
      case V::kInt16: out.S16(static_cast<int16_t>(entry.Int(f.code, static_cast<int64_t>(f.fallback)))); break;
      case V::kUInt8:
        // The dash count follows the dashes the record has.
        if (f.code == 73 && std::string_view(kind.table) == "LTYPE")
          out.U8(static_cast<uint8_t>(std::min<size_t>(dashes.size(), 12)));
        else
          out.U8(static_cast<uint8_t>(entry.Int(f.code, static_cast<int64_t>(f.fallback))));
        break;
      case V::kReal: out.F64(entry.Real(f.code, f.fallback)); break;
      case V::kAngle: out.F64(Radians(entry.Real(f.code, f.fallback))); break;
      case V::kPoint2:
      case V::kPoint3: {
        const int n = f.value == V::kPoint2 ? 2 : 3;
        for (int i = 0; i < n; ++i)
          out.F64(entry.Real(f.code + 10 * i, i == n - 1 ? f.fallback : 0.0));
        break;
      }
      case V::kText16:
      case V::kText33:
      case V::kText48:
      case V::kText64: out.FixedText(names.Encode(entry.Text(f.code)), SizeOf(f.value)); break;
      case V::kLtypeIndex: {
        // A missing or unknown linetype name falls back to CONTINUOUS's index, or to 0 when
        // CONTINUOUS is not in the index either.
        int index = names.ltypes.Find(entry.Text(6, "CONTINUOUS"));
        if (index < 0) index = std::max(names.ltypes.Find("CONTINUOUS"), 0);
        out.S16(static_cast<int16_t>(index));
        break;
      }
      case V::kDashes:
        for (size_t i = 0; i < 12; ++i) out.F64(i < dashes.size() ? dashes[i] : 0.0);
        break;
      case V::kAddress: out.U32(address); break;
      case V::kReserved: out.U32(0xFFFFFFFFu); break;
    }
  }
  // CRC-16 seeded with 0xC0C1 over the bytes from `begin`, the same seed and range that ReadTable
  // checks.
  out.U16(Crc16(0xC0C1, std::span<const uint8_t>(out.bytes()).subspan(begin)));
}

// Uses the same `since` test as DecodeRecord, so the sum matches the bytes that one record of
// `release` decodes.
size_t FieldBytes(const TableRecordKind& kind, Release release) {
  size_t n = 0;
  for (const TableField& f : kind.fields)
    if (release >= f.since) n += SizeOf(f.value);
  return n;
}

const TableRecordKind* FindTableRecordKind(const std::string& table) {
  for (const auto& k : kKinds)
    if (table == k.table) return &k;
  return nullptr;
}

std::vector<TableRecord> ReadTable(std::span<const uint8_t> bytes, const FileHeader& header,
                                   const TableLocation& table, const std::string& file,
                                   bool recover, int& damaged) {
  std::vector<TableRecord> out;
  const TableRecordKind* kind = FindTableRecordKind(table.name);
  // An unknown table name, or a table with no items, gives an empty result.
  if (!kind || table.items == 0) return out;
  out.reserve(table.items);
  const size_t crc_size = header.HasCrc() ? 2 : 0;
  // If the header's record size is too small, the whole table is unreadable. For example, R12
  // LTYPE records of 180 bytes are smaller than 189 + 2, so the table is rejected.
  if (table.item_size < FieldBytes(*kind, header.release) + crc_size) {
    // Records too small for their fields: the table cannot be read at all.
    if (!recover)
      throw DwgError(file, "file header", table.header_at,
                     table.name + " records of " + std::to_string(table.item_size) +
                         " bytes cannot hold their fields (" +
                         std::to_string(FieldBytes(*kind, header.release) + crc_size) + ")");
    ++damaged;
    out.resize(table.items);  // placeholders keep the indexes into the table
    for (auto& r : out) r.deleted = true;
    return out;
  }
  const std::string section = table.name + " table";
  if (header.HasCrc()) {
    // R11/R12: a sentinel stands before the records.
    auto sentinel = BeginSentinel(table.name);
    // When recovering, a missing sentinel is neither counted nor allowed to stop the read; the
    // records are still decoded.
    if (table.begin < sentinel.size() ||
        !std::equal(sentinel.begin(), sentinel.end(), bytes.begin() + (table.begin - 16))) {
      if (!recover)
        throw DwgError(file, section, table.begin >= 16 ? table.begin - 16 : 0,
                       "the sentinel before the " + table.name + " records is missing");
    }
  }
  for (size_t i = 0; i < table.items; ++i) {
    // Records sit at a fixed stride. Any bytes between the described fields and the CRC are not
    // read.
    const size_t at = table.begin + i * table.item_size;
    try {
      ByteCursor in(bytes, at, at + table.item_size - crc_size, file, section);
      TableRecord rec = DecodeRecord(in, *kind, header);
      // The stored CRC is the last two bytes of the record; it is compared only when checksum
      // checks are on.
      if (header.HasCrc() && detail::kVerifyChecksums) {
        ByteCursor c(bytes, at + table.item_size - 2, at + table.item_size, file, section);
        const uint16_t stored = c.U16();
        const uint16_t computed =
            Crc16(0xC0C1, bytes.subspan(at, table.item_size - crc_size));
        if (stored != computed)
          throw DwgError(file, section, at,
                         table.name + " record " + std::to_string(i) + ": CRC mismatch");
      }
      out.push_back(std::move(rec));
    } catch (const DwgError&) {
      if (!recover) throw;
      ++damaged;
      // The placeholder keeps record i at index i, so that later indexes into the table, such as a
      // layer's linetype index, stay right.
      TableRecord placeholder;
      placeholder.deleted = true;
      out.push_back(std::move(placeholder));
    }
  }
  return out;
}

}  // namespace vz::engine::dwg::r12
