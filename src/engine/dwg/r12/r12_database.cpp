/*
 * Turns the bytes of an R1.4 or R2.10 to R12 drawing into a model database, using one Builder per
 * read. Build reads the file header and the raw table records, then the entities and block
 * sections. It sorts the block section's records into definitions matched to BLOCK table entries
 * and rebuilds the other tables in DXF order. It ends in Finish, which reads the header variables,
 * expands REPEAT arrays and completes the structure. R1.4 files go through BuildR14 instead, which
 * forms blocks, numbered layers and text styles from a single record stream. Damage either throws
 * a DwgError or, when recovering, is counted into the result.
 */
#include "engine/dwg/r12/r12_database.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include "engine/dwg/dwg_release.h"
#include "engine/dwg/r12/byte_cursor.h"
#include "engine/dwg/r12/entity_reader.h"
#include "engine/dwg/r12/entity_records.h"
#include "engine/dwg/r12/file_header.h"
#include "engine/dwg/r12/header_variables.h"
#include "engine/dwg/r12/r14_records.h"
#include "engine/dwg/r12/table_records.h"
#include "engine/model/release.h"
#include "engine/model/repeat_expansion.h"
#include "engine/model/structure.h"

namespace vz::engine::dwg::r12 {

namespace {

using model::Object;
using model::Tag;

// DXF order of the tables.
constexpr const char* kTableOrder[] = {"VPORT", "LTYPE", "LAYER", "STYLE",
                                       "VIEW",  "UCS",   "APPID", "DIMSTYLE"};

// Keeps record order, deleted records included, so position i of the result is the name of record
// i.
std::vector<std::string> NamesOf(const std::vector<TableRecord>& records) {
  std::vector<std::string> out;
  out.reserve(records.size());
  for (const auto& r : records) out.push_back(r.name);
  return out;
}

// Only ASCII letters change; bytes above 0x7F are left as they are, so names match without regard
// to case for ASCII only. Example: "Door_1" gives "DOOR_1".
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Holds what one read builds up: the file header, the raw table records, the name lists the entity
// readers take, the handles already given out, and the result. file_ is a reference, so the
// caller's string must outlive the Builder.
class Builder {
 public:
  Builder(std::span<const uint8_t> bytes, const std::string& file, bool recover)
      : bytes_(bytes), file_(file), recover_(recover) {}

  DwgReadResult Build() {
    // The release is detected before any header is parsed because R1.4 files have their own header
    // and record layout; whichever header reader runs next replaces header_ as a whole.
    if (header_.version = DetectRelease(bytes_).version; header_.version == "AC1.40")
      return BuildR14();
    header_ = ReadFileHeader(bytes_, file_, recover_, table_damage_);
    // Tables come before the entity sections because both entity reads take names_, which
    // ReadTables fills.
    ReadTables();
    auto& db = result_.database;
    SectionCounts counts;
    std::vector<EntityRecord> entities =
        ReadEntitySection(bytes_, header_, header_.entities, names_, file_, recover_, counts);
    std::vector<EntityRecord> block_entities =
        ReadEntitySection(bytes_, header_, header_.blocks, names_, file_, recover_, counts);
    // Entities pass through Keep in section order, so when two records share a handle, the first
    // one read keeps it.
    for (auto& e : entities) {
      if (e.type == kBlockType || e.type == kEndBlockType) {
        ++counts.damaged;  // block records belong to the block section
        continue;
      }
      db.entities.push_back(Keep(std::move(e.object)));
    }
    // Blocks are built after the entities section, so in a handle clash the entities win over
    // block BLOCK, ENDBLK and inner records.
    BuildBlocks(block_entities, counts);
    // BLOCK is not in kTableOrder, so the BLOCK records feed only BuildBlocks and become no table
    // of their own.
    BuildTables();
    return Finish(counts);
  }

 private:
  // Last step shared by both readers. Example: 2 damaged records, 1 table damage and 3 REPEAT
  // copies that could not be made give damaged = 6.
  DwgReadResult Finish(const SectionCounts& counts) {
    auto& db = result_.database;
    ReadHeaderVariables(bytes_, header_, names_, file_, db);
    db.SetHeader("$ACADVER", {Tag::Text(1, header_.version)});
    // An $ACADVER that ReleaseFromAcadVer does not know falls back to R12.
    db.release = model::ReleaseFromAcadVer(header_.version).value_or(model::Release::R12);
    db.source_bytes = bytes_.size();
    // repeat_copies_ is carried from the entity list into every block, so the copy limit counts
    // over the whole drawing; any copies refused are added to repeat_loss, which is fatal unless
    // recovering.
    int repeat_loss = model::ExpandRepeats(db.entities, repeat_copies_);
    for (auto& b : db.blocks) repeat_loss += model::ExpandRepeats(b.entities, repeat_copies_);
    if (repeat_loss > 0 && !recover_)
      throw DwgError(file_, "entities", 0,
                     "an array of REPEAT records asks for more than " +
                         std::to_string(model::kMaxRepeatCopies) + " copies");
    result_.damaged = counts.damaged + table_damage_ + repeat_loss;
    result_.undecoded = counts.undecoded;
    // CompleteStructure runs last so it sees the final entities, blocks and tables, the REPEAT
    // copies included.
    model::CompleteStructure(db);
    return std::move(result_);
  }

