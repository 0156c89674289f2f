#include "engine/dxf/dxf_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/dxf/dxf_error.h"
#include "engine/dxf/tag_reader.h"
#include "engine/dxf/text_codec.h"
#include "engine/model/handle_set.h"
#include "engine/model/repeat_expansion.h"
#include "engine/io/huge_pages.h"
#include "engine/io/regular_file.h"
#include "engine/model/structure.h"

namespace vz::engine::dxf {
namespace {

using model::Database;
using model::Object;
using model::Release;
using model::Tag;

// Streams tags with one tag of look-ahead and skips comments.
class TagStream {
 public:
  TagStream(std::string_view data, const std::string& name)
      : reader_(MakeTagReader(data, name)), name_(name) {}

  const Tag* Peek() {
    if (!has_) {
      do {
        if (!reader_->Next(tag_)) return nullptr;
      } while (tag_.code == 999);
      has_ = true;
      mark_ = reader_->Mark();
    }
    return &tag_;
  }
  Tag Take() {
    Peek();
    has_ = false;
    return std::move(tag_);
  }
  bool AtZero(std::string_view text) {
    const Tag* t = Peek();
    return t && t->code == 0 && t->text == text;
  }
  [[noreturn]] void Fail(const std::string& what) {
    std::string where = has_ ? reader_->WhereAt(mark_) : reader_->Where();
    if (!Peek()) {
      ended_ = true;
      throw DxfError(name_ + ": end of file: " + what);
    }
    throw DxfError(name_ + ": " + where + ": " + what);
  }
  // True once a read failed because the data ended.
  bool ended() const { return ended_; }
  // A tag that could not be read because the data end inside it ends the data too.
  void NoteEnd() {
    if (reader_->AtEnd()) ended_ = true;
  }
  // See TagReader::Resync; the tag looked ahead (if any) is dropped.
  bool Resync() {
    has_ = false;
    return reader_->Resync();
  }
  std::string Where() const { return has_ ? reader_->WhereAt(mark_) : reader_->Where(); }
  size_t Position() const { return reader_->Position(); }
  size_t Mark() const { return has_ ? mark_ : reader_->Mark(); }
  std::string WhereAt(size_t mark) const { return reader_->WhereAt(mark); }

 private:
  std::unique_ptr<TagReader> reader_;
  std::string name_;
  Tag tag_;
  bool has_ = false;
  size_t mark_ = 0;
  bool ended_ = false;
};

// How often a large section asks for huge pages on the memory its records take.
constexpr size_t kRecordsPerAdvice = 4096;

class Loader {
 public:
  Loader(std::string_view data, const std::string& name, const ReadOptions& options)
      : in_(data, name), name_(name), options_(options), binary_(IsBinaryDxf(data)),
        data_size_(data.size()) {}

  ReadResult Load() {
    ReadResult result;
    db_ = &result.database;
    codec_ = std::make_unique<TextCodec>("ANSI_1252", false);
    bool any_section = false;
    bool ended = false;
    while (!ended) {
      try {
        ReadSections(any_section);
        ended = true;
      } catch (const DxfError&) {
        // A recovering read keeps what it has and goes on after the damage where it can.
        if (!options_.recover || !any_section) throw;
        ++skipped_;
        in_.NoteEnd();
        if (in_.ended()) {
          ends_early_ = true;
          ended = true;
        } else {
          NoteUnreadable();
          ended = !in_.Resync();
        }
      }
    }
    if (!any_section) throw DxfError(name_ + ": no DXF sections found (expected \"0 SECTION\")");
    if (!have_version_) db_->release = Release::R12;
    ExpandRepeatArrays();
    model::CompleteStructure(*db_);
    result.skipped_records = skipped_;
    result.damage = DamageText();
    return result;
  }

 private:
  void ReadSections(bool& any_section) {
    while (const Tag* t = in_.Peek()) {
      if (t->code == 0 && t->text == "EOF") break;
      if (!(t->code == 0 && t->text == "SECTION")) {
        if (options_.recover && any_section) {
          // Records outside any section (after damage): each one read past is left out.
          if (in_.Take().code == 0) ++skipped_;
          continue;
        }
        in_.Fail("expected \"0 SECTION\"");
      }
      in_.Take();
      const Tag* n = in_.Peek();
      if (!n || n->code != 2) in_.Fail("expected the section name (group code 2)");
      std::string section = in_.Take().text;
      any_section = true;
      ReadSection(section);
    }
  }

