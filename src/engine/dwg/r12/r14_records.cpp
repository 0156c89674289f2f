/*
 * Describes each R1.4 record kind once as a field list and walks the entity section with it.
 * ReadR14FileHeader fixes where the records start (kR14EntitiesBegin) and reads where they end
 * from the u32 at 0x24. It returns a FileHeader whose block and extra ranges are empty.
 * ReadR14Entities then reads records one after another in that range. It looks up each type in the
 * kind table and turns every field into DXF-shaped tags. Because records carry no sizes, one
 * unreadable record ends the walk.
 */
#include "engine/dwg/r12/r14_records.h"

#include <algorithm>
#include <array>
#include <numbers>

#include "engine/dwg/r12/byte_cursor.h"
#include "engine/dwg/r12/entity_records.h"
#include "engine/dwg/text_codec.h"

namespace vz::engine::dwg::r12 {

namespace {

using model::Tag;
using V = R14Value;

// Each list gives the fields in file order, each with the DXF code it is kept under; a kPoint2
// reads two f8 and keeps them as code and code + 10, so {kPoint2, 10} yields tags 10 and 20.
constexpr R14Field kLine[] = {{V::kPoint2, 10}, {V::kPoint2, 11}};
constexpr R14Field kPoint[] = {{V::kPoint2, 10}};
constexpr R14Field kCircle[] = {{V::kPoint2, 10}, {V::kReal, 40}};
constexpr R14Field kShape[] = {
    {V::kPoint2, 10}, {V::kReal, 40}, {V::kAngle, 50}, {V::kShape, 2}};
constexpr R14Field kEndRepeat[] = {
    {V::kInt16, 70}, {V::kInt16, 71}, {V::kReal, 40}, {V::kReal, 41}};
constexpr R14Field kText[] = {
    {V::kPoint2, 10}, {V::kReal, 40}, {V::kAngle, 50}, {V::kText, 1}};
constexpr R14Field kArc[] = {
    {V::kPoint2, 10}, {V::kReal, 40}, {V::kAngle, 50}, {V::kAngle, 51}};
constexpr R14Field kTrace[] = {
    {V::kPoint2, 10}, {V::kPoint2, 11}, {V::kPoint2, 12}, {V::kPoint2, 13}};
constexpr R14Field kLoad[] = {{V::kText, 3}};  // the shape file
constexpr R14Field kBlock[] = {{V::kText, 2}, {V::kPoint2, 10}};
constexpr R14Field kInsert[] = {
    {V::kText, 2}, {V::kPoint2, 10}, {V::kReal, 41}, {V::kReal, 42}, {V::kAngle, 50}};

// Types 1 to 14, matched against the absolute value of the stored type; REPEAT and ENDBLK have
// only type and layer, and SOLID reuses TRACE's four corners.
constexpr std::array<R14Kind, 14> kKinds{{
    {1, "LINE", kLine},
    {2, "POINT", kPoint},
    {3, "CIRCLE", kCircle},
    {4, "SHAPE", kShape},
    {5, "REPEAT", {}},
    {6, "ENDREP", kEndRepeat},
    {7, "TEXT", kText},
    {8, "ARC", kArc},
    {9, "TRACE", kTrace},
    {10, "LOAD", kLoad},
    {11, "SOLID", kTrace},
    {12, "BLOCK", kBlock},
    {13, "ENDBLK", {}},
    {14, "INSERT", kInsert},
}};

}  // namespace

// Linear search; any type outside 1 to 14, 0 included, gives nullptr.
const R14Kind* FindR14Kind(int16_t type) {
  for (const auto& k : kKinds)
    if (k.type == type) return &k;
  return nullptr;
}

FileHeader ReadR14FileHeader(std::span<const uint8_t> bytes, const std::string& file,
                             bool recover, int& damaged) {
  FileHeader h;
  h.release = Release::R1_4;
  ByteCursor in(bytes, 0, bytes.size(), file, "file header");
  h.version = in.FixedText(6);
  // This size check ignores `recover`: the fixed header must be whole, and Fail ends the read in
  // both modes.
  if (bytes.size() < kR14EntitiesBegin)
    in.Fail(0, "the header of " + std::to_string(kR14EntitiesBegin) +
                   " bytes does not fit the file (" + std::to_string(bytes.size()) + " bytes)");
  // Six bytes are already read, so this moves the cursor to 0x24, where the u32 end of the records
  // is stored.
  in.Skip(0x24 - 6);
  uint64_t end = in.U32();
  // Recovering, a bad end is clamped and counted once: in a 0x1000-byte file an end of 0x2000
  // becomes 0x1000, and an end of 0x100 becomes 0x202 (an empty entity range).
  if (end < kR14EntitiesBegin || end > bytes.size()) {
    if (!recover)
      in.Fail(0x24, "the entities end at " + std::to_string(end) + ", outside " +
                        std::to_string(kR14EntitiesBegin) + " to " +
                        std::to_string(bytes.size()));
    ++damaged;
    end = std::clamp<uint64_t>(end, kR14EntitiesBegin, bytes.size());
  }
  h.entities = {"entities", kR14EntitiesBegin, static_cast<size_t>(end)};
  // Blocks are defined in line among the entities, so the block and extra ranges are empty.
  h.blocks = {"block entities", 0, 0};
  h.extras = {"extra entities", 0, 0};
  h.variables_end = kR14EntitiesBegin;
  return h;
}

std::vector<EntityRecord> ReadR14Entities(std::span<const uint8_t> bytes, const FileHeader& header,
                                          const std::string& file, bool recover,
                                          SectionCounts& counts) {
  std::vector<EntityRecord> out;
  ByteCursor in(bytes, header.entities.begin, header.entities.end, file, "entities");
  try {
    while (in.left() > 0) {
      EntityRecord rec;
      rec.offset = in.pos();
      // A negative type marks a deleted record; it is still decoded in full so that the cursor
      // reaches the next record, e.g. -1 is read as a deleted LINE.
      const int16_t type = in.S16();
      const bool deleted = type < 0;
      const R14Kind* kind = FindR14Kind(static_cast<int16_t>(deleted ? -type : type));
      // Without record sizes an unknown kind ends the walk.
      if (!kind) in.Fail(rec.offset, "unknown record type " + std::to_string(type));
      rec.type = static_cast<uint8_t>(kind->type);
      rec.object.type = kind->name;
      auto& tags = rec.object.tags;
      const int16_t layer = in.S16();
      // The layer is kept as its number in decimal text under code 8 (layer 5 -> "5"); nothing
      // here maps the number to a name.
      if (layer < 0 || static_cast<size_t>(layer) >= kR14Layers)
        in.Fail(rec.offset + 2, "layer number " + std::to_string(layer) + " outside 0 to 127");
      tags.push_back(Tag::Text(8, std::to_string(layer)));
      for (const R14Field& f : kind->fields) {
        switch (f.value) {
          case V::kReal: tags.push_back(Tag::Real(f.code, in.F64())); break;
          case V::kAngle:
            // Angles are stored in radians and kept in degrees: 1.5708 becomes about 90.
            tags.push_back(Tag::Real(f.code, in.F64() * 180.0 / std::numbers::pi));
            break;
          case V::kPoint2:
            tags.push_back(Tag::Real(f.code, in.F64()));
            tags.push_back(Tag::Real(f.code + 10, in.F64()));
            break;
          case V::kInt16: tags.push_back(Tag::Int(f.code, in.S16())); break;
          case V::kText: {
            const int16_t n = in.S16();
            // pos() - 2 points back at the length just read, so the error names the length's
            // offset.
            if (n < 0) in.Fail(in.pos() - 2, "negative text length " + std::to_string(n));
            std::span<const uint8_t> b = in.Bytes(static_cast<size_t>(n));
            std::string s(b.begin(), b.end());
            // The text ends at its first NUL; any bytes after it are dropped before the code page
            // conversion.
            if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
            s = CodePageToUtf8(s, header.code_page);
            // BLOCK has only one text field, its name, which is also kept on the record as
            // block_name.
            if (rec.type == kBlockType) rec.block_name = s;
            tags.push_back(Tag::Text(f.code, std::move(s)));
            break;
          }
          // A shape is stored by number and kept as that number in decimal text under code 2.
          case V::kShape: tags.push_back(Tag::Text(f.code, std::to_string(in.S16()))); break;
        }
      }
      // Deleted records have been read only to keep the cursor on the record framing; they are not
      // returned.
      if (!deleted) out.push_back(std::move(rec));
    }
  } catch (const DwgError&) {
    // Strict mode rethrows. Recovering, the records already pushed are returned, and the record
    // being decoded is lost.
    if (!recover) throw;
    ++counts.damaged;  // the framing is lost: the rest of the records are left out
  }
  return out;
}

}  // namespace vz::engine::dwg::r12