  // R1.4: records only; layers are numbered, blocks defined in line, LOAD names a shape file.
  DwgReadResult BuildR14() {
    header_ = ReadR14FileHeader(bytes_, file_, recover_, table_damage_);
    auto& db = result_.database;
    SectionCounts counts;
    std::vector<EntityRecord> records = ReadR14Entities(bytes_, header_, file_, recover_, counts);
    model::Table styles{"STYLE", {}, {}};
    // Layer 0 counts as used even if no record names it, so it is listed even when its colour slot
    // holds 255.
    std::set<int> layers_used = {0};
    model::Block* block = nullptr;
    for (auto& r : records) {
      // Group 8 holds the layer number as text; a record without it counts as layer 0.
      layers_used.insert(std::stoi(r.object.Text(8, "0")));
      // A LOAD record becomes an unnamed STYLE entry with 70 = 1 and group 3 copied.
      if (r.object.type == "LOAD") {
        styles.entries.push_back(
            Object{"STYLE", 0, 0, {Tag::Text(2, ""), Tag::Int(70, 1), Tag::Text(3, r.object.Text(3))}, nullptr});
      } else if (r.type == kBlockType) {
        model::Block b;
        b.begin.type = "BLOCK";
        b.begin.tags = {Tag::Text(8, r.object.Text(8)), Tag::Text(2, r.block_name), Tag::Int(70, 0),
                        Tag::Real(10, r.object.Real(10)), Tag::Real(20, r.object.Real(20)),
                        Tag::Real(30, 0), Tag::Text(3, r.block_name)};
        b.end.type = "ENDBLK";
        b.end.tags = {Tag::Text(8, "0")};
        db.blocks.push_back(std::move(b));
        // The pointer is renewed after each push_back, which may move the earlier blocks.
        block = &db.blocks.back();
      } else if (r.type == kEndBlockType) {
        if (!block) ++counts.damaged;  // an ENDBLK without its BLOCK
        if (block) block->end.tags = {Tag::Text(8, r.object.Text(8))};
        block = nullptr;
      } else {
        (block ? block->entities : db.entities).push_back(std::move(r.object));
      }
    }
    // A block still open when the records run out lacks its ENDBLK; when recovering, it is kept
    // with the default one and counted as damaged.
    if (block) {
      if (!recover_)
        throw DwgError(file_, "entities", header_.entities.end,
                       "block \"" + block->Name() + "\" has no ENDBLK record");
      ++counts.damaged;
    }
    // Layers: the numbered layers in use or given a colour (255: none given).
    model::Table layers{"LAYER", {}, {}};
    // kR14Layers 16-bit colours, one per numbered layer, starting at kR14LayerColors.
    ByteCursor colors(bytes_, kR14LayerColors, kR14LayerColors + 2 * kR14Layers, file_,
                      "file header");
    for (size_t i = 0; i < kR14Layers; ++i) {
      const int color = colors.S16();
      // Example: layer 3 with colour 255 and no record on it is skipped; with a record on it, it
      // is kept, and since 255 lies within 1..255 it keeps 255. Colours below 1 or above 255
      // become 7. Used layer numbers at or past kR14Layers get no entry.
      if (color == 255 && !layers_used.count(static_cast<int>(i))) continue;
      const int kept = color >= 1 && color <= 255 ? color : 7;
      layers.entries.push_back(Object{"LAYER", 0, 0, {Tag::Text(2, std::to_string(i)),
                                                       Tag::Int(70, 0), Tag::Int(62, kept),
                                                       Tag::Text(6, "CONTINUOUS")}, nullptr});
    }
    // Only tables with entries are added, LAYER before STYLE; each head's group 70 holds its entry
    // count.
    for (model::Table* t : {&layers, &styles}) {
      t->head.type = "TABLE";
      t->head.tags = {Tag::Int(70, static_cast<int64_t>(t->entries.size()))};
      if (!t->entries.empty()) db.tables.push_back(std::move(*t));
    }
    return Finish(counts);
  }

