/*
 * Writes a database as an AC1009 drawing into one byte buffer. Run downgrades its own copy of the
 * database to R12 and gathers the blocks, table entries and the name indices entities refer to. It
 * assigns entity handles, then appends the entities section, the tables, the block section and an
 * empty extra section after a zeroed header area. Only then does it fill that header with the
 * version, fixed bytes, locators, header variables, code page and CRC. The block section is built
 * in a separate buffer first because the BLOCK table records need each block's address. A trailer
 * repeating the locators ends the file, and whatever could not be written is tallied in left_out_
 * for the report.
 */
#include "engine/dwg/r12/r12_writer.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>

#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/dwg_error.h"
#include "engine/dwg/r12/byte_writer.h"
#include "engine/dwg/r12/entity_writer.h"
#include "engine/dwg/r12/file_header.h"
#include "engine/dwg/r12/header_variables.h"
#include "engine/dwg/r12/table_records.h"
#include "engine/dwg/r12/write_names.h"
#include "engine/dwg/text_codec.h"
#include "engine/dxf/text_codec.h"
#include "engine/model/downgrade.h"
#include "engine/model/kind_id.h"
#include "engine/model/views/table_entry_views.h"

namespace vz::engine::dwg::r12 {

namespace {

using model::Object;
using model::Tag;

// Tables in file order, with their number in the trailer.
struct TableSlot {
  const char* name;
  uint16_t number;
};
// This is the order the tables are written in, both in the body and in the trailer; number is the
// value the trailer stores for each, and the numbers skip 4.
constexpr std::array<TableSlot, 10> kTables{{{"BLOCK", 1},
                                             {"LAYER", 2},
                                             {"STYLE", 3},
                                             {"LTYPE", 5},
                                             {"VIEW", 6},
                                             {"UCS", 7},
                                             {"VPORT", 8},
                                             {"APPID", 9},
                                             {"DIMSTYLE", 10},
                                             {"VX", 11}}};
constexpr uint16_t kVxRecordSize = 43;  // viewport entity headers: none are written

// Bytes 6 to 0x13 of the file header as drawings of this release have them.
constexpr std::array<uint8_t, 14> kHeaderFixed{0, 0, 0, 0, 0, 0, 0x01, 0x03,
                                               0, 0x05, 0, 0xcd, 0, 0};
// kBlockSectionMark is OR'd into each block address and into the block section's end word;
// kExtraSectionMark alone fills the extra section's end word.
constexpr uint32_t kBlockSectionMark = 0x40000000u, kExtraSectionMark = 0x80000000u;
constexpr size_t kMaxBlockSection = 0xFFFFFF;  // block addresses have 24 bits
constexpr uint16_t kTrailerSize = 138;
constexpr uint64_t kFirstEntityHandle = 0x30;

bool IsModelSpace(const std::string& n) { return model::EqualsNoCase(n, "*Model_Space"); }
bool IsPaperSpace(const std::string& n) {
  // Matches any name that begins with *Paper_Space in any case, such as "*PAPER_SPACE0".
  return n.size() >= 12 && model::EqualsNoCase(std::string_view(n).substr(0, 12), "*Paper_Space");
}
bool IsChild(const std::string& type) { return model::IsSequenceChild(model::KindOf(type)); }

// The DWG number of a $DWGCODEPAGE name ("ANSI_1252" -> the number of CP1252).
int CodePageNumber(const std::string& name) {
  std::string want;
  // Only all-upper or all-lower prefixes are recognised. Example: "ANSI_1252" gives "CP1252" and
  // "DOS437" gives "CP437"; the result is the first index whose CodePageName equals that. Any
  // other name, or one not found before the first empty name, gives 30.
  if (name.rfind("ANSI_", 0) == 0 || name.rfind("ansi_", 0) == 0) want = "CP" + name.substr(5);
  else if (name.rfind("DOS", 0) == 0 || name.rfind("dos", 0) == 0) want = "CP" + name.substr(3);
  for (int i = 0; !CodePageName(i).empty(); ++i)
    if (!want.empty() && CodePageName(i) == want) return i;
  return 30;  // ANSI 1252
}

// One table's locator as the header and trailer hold it: record size, record count and the file
// offset of the first record.
struct TableOut {
  uint16_t item_size = 0;
  uint16_t items = 0;
  uint32_t begin = 0;
};

// Owns a copy of the database, so Downgrade and AssignHandles may change it; blocks_ points into
// db_.blocks.
class Writer {
 public:
  explicit Writer(model::Database db) : db_(std::move(db)) {}