  void NoteUnreadable() {
    if (unreadable_places_++ == 0) first_unreadable_ = in_.Where();
  }

  std::string DamageText() const {
    std::string out;
    if (ends_early_) out = "the file ends early";
    if (unreadable_places_ > 0) {
      if (!out.empty()) out += "; ";
      out += "unreadable data at " + first_unreadable_;
      if (unreadable_places_ > 1)
        out += " and " + std::to_string(unreadable_places_ - 1) + " more places";
    }
    return out;
  }

 private:
  // REPEAT ... ENDREP arrays of the oldest DWG files, as some converters give them in DXF.
  void ExpandRepeatArrays() {
    size_t copies = 0;
    int lost = model::ExpandRepeats(db_->entities, copies);
    for (auto& b : db_->blocks) lost += model::ExpandRepeats(b.entities, copies);
    if (lost > 0 && !options_.recover)
      throw DxfError(name_ + ": an array of REPEAT records asks for more than " +
                     std::to_string(model::kMaxRepeatCopies) + " copies");
    skipped_ += lost;
  }

  void ReadSection(const std::string& section) {
    if (section == "HEADER") {
      ReadHeader();
    } else if (section == "CLASSES") {
      ReadRecords(db_->classes);
    } else if (section == "TABLES") {
      ReadTables();
    } else if (section == "BLOCKS") {
      ReadBlocks();
    } else if (section == "ENTITIES") {
      ReadRecords(db_->entities);
    } else if (section == "OBJECTS") {
      ReadRecords(db_->objects);
    } else {
      model::RawSection raw{section, {}};
      while (!in_.AtZero("ENDSEC")) {
        if (!in_.Peek()) in_.Fail("expected \"0 ENDSEC\" of section " + section);
        raw.tags.push_back(in_.Take());
      }
      db_->raw_sections.push_back(std::move(raw));
    }
    ExpectEndSec(section);
  }

  void ExpectEndSec(const std::string& section) {
    if (!in_.AtZero("ENDSEC")) in_.Fail("expected \"0 ENDSEC\" of section " + section);
    in_.Take();
  }

  void ReadHeader() {
    std::vector<Tag> pending;
    while (const Tag* t = in_.Peek()) {
      if (t->code == 0) break;
      Tag tag = in_.Take();
      if (tag.code == 9) {
        db_->header.push_back({tag.text, {}});
        continue;
      }
      if (db_->header.empty()) in_.Fail("expected a header variable name (group code 9)");
      db_->header.back().values.push_back(std::move(tag));
    }
    if (const auto* v = db_->FindHeader("$ACADVER"); v && !v->values.empty()) {
      std::string ver = v->values.front().text;
      while (!ver.empty() && ver.back() == ' ') ver.pop_back();
      if (auto r = model::ReleaseFromAcadVer(ver)) {
        db_->release = *r;
        have_version_ = true;
      } else if (ver.rfind("AC10", 0) == 0 && ver > "AC1032") {
        db_->release = Release::R2018;  // newer than we know: read as the newest
        have_version_ = true;
      }
    }
    if (!have_version_) db_->release = Release::R12;
    if (const auto* v = db_->FindHeader("$DWGCODEPAGE"); v && !v->values.empty())
      db_->codepage = v->values.front().text;
    codec_ = std::make_unique<TextCodec>(db_->codepage, model::IsUtf8(db_->release));
    for (auto& var : db_->header)
      for (Tag& tag : var.values) DecodeText(tag);
  }

  void DecodeText(Tag& tag) {
    if (model::ValueTypeOf(tag.code) == model::ValueType::String && !IsPlain(tag.text))
      tag.text = codec_->Decode(tag.text);
  }
  // ASCII without a backslash reads the same in every code page and holds no \U+ escape:
  // most texts of a drawing (layer names, subclass markers) need no decoding.
  static bool IsPlain(std::string_view s) {
    for (char c : s)
      if (static_cast<unsigned char>(c) >= 0x80 || c == '\\') return false;
    return true;
  }

