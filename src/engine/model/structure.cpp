/*
 * Fills in a database read from a file with the structure a drawing needs. CompleteStructure gives
 * every record a handle, adds the standard tables and entries, repairs layer names, makes sure
 * model and paper space blocks have block records, sets owners, puts a root dictionary first in
 * OBJECTS with its group, mline style and layout dictionaries, and links each space's block record
 * and its layout both ways. The passes run in that order because later ones use what earlier ones
 * made: owners need the records' handles, layouts need the block records. NewDatabase builds an
 * empty R2018 drawing through the same passes, and LayoutsInTabOrder lists the layouts with Model
 * first.
 */
#include "engine/model/structure.h"

#include "engine/model/dimstyle_defaults.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/model/kind_id.h"
#include "engine/model/views/layout_views.h"
#include "engine/model/views/placed_views.h"
#include "engine/model/views/table_entry_views.h"

namespace vz::engine::model {
namespace {

// Tables not in this list rank 9, after all of these, and the stable sort keeps their order among
// themselves.
constexpr std::array<std::string_view, 9> kTableOrder = {
    "VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"};

// Only ASCII letters change; the result is the key for every case-insensitive name set and map
// here.
std::string UpperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A handle read from the file stays; only records without one get a new one.
void GiveHandle(Database& db, Object& o) {
  if (o.handle == 0) o.handle = db.NewHandle();
}

// The entry always gets a fresh handle; its owner is set later, in CompleteStructure.
Object MakeEntry(Database& db, std::string_view type, std::vector<Tag> tags) {
  Object o;
  o.type = std::string(type);
  o.handle = db.NewHandle();
  o.tags = std::move(tags);
  return o;
}

// An entry already present by that name keeps its own tags; `tags` only fill a missing one.
void EnsureEntry(Database& db, Table& table, std::string_view name, std::vector<Tag> tags) {
  if (table.Find(name)) return;
  table.entries.push_back(MakeEntry(db, table.name, std::move(tags)));
}

// The reference points into db.tables, so a later push_back may move it; callers look tables up
// again by name.
Table& EnsureTable(Database& db, std::string_view name) {
  if (Table* t = db.FindTable(name)) return *t;
  Table t;
  t.name = std::string(name);
  t.head.type = "TABLE";
  t.head.handle = db.NewHandle();
  db.tables.push_back(std::move(t));
  return db.tables.back();
}

void SortTables(Database& db) {
  auto rank = [](const Table& t) {
    auto it = std::find(kTableOrder.begin(), kTableOrder.end(), t.name);
    return static_cast<int>(it - kTableOrder.begin());
  };
  std::stable_sort(db.tables.begin(), db.tables.end(),
                   [&](const Table& a, const Table& b) { return rank(a) < rank(b); });
}

// Model space blocks carry no 67 tag; paper space blocks start with 67 = 1.
Block& AddBlock(Database& db, std::string_view name, bool paper) {
  Block b;
  b.begin.type = "BLOCK";
  b.begin.handle = db.NewHandle();
  b.begin.tags = {Tag::Int(67, paper ? 1 : 0), Tag::Text(8, "0"), Tag::Text(2, std::string(name)),
                  Tag::Int(70, 0), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(30, 0),
                  Tag::Text(3, std::string(name)), Tag::Text(1, "")};
  // Drops the leading 67 tag for model space.
  if (!paper) b.begin.tags.erase(b.begin.tags.begin());
  b.end.type = "ENDBLK";
  b.end.handle = db.NewHandle();
  b.end.tags = {Tag::Text(8, "0")};
  db.blocks.push_back(std::move(b));
  return db.blocks.back();
}

Block& EnsureBlock(Database& db, std::string_view name, bool paper) {
  if (Block* b = db.FindBlock(name)) return *b;
  return AddBlock(db, name, paper);
}

// Dictionary entries: (name, handle) pairs of codes 3 and 350/360.
std::vector<std::pair<std::string, uint64_t>> DictEntries(const Object& dict) {
  // A 3 tag waits for the next 350 or 360; a handle with no pending name is skipped, and the name
  // is cleared after each pair.
  std::vector<std::pair<std::string, uint64_t>> out;
  std::string name;
  for (const Tag& t : dict.tags) {
    if (t.code == 3) name = t.text;
    if ((t.code == 350 || t.code == 360) && !name.empty()) {
      out.emplace_back(name, ParseHandle(t.text));
      name.clear();
    }
  }
  return out;
}

// The first entry with the key wins; 0 means absent.
uint64_t DictLookup(const Object& dict, std::string_view key) {
  for (auto& [n, h] : DictEntries(dict))
    if (n == key) return h;
  return 0;
}

Object NewDictionary(Database& db, uint64_t owner) {
  Object d;
  d.type = "DICTIONARY";
  d.handle = db.NewHandle();
  d.owner = owner;
  d.tags = {Tag::Text(100, "AcDbDictionary"), Tag::Int(281, 1)};
  return d;
}

// Entries go before any extended data. insert returns the new 3 tag, so the handle lands right
// after it: tags 100, 281 become 100, 281, 3, 350.
void AddDictEntry(Object& dict, const std::string& name, uint64_t handle) {
  auto at = dict.tags.begin() + static_cast<std::ptrdiff_t>(dict.XDataBegin());
  at = dict.tags.insert(at, Tag::Text(3, name));
  dict.tags.insert(at + 1, Tag::Handle(350, handle));
}

// The object of `handle` in the OBJECTS list (index), or -1.
long IndexOf(const Database& db, uint64_t handle) {
  // Handle 0 never matches, so a missing dictionary entry gives -1 without a scan.
  if (handle == 0) return -1;
  for (size_t i = 0; i < db.objects.size(); ++i)
    if (db.objects[i].handle == handle) return static_cast<long>(i);
  return -1;
}

// A key whose handle names an existing object is reused; otherwise a new dictionary owned by the
// root is added and named under the key. The root is passed by index because push_back may move
// the objects.
uint64_t EnsureSubDictionary(Database& db, size_t root_index, const std::string& key) {
  uint64_t h = DictLookup(db.objects[root_index], key);
  if (IndexOf(db, h) >= 0) return h;
  Object d = NewDictionary(db, db.objects[root_index].handle);
  h = d.handle;
  AddDictEntry(db.objects[root_index], key, h);
  db.objects.push_back(std::move(d));
  return h;
}

// DXF files give the root dictionary first; DWG files give objects in handle order, where the
// root (the ownerless dictionary naming the layouts and groups) may come anywhere.
void MoveRootDictionaryFirst(Database& db) {
  // A first ownerless dictionary is taken as the root as it stands.
  if (!db.objects.empty() && KindOf(db.objects.front()) == Kind::kDictionary &&
      db.objects.front().owner == 0)
    return;
  // The first ownerless dictionary naming ACAD_LAYOUT or ACAD_GROUP is chosen; without one, the
  // first ownerless dictionary of any content.
  long best = -1;
  for (size_t i = 0; i < db.objects.size(); ++i) {
    const Object& o = db.objects[i];
    if (KindOf(o) != Kind::kDictionary || o.owner != 0) continue;
    if (DictLookup(o, "ACAD_LAYOUT") != 0 || DictLookup(o, "ACAD_GROUP") != 0) {
      best = static_cast<long>(i);
      break;
    }
    if (best < 0) best = static_cast<long>(i);
  }
  // -1 means none was found, 0 that it is already first.
  if (best <= 0) return;
  Object root = std::move(db.objects[static_cast<size_t>(best)]);
  db.objects.erase(db.objects.begin() + best);
  db.objects.insert(db.objects.begin(), std::move(root));
}

// A layout names its block record with 330 inside its AcDbLayout part.
void LinkLayoutToRecord(Object& layout, uint64_t record) {
  // Only tags before extended data are searched. A 330 inside the AcDbLayout part is overwritten;
  // otherwise one is inserted at the end of that part, before the next marker. With no AcDbLayout
  // marker at all, the marker and the 330 are added just before extended data.
  size_t end = layout.XDataBegin();
  bool inside = false;
  size_t insert_at = end;
  for (size_t i = 0; i < end; ++i) {
    Tag& t = layout.tags[i];
    if (t.code == 100) {
      if (inside) {
        insert_at = i;
        break;
      }
      inside = t.text == "AcDbLayout";
      continue;
    }
    if (inside && t.code == 330) {
      t = Tag::Handle(330, record);
      return;
    }
  }
  // This holds just when no AcDbLayout marker was met, since insert_at moves only once inside that
  // part.
  if (!inside && insert_at == end) {
    layout.tags.insert(layout.tags.begin() + static_cast<std::ptrdiff_t>(end),
                       Tag::Text(100, "AcDbLayout"));
    ++insert_at;
  }
  layout.tags.insert(layout.tags.begin() + static_cast<std::ptrdiff_t>(insert_at),
                     Tag::Handle(330, record));
}

// Characters no release accepts in a layer name.
bool BadNameChar(char c) {
  // Control characters below 0x20 and the listed punctuation.
  return static_cast<unsigned char>(c) < 0x20 || std::string_view("<>/\\\":;?*|=`").find(c) !=
                                                     std::string_view::npos;
}

// A layer name that needs no repair: besides the characters every name may hold, a record
// that depends on an external reference is named "reference|layer", and names of layers the
// CAD program makes for itself start with "*" (as "*ADSK_SYSTEM_LIGHTS").
bool ValidLayerName(std::string_view name, int64_t flags) {
  // "XREF|WALLS" passes with flag 16 set, while "|WALLS" or "WALLS|" fail; "*" passes only as the
  // first of two or more characters.
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (!BadNameChar(c)) continue;
    if (c == '|' && (flags & 16) != 0 && i > 0 && i + 1 < name.size()) continue;
    if (c == '*' && i == 0 && name.size() > 1) continue;
    return false;
  }
  return true;
}

// Layers whose names hold characters no release accepts (text lost to a wrong code page,
// mostly) are renamed, and every reference follows.
void RepairLayerNames(Database& db) {
  Table* layers = db.FindTable("LAYER");
  if (!layers) return;
  std::vector<std::pair<std::string, std::string>> renamed;
  std::unordered_set<std::string> names;
  // Every existing name, in upper case, so a new name never collides with another layer regardless
  // of case.
  for (const Object& e : layers->entries) names.insert(UpperCase(std::string(EntryName(e))));
  for (Object& e : layers->entries) {
    const auto layer = LayerView::Of(e);
    std::string name(layer.name);
    if (ValidLayerName(name, layer.flags)) continue;
    std::string fixed = name;
    for (char& c : fixed)
      if (BadNameChar(c)) c = '_';
    std::string unique = fixed;
    // "A<B" becomes "A_B"; if "a_b" is taken it becomes "A_B_2", then "A_B_3" and so on.
    for (int n = 2; names.count(UpperCase(unique)); ++n) unique = fixed + "_" + std::to_string(n);
    names.insert(UpperCase(unique));
    e.Set(Tag::Text(2, unique));
    renamed.emplace_back(name, unique);
  }
  if (renamed.empty()) return;
  // References change only in code 8 tags of block and entity records and in $CLAYER.
  std::unordered_map<std::string, std::string> to_name(renamed.begin(), renamed.end());
  auto fix = [&](Object& o) {
    for (Tag& t : o.tags) {
      if (t.code != 8) continue;
      if (auto it = to_name.find(t.text); it != to_name.end()) t.text = it->second;
    }
  };
  for (auto& b : db.blocks) {
    fix(b.begin);
    fix(b.end);
    for (auto& e : b.entities) fix(e);
  }
  for (auto& e : db.entities) fix(e);
  if (HeaderVariable* v = db.FindHeader("$CLAYER"))
    for (Tag& t : v->values)
      if (auto it = to_name.find(t.text); it != to_name.end()) t.text = it->second;
}

// The Standard dimension style a drawing lacks: the defaults, but where the header's current
// style is this one (or none is named), the header's values of the variables, which are the
// current style's.
std::vector<Tag> AddedDimStyleTags(const Database& db) {
  // The defaults come first; they are kept unchanged when $DIMSTYLE names some other style.
  std::vector<Tag> tags = DefaultDimStyleTags("Standard", db.release);
  const HeaderVariable* current = db.FindHeader("$DIMSTYLE");
  if (current && !current->values.empty() && !EqualsNoCase(current->values.front().text, "Standard"))
    return tags;
  for (const DimVariable& v : DimVariables()) {
    const HeaderVariable* h = db.FindHeader(v.header);
    if (!h || h->values.empty()) continue;
    // Every tag with the variable's code takes the header's first value, with all three of its
    // value fields copied.
    for (Tag& t : tags)
      if (t.code == v.code) {
        const Tag& value = h->values.front();
        t.real = value.real, t.integer = value.integer, t.text = value.text;
      }
  }
  return tags;
}

}  // namespace