  void ReadTables() {
    for (const auto& loc : header_.tables)
      tables_[loc.name] = ReadTable(bytes_, header_, loc, file_, recover_, table_damage_);
    // Anonymous blocks are named by their kind only ("*D"); drawings number them.
    auto& blocks = tables_["BLOCK"];
    for (size_t i = 0; i < blocks.size(); ++i) {
      std::string& n = blocks[i].name;
      // Example: the fourth record (i = 3) named "*D" becomes "*D3"; i counts deleted records too.
      if (n.size() == 2 && n[0] == '*') n += std::to_string(i);
    }
    // The name lists are taken after the renaming, so names_.blocks holds the numbered anonymous
    // names.
    names_.layers = NamesOf(tables_["LAYER"]);
    names_.ltypes = NamesOf(tables_["LTYPE"]);
    names_.styles = NamesOf(tables_["STYLE"]);
    names_.blocks = NamesOf(blocks);
    names_.appids = NamesOf(tables_["APPID"]);
    names_.dimstyles = NamesOf(tables_["DIMSTYLE"]);
  }

  // A handle read from the file is kept unless another record has it already.
  Object Keep(Object o) {
    // Handle 0 is not tracked, so any number of records may carry it; a later record with a handle
    // already in handles_ gets 0.
    if (o.handle != 0 && !handles_.insert(o.handle).second) o.handle = 0;
    return o;
  }

  void BuildTables() {
    auto& db = result_.database;
    for (const char* name : kTableOrder) {
      auto it = tables_.find(name);
      if (it == tables_.end()) continue;
      model::Table table;
      table.name = name;
      table.head.type = "TABLE";
      for (auto& rec : it->second) {
        // Deleted records are dropped, and so are unnamed ones except in STYLE, where unnamed
        // records are kept.
        if (rec.deleted || (rec.name.empty() && std::string(name) != "STYLE")) continue;
        Object o = rec.object;
        // Records that carry a linetype index, and every LAYER record, get a group 6 name.
        // Example: with three linetypes, index 2 gives the third name, while index 5 or -1 gives
        // CONTINUOUS.
        if (rec.ltype_index >= 0 || std::string(name) == "LAYER") {
          const auto& lt = names_.ltypes;
          const bool known = rec.ltype_index >= 0 && static_cast<size_t>(rec.ltype_index) < lt.size();
          o.tags.push_back(Tag::Text(6, known ? lt[rec.ltype_index] : "CONTINUOUS"));
        }
        table.entries.push_back(std::move(o));
      }
      // The count covers only the entries kept above.
      table.head.tags.push_back(Tag::Int(70, static_cast<int64_t>(table.entries.size())));
      db.tables.push_back(std::move(table));
    }
  }

  // BLOCK table addresses count from the start of the block section (R2.6 on mark them 0x40).
  size_t BlockAt(uint32_t address) const { return header_.blocks.begin + (address & 0xFFFFFFu); }

