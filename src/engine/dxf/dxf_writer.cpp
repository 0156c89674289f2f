#include "engine/dxf/dxf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "engine/kinds/kind_codes.h"
#include "engine/kinds/multileader_fields.h"
#include "engine/dxf/dxf_error.h"
#include "engine/dxf/text_codec.h"
#include "engine/io/huge_pages.h"
#include "engine/io/temporary_file.h"
#include "engine/model/downgrade.h"
#include "engine/model/handle_set.h"
#include "engine/model/downgrade_newer.h"
#include "engine/model/header_vars.h"
#include "engine/model/kinds.h"
#include "engine/model/kind_id.h"
#include "engine/model/multiline_attribute.h"
#include "engine/model/views/dimension_view.h"
#include "engine/model/views/table_entry_views.h"

namespace vz::engine::dxf {
namespace {

using model::Database;
using model::KindSpec;
using model::Object;
using model::Release;
using model::Tag;
using model::ValueType;

// Tables in file order with the first release holding each.
struct TableRow {
  std::string_view name;
  Release first;
};
constexpr TableRow kTables[] = {
    {"VPORT", Release::R10}, {"LTYPE", Release::R9},    {"LAYER", Release::R9},
    {"STYLE", Release::R9},  {"VIEW", Release::R9},     {"UCS", Release::R10},
    {"APPID", Release::R12}, {"DIMSTYLE", Release::R12}, {"BLOCK_RECORD", Release::R13},
};

// Classes that objects of R13 and later need when the source had none for them.
struct ClassRow {
  std::string_view dxf_name, cpp_name;
  int proxy_flags;
  bool entity;
};
constexpr ClassRow kClasses[] = {
    {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 0, false},
    {"ACDBPLACEHOLDER", "AcDbPlaceHolder", 0, false},
    {"LAYOUT", "AcDbLayout", 0, false},
    {"DICTIONARYVAR", "AcDbDictionaryVar", 0, false},
    {"SORTENTSTABLE", "AcDbSortentsTable", 0, false},
    {"IMAGEDEF", "AcDbRasterImageDef", 0, false},
    {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", 1, false},
    {"RASTERVARIABLES", "AcDbRasterVariables", 0, false},
    {"IMAGE", "AcDbRasterImage", 127, true},
    {"WIPEOUT", "AcDbWipeout", 127, true},
    {"WIPEOUTVARIABLES", "AcDbWipeoutVariables", 0, false},
    {"LWPOLYLINE", "AcDbPolyline", 0, true},
    {"HATCH", "AcDbHatch", 0, true},
    {"XRECORD", "AcDbXrecord", 0, false},
};

bool IsPaperSpaceName(const std::string& n) {
  return n.size() >= 12 && model::EqualsNoCase(std::string_view(n).substr(0, 12), "*Paper_Space");
}

class Writer {
 public:
  Writer(const Database& db, Release target)
      : db_(db), target_(target), codec_(db.codepage, model::IsUtf8(target)) {}

  // With a sink, the output goes to it a chunk at a time and Run returns nothing; without,
  // Run returns the whole file.
  std::string Run(io::AtomicFile* sink = nullptr) {
    sink_ = sink;
    if (sink_) {
      out_.reserve(kChunkBytes + 4096);
    } else {
      out_.reserve(std::max<size_t>(db_.source_bytes + db_.source_bytes / 8, 1 << 16));
      io::AdviseHugePages(out_.data(), out_.capacity());
    }
    if (Objects()) CollectHandles();
    Header();
    if (Objects()) Classes();
    Tables();
    Blocks();
    Section("ENTITIES");
    for (const Object& e : db_.entities) Entity(e);
    EndSection();
    if (Objects()) {
      Section("OBJECTS");
      for (const Object& o : db_.objects)
        if (!LeftOut(o, false)) Record(o, false);
      EndSection();
    }
    Str(0, "EOF");
    if (sink_) {
      FlushChunk();
      return {};
    }
    return std::move(out_);
  }

 private:
  bool Objects() const { return target_ >= Release::R13; }

  void CollectHandles() {
    auto see = [this](const Object& o) {
      if (LeftOut(o, false) || LeftOut(o, true)) return;
      if (o.handle) handles_.insert(o.handle);
      max_handle_ = std::max(max_handle_, o.handle);
    };
    for (const auto& t : db_.tables) {
      see(t.head);
      for (const auto& e : t.entries) see(e);
    }
    for (const auto& b : db_.blocks) {
      see(b.begin);
      see(b.end);
      for (const auto& e : b.entities) see(e);
    }
    for (const auto& e : db_.entities) see(e);
    for (const auto& o : db_.objects) see(o);
    LeaveOutOrphans();
  }

  // An object whose owner is not written goes too (the extension dictionary of a record left
  // out, the entries of a dictionary left out), so that nothing written refers to a record
  // that is not.
  void LeaveOutOrphans() {
    for (bool changed = true; changed;) {
      changed = false;
      for (const Object& o : db_.objects) {
        if (o.owner == 0 || o.handle == 0 || handles_.count(o.owner) || !handles_.count(o.handle))
          continue;
        if (orphans_.insert(o.handle)) changed = true;
        handles_.erase(o.handle);
      }
    }
  }

  // Records of kinds newer than a release from R13 on, when the data are newer still: they are
  // left out while writing (older releases get a converted copy of the data instead).
  bool LeftOut(const Object& o, bool entity) const {
    if (o.kept) return true;  // a DWG record kept as data: no DXF form known
    if (!entity && o.handle != 0 && orphans_.count(o.handle)) return true;
    if (!entity)
      return model::ObjectLeftOut(o.type, db_.release, target_, model::SaveFormat::kDxf);
    if (target_ >= db_.release || target_ < Release::R13) return false;
    const KindSpec* k = model::FindKind(o.type);
    return k && k->entity && k->first > target_;
  }

 public:
  int dropped() const { return dropped_; }

 private:
  void Entity(const Object& e) {
    if (LeftOut(e, true)) {
      // Entities kept as data were counted when the drawing was read.
      if (!e.kept) ++dropped_;
      return;
    }
    Record(e, true);
  }

  // --- tag output -----------------------------------------------------------------------
  void FlushChunk() {
    sink_->Write(out_.data(), out_.size());
    out_.clear();
  }
  void Code(int code) {
    if (sink_ && out_.size() >= kChunkBytes) FlushChunk();
    // Right-aligned in three columns, as CAD programs write group codes.
    char buf[16];
    char* end = buf + sizeof buf;
    char* p = end;
    *--p = '\n';
    *--p = '\r';
    unsigned v = static_cast<unsigned>(code < 0 ? 0 : code);
    int digits = 0;
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
      ++digits;
    } while (v != 0);
    for (; digits < 3; ++digits) *--p = ' ';
    out_.append(p, static_cast<size_t>(end - p));
  }
  void Str(int code, std::string_view text) {
    Code(code);
    // A value is one line: control characters are written as ^ and a letter (^J for a line
    // break), and a caret itself as "^ ".
    bool plain = true;
    for (char c : text)
      if (static_cast<unsigned char>(c) < 0x20 || c == '^') plain = false;
    if (plain) {
      out_ += text;
    } else {
      for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
          out_ += '^';
          out_ += static_cast<char>(c + 64);
        } else if (c == '^') {
          out_ += "^ ";
        } else {
          out_ += c;
        }
      }
    }
    out_ += "\r\n";
  }
  void Text(int code, std::string_view utf8) {
    if (codec_utf8_ascii(utf8)) {
      Str(code, utf8);
    } else {
      Str(code, codec_.Encode(utf8));
    }
  }
  static bool codec_utf8_ascii(std::string_view s) {
    for (char c : s)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  }
  void Real(int code, double v) {
    Code(code);
    if (!std::isfinite(v)) v = 0;
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, p);
    // Integral values keep a decimal point, as readers of old releases expect a real.
    if (std::memchr(buf, '.', static_cast<size_t>(p - buf)) == nullptr &&
        std::memchr(buf, 'e', static_cast<size_t>(p - buf)) == nullptr)
      out_ += ".0";
    out_ += "\r\n";
  }
  void Int(int code, int64_t v) {
    Code(code);
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, p);
    out_ += "\r\n";
  }
  void Handle(int code, uint64_t h) { Str(code, model::FormatHandle(h)); }
  void Put(const Tag& t) {
    switch (model::ValueTypeOf(t.code)) {
      case ValueType::Real:
        Real(t.code, t.real);
        break;
      case ValueType::Int16:
        Int(t.code, static_cast<int16_t>(t.integer));
        break;
      case ValueType::Int32:
        Int(t.code, static_cast<int32_t>(t.integer));
        break;
      case ValueType::Int64:
        Int(t.code, t.integer);
        break;
      case ValueType::Bool:
        Int(t.code, t.integer != 0 ? 1 : 0);
        break;
      case ValueType::String:
        Text(t.code, t.text);
        break;
      case ValueType::Handle:
      case ValueType::Binary:
        Str(t.code, t.text);
        break;
    }
  }
  void Section(std::string_view name) {
    Str(0, "SECTION");
    Str(2, name);
  }
  void EndSection() { Str(0, "ENDSEC"); }

  // --- what the release holds ------------------------------------------------------------
  // Group codes that releases before R13 know at all.
  bool OldReleaseCode(int code) const {
    if (code >= 1000) return target_ >= Release::R12;  // extended data came with R11
    return (code >= 0 && code <= 79) || (code >= 140 && code <= 149) ||
           (code >= 170 && code <= 179) || (code >= 210 && code <= 239);
  }
  bool PointerToMissing(const Tag& t) const {
    ValueType vt = model::ValueTypeOf(t.code);
    if (vt != ValueType::Handle && t.code != 1005) return false;
    if (t.code == 105) return false;
    uint64_t h = model::ParseHandle(t.text);
    return h != 0 && !handles_.count(h);
  }
  bool Keep(const KindSpec* kind, std::string_view subclass, const Tag& t) const {
    if (!Objects()) {
      if (t.code == 100 || t.code == 102 || t.code == 101) return false;
      if (!OldReleaseCode(t.code)) return false;
    } else if (PointerToMissing(t)) {
      return false;
    }
    if (t.code >= 1000) return true;
    // The release of the data itself (or a later one) holds every field the data has.
    if (target_ >= db_.release) return true;
    // From R13 on, the kind descriptions the DWG reader and writer walk rule on the fields
    // they describe; the common entity fields and the rest follow the model's kind table.
    if (target_ >= Release::R13 && subclass != model::CommonEntityFields().marker)
      if (auto held = dwg::DescribedCodeHeld(record_type_, subclass, t.code, target_))
        return *held;
    return model::ReleaseHoldsField(kind, subclass, t.code, target_);
  }

  // --- records ---------------------------------------------------------------------------
  void Record(const Object& o, bool entity, const std::string& table = {}) {
    // A multileader's nested groups repeat codes whose release depends on the group: its
    // fields' structure says what an older release holds.
    if (target_ < db_.release && target_ >= Release::R13 && o.type == "MULTILEADER")
      if (auto older = dwg::MultiLeaderForRelease(o, target_)) return RecordAsIs(*older, entity, table);
    RecordAsIs(o, entity, table);
  }
  void RecordAsIs(const Object& o, bool entity, const std::string& table) {
    const KindSpec* kind = model::FindKind(o.type);
    record_type_ = o.type;
    Str(0, o.type);
    size_t end = o.tags.size();
    // Embedded objects (multi-line attributes) came with 2010.
    for (size_t i = 0; i < o.tags.size(); ++i) {
      if (o.tags[i].code == 101 && target_ < Release::R2010 && target_ < db_.release) {
        end = i;
        break;
      }
    }
    size_t xdata = std::min(o.XDataBegin(), end);
    std::string_view marker;
    if (!Objects()) {
      bool in_group = false;
      for (size_t i = 0; i < xdata; ++i) {
        const Tag& t = o.tags[i];
        if (t.code == 102) {
          in_group = !t.text.empty() && t.text[0] == '{';
          continue;
        }
        if (t.code == 100) marker = t.text;
        if (in_group) continue;
        if (Keep(kind, marker, t)) Put(t);
      }
      if (target_ >= Release::R12)
        for (size_t i = o.XDataBegin(); i < o.tags.size(); ++i) Put(o.tags[i]);
      return;
    }
    Handle(model::KindOf(o) == model::Kind::kDimStyle ? 105 : 5, o.handle);
    // Application groups ({ACAD_REACTORS, {ACAD_XDICTIONARY) precede the owner.
    size_t i = 0;
    if (o.HasSubclassMarkers()) {
      while (i < xdata && o.tags[i].code != 100) {
        const Tag& t = o.tags[i];
        // A group whose every value is left out (references to records not written) goes
        // whole: an empty group is no use to a reader.
        size_t close = i + 1;
        if (t.code == 102 && !t.text.empty() && t.text[0] == '{') {
          while (close < xdata && !(o.tags[close].code == 102 && o.tags[close].text == "}"))
            ++close;
          bool any = false;
          for (size_t k = i + 1; k < close && k < xdata; ++k) any = any || Keep(kind, marker, o.tags[k]);
          if (close < xdata && !any) {
            i = close + 1;
            continue;
          }
        }
        if (t.code == 102 || Keep(kind, marker, t)) Put(t);
        ++i;
      }
    }
    if (o.owner != 0 || !entity) Handle(330, o.owner);
    if (o.HasSubclassMarkers()) {
      const model::Kind record_kind = model::KindOf(o);
      bool dictionary = record_kind == model::Kind::kDictionary ||
                        record_kind == model::Kind::kDictionaryWithDefault;
      // Some writers give only the generic marker; readers need the kind's own one too.
      std::string_view missing = MissingKindMarker(o, kind, xdata);
      for (; i < xdata; ++i) {
        const Tag& t = o.tags[i];
        if (!missing.empty() && t.code != 100 && t.code != 102 &&
            (marker == "AcDbSymbolTableRecord" ||
             (marker == "AcDbEntity" && !model::IsCommonEntityCode(t.code)))) {
          Str(100, missing);
          marker = missing;
          missing = {};
        }
        if (t.code == 100) marker = t.text;
        // A dictionary entry whose object is left out loses its name too, and so does an
        // entry that names no object at all (handle 0: readers pair names and handles up
        // wrongly around it).
        if (dictionary && t.code == 3 && i + 1 < xdata &&
            (PointerToMissing(o.tags[i + 1]) ||
             (o.tags[i + 1].code >= 350 && o.tags[i + 1].code <= 369 &&
              model::ParseHandle(o.tags[i + 1].text) == 0))) {
          ++i;
          continue;
        }
        // A draw-order entry of an entity left out loses its sort handle too.
        if (record_kind == model::Kind::kSortEntsTable && t.code == 331 && PointerToMissing(t)) {
          if (i + 1 < xdata && o.tags[i + 1].code == 5) ++i;
          continue;
        }
        if (Keep(kind, marker, t)) Put(t);
      }
    } else {
      WithMarkers(o, kind, entity, table, xdata);
    }
    for (size_t k = o.XDataBegin(); k < o.tags.size(); ++k)
      if (Keep(kind, marker, o.tags[k])) Put(o.tags[k]);
  }

  // The first marker of the record's kind when the record has markers but not that one.
  static std::string_view MissingKindMarker(const Object& o, const KindSpec* kind, size_t end) {
    if (!kind || kind->subclasses.empty()) return {};
    std::string_view expected = SubclassMarker(o, *kind, 0);
    for (size_t i = 0; i < end; ++i) {
      if (o.tags[i].code != 100) continue;
      if (o.tags[i].text == expected) return {};
      for (const auto& s : kind->subclasses)
        if (o.tags[i].text == s.marker) return {};
    }
    return expected;
  }

  // Records read from releases before R13 get the subclass markers of their kind.
  void WithMarkers(const Object& o, const KindSpec* kind, bool entity, const std::string& table,
                   size_t xdata) {
    std::vector<bool> done(xdata, false);
    auto emit_codes = [&](const std::vector<model::FieldSpec>& fields, std::string_view marker) {
      for (size_t i = 0; i < xdata; ++i) {
        if (done[i]) continue;
        for (const auto& f : fields) {
          // Proxy graphics come only with markers; without them 92 and 310 are the kind's.
          if (&fields == &model::CommonEntityFields().fields &&
              (f.code == 92 || f.code == 160 || f.code == 310))
            continue;
          if (f.code == o.tags[i].code) {
            done[i] = true;
            if (Keep(kind, marker, o.tags[i])) Put(o.tags[i]);
            break;
          }
        }
      }
    };
    if (entity) {
      Str(100, "AcDbEntity");
      emit_codes(model::CommonEntityFields().fields, model::CommonEntityFields().marker);
    } else if (!table.empty()) {
      Str(100, "AcDbSymbolTableRecord");
    }
    if (kind) {
      for (size_t s = 0; s < kind->subclasses.size(); ++s) {
        std::string_view marker = SubclassMarker(o, *kind, s);
        if (marker.empty()) continue;
        Str(100, marker);
        emit_codes(kind->subclasses[s].fields, kind->subclasses[s].marker);
        for (const auto& f : kind->subclasses[s].fields) {
          if (!f.default_value.empty() && !o.Find(f.code) && target_ >= f.first)
            Str(f.code, f.default_value);
        }
      }
    }
    for (size_t i = 0; i < xdata; ++i)
      if (!done[i] && Keep(kind, {}, o.tags[i])) Put(o.tags[i]);
  }

  // Marker of subclass `s` of `kind` for this record; several kinds choose by their flags.
  static std::string_view SubclassMarker(const Object& o, const KindSpec& kind, size_t s) {
    std::string_view m = kind.subclasses[s].marker;
    const model::Kind k = model::KindOf(kind.type);
    if (k == model::Kind::kPolyline) {
      int64_t f = o.Int(70);
      if (f & 64) return "AcDbPolyFaceMesh";
      if (f & 16) return "AcDbPolygonMesh";
      if (f & 8) return "AcDb3dPolyline";
      return "AcDb2dPolyline";
    }
    if (k == model::Kind::kVertex && s == 1) {
      int64_t f = o.Int(70);
      if ((f & 128) && (f & 64)) return "AcDbPolyFaceMeshVertex";
      if (f & 128) return "AcDbFaceRecord";
      if (f & 64) return "AcDbPolygonMeshVertex";
      if (f & 32) return "AcDb3dPolylineVertex";
      return "AcDb2dVertex";
    }
    if (k == model::Kind::kDimension && s == 1) {
      using model::DimensionForm;
      switch (model::DimensionView::Of(o).form) {
        case DimensionForm::kAngular2Line: return "AcDb2LineAngularDimension";
        case DimensionForm::kDiameter: return "AcDbDiametricDimension";
        case DimensionForm::kRadius: return "AcDbRadialDimension";
        case DimensionForm::kAngular3Point: return "AcDb3PointAngularDimension";
        case DimensionForm::kOrdinate: return "AcDbOrdinateDimension";
        default: return "AcDbAlignedDimension";
      }
    }
    return m;
  }

  // --- sections --------------------------------------------------------------------------
  void Header() {
    Section("HEADER");
    Str(9, "$ACADVER");
    Str(1, model::AcadVer(target_));
    if (target_ >= Release::R13) {
      Str(9, "$ACADMAINTVER");
      const auto* v = db_.FindHeader("$ACADMAINTVER");
      Int(70, v && !v->values.empty() && db_.release == target_ ? v->values.front().AsInt() : 0);
    }
    if (target_ >= Release::R12) {
      Str(9, "$DWGCODEPAGE");
      Str(3, db_.codepage.empty() ? "ANSI_1252" : db_.codepage);
    }
    for (const auto& var : db_.header) {
      const std::string& n = var.name;
      if (n == "$ACADVER" || n == "$ACADMAINTVER" || n == "$DWGCODEPAGE" || n == "$HANDSEED" ||
          n == "$HANDLING")
        continue;
      if (!model::ReleaseHoldsHeaderVar(n, db_.release, target_)) continue;
      Str(9, n);
      for (const Tag& t : var.values) {
        if (!Objects() && model::ValueTypeOf(t.code) == ValueType::Handle) continue;
        if (Objects() && PointerToMissing(t)) continue;
        Put(t);
      }
    }
    if (Objects()) {
      Str(9, "$HANDSEED");
      Handle(5, max_handle_ + 1);
    }
    EndSection();
  }

  void Classes() {
    Section("CLASSES");
    std::unordered_set<std::string> have;
    std::unordered_set<std::string> used;
    for (const Object& o : db_.objects) used.insert(o.type);
    for (const Object& e : db_.entities) used.insert(e.type);
    for (const auto& b : db_.blocks)
      for (const Object& e : b.entities) used.insert(e.type);
    for (const Object& c : db_.classes) {
      Str(0, "CLASS");
      for (const Tag& t : c.tags) {
        if (t.code == 91 && target_ < Release::R2004) continue;
        Put(t);
      }
      have.insert(c.Text(1));
    }
    for (const ClassRow& row : kClasses) {
      std::string name(row.dxf_name);
      if (have.count(name) || !used.count(name)) continue;
      if ((name == "LWPOLYLINE" || name == "HATCH") && target_ >= Release::R2000) continue;
      Str(0, "CLASS");
      Str(1, row.dxf_name);
      Str(2, row.cpp_name);
      Str(3, "ObjectDBX Classes");
      Int(90, row.proxy_flags);
      if (target_ >= Release::R2004) Int(91, 0);
      Int(280, 0);
      Int(281, row.entity ? 1 : 0);
    }
    EndSection();
  }

  void Tables() {
    Section("TABLES");
    for (const TableRow& row : kTables) {
      if (target_ < row.first) continue;
      const model::Table* t = db_.FindTable(row.name);
      if (!t) continue;
      std::vector<const Object*> entries;
      for (const Object& e : t->entries) {
        if (e.kept) continue;
        if (!Objects() && row.name == "LTYPE") {
          const std::string_view n = model::EntryName(e);
          if (model::EqualsNoCase(n, "ByBlock") || model::EqualsNoCase(n, "ByLayer")) continue;
        }
        if (!Objects() && row.name == "VPORT" && !model::EqualsNoCase(model::EntryName(e), "*Active") &&
            target_ < Release::R12)
          continue;
        entries.push_back(&e);
      }
      Str(0, "TABLE");
      Str(2, row.name);
      if (Objects()) {
        Handle(5, t->head.handle);
        Handle(330, 0);
        Str(100, "AcDbSymbolTable");
      }
      Int(70, static_cast<int64_t>(entries.size()));
      for (const Object* e : entries) Record(*e, false, t->name);
      Str(0, "ENDTAB");
    }
    EndSection();
  }

  void Blocks() {
    Section("BLOCKS");
    for (const auto& b : db_.blocks) {
      std::string name = b.Name();
      if (!Objects() && (model::EqualsNoCase(name, "*Model_Space") || IsPaperSpaceName(name)))
        continue;  // releases before R13 keep both spaces in ENTITIES and have no layouts
      Record(b.begin, true);
      for (const Object& e : b.entities) Entity(e);
      Record(b.end, true);
    }
    EndSection();
  }

  const Database& db_;
  Release target_;
  TextCodec codec_;
  // Streamed output is handed on in chunks of this size (a buffer that stays in the cache,
  // instead of the whole file in memory).
  static constexpr size_t kChunkBytes = 1 << 20;
  io::AtomicFile* sink_ = nullptr;
  std::string out_;
  model::HandleSet handles_;
  model::HandleSet orphans_;
  uint64_t max_handle_ = 0;
  int dropped_ = 0;
  std::string_view record_type_;  // the type of the record being written
};

}  // namespace

