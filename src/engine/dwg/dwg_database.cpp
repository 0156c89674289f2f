#include "engine/dwg/dwg_database.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/dwg/data_store.h"
#include "engine/dwg/dwg_release.h"
#include "engine/dwg/header_reader.h"
#include "engine/dwg/object_decoders.h"
#include "engine/dwg/r12/file_header.h"
#include "engine/dwg/r12/r12_database.h"
#include "engine/io/huge_pages.h"
#include "engine/model/release.h"
#include "engine/model/structure.h"

namespace vz::engine::dwg {

using model::Object;
using model::Tag;

namespace {

// How often decoding a large drawing asks for huge pages on the memory its records take.
constexpr size_t kObjectsPerAdvice = 4096;

// Control object types and the tables they head.
const std::map<uint16_t, std::string>& ControlTables() {
  static const std::map<uint16_t, std::string> t = {
      {0x30, "BLOCK_RECORD"}, {0x32, "LAYER"}, {0x34, "STYLE"}, {0x38, "LTYPE"},   {0x3C, "VIEW"},
      {0x3E, "UCS"},          {0x40, "VPORT"}, {0x42, "APPID"}, {0x44, "DIMSTYLE"}};
  return t;
}

bool IsTableEntry(const std::string& type) {
  for (const auto& [code, name] : ControlTables())
    if (name == type) return true;
  return false;
}

// The viewport entity header table of R13 to R2000 files indexes the file's viewports: read
// and checked, then left to the writer, which builds its own (DXF has no such table).
constexpr uint16_t kViewportHeaderControl = 0x46;
bool IsFileIndex(const std::string& type) { return type == "VX_TABLE_RECORD"; }

std::string ObjectsSection(const DwgContainer& c) {
  return IsR13Family(c.release) ? "objects" : "AcDb:AcDbObjects";
}

class Builder {
 public:
  Builder(const DwgContainer& c, bool recover) : c_(c), recover_(recover) {}

  DwgReadResult Build() {
    DecodeAll();
    NumberProxyClasses();
    NumberUnnamedBlocks();
    ResolveNames();
    ResolveBookColours();
    DropDanglingReferences();
    const uint64_t max_handle = MaxHandle();
    BuildTables();
    // From here on records move into the database.
    BuildBlocksAndEntities();
    for (auto& d : decoded_)
      if (!d.entity && !IsTableEntry(d.object.type) && !IsFileIndex(d.object.type))
        result_.database.objects.push_back(std::move(d.object));
    Header(max_handle);
    model::CompleteStructure(result_.database);
    return std::move(result_);
  }

 private:
  void DecodeAll() {
    decoded_.reserve(c_.objects.size());
    index_.reserve(c_.objects.size());
    for (const ObjectRecord& rec : c_.objects) {
      if (decoded_.size() % kObjectsPerAdvice == 0) io::AdviseHugePages();
      if (auto t = ControlTables().find(rec.type); t != ControlTables().end()) {
        controls_[t->second] = rec.handle;
        if (rec.type == 0x30) ReadBlockControl(rec);
        continue;
      }
      if (rec.type == kViewportHeaderControl) continue;
      std::string type = TypeName(c_, rec.type);
      if (type.empty()) {  // a type number that no class names: nothing to keep it as
        ++result_.undecoded;
        continue;
      }
      DecodedObject d;
      std::string error;
      bool decoded = IsDecodedKind(type) && DecodeObject(c_, rec, type, d, &error);
      // Kinds and forms not decoded are kept as data; a record whose data do not decode is
      // damage.
      if (!decoded && (!IsDecodedKind(type) || d.unsupported)) {
        // Records of classes go on as proxies; other kinds are kept as data.
        if (CarriedAsProxy(type, rec.type)) {
          decoded = DecodeAsProxy(c_, rec, type, d, &error);
          if (decoded) ++result_.proxies;
        } else {
          decoded = KeepAsData(c_, rec, type, d, &error);
          if (decoded) ++result_.kept;
        }
      }
      if (!decoded) {
        if (!recover_)
          throw DwgError(c_.file_name, ObjectsSection(c_), rec.offset,
                         "object " + model::FormatHandle(rec.handle) + " (" + type + "): " + error);
        ++result_.damaged;
        continue;
      }
      // A multiple insert is, for DXF and the rest of the model, an INSERT with column and
      // row counts.
      if (d.object.type == "MINSERT") d.object.type = "INSERT";
      d.object.tags.shrink_to_fit();  // a record keeps only the room its tags take
      index_[d.object.handle] = decoded_.size();
      decoded_.push_back(std::move(d));
    }
  }