// A full layout record: plot settings part, then the AcDbLayout part naming `name`, its tab order
// and its block record last. Model uses 1712 in the first 70 and other layouts 688; the 14/24/34
// and 15/25/35 extents start as an inverted box, minimum at 1e20 and maximum at -1e20.
std::vector<Tag> DefaultLayoutTags(const std::string& name, int tab_order,
                                   uint64_t block_record) {
  bool model = name == "Model";
  std::vector<Tag> t = {
      Tag::Text(100, "AcDbPlotSettings"), Tag::Text(1, ""),
      Tag::Text(2, "none_device"),       Tag::Text(4, ""),
      Tag::Text(6, ""),                  Tag::Real(40, 0),
      Tag::Real(41, 0),                  Tag::Real(42, 0),
      Tag::Real(43, 0),                  Tag::Real(44, 0),
      Tag::Real(45, 0),                  Tag::Real(46, 0),
      Tag::Real(47, 0),                  Tag::Real(48, 0),
      Tag::Real(49, 0),                  Tag::Real(140, 0),
      Tag::Real(141, 0),                 Tag::Real(142, 1),
      Tag::Real(143, 1),                 Tag::Int(70, model ? 1712 : 688),
      Tag::Int(72, 0),                   Tag::Int(73, 0),
      Tag::Int(74, 5),                   Tag::Text(7, ""),
      Tag::Int(75, 16),                  Tag::Real(147, 1),
      Tag::Real(148, 0),                 Tag::Real(149, 0),
      Tag::Text(100, "AcDbLayout"),      Tag::Text(1, name),
      Tag::Int(70, 1),                   Tag::Int(71, tab_order),
      Tag::Real(10, 0),                  Tag::Real(20, 0),
      Tag::Real(11, 12),                 Tag::Real(21, 9),
      Tag::Real(12, 0),                  Tag::Real(22, 0),
      Tag::Real(32, 0),                  Tag::Real(14, 1e20),
      Tag::Real(24, 1e20),               Tag::Real(34, 1e20),
      Tag::Real(15, -1e20),              Tag::Real(25, -1e20),
      Tag::Real(35, -1e20),              Tag::Real(146, 0),
      Tag::Real(13, 0),                  Tag::Real(23, 0),
      Tag::Real(33, 0),                  Tag::Real(16, 1),
      Tag::Real(26, 0),                  Tag::Real(36, 0),
      Tag::Real(17, 0),                  Tag::Real(27, 1),
      Tag::Real(37, 0),                  Tag::Int(76, 0),
      Tag::Handle(330, block_record)};
  return t;
}