  // Reads one record (0 TYPE and its tags). nullopt when the record is damaged and skipped.
  std::optional<Object> ReadRecord() {
    const Tag* head = in_.Peek();
    if (!head || head->code != 0) in_.Fail("expected a record (group code 0)");
    size_t where = in_.Mark();
    Object obj;
    obj.type = in_.Take().text;
    // Tags gather in a reused buffer; the record then takes exactly as many as it has.
    std::vector<Tag>& tags = record_tags_;
    tags.clear();
    if (obj.type.empty()) in_.Fail("expected a record type after group code 0");
    bool damaged = false;
    bool seen_marker = false;
    bool in_group = false;
    bool have_handle = false;
    bool have_owner = false;
    // Dimension styles keep their handle in 105, as 5 is one of their fields there.
    const int handle_code = obj.type == "DIMSTYLE" ? 105 : 5;
    while (true) {
      const Tag* t = nullptr;
      try {
        t = in_.Peek();
      } catch (const DxfError&) {
        if (!options_.recover || binary_) throw;
        // The record is cut by unreadable data: it is left out, and reading goes on at the
        // next record start.
        damaged = true;
        in_.NoteEnd();
        if (in_.ended()) break;
        NoteUnreadable();
        if (!in_.Resync()) break;
        continue;
      }
      if (!t || t->code == 0) break;
      Tag tag = in_.Take();
      if (tag.code == 102) in_group = !tag.text.empty() && tag.text[0] == '{';
      if (tag.code == 100) seen_marker = true;
      if (tag.code == handle_code && !have_handle && !seen_marker) {
        obj.handle = model::ParseHandle(tag.text);
        have_handle = true;
        // An empty handle is the same as none; anything else must be hex.
        if (obj.handle == 0 && !tag.text.empty() && tag.text != "0") {
          if (!options_.recover)
            throw DxfError(name_ + ": " + in_.WhereAt(where) + ": invalid handle \"" +
                           tag.text.substr(0, 20) +
                           "\" in " + obj.type);
          damaged = true;
        }
        continue;
      }
      if (tag.code == 330 && !have_owner && !seen_marker && !in_group) {
        obj.owner = model::ParseHandle(tag.text);
        have_owner = true;
        continue;
      }
      DecodeText(tag);
      tags.push_back(std::move(tag));
    }
    obj.tags.assign(std::make_move_iterator(tags.begin()), std::make_move_iterator(tags.end()));
    // The 3D line of the oldest releases is a line with Z coordinates.
    if (obj.type == "3DLINE") obj.type = "LINE";
    if (obj.handle != 0 && !handles_.insert(obj.handle)) {
      obj.handle = 0;  // duplicate handle: a new one is given when the structure is completed
    }
    if (damaged) {
      ++skipped_;
      return std::nullopt;
    }
    return obj;
  }

  void ReadRecords(std::vector<Object>& out) {
    // Stray tags before the first record (some writers put header variables here) carry
    // nothing a record could hold.
    while (const Tag* t = in_.Peek()) {
      if (t->code == 0) break;
      in_.Take();
    }
    const size_t start = in_.Position();
    const size_t first = out.size();
    bool sized = false;
    while (true) {
      try {
        const Tag* t = in_.Peek();
        if (!t || (t->code == 0 && t->text == "ENDSEC")) break;
        if (auto obj = ReadRecord()) out.push_back(std::move(*obj));
        if (out.size() % kRecordsPerAdvice == 0) {
          io::AdviseHugePages();
          // A large section is sized once from the bytes its first records took, so that
          // its records are not moved again and again as the list grows.
          if (!sized && out.size() - first >= kRecordsPerAdvice) {
            sized = true;
            size_t used = in_.Position() - start;
            size_t per_record = std::max<size_t>(used / (out.size() - first), 1);
            size_t expected = out.size() + (data_size_ - in_.Position()) / per_record;
            expected += expected / 16;
            if (expected > out.capacity()) out.reserve(expected);
          }
        }
      } catch (const DxfError&) {
        // Damage at a record's start: that record is left out, the section read on from the
        // next record start.
        if (!options_.recover || binary_) throw;
        in_.NoteEnd();
        if (in_.ended()) throw;
        ++skipped_;
        NoteUnreadable();
        if (!in_.Resync()) break;
      }
    }
    // The estimate counted sections after this one as more records of it: give back room
    // that is plainly too much.
    if (sized && out.capacity() > out.size() + out.size() / 4) out.shrink_to_fit();
  }