  std::vector<uint8_t> Run(R12WriteReport* report) {
    // Downgrade runs first so every later step sees only what R12 holds.
    const model::DowngradeReport d = model::Downgrade(db_, model::Release::R12);
    if (d.dropped > 0) left_out_.Add("of kinds R12 does not hold", d.dropped);
    // CollectBlocks must come before CollectTables, which adds BLOCK entries and missing layers
    // for blocks_. Both must finish before any writer runs, because entities are written with
    // indices into names_.
    CollectBlocks();
    CollectTables();
    AssignHandles();
    // The codec is set before SetWrittenNames because the encode callback goes through names_,
    // which holds this codec.
    codec_ = std::make_unique<dxf::TextCodec>(db_.codepage, false);
    names_.codec = codec_.get();
    auto encode = [this](const std::string& n) { return names_.Encode(n); };
    for (NameIndex* index : {&names_.layers, &names_.ltypes, &names_.styles, &names_.blocks,
                             &names_.appids, &names_.dimstyles})
      index->SetWrittenNames(encode);

    // The header area up to kR11VariablesEnd starts zeroed. The sections are appended after it,
    // and the header is patched once their offsets are known.
    std::vector<uint8_t> file(kR11VariablesEnd, 0);
    ByteWriter out(file);
    // Entities section.
    out.U16(0);  // header CRC, written last
    Sentinel(out, BeginSentinel("entities"));
    const size_t entities_begin = out.pos();
    EntityWriter entities(out, names_, left_out_, 0);
    entities.Write(db_.entities, true);
    const size_t entities_end = out.pos();
    Sentinel(out, EndSentinel("entities"));

    // Block entities, built apart: the BLOCK table gives their addresses.
    std::vector<uint8_t> block_bytes;
    ByteWriter block_out(block_bytes);
    // BlockBegin returns offsets within block_bytes, that is, from the block section's start; OR'd
    // with the mark, they become the BLOCK table addresses. Example: offset 0x120 gives
    // 0x40000120, which a reader's 24-bit mask turns back into 0x120.
    EntityWriter block_writer(block_out, names_, left_out_, kBlockSectionMark, false);
    std::vector<uint32_t> block_addresses;
    for (const model::Block* b : blocks_) {
      block_addresses.push_back(kBlockSectionMark |
                                static_cast<uint32_t>(block_writer.BlockBegin(b->begin, b->Name())));
      block_writer.Write(b->entities, false);
      block_writer.BlockEnd(b->end);
    }
    // Block addresses have 24 bits, so a block section larger than 0xFFFFFF bytes cannot be
    // addressed.
    if (block_bytes.size() > kMaxBlockSection)
      throw DwgError("", "block entities", block_bytes.size(),
                     "the block definitions take more than the 16 MB an R12 file can address");

    // Tables.
    std::array<TableOut, kTables.size()> tables{};
    for (size_t t = 0; t < kTables.size(); ++t) {
      const std::string name = kTables[t].name;
      Sentinel(out, BeginSentinel(name));
      TableOut& loc = tables[t];
      loc.begin = static_cast<uint32_t>(out.pos());
      // VX gets only its record size; its count stays 0, and its offset points at its empty body.
      if (name == "VX") {
        loc.item_size = kVxRecordSize;
      } else {
        const TableRecordKind* kind = FindTableRecordKind(name);
        // Record size is the kind's R12 field bytes plus two.
        loc.item_size = static_cast<uint16_t>(FieldBytes(*kind, Release::R12) + 2);
        const std::vector<Object>& entries = entries_[name];
        const NameIndex* index = NamesOf(name);
        for (size_t i = 0; i < entries.size(); ++i) {
          // Each record gets the encoded name its NameIndex chose, so table records agree with the
          // indices entities were written with. Tables without an index get an empty view.
          const int at = index ? index->Find(model::EntryName(entries[i])) : -1;
          // block_addresses[i] belongs to entries_["BLOCK"][i] because both were filled from
          // blocks_ in the same order.
          WriteTableRecord(out, entries[i], *kind, names_,
                           name == "BLOCK" ? block_addresses[i] : 0,
                           at >= 0 ? std::string_view(index->Written(at)) : std::string_view());
        }
        loc.items = static_cast<uint16_t>(entries.size());
      }
      Sentinel(out, EndSentinel(name));
    }

    Sentinel(out, BeginSentinel("block entities"));
    const size_t blocks_begin = out.pos();
    // The block bytes are copied unchanged, since their addresses count from the section's own
    // start.
    out.Bytes(block_bytes);
    Sentinel(out, EndSentinel("block entities"));
    Sentinel(out, BeginSentinel("extra entities"));
    const size_t extras_begin = out.pos();
    Sentinel(out, EndSentinel("extra entities"));

    // File header: sections and tables.
    std::copy(std::begin("AC1009"), std::begin("AC1009") + 6, file.begin());
    std::copy(kHeaderFixed.begin(), kHeaderFixed.end(), file.begin() + 6);
    out.PatchU32(0x14, static_cast<uint32_t>(entities_begin));
    out.PatchU32(0x18, static_cast<uint32_t>(entities_end));
    out.PatchU32(0x1c, static_cast<uint32_t>(blocks_begin));
    // The block section's end word holds its size with the block mark; the extra section, being
    // empty, holds only its mark.
    out.PatchU32(0x20, kBlockSectionMark | static_cast<uint32_t>(block_bytes.size()));
    out.PatchU32(0x24, static_cast<uint32_t>(extras_begin));
    out.PatchU32(0x28, kExtraSectionMark);
    for (size_t t = 0; t < kTables.size(); ++t) {
      // Each table locator holds the record size, the count, a zero word and the first record's
      // offset.
      const size_t at = TableLocatorAt(kTables[t].name);
      out.PatchU16(at, tables[t].item_size);
      out.PatchU16(at + 2, tables[t].items);
      out.PatchU16(at + 4, 0);
      out.PatchU32(at + 6, tables[t].begin);
    }
    WriteHeaderVariables(db_, names_, std::span<uint8_t>(file.data(), kR11VariablesEnd));
    // Patched after WriteHeaderVariables, so this value replaces anything written at that offset.
    out.PatchU16(0x3f9, static_cast<uint16_t>(CodePageNumber(db_.codepage)));
    // The CRC covers bytes 0 to kR11VariablesEnd, so it must come after every patch to the header
    // area.
    out.PatchU16(kR11VariablesEnd,
                 Crc16(0xC0C1, std::span<const uint8_t>(file.data(), kR11VariablesEnd)));

    Trailer(out, entities_begin, entities_end, blocks_begin, extras_begin, tables);

    // Details read like "3 of kinds R12 does not hold, 2 in layouts an R12 file has no place for;
    // 4 without their extended data".
    if (report) {
      report->left_out = left_out_.Total();
      report->details.clear();
      for (const auto& [kind, n] : left_out_.by_kind) {
        if (!report->details.empty()) report->details += ", ";
        report->details += std::to_string(n) + " " + kind;
      }
      if (left_out_.xdata > 0)
        report->details += (report->details.empty() ? "" : "; ") +
                           std::to_string(left_out_.xdata) + " without their extended data";
    }
    return file;
  }