void CompleteStructure(Database& db) {
  db.next_handle = 0;
  // Every record gets a handle.
  for (auto& t : db.tables) {
    // A table head read without a type still gets "TABLE".
    if (t.head.type.empty()) t.head.type = "TABLE";
    GiveHandle(db, t.head);
    for (auto& e : t.entries) GiveHandle(db, e);
  }
  for (auto& b : db.blocks) {
    GiveHandle(db, b.begin);
    GiveHandle(db, b.end);
    for (auto& e : b.entities) GiveHandle(db, e);
  }
  for (auto& e : db.entities) GiveHandle(db, e);
  for (auto& o : db.objects) GiveHandle(db, o);

  // Tables and their standard entries.
  for (std::string_view name : kTableOrder) EnsureTable(db, name);
  // Sorting after EnsureTable moves any tables just appended into the kTableOrder places.
  SortTables(db);
  // The three standard line types; later entries such as layer "0" name "Continuous".
  EnsureEntry(db, *db.FindTable("LTYPE"), "ByBlock",
              {Tag::Text(2, "ByBlock"), Tag::Int(70, 0), Tag::Text(3, ""), Tag::Int(72, 65),
               Tag::Int(73, 0), Tag::Real(40, 0)});
  EnsureEntry(db, *db.FindTable("LTYPE"), "ByLayer",
              {Tag::Text(2, "ByLayer"), Tag::Int(70, 0), Tag::Text(3, ""), Tag::Int(72, 65),
               Tag::Int(73, 0), Tag::Real(40, 0)});
  EnsureEntry(db, *db.FindTable("LTYPE"), "Continuous",
              {Tag::Text(2, "Continuous"), Tag::Int(70, 0), Tag::Text(3, "Solid line"),
               Tag::Int(72, 65), Tag::Int(73, 0), Tag::Real(40, 0)});
  EnsureEntry(db, *db.FindTable("LAYER"), "0",
              {Tag::Text(2, "0"), Tag::Int(70, 0), Tag::Int(62, 7),
               Tag::Text(6, "Continuous")});
  EnsureEntry(db, *db.FindTable("STYLE"), "Standard",
              {Tag::Text(2, "Standard"), Tag::Int(70, 0), Tag::Real(40, 0), Tag::Real(41, 1),
               Tag::Real(50, 0), Tag::Int(71, 0), Tag::Real(42, 2.5), Tag::Text(3, "txt"),
               Tag::Text(4, "")});
  EnsureEntry(db, *db.FindTable("APPID"), "ACAD", {Tag::Text(2, "ACAD"), Tag::Int(70, 0)});
  // Built from the header's dimension variables when the current style is Standard or unnamed.
  EnsureEntry(db, *db.FindTable("DIMSTYLE"), "Standard", AddedDimStyleTags(db));
  EnsureEntry(db, *db.FindTable("VPORT"), "*Active",
              {Tag::Text(2, "*Active"), Tag::Int(70, 0), Tag::Real(10, 0), Tag::Real(20, 0),
               Tag::Real(11, 1), Tag::Real(21, 1), Tag::Real(12, 0), Tag::Real(22, 0),
               Tag::Real(40, 10), Tag::Real(41, 1.5)});

  // Runs after layer "0" exists and before owners are set; it only renames entries and code 8
  // references.
  RepairLayerNames(db);

  // Model and paper space blocks; pre-R13 spellings become the standard names.
  for (auto& b : db.blocks) {
    // Only the 3 tag already present is renamed; none is added.
    std::string n = b.Name();
    const char* fixed = EqualsNoCase(n, "$MODEL_SPACE")   ? "*Model_Space"
                        : EqualsNoCase(n, "$PAPER_SPACE") ? "*Paper_Space"
                                                          : nullptr;
    if (fixed) {
      b.begin.Set(Tag::Text(2, fixed));
      if (b.begin.Find(3)) b.begin.Set(Tag::Text(3, fixed));
    }
  }
  // Blocks with an empty name get *U_UNNAMED1, *U_UNNAMED2, ... in list order, with bit 1 of their
  // 70 flags set.
  int unnamed = 0;
  for (auto& b : db.blocks) {
    if (!b.Name().empty()) continue;
    std::string n = "*U_UNNAMED" + std::to_string(++unnamed);
    b.begin.Set(Tag::Text(2, n));
    b.begin.Set(Tag::Text(3, n));
    b.begin.Set(Tag::Int(70, b.begin.Int(70) | 1));
  }
  // After the renaming, so blocks read under the pre-R13 names are found instead of duplicated.
  EnsureBlock(db, "*Model_Space", false);
  EnsureBlock(db, "*Paper_Space", true);

  // A block record per block; owners of blocks and their entities. Names are looked up in
  // maps: drawings may hold many thousands of blocks.
  Table& records = *db.FindTable("BLOCK_RECORD");
  // Upper-case name to index; for duplicate names emplace keeps the first entry.
  std::unordered_map<std::string, size_t> record_index;
  for (size_t i = 0; i < records.entries.size(); ++i)
    record_index.emplace(UpperCase(std::string(EntryName(records.entries[i]))), i);
  // All block names, used later to pick *Paper_SpaceN names no block already has.
  std::unordered_set<std::string> block_names;
  for (auto& b : db.blocks) block_names.insert(UpperCase(b.Name()));
  // Each block gets the record of its name, or a new one; `rec` is taken after any push_back so it
  // stays valid for this block.
  for (auto& b : db.blocks) {
    std::string name = b.Name();
    auto found = record_index.find(UpperCase(name));
    Object* rec;
    if (found != record_index.end()) {
      rec = &records.entries[found->second];
    } else {
      records.entries.push_back(MakeEntry(db, "BLOCK_RECORD", {Tag::Text(2, name)}));
      record_index.emplace(UpperCase(name), records.entries.size() - 1);
      rec = &records.entries.back();
    }
    // Block begin and end always follow their record; entities keep an owner they already have.
    b.begin.owner = rec->handle;
    b.end.owner = rec->handle;
    for (auto& e : b.entities)
      if (e.owner == 0) e.owner = rec->handle;
  }
  // The records of the two spaces, which the loop above matched or created.
  uint64_t model_rec = records.Find("*Model_Space")->handle;
  uint64_t paper_rec = records.Find("*Paper_Space")->handle;
  // Sub-entities (vertices, attributes, SEQEND) are owned by their parent entity in R13 and
  // later; top-level entities by their space.
  auto own = [](std::vector<Object>& list, uint64_t model, uint64_t paper, bool by_space) {
    uint64_t parent = 0;
    for (auto& e : list) {
      const Kind kind = KindOf(e);
      // A child with no open parent is handled like a top-level entity.
      if (IsSequenceChild(kind) && parent != 0) {
        if (e.owner == 0 || by_space) e.owner = parent;
        if (kind == Kind::kSeqend) parent = 0;
        continue;
      }
      if (by_space && (e.owner == 0 || e.owner == model || e.owner == paper))
        e.owner = e.Int(67) == 1 ? paper : model;
      parent = 0;
      if (kind == Kind::kPolyline || (kind == Kind::kInsert && InsertView::Of(e).attributes_follow))
        parent = e.handle;
    }
  };
  own(db.entities, model_rec, paper_rec, true);
  for (auto& b : db.blocks) own(b.entities, 0, 0, false);
  // Entries always belong to their table head, and heads to nothing.
  for (auto& t : db.tables) {
    for (auto& e : t.entries) e.owner = t.head.handle;
    t.head.owner = 0;
  }

  // Root dictionary first in OBJECTS, with the dictionaries every drawing has.
  size_t root = 0;
  // If no ownerless dictionary can be moved first, a new root is inserted at index 0, so `root`
  // stays 0.
  MoveRootDictionaryFirst(db);
  if (db.objects.empty() || KindOf(db.objects.front()) != Kind::kDictionary ||
      db.objects.front().owner != 0) {
    Object r = NewDictionary(db, 0);
    db.objects.insert(db.objects.begin(), std::move(r));
  }
  // Redundant once the checks above pass, but forces the root to be ownerless.
  db.objects[root].owner = 0;
  EnsureSubDictionary(db, root, "ACAD_GROUP");
  uint64_t mls = EnsureSubDictionary(db, root, "ACAD_MLINESTYLE");
  // The Standard mline style is added only when the style dictionary is empty; its two elements
  // sit at offsets 0.5 and -0.5.
  if (long i = IndexOf(db, mls); i >= 0 && DictEntries(db.objects[static_cast<size_t>(i)]).empty()) {
    Object style;
    style.type = "MLINESTYLE";
    style.handle = db.NewHandle();
    style.owner = mls;
    style.tags = {Tag::Text(100, "AcDbMlineStyle"), Tag::Text(2, "Standard"), Tag::Int(70, 0),
                  Tag::Text(3, ""), Tag::Int(62, 256), Tag::Real(51, 90), Tag::Real(52, 90),
                  Tag::Int(71, 2), Tag::Real(49, 0.5), Tag::Int(62, 256), Tag::Text(6, "BYLAYER"),
                  Tag::Real(49, -0.5), Tag::Int(62, 256), Tag::Text(6, "BYLAYER")};
    AddDictEntry(db.objects[static_cast<size_t>(i)], "Standard", style.handle);
    db.objects.push_back(std::move(style));
  }
  uint64_t layouts = EnsureSubDictionary(db, root, "ACAD_LAYOUT");
  // Always found, since EnsureSubDictionary just made sure of it; later objects are only appended,
  // so this index stays valid.
  long layouts_index = IndexOf(db, layouts);

  // A layout for model space and for every paper space block record.
  std::unordered_map<uint64_t, size_t> object_index;  // handle -> index in OBJECTS
  // Record handle to the first layout whose AcDbLayout part names it.
  std::unordered_map<uint64_t, uint64_t> layout_by_record;
  for (size_t i = 0; i < db.objects.size(); ++i) {
    const Object& o = db.objects[i];
    object_index.emplace(o.handle, i);
    if (KindOf(o) != Kind::kLayout) continue;
    if (const Tag* br = LayoutView::Of(o).layout.block_record)
      layout_by_record.emplace(ParseHandle(br->text), o.handle);
  }
  // The record's own layout handle wins when it names a LAYOUT; otherwise a layout naming this
  // record; 0 when neither exists.
  auto layout_of = [&](Object& rec) -> uint64_t {
    uint64_t h = ParseHandle(TextOr(BlockRecordView::Of(rec).layout, {}));
    auto i = object_index.find(h);
    if (i != object_index.end() && KindOf(db.objects[i->second]) == Kind::kLayout) return h;
    auto l = layout_by_record.find(rec.handle);
    return l == layout_by_record.end() ? 0 : l->second;
  };
  // One past the highest tab order, at least 1; a new paper layout takes it and Model takes 0.
  int next_tab = 1;
  for (auto& o : db.objects)
    if (KindOf(o) == Kind::kLayout)
      next_tab = std::max<int>(next_tab, static_cast<int>(LayoutView::Of(o).layout.tab_order) + 1);
  for (auto& rec : records.entries) {
    std::string name(BlockRecordView::Of(rec).name);
    bool is_model = EqualsNoCase(name, "*Model_Space");
    // Matches "*Paper_Space" and numbered records such as "*Paper_Space3", in any case.
    bool is_paper = name.size() >= 12 && EqualsNoCase(name.substr(0, 12), "*Paper_Space");
    if (!is_model && !is_paper) continue;
    uint64_t h = layout_of(rec);
    if (h == 0) {
      // Extra *Paper_SpaceN records without a layout stay plain blocks.
      if (is_paper && !EqualsNoCase(name, "*Paper_Space")) continue;
      Object lay;
      lay.type = "LAYOUT";
      lay.handle = db.NewHandle();
      lay.owner = layouts;
      std::string lname = is_model ? "Model" : "Layout1";
      lay.tags = DefaultLayoutTags(lname, is_model ? 0 : next_tab++, rec.handle);
      h = lay.handle;
      AddDictEntry(db.objects[static_cast<size_t>(layouts_index)], lname, h);
      db.objects.push_back(std::move(lay));
      object_index.emplace(h, db.objects.size() - 1);
    }
    // Record and layout are linked both ways: 340 on the record, 330 in the layout part.
    rec.Set(Tag::Handle(340, h));
    LinkLayoutToRecord(db.objects[object_index.at(h)], rec.handle);
  }

  // Layouts whose block record is missing get a paper space block of their own.
  std::unordered_set<uint64_t> linked;
  // Layouts some block record names; the others need a block of their own.
  for (auto& rec : records.entries)
    if (uint64_t h = ParseHandle(TextOr(BlockRecordView::Of(rec).layout, {}))) linked.insert(h);
  std::unordered_set<uint64_t> listed;
  for (auto& [key, h] : DictEntries(db.objects[static_cast<size_t>(layouts_index)])) listed.insert(h);
  std::vector<Tag> new_entries;
  int n = 0;
  // Names are tried from *Paper_Space0 up, skipping any used by a block or record: with
  // *Paper_Space0 taken, the first free one is *Paper_Space1.
  for (size_t i = 0; i < db.objects.size(); ++i) {
    if (KindOf(db.objects[i]) != Kind::kLayout || linked.count(db.objects[i].handle)) continue;
    std::string name;
    do {
      name = "*Paper_Space" + std::to_string(n++);
    } while (block_names.count(UpperCase(name)) || record_index.count(UpperCase(name)));
    block_names.insert(UpperCase(name));
    Block& b = AddBlock(db, name, true);
    records.entries.push_back(MakeEntry(db, "BLOCK_RECORD", {Tag::Text(2, name)}));
    record_index.emplace(UpperCase(name), records.entries.size() - 1);
    Object& rec = records.entries.back();
    rec.owner = records.head.handle;
    b.begin.owner = rec.handle;
    b.end.owner = rec.handle;
    rec.Set(Tag::Handle(340, db.objects[i].handle));
    LinkLayoutToRecord(db.objects[i], rec.handle);
    // Only layouts absent from the layout dictionary get an entry, named by the layout itself or,
    // if it has no name, by its block.
    if (!listed.count(db.objects[i].handle)) {
      std::string_view lname = LayoutView::Of(db.objects[i]).layout.name;
      new_entries.push_back(Tag::Text(3, !lname.empty() ? std::string(lname) : name));
      new_entries.push_back(Tag::Handle(350, db.objects[i].handle));
    }
    db.objects[i].owner = layouts;
  }
  Object& dict = db.objects[static_cast<size_t>(layouts_index)];
  // The gathered entries go in as one batch before any extended data, in the order the layouts
  // were met.
  dict.tags.insert(dict.tags.begin() + static_cast<std::ptrdiff_t>(dict.XDataBegin()),
                   new_entries.begin(), new_entries.end());
}