  void ReadTables() {
    while (const Tag* t = in_.Peek()) {
      if (t->code == 0 && t->text == "ENDSEC") return;
      if (!(t->code == 0 && t->text == "TABLE")) {
        if (!options_.recover || t->code != 0) in_.Fail("expected \"0 TABLE\"");
        RecoverHeadlessTable();
        continue;
      }
      auto head = ReadRecord();
      model::Table table;
      if (head) {
        table.head = std::move(*head);
        for (size_t i = 0; i < table.head.tags.size(); ++i) {
          if (table.head.tags[i].code == 2) {
            table.name = table.head.tags[i].text;
            table.head.tags.erase(table.head.tags.begin() + static_cast<std::ptrdiff_t>(i));
            break;
          }
        }
      }
      if (table.name.empty() && !options_.recover) in_.Fail("expected the table name (group code 2)");
      while (const Tag* e = in_.Peek()) {
        if (e->code == 0 && (e->text == "ENDTAB" || e->text == "ENDSEC" || e->text == "TABLE"))
          break;
        if (auto entry = ReadRecord()) table.entries.push_back(std::move(*entry));
      }
      if (in_.AtZero("ENDTAB")) {
        ReadRecord();
      } else if (!options_.recover) {
        in_.Fail("expected \"0 ENDTAB\" of table " + table.name);
      }
      if (table.name.empty()) continue;
      // A table given twice is one table.
      if (auto it = table_index_.find(table.name); it != table_index_.end()) {
        auto& existing = db_->tables[it->second].entries;
        for (auto& e : table.entries) existing.push_back(std::move(e));
      } else {
        table_index_.emplace(table.name, db_->tables.size());
        db_->tables.push_back(std::move(table));
      }
    }
  }

  // Records of a table whose "0 TABLE" head is missing: each record's type names its table
  // (LAYER records belong to the LAYER table, and so on); its ENDTAB closes it.
  void RecoverHeadlessTable() {
    ++skipped_;  // the missing head
    while (const Tag* t = in_.Peek()) {
      if (t->code == 0 && (t->text == "ENDSEC" || t->text == "TABLE")) return;
      std::string type = t->text;
      auto record = ReadRecord();
      if (type == "ENDTAB") return;
      if (!record) continue;
      auto it = table_index_.find(type);
      if (it == table_index_.end()) {
        model::Table table;
        table.name = type;
        it = table_index_.emplace(type, db_->tables.size()).first;
        db_->tables.push_back(std::move(table));
      }
      db_->tables[it->second].entries.push_back(std::move(*record));
    }
  }

  void ReadBlocks() {
    while (const Tag* t = in_.Peek()) {
      if (t->code == 0 && t->text == "ENDSEC") return;
      if (!(t->code == 0 && t->text == "BLOCK")) {
        if (options_.recover) {
          ReadRecord();
          ++skipped_;
          continue;
        }
        in_.Fail("expected \"0 BLOCK\"");
      }
      model::Block block;
      auto begin = ReadRecord();
      bool ok = begin.has_value();
      if (ok) block.begin = std::move(*begin);
      while (const Tag* e = in_.Peek()) {
        if (e->code == 0 && (e->text == "ENDBLK" || e->text == "ENDSEC" || e->text == "BLOCK"))
          break;
        if (auto ent = ReadRecord()) block.entities.push_back(std::move(*ent));
      }
      if (in_.AtZero("ENDBLK")) {
        auto end = ReadRecord();
        if (end) block.end = std::move(*end);
      } else if (!options_.recover) {
        in_.Fail("expected \"0 ENDBLK\" of block \"" + block.Name() + "\"");
      }
      if (block.end.type.empty()) block.end.type = "ENDBLK";
      if (ok) db_->blocks.push_back(std::move(block));
    }
  }

  TagStream in_;
  std::string name_;
  ReadOptions options_;
  bool binary_ = false;
  size_t data_size_ = 0;
  Database* db_ = nullptr;
  std::unique_ptr<TextCodec> codec_;
  model::HandleSet handles_;
  std::vector<Tag> record_tags_;
  std::unordered_map<std::string, size_t> table_index_;
  bool have_version_ = false;
  int skipped_ = 0;
  bool ends_early_ = false;
  int unreadable_places_ = 0;
  std::string first_unreadable_;
};

}  // namespace

ReadResult ReadDxf(std::string_view data, const std::string& name, const ReadOptions& options) {
  Loader loader(data, name, options);
  ReadResult r = loader.Load();
  r.database.source_bytes = data.size();
  return r;
}

std::string ReadFileBytes(const std::string& path, uint64_t max_bytes) {
  try {
    return io::ReadRegularFile(path, max_bytes);
  } catch (const io::InputFileError& e) {
    throw DxfError(e.what());
  }
}

}  // namespace vz::engine::dxf