  // The classes proxies stand for go to the database's class list, by name (so that the same
  // drawing numbers them alike whatever order its file lists classes in); their 91 becomes the
  // number of that list (500 for its first entry), as DXF numbers classes.
  void NumberProxyClasses() {
    std::map<std::string, std::pair<const DwgClass*, std::vector<model::Tag*>>> uses;
    for (auto& d : decoded_) {
      if (d.object.type != "ACAD_PROXY_ENTITY" && d.object.type != "ACAD_PROXY_OBJECT") continue;
      for (model::Tag& t : d.object.tags)
        if (t.code == 91) {
          // A class the list does not hold: the number stays as the file gives it.
          const DwgClass* c = t.integer >= 500 && t.integer <= 0xFFFF
                                  ? c_.FindClass(static_cast<uint16_t>(t.integer))
                                  : nullptr;
          if (c) {
            auto& use = uses[c->dxf_name];
            use.first = c;
            use.second.push_back(&t);
          }
          break;
        }
    }
    auto& classes = result_.database.classes;
    for (auto& [name, use] : uses) {
      const DwgClass* c = use.first;
      Object k;
      k.type = "CLASS";
      k.tags = {Tag::Text(1, c->dxf_name), Tag::Text(2, c->cpp_class_name),
                Tag::Text(3, c->app_name), Tag::Int(90, c->proxy_flags),
                Tag::Int(91, static_cast<int64_t>(use.second.size())), Tag::Int(280, 1),
                Tag::Int(281, c->item_class_id == 0x1F2 ? 1 : 0)};
      for (model::Tag* t : use.second) t->integer = 500 + static_cast<int64_t>(classes.size());
      classes.push_back(std::move(k));
    }
  }

  DecodedObject* Find(uint64_t h) {
    auto it = index_.find(h);
    return it == index_.end() ? nullptr : &decoded_[it->second];
  }

  void ResolveNames() {
    std::unordered_map<uint64_t, std::string>& names = names_;
    for (auto& d : decoded_)
      if (IsTableEntry(d.object.type)) names[d.object.handle] = d.object.Text(2);
    for (auto& d : decoded_) {
      for (auto [at, h] : d.name_refs) {
        Tag& t = d.object.tags[at];
        auto n = names.find(h);
        if (n != names.end())
          t.text = n->second;
        else if (t.code == 8)
          t.text = "0";
        else if (t.code == 7)
          t.text = "Standard";
        else if (t.code == 1001)
          t.text = "ACAD";
      }
      // A reference to nothing is left out (linetype by the layer).
      auto& tags = d.object.tags;
      tags.erase(std::remove_if(tags.begin(), tags.end(),
                                [](const Tag& t) { return t.code == 6 && t.text.empty(); }),
                 tags.end());
    }
  }

  // An entity's colour-book colour takes its RGB and name from its DBCOLOR; without one
  // (left out or damaged) the entity keeps its index colour.
  void ResolveBookColours() {
    for (auto& d : decoded_) {
      const auto [at, h] = d.book_colour_ref;
      if (h == 0) continue;
      auto& tags = d.object.tags;
      const DecodedObject* colour = Find(h);
      const Tag* rgb = colour && colour->object.type == "DBCOLOR" ? colour->object.Find(420) : nullptr;
      const Tag* name = rgb ? colour->object.Find(430) : nullptr;
      if (rgb) tags[at].integer = rgb->AsInt();
      if (name) tags[at + 1].text = name->text;
      if (!name) tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(at + 1));
      if (!rgb) tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }

  void BuildTables() {
    auto& db = result_.database;
    for (const auto& [code, name] : ControlTables()) {
      model::Table table;
      table.name = name;
      table.head.type = "TABLE";
      table.head.handle = controls_.count(name) ? controls_[name] : 0;
      table.head.tags.push_back(Tag::Text(100, "AcDbSymbolTable"));
      for (auto& d : decoded_)
        if (d.object.type == name) table.entries.push_back(WithoutReferencedFlag(d.object));
      table.head.tags.push_back(Tag::Int(70, static_cast<int64_t>(table.entries.size())));
      if (table.head.handle == 0 && table.entries.empty()) continue;
      db.tables.push_back(std::move(table));
    }
  }

  // DWG records keep a "referenced" bit that the reader gives as flag 64; DXF files of the
  // same drawings carry 0 there (the flag is for the CAD program's own use), so it is cleared.
  static model::Object WithoutReferencedFlag(model::Object record) {
    if (record.type == "BLOCK_RECORD") return record;  // its 70 is the insertion units
    for (Tag& t : record.tags) {
      if (t.code == 70) {
        t.integer &= ~int64_t{64};
        break;
      }
    }
    return record;
  }

  // The entities a block record or an entity owns, in file order of ownership.
  std::vector<uint64_t> Owned(const DecodedObject& owner) {
    std::vector<uint64_t> out = owner.owned;
    if (out.empty() && owner.first_entity) {
      // R13-R2000 chain: first to last through the next links (bounded by the object count).
      uint64_t h = owner.first_entity;
      for (size_t n = 0; h && n <= decoded_.size() + 1; ++n) {
        out.push_back(h);
        if (h == owner.last_entity) break;
        const DecodedObject* e = Find(h);
        if (!e) break;
        // Without stored links the next entity is the one with the next handle.
        h = e->common.no_links ? h + 1 : e->common.next_entity;
      }
    }
    return out;
  }