// Model comes first, matched by name in any case; the rest follow by tab order, with ties kept in
// OBJECTS order. The pointers point into db.objects and go stale once that vector changes.
std::vector<Object*> LayoutsInTabOrder(Database& db) {
  std::vector<Object*> out;
  for (auto& o : db.objects)
    if (KindOf(o) == Kind::kLayout) out.push_back(&o);
  auto is_model = [](const Object* o) {
    return EqualsNoCase(LayoutView::Of(*o).layout.name, "Model");
  };
  std::stable_sort(out.begin(), out.end(), [&](const Object* a, const Object* b) {
    bool ma = is_model(a), mb = is_model(b);
    if (ma != mb) return ma;
    return LayoutView::Of(*a).layout.tab_order < LayoutView::Of(*b).layout.tab_order;
  });
  return out;
}

// Only header variables are set here; tables, blocks, dictionaries and layouts all come from
// CompleteStructure.
Database NewDatabase() {
  Database db;
  db.release = Release::R2018;
  db.SetHeader("$ACADVER", {Tag::Text(1, "AC1032")});
  db.SetHeader("$DWGCODEPAGE", {Tag::Text(3, "ANSI_1252")});
  db.SetHeader("$INSBASE", {Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(30, 0)});
  db.SetHeader("$EXTMIN", {Tag::Real(10, 1e20), Tag::Real(20, 1e20), Tag::Real(30, 1e20)});
  db.SetHeader("$EXTMAX", {Tag::Real(10, -1e20), Tag::Real(20, -1e20), Tag::Real(30, -1e20)});
  db.SetHeader("$LIMMIN", {Tag::Real(10, 0), Tag::Real(20, 0)});
  db.SetHeader("$LIMMAX", {Tag::Real(10, 420), Tag::Real(20, 297)});
  db.SetHeader("$CLAYER", {Tag::Text(8, "0")});
  db.SetHeader("$INSUNITS", {Tag::Int(70, 4)});
  db.SetHeader("$MEASUREMENT", {Tag::Int(70, 1)});
  CompleteStructure(db);
  return db;
}

}  // namespace vz::engine::model