 private:
  static void Sentinel(ByteWriter& out, std::span<const uint8_t> s) { out.Bytes(s); }

  // The names of the tables entities refer to by index (their records' names made unique).
  const NameIndex* NamesOf(const std::string& table) const {
    if (table == "LAYER") return &names_.layers;
    if (table == "LTYPE") return &names_.ltypes;
    if (table == "STYLE") return &names_.styles;
    if (table == "BLOCK") return &names_.blocks;
    if (table == "APPID") return &names_.appids;
    if (table == "DIMSTYLE") return &names_.dimstyles;
    // VIEW, UCS, VPORT and VX have no index, so their records are written with an empty name view.
    return nullptr;
  }

  // Blocks the file defines: every block but the spaces. Entities of paper spaces other
  // than the active one (the ENTITIES section's) have no place in R12.
  void CollectBlocks() {
    for (model::Block& b : db_.blocks) {
      const std::string n = b.Name();
      // Every model or paper space block is left out as a block; only its non-child entities are
      // counted as lost.
      if (IsModelSpace(n) || IsPaperSpace(n)) {
        int n_entities = 0;
        for (const Object& e : b.entities) n_entities += !IsChild(e.type);
        if (n_entities > 0) left_out_.Add("in layouts an R12 file has no place for", n_entities);
        continue;
      }
      // blocks_ and names_.blocks receive blocks in the same order in which the BLOCK table and
      // block section are written.
      blocks_.push_back(&b);
      names_.blocks.Add(n);
    }
  }