  void BuildBlocksAndEntities() {
    auto& db = result_.database;
    // Children of every owner, as the entities' own owner fields say.
    std::unordered_map<uint64_t, std::vector<uint64_t>> children;
    auto [model_space, paper_space] = Spaces();
    for (auto& d : decoded_) {
      if (!d.entity || d.object.type == "BLOCK" || d.object.type == "ENDBLK") continue;
      if (d.common.entity_mode == 2) d.object.owner = model_space;
      if (d.common.entity_mode == 1) d.object.owner = paper_space;
      children[d.object.owner].push_back(d.object.handle);
    }
    std::unordered_map<uint64_t, bool> placed;
    auto emit = [&](auto& self, uint64_t h, std::vector<Object>& into, bool paper) -> void {
      DecodedObject* e = Find(h);
      if (!e || placed[h]) return;
      placed[h] = true;
      if (paper && !e->object.Find(67)) {
        auto& tags = e->object.tags;
        auto at =
            std::find_if(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 100; });
        tags.insert(at == tags.end() ? tags.end() : at + 1, Tag::Int(67, 1));
      }
      into.push_back(std::move(e->object));  // placed once: nothing reads it after this
      auto kids = children[h];
      std::stable_sort(kids.begin(), kids.end(), [&](uint64_t a, uint64_t b) {
        auto last = [&](uint64_t x) {
          auto* k = Find(x);
          return k && k->object.type == "SEQEND";
        };
        return !last(a) && last(b);
      });
      for (uint64_t k : kids) self(self, k, into, paper);
    };
    for (auto& rec : decoded_) {
      if (rec.object.type != "BLOCK_RECORD") continue;
      uint64_t rh = rec.object.handle;
      bool is_model = rh == model_space, is_paper = rh == paper_space;
      model::Block block;
      if (DecodedObject* b = Find(rec.block_begin))
        block.begin = b->object;
      else
        block.begin.type = "BLOCK";
      if (DecodedObject* e = Find(rec.block_end))
        block.end = e->object;
      else
        block.end.type = "ENDBLK";
      block.begin.owner = block.end.owner = rh;
      std::string name = rec.object.Text(2);
      // The block's name, flags and base point (held by the record) go before extended data.
      auto& tags = block.begin.tags;
      std::vector<Tag> xdata(tags.begin() + static_cast<std::ptrdiff_t>(block.begin.XDataBegin()),
                             tags.end());
      tags.resize(block.begin.XDataBegin());
      tags.erase(std::remove_if(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 2; }),
                 tags.end());
      if (tags.empty() || tags.back().text != "AcDbBlockBegin")
        tags.push_back(Tag::Text(100, "AcDbBlockBegin"));
      tags.push_back(Tag::Text(2, name));
      tags.push_back(Tag::Int(70, rec.block_flags));
      tags.push_back(Tag::Real(10, rec.base.x));
      tags.push_back(Tag::Real(20, rec.base.y));
      tags.push_back(Tag::Real(30, rec.base.z));
      tags.push_back(Tag::Text(3, name));
      tags.push_back(Tag::Text(1, rec.xref_path));
      tags.insert(tags.end(), xdata.begin(), xdata.end());
      std::vector<uint64_t> order = Owned(rec);
      // Entities that name this record as owner but are missing from its list come after.
      std::unordered_set<uint64_t> listed(order.begin(), order.end());
      for (uint64_t h : children[rh])
        if (listed.insert(h).second) order.push_back(h);
      std::vector<Object>& into = (is_model || is_paper) ? db.entities : block.entities;
      for (uint64_t h : order) emit(emit, h, into, is_paper);
      db.blocks.push_back(std::move(block));
    }
    for (auto& d : decoded_)
      if (d.entity && d.object.type != "BLOCK" && d.object.type != "ENDBLK" &&
          !placed[d.object.handle])
        ++result_.damaged;  // an entity no block holds
  }

  // The file names every further paper space "*Paper_Space" and every anonymous block by its
  // kind only ("*U", "*D"); drawings need unique names, numbered as the DXF form numbers them.
  void NumberUnnamedBlocks() {
    uint64_t paper_space = Spaces().second;
    std::map<std::string, int> next;
    auto rename = [&](DecodedObject& rec, const std::string& name) {
      rec.object.Set(Tag::Text(2, name));
      if (DecodedObject* b = Find(rec.block_begin)) b->object.Set(Tag::Text(2, name));
    };
    for (auto& d : decoded_) {
      if (d.object.type != "BLOCK_RECORD") continue;
      std::string n = d.object.Text(2);
      if (model::EqualsNoCase(n, "*Paper_Space") && d.object.handle != paper_space)
        rename(d, "*Paper_Space" + std::to_string(next["*Paper_Space"]++));
      else if (n.size() == 2 && n[0] == '*')
        rename(d, n + std::to_string(next[n]++));
    }
  }