  // The block section holds each block as BLOCK, its entities, ENDBLK; the BLOCK table
  // names them and says where each begins.
  void BuildBlocks(std::vector<EntityRecord>& records, SectionCounts& counts) {
    auto& db = result_.database;
    const auto& table = tables_["BLOCK"];
    // Only these offsets can match a table address; an address that lands elsewhere is treated as
    // leading to no BLOCK record.
    std::set<size_t> block_records;  // file offsets of the BLOCK records
    for (const auto& r : records)
      if (r.type == kBlockType) block_records.insert(r.offset);
    std::map<size_t, size_t> entry_at;  // file offset of the BLOCK record -> table index
    // Deleted entries start as used, so no definition is matched to them.
    std::vector<bool> used(table.size(), false);
    for (size_t i = 0; i < table.size(); ++i) {
      if (table[i].deleted) {
        used[i] = true;
        continue;
      }
      // Example: address 0x40000120 with the block section at 0x2000 gives 0x2120, which matches
      // only if a BLOCK record starts exactly there.
      const size_t at = BlockAt(table[i].address);
      if (block_records.count(at)) entry_at.emplace(at, i);
    }
    // Entries by name (upper case), for BLOCK records that carry their name.
    std::map<std::string, std::vector<size_t>> by_name;
    // The loop runs from the last entry down, so each name's vector ends with its lowest index,
    // and pop_back hands out same-named entries in table order.
    for (size_t k = table.size(); k-- > 0;)
      if (!used[k]) by_name[Upper(table[k].name)].push_back(k);
    size_t next_in_order = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].type != kBlockType) {
        ++counts.damaged;  // an entity outside any block
        continue;
      }
      EntityRecord& begin = records[i];
      // Which table entry: by address, else by the name the record carries, else the next
      // entry whose address leads to no BLOCK record. A definition no entry names is an old
      // one the file still holds (a block defined anew): it is not part of the drawing.
      std::optional<size_t> index;
      // An entry found by address is not used if an earlier definition has already taken it.
      if (auto it = entry_at.find(begin.offset); it != entry_at.end() && !used[it->second])
        index = it->second;
      if (!index && !begin.block_name.empty()) {
        auto it = by_name.find(Upper(begin.block_name));
        // Used entries are popped and skipped; the entry chosen is popped as well, so the next
        // definition with that name gets the next entry.
        while (it != by_name.end() && !it->second.empty() && !index) {
          if (!used[it->second.back()]) index = it->second.back();
          it->second.pop_back();
        }
      }
      // next_in_order only moves forward, so an entry passed over here is not offered to later
      // definitions. Entries whose address hits a BLOCK record are left for that record.
      while (!index && next_in_order < table.size()) {
        const size_t k = next_in_order++;
        if (!used[k] && !block_records.count(BlockAt(table[k].address))) index = k;
      }
      model::Block block;
      size_t j = i + 1;
      // The definition's entities run to the next ENDBLK or BLOCK record, or to the end of the
      // section.
      for (; j < records.size() && records[j].type != kEndBlockType &&
             records[j].type != kBlockType;
           ++j)
        block.entities.push_back(Keep(std::move(records[j].object)));
      const bool ended = j < records.size() && records[j].type == kEndBlockType;
      // An unmatched definition is skipped whole, its ENDBLK included. Its entities have already
      // gone through Keep, so their handles stay taken.
      if (!index) {
        // Without an ENDBLK, i stops just before the next BLOCK so that the loop's ++i lands on
        // it.
        i = ended ? j : j - 1;
        continue;
      }
      used[*index] = true;
      const TableRecord& entry = table[*index];
      Object& b = block.begin;
      b.type = "BLOCK";
      // Keep is given an empty object only to claim the handle, or clear it if it is taken.
      b.handle = Keep(Object{"", begin.object.handle, 0, {}, nullptr}).handle;
      b.tags.push_back(begin.object.Text(8).empty() ? Tag::Text(8, "0")
                                                    : Tag::Text(8, begin.object.Text(8)));
      b.tags.push_back(Tag::Text(2, entry.name));
      // Example: flags 0xC1 give 0x41.
      b.tags.push_back(Tag::Int(70, entry.flags & 0x7F));
      b.tags.push_back(Tag::Real(10, begin.object.Real(10)));
      b.tags.push_back(Tag::Real(20, begin.object.Real(20)));
      b.tags.push_back(Tag::Real(30, begin.object.Real(30)));
      b.tags.push_back(Tag::Text(3, entry.name));
      if (const Tag* xref = begin.object.Find(1)) b.tags.push_back(Tag::Text(1, xref->text));
      block.end.type = "ENDBLK";
      if (ended) {
        block.end.handle = Keep(Object{"", records[j].object.handle, 0, {}, nullptr}).handle;
        block.end.tags.push_back(Tag::Text(8, records[j].object.Text(8, "0")));
      } else {
        block.end.tags.push_back(Tag::Text(8, "0"));
        // A definition without its ENDBLK is an error unless recovering; when recovering, it keeps
        // an ENDBLK on layer 0 and is counted as damaged.
        if (!recover_)
          throw DwgError(file_, "block entities", begin.offset,
                         "block \"" + entry.name + "\" has no ENDBLK record");
        ++counts.damaged;
      }
      db.blocks.push_back(std::move(block));
      i = ended ? j : j - 1;
    }
  }

  std::span<const uint8_t> bytes_;
  const std::string& file_;
  bool recover_;
  FileHeader header_;
  // Raw records per table name, as read; BuildBlocks and BuildTables copy from them.
  std::map<std::string, std::vector<TableRecord>> tables_;
  TableNames names_;
  int table_damage_ = 0;
  size_t repeat_copies_ = 0;  // records added by REPEAT arrays so far
  // Handles already given to kept records, shared by entities, block BLOCKs and ENDBLKs, and inner
  // records.
  std::unordered_set<uint64_t> handles_;
  DwgReadResult result_;
};

}  // namespace

DwgReadResult ReadR12Database(std::span<const uint8_t> bytes, const std::string& file,
                              bool recover) {
  return Builder(bytes, file, recover).Build();
}

}  // namespace vz::engine::dwg::r12