  void CollectTables() {
    for (const char* name : {"LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "VPORT", "APPID",
                             "DIMSTYLE"}) {
      std::vector<Object>& out = entries_[name];
      const model::Table* t = db_.FindTable(name);
      if (!t) continue;
      NameIndex seen;
      for (const Object& e : t->entries) {
        if (e.kept) continue;
        const std::string n(model::EntryName(e));
        // BYBLOCK and BYLAYER, in any case, are not written as LTYPE records.
        if (std::string_view(name) == "LTYPE" &&
            (model::EqualsNoCase(n, "BYBLOCK") || model::EqualsNoCase(n, "BYLAYER")))
          continue;
        // Names are unique within a table (STYLE's unnamed shape files aside).
        if (!n.empty() && seen.Find(n) >= 0) continue;
        if (!n.empty()) seen.Add(n);
        out.push_back(e);
      }
    }
    // Indices are filled after deduplication; LAYER comes last so that layers need_layer adds
    // follow the table's own.
    for (const Object& e : entries_["LTYPE"]) names_.ltypes.Add(std::string(model::EntryName(e)));
    for (const Object& e : entries_["STYLE"]) names_.styles.Add(std::string(model::EntryName(e)));
    for (const Object& e : entries_["APPID"]) names_.appids.Add(std::string(model::EntryName(e)));
    for (const Object& e : entries_["DIMSTYLE"]) names_.dimstyles.Add(std::string(model::EntryName(e)));
    for (const Object& e : entries_["LAYER"]) names_.layers.Add(std::string(model::EntryName(e)));
    // Layers the entities name but the table lacks are added, as a DXF reader would.
    auto need_layer = [&](const Object& o) {
      const std::string n = o.Text(8, "0");
      if (names_.layers.Find(n) >= 0) return;
      names_.layers.Add(n);
      entries_["LAYER"].push_back(Object{"LAYER", 0, 0,
                                         {Tag::Text(2, n), Tag::Int(70, 0), Tag::Int(62, 7),
                                          Tag::Text(6, "CONTINUOUS")},
                                         nullptr});
    };
    // Layer 0 is ensured first, so it exists even in an empty drawing.
    need_layer(Object{"", 0, 0, {Tag::Text(8, "0")}, nullptr});
    for (const Object& e : db_.entities) need_layer(e);
    for (const model::Block* b : blocks_) {
      need_layer(b->begin);
      for (const Object& e : b->entities) need_layer(e);
    }
    // BLOCK entries carry only name and flags; the address is passed to WriteTableRecord
    // separately.
    for (const model::Block* b : blocks_) {
      Object entry{"BLOCK", 0, 0, {Tag::Text(2, b->Name()), Tag::Int(70, model::BlockView::Of(b->begin).flags)}, nullptr};
      entries_["BLOCK"].push_back(std::move(entry));
    }
  }