namespace {

// Writes `source` as `release` through a Writer, converting a copy first when records newer
// than the release have an older form. With a sink the bytes go there and nothing is returned.
std::string Write(const Database& source, Release release, WriteReport* report,
                  io::AtomicFile* sink) {
  // From R13 on, records newer than the release are left out while writing; only kinds that
  // have an older form (tables, arc dimensions, helices) need a changed copy.
  bool convert = false;
  if (release < source.release) {
    auto has_older_form = [release](const std::vector<model::Object>& list) {
      for (const auto& e : list) {
        if (e.kept) continue;
        if (release < Release::R2018 && model::IsMultiLineAttribute(e)) return true;
        bool known =
            model::KindOf(e) == model::Kind::kAcadTable || model::IsNewerKindWithOlderForm(e.type);
        const KindSpec* k = known ? model::FindKind(e.type) : nullptr;
        if (k && k->first > release) return true;
      }
      return false;
    };
    convert = has_older_form(source.entities);
    for (const auto& b : source.blocks) convert = convert || has_older_form(b.entities);
  }
  if (release >= Release::R13 && !convert) {
    Writer w(source, release);
    std::string out = w.Run(sink);
    if (report) *report = WriteReport{w.dropped(), 0};
    return out;
  }
  Database db = source;
  model::DowngradeReport d = model::Downgrade(db, release);
  Writer w(db, release);
  std::string out = w.Run(sink);
  if (report) {
    report->dropped_entities = d.dropped + w.dropped();
    report->converted_entities = d.converted;
  }
  return out;
}

}  // namespace

std::string WriteDxf(const Database& source, Release release, WriteReport* report) {
  return Write(source, release, report, nullptr);
}

void SaveDxf(const Database& db, Release release, const std::string& path, WriteReport* report) {
  try {
    // Written as it is made: the file never has to fit in memory whole.
    io::AtomicFile file(path);
    Write(db, release, report, &file);
    file.Commit();
  } catch (const io::FileWriteError& e) {
    throw DxfError(e.what());
  }
}

}  // namespace vz::engine::dxf