  // References to objects that are not kept (kinds not decoded, damaged, or absent from the
  // file) are dropped, so that handles given to new records can never be taken for them.
  void DropDanglingReferences() {
    auto kept = [&](uint64_t h) {
      if (h == 0 || index_.count(h)) return true;
      for (const auto& [name, control] : controls_)
        if (control == h) return true;
      return false;
    };
    for (auto& d : decoded_) {
      auto& tags = d.object.tags;
      size_t end = d.object.XDataBegin();
      std::vector<Tag> out;
      for (size_t i = 0; i < tags.size(); ++i) {
        const Tag& t = tags[i];
        bool handle = i < end && t.code >= 320 && t.code <= 369;
        if (handle && !kept(model::ParseHandle(t.text))) {
          // A dictionary entry goes with its name, a draw-order entry with its sort handle.
          if (d.object.type == "DICTIONARY" && !out.empty() && out.back().code == 3) out.pop_back();
          if (d.object.type == "SORTENTSTABLE" && t.code == 331 && i + 1 < end &&
              tags[i + 1].code == 5)
            ++i;
          continue;
        }
        if (i < end && (t.code == 390 || t.code == 347) && !kept(model::ParseHandle(t.text)))
          continue;
        out.push_back(t);
      }
      // Application groups left empty go too.
      std::vector<Tag> clean;
      for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].code == 102 && !out[i].text.empty() && out[i].text[0] == '{' &&
            i + 1 < out.size() && out[i + 1].code == 102 && out[i + 1].text == "}") {
          ++i;
          continue;
        }
        clean.push_back(out[i]);
      }
      // Name references were indexed into the old tags; they are resolved already.
      tags = std::move(clean);
    }
  }

  // Model and paper space records: as the block control names them, else by name.
  std::pair<uint64_t, uint64_t> Spaces() {
    auto [model_space, paper_space] = space_handles_;
    for (auto& d : decoded_) {
      if (d.object.type != "BLOCK_RECORD") continue;
      std::string n = d.object.Text(2);
      if (!model_space && model::EqualsNoCase(n, "*Model_Space")) model_space = d.object.handle;
      if (!paper_space && model::EqualsNoCase(n, "*Paper_Space")) paper_space = d.object.handle;
    }
    return {model_space, paper_space};
  }

  // *MODEL_SPACE and *PAPER_SPACE come last in the block control object's handles.
  void ReadBlockControl(const ObjectRecord& rec) {
    ObjectReader r(c_, rec);
    CommonData c;
    r.ReadCommonObject(c);
    int n = r.data().BL();
    if (!r.ok() || n < 0 || static_cast<uint64_t>(n) > r.data().bytes().size()) return;
    for (int i = 0; i < n && r.ok(); ++i) r.Handle();
    uint64_t model_space = r.Handle(), paper_space = r.Handle();
    if (r.ok()) space_handles_ = {model_space, paper_space};
  }

  // The largest handle in the file or referred to by a kept record: new records go above.
  uint64_t MaxHandle() const {
    uint64_t max = 0;
    for (const auto& r : c_.objects) max = std::max(max, r.handle);
    for (const auto& d : decoded_)
      for (const Tag& t : d.object.tags)
        if (t.type() == model::ValueType::Handle) max = std::max(max, model::ParseHandle(t.text));
    return max;
  }

  void Header(uint64_t max_handle) {
    auto& db = result_.database;
    auto release = model::ReleaseFromAcadVer(c_.version);
    db.release = release.value_or(model::Release::R2018);
    ReadHeaderVariables(c_, names_, db);
    db.SetHeader("$ACADVER", {Tag::Text(1, c_.version)});
    db.SetHeader("$HANDSEED", {Tag::Handle(5, max_handle + 1)});
    db.next_handle = max_handle + 1;
  }

  const DwgContainer& c_;
  bool recover_;
  DwgReadResult result_;
  std::vector<DecodedObject> decoded_;
  std::unordered_map<uint64_t, size_t> index_;
  std::map<std::string, uint64_t> controls_;
  std::pair<uint64_t, uint64_t> space_handles_;
  std::unordered_map<uint64_t, std::string> names_;
};

}  // namespace

DwgReadResult BuildDatabase(const DwgContainer& container, bool recover) {
  DwgReadResult r = Builder(container, recover).Build();
  if (!container.data_store.empty())
    r.database.modeler_data = ReadDataStore(container.data_store).modeler_data;
  return r;
}

DwgReadResult ReadDwgDatabase(std::span<const uint8_t> bytes, const std::string& name,
                              bool recover) {
  if (r12::IsReadRelease(DetectRelease(bytes).version))
    return r12::ReadR12Database(bytes, name, recover);
  DwgContainer c = ReadDwgContainer(bytes, name, recover);
  DwgReadResult r = BuildDatabase(c, recover);
  r.damaged += c.damaged_objects;
  return r;
}

bool LooksLikeDwg(std::span<const uint8_t> bytes) {
  return DetectRelease(bytes).release.has_value();
}

}  // namespace vz::engine::dwg