  // Every entity of the spaces gets a handle of its own; the seed lies above them all (the
  // entities of block definitions are written without handles: readers give them their
  // own). Readers number the tables and block records of an R12 file themselves with the
  // low handles (the model space block record is 0x1F), so entities keep theirs only from
  // kFirstEntityHandle on.
  void AssignHandles() {
    std::set<uint64_t> used;
    uint64_t next = kFirstEntityHandle;
    for (Object& e : db_.entities) {
      // Example: handles 0x10, 0x40, 0x40, 0 become 0, 0x40, 0, 0 with next 0x41; the zeros then
      // get 0x41, 0x42, 0x43, and $HANDSEED is 0x44. With no handle kept, numbering starts at
      // kFirstEntityHandle.
      if (e.handle < kFirstEntityHandle || !used.insert(e.handle).second) e.handle = 0;
      next = std::max(next, e.handle + 1);
    }
    for (Object& e : db_.entities)
      if (e.handle == 0) e.handle = next++;
    db_.SetHeader("$HANDLING", {Tag::Int(70, 1)});
    db_.SetHeader("$HANDSEED", {Tag::Handle(5, next)});
  }

  // The trailer repeats where the sections and tables are.
  void Trailer(ByteWriter& out, size_t entities_begin, size_t entities_end, size_t blocks_begin,
               size_t extras_begin, const std::array<TableOut, kTables.size()>& tables) {
    // at is the offset of the trailer's begin sentinel, stored near its end.
    const size_t at = out.pos();
    Sentinel(out, BeginSentinel("file trailer"));
    const size_t body = out.pos();
    out.U16(0x10);
    // The body is 2+2+16+10+2+100+4+2 bytes, from the first word to the CRC, which gives 138.
    out.U16(kTrailerSize);
    out.U32(static_cast<uint32_t>(entities_begin));
    out.U32(static_cast<uint32_t>(entities_end));
    out.U32(static_cast<uint32_t>(blocks_begin));
    out.U32(static_cast<uint32_t>(extras_begin));
    out.Zeros(10);
    out.U16(static_cast<uint16_t>(kTables.size()));
    for (size_t t = 0; t < kTables.size(); ++t) {
      out.U16(kTables[t].number);
      out.U16(tables[t].item_size);
      out.U16(tables[t].items);
      out.U32(tables[t].begin);
    }
    out.U32(static_cast<uint32_t>(at));
    // The CRC covers the body from the first word through the stored offset, not the begin
    // sentinel.
    out.U16(Crc16(0xC0C1, std::span<const uint8_t>(out.bytes()).subspan(body)));
    Sentinel(out, EndSentinel("file trailer"));
  }

  model::Database db_;
  std::vector<model::Block*> blocks_;
  // Entries to write per table: BLOCK's are built from blocks_, and the rest come from the
  // database's tables after filtering.
  std::map<std::string, std::vector<Object>> entries_;
  WriteNames names_;
  // Kept alive here because names_.codec holds a raw pointer to it.
  std::unique_ptr<dxf::TextCodec> codec_;
  LeftOut left_out_;
};

}  // namespace

// Writer takes its own copy, so the caller's database is unchanged by Downgrade and handle
// assignment.
std::vector<uint8_t> WriteR12Dwg(const model::Database& db, R12WriteReport* report) {
  return Writer(db).Run(report);
}

}  // namespace vz::engine::dwg::r12
