/*
 * Writes a model database as a DWG file of R13 to 2007. FileWriter copies the database and
 * downgrades the copy to the target release. Run then assigns handles, plans every record, encodes
 * each planned record and assembles the sections. Plan orders records as control objects, table
 * records, block records with their BLOCK, ENDBLK and entities, then non-graphical objects.
 * Resolve gives each record a type number and field description or rejects it; rejected records
 * are counted by kind, and records owned by them are removed afterwards as dependents. Class-based
 * kinds and proxy classes are numbered from 500 in order of first use for the class section.
 */
#include "engine/dwg/dwg_writer.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

#include "engine/dwg/dwg_container.h"
#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/dwg_error.h"
#include "engine/kinds/kind_fields.h"
#include "engine/dwg/object_decoders.h"
#include "engine/dwg/kinds/fields_encode.h"
#include "engine/dwg/write/header_writer.h"
#include "engine/dwg/write/record_writer.h"
#include "engine/dwg/write/sections.h"
#include "engine/dwg/write/string_stream_writer.h"
#include "engine/model/kind_id.h"
#include "engine/model/proxy_class.h"
#include "engine/model/views/placed_views.h"
#include "engine/model/downgrade.h"
#include "engine/model/kinds.h"
#include "engine/model/views/dimension_view.h"
#include "engine/model/views/table_entry_views.h"

namespace vz::engine::dwg {

using model::Object;
using model::Release;
using model::Tag;
using write::Links;

// Sums the counts of every kind, so {IMAGE: 2, SOLID: 1} gives 3.
int DwgWriteResult::LeftOutCount() const {
  int n = 0;
  for (const auto& [kind, count] : left_out) n += count;
  return n;
}

// These are the only releases WriteDwg accepts; it throws for any other.
bool WritesDwgRelease(Release r) {
  return r == Release::R13 || r == Release::R14 || r == Release::R2000 || r == Release::R2004 ||
         r == Release::R2007;
}

namespace {

// Control objects in the order of the header's references, with their type numbers.
constexpr std::array<std::pair<const char*, uint16_t>, 9> kControls{{{"BLOCK_RECORD", 0x30},
                                                                     {"LAYER", 0x32},
                                                                     {"STYLE", 0x34},
                                                                     {"LTYPE", 0x38},
                                                                     {"VIEW", 0x3C},
                                                                     {"UCS", 0x3E},
                                                                     {"VPORT", 0x40},
                                                                     {"APPID", 0x42},
                                                                     {"DIMSTYLE", 0x44}}};

// Kinds stored under a class of the file, with the names their class record carries.
struct ClassSpec {
  // The C++ class name written to the class record. A database class entry of the same DXF name
  // overrides it in ClassSection.
  const char* cpp;
  // The application name of the class record, which can be overridden in the same way.
  const char* app;
  // Selects 0x1F2 (entity) instead of 0x1F3 (object) as the class's item number.
  bool entity;
};
// The map is keyed by DXF type name, and the transparent comparator allows lookups by string_view.
const std::map<std::string, ClassSpec, std::less<>>& ClassKinds() {
  static const std::map<std::string, ClassSpec, std::less<>> k = {
      {"ACDBDICTIONARYWDFLT", {"AcDbDictionaryWithDefault", "ObjectDBX Classes", false}},
      {"DICTIONARYVAR", {"AcDbDictionaryVar", "ObjectDBX Classes", false}},
      {"DBCOLOR", {"AcDbColor", "ObjectDBX Classes", false}},
      {"IMAGE", {"AcDbRasterImage", "ISM", true}},
      {"IMAGEDEF", {"AcDbRasterImageDef", "ISM", false}},
      {"IMAGEDEF_REACTOR", {"AcDbRasterImageDefReactor", "ISM", false}},
      {"RASTERVARIABLES", {"AcDbRasterVariables", "ISM", false}},
      {"WIPEOUT", {"AcDbWipeout", "WipeOut", true}},
      {"WIPEOUTVARIABLES", {"AcDbWipeoutVariables", "WipeOut", false}},
      {"SORTENTSTABLE", {"AcDbSortentsTable", "ObjectDBX Classes", false}},
      {"ARC_DIMENSION", {"AcDbArcDimension", "ObjectDBX Classes", true}},
      {"MLEADERSTYLE", {"AcDbMLeaderStyle", "ACDB_MLEADERSTYLE_CLASS", false}},
      {"MULTILEADER", {"AcDbMLeader", "ACDB_MLEADER_CLASS", true}},
      {"MESH", {"AcDbSubDMesh", "ObjectDBX Classes", true}},
      {"LIGHT", {"AcDbLight", "SCENEOE", true}},
      {"PLOTSETTINGS", {"AcDbPlotSettings", "ObjectDBX Classes", false}},
      {"SUN", {"AcDbSun", "SCENEOE", false}},
      {"SPATIAL_FILTER", {"AcDbSpatialFilter", "ObjectDBX Classes", false}},
      {"PDFUNDERLAY", {"AcDbPdfReference", "ObjectDBX Classes", true}},
      {"DWFUNDERLAY", {"AcDbDwfReference", "ObjectDBX Classes", true}},
      {"DGNUNDERLAY", {"AcDbDgnReference", "ObjectDBX Classes", true}},
      {"PDFDEFINITION", {"AcDbPdfDefinition", "ObjectDBX Classes", false}},
      {"DWFDEFINITION", {"AcDbDwfDefinition", "ObjectDBX Classes", false}},
      {"DGNDEFINITION", {"AcDbDgnDefinition", "ObjectDBX Classes", false}},
      {"TABLESTYLE", {"AcDbTableStyle", "ObjectDBX Classes", false}},
      {"FIELD", {"AcDbField", "ObjectDBX Classes", false}},
      {"FIELDLIST", {"AcDbFieldList", "ObjectDBX Classes", false}},
      {"TABLEGEOMETRY", {"AcDbTableGeometry", "ObjectDBX Classes", false}},
      {"CELLSTYLEMAP", {"AcDbCellStyleMap", "ObjectDBX Classes", false}},
      {"ACAD_TABLE", {"AcDbTable", "ObjectDBX Classes", true}},
  };
  return k;
}

// Fixed object type numbers by record type name (the reader's names, inverted).
const std::unordered_map<std::string, uint16_t>& FixedTypes() {
  // The map is built once on first use and never freed, so it stays valid through static
  // destruction.
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string, uint16_t>;
    DwgContainer none;
    // The loop counts down and later assignments overwrite earlier ones, so a name shared by
    // several numbers ends up mapped to the lowest.
    for (uint16_t n = 0x1F3; n > 0; --n) {
      const std::string name = TypeName(none, n);
      if (!name.empty()) (*m)[name] = n;  // the lowest number of a shared name wins
    }
    return m;
  }();
  return *map;
}

class FileWriter {
 public:
  // db_ is a copy of source, so downgrading and handle assignment change the writer's copy and not
  // the caller's database.
  FileWriter(const model::Database& source, Release release, const DwgWriteOptions& options)
      : db_(source), options_(options) {
    // Entities with no form in the release are left out there: counted with the rest.
    const model::DowngradeReport d = model::Downgrade(db_, release, model::SaveFormat::kDwg);
    // All entities that Downgrade drops are counted under a single key that names the target
    // release.
    if (d.dropped > 0)
      left_out_["of kinds " + std::string(model::ReleaseName(release)) + " does not hold"] +=
          d.dropped;
    // Each supported target maps to itself. Anything else would become R2007, but WriteDwg has
    // already rejected it.
    ctx_.release = release == Release::R13   ? Release::R13
                   : release == Release::R14 ? Release::R14
                   : release == Release::R2000 ? Release::R2000
                   : release == Release::R2004 ? Release::R2004
                                               : Release::R2007;
    target_ = release;
    ctx_.db = &db_;
    ctx_.code_page = CodePageNumber(db_.codepage);
    ctx_.codec = std::make_unique<dxf::TextCodec>(db_.codepage, false);
  }

  DwgWriteResult Run() {
    // Handles come first because Plan and the encoders refer to records by handle. NewHandle then
    // continues above every existing handle.
    AssignHandles();
    Plan();
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> records;
    records.reserve(plan_.size());
    for (Planned& p : plan_) {
      write::RecordWriter w(ctx_, *p.object, p.links, p.type);
      w.Common();
      // Control objects are encoded from their planned entries. Other records use a hand encoder
      // for their type if there is one, otherwise the field description chosen by Resolve.
      if (p.control)
        Control(w, p);
      else if (!write::EncodeByHand(w, p.object->type))
        write::EncodeFields(w, *p.fields);
      records.emplace_back(p.object->handle, w.Finish());
    }
    DwgWriteResult result;
    result.left_out = left_out_;
    result.dependents = dependents_;
    write::SectionInput in;
    in.release = ctx_.release;
    in.code_page = ctx_.code_page;
    // next_handle is read after every record is planned and encoded, so the seed is above every
    // handle written.
    in.header_variables = write::HeaderVariables(ctx_, ctx_.next_handle);
    in.classes = ClassSection();
    in.records = std::move(records);
    in.control_handles = ctx_.controls;
    in.vx_control = ctx_.vx_control;
    in.handle_seed = ctx_.next_handle;
    in.root_dictionary = ctx_.root_dictionary;
    // The measurement stays 0 when the header has no $MEASUREMENT value.
    in.measurement = 0;
    if (const auto* m = db_.FindHeader("$MEASUREMENT"); m && !m->values.empty())
      in.measurement = static_cast<int>(m->values.front().AsInt());
    if (options_.preview) in.preview_bmp = options_.preview_bmp;
    if (const auto* d = db_.FindHeader("$TDCREATE"); d && !d->values.empty())
      in.created = d->values.front().AsReal();
    if (const auto* d = db_.FindHeader("$TDUPDATE"); d && !d->values.empty())
      in.updated = d->values.front().AsReal();
    // 2004 and later use the sectioned layout; R13 to 2000 use the plain one.
    result.bytes = ctx_.AtLeast(Release::R2004) ? write::AssembleSectionedFile(in)
                                                    : write::AssembleFile(in);
    return result;
  }

 private:
  // One record to write, together with its links, type number and field description. Plan and
  // Resolve fill it in.
  struct Planned {
    // Points into db_, controls_ or synthetic_, all of which live as long as the writer.
    Object* object;
    Links links;
    // Set by Resolve. Control, BLOCK, ENDBLK and SEQEND records get their number in Plan instead.
    uint16_t type = 0;
    // Null when the record is written by a hand encoder with no field description.
    const DwgKindFields* fields = nullptr;
    // Control records skip Resolve and are encoded by Control.
    bool control = false;
    std::vector<uint64_t> entries;  // control objects: their records
  };

  static int CodePageNumber(const std::string& name) {
    static const std::map<std::string, int, write::NoCaseLess> pages = {
        {"ANSI_1252", 30}, {"ANSI_1250", 28}, {"ANSI_1251", 29}, {"ANSI_1253", 32},
        {"ANSI_1254", 33}, {"ANSI_1255", 34}, {"ANSI_1256", 35}, {"ANSI_1257", 36},
        {"ANSI_874", 37},  {"ANSI_932", 38},  {"ANSI_936", 39},  {"ANSI_949", 40},
        {"ANSI_950", 41},  {"ANSI_1361", 42}, {"ANSI_1258", 44}, {"DOS437", 11},
        {"DOS850", 12},    {"DOS852", 13},    {"DOS866", 27},    {"ISO8859-1", 2}};
    auto it = pages.find(name);
    // Names compare without regard to case. Any name not in the list, including an empty one,
    // gives 30 (ANSI_1252).
    return it == pages.end() ? 30 : it->second;
  }

  // Returns the current seed, then advances it.
  uint64_t NewHandle() { return ctx_.next_handle++; }

  // Every record gets a handle of its own; records without one, or sharing one, get new ones.
  void AssignHandles() {
    // Numbering starts above the database's highest handle, so new handles clash with none of the
    // existing ones.
    ctx_.next_handle = db_.MaxHandle() + 1;
    std::set<uint64_t> seen;
    auto give = [&](Object& o) {
      // A zero handle or an already seen handle is replaced. The first holder in walk order
      // (tables, blocks, entities, objects) keeps a duplicate: if two records have 0x2A, the later
      // one gets a new handle above MaxHandle.
      if (o.handle == 0 || !seen.insert(o.handle).second) {
        o.handle = NewHandle();
        seen.insert(o.handle);
      }
    };
    for (auto& t : db_.tables) {
      give(t.head);
      for (auto& e : t.entries) give(e);
    }
    for (auto& b : db_.blocks) {
      give(b.begin);
      give(b.end);
      for (auto& e : b.entities) give(e);
    }
    for (auto& e : db_.entities) give(e);
    for (auto& o : db_.objects) give(o);
  }

  // Counted by kind; a proxy by the class it stands for.
  void LeaveOut(const Object& o) {
    // A proxy whose class entry is found is counted under the class's group 1 name, falling back
    // to its own type. Otherwise it is counted by type.
    if (model::IsProxyKind(model::KindOf(o))) {
      if (const Object* c = model::ProxyClassOf(db_, o)) {
        ++left_out_[c->Text(1, o.type)];
        return;
      }
    }
    ++left_out_[o.type];
  }

  // The type number and description of a record; false when this writer cannot write it.
  bool Resolve(Planned& p, std::string_view parent) {
    const Object& o = *p.object;
    if (o.kept) return false;  // data of another file's form
    std::string described = o.type;
    uint16_t type = 0;
    const model::Kind kind = model::KindOf(o);
    if (kind == model::Kind::kVertex) {
      const int64_t f = o.Int(70);
      // A vertex's record type follows its owner's described name. Under a polyface, flag 64
      // selects VERTEX_PFACE and anything else the face record. An empty parent gives VERTEX_2D.
      if (parent == "POLYLINE_3D") type = 0x0B, described = "VERTEX_3D";
      else if (parent == "POLYLINE_MESH") type = 0x0C, described = "VERTEX_MESH";
      else if (parent == "POLYLINE_PFACE")
        type = (f & 64) ? 0x0D : 0x0E, described = (f & 64) ? "VERTEX_PFACE" : "VERTEX_PFACE_FACE";
      else type = 0x0A, described = "VERTEX_2D";
    } else if (kind == model::Kind::kPolyline) {
      const int64_t f = o.Int(70);
      // Flags are tested in the order 8, 16, 64, so a polyline with both 8 and 16 is written as
      // 3D. Flags 17 give POLYLINE_MESH.
      if (f & 8) type = 0x10, described = "POLYLINE_3D";
      else if (f & 16) type = 0x1E, described = "POLYLINE_MESH";
      else if (f & 64) type = 0x1D, described = "POLYLINE_PFACE";
      else type = 0x0F, described = "POLYLINE_2D";
    } else if (kind == model::Kind::kDimension) {
      // kDim and kNames are both indexed by the DimensionForm value, so their orders must match
      // each other and that enumeration. Forms beyond kOrdinate have no record type and are left
      // out.
      static constexpr uint16_t kDim[] = {0x15, 0x16, 0x18, 0x1A, 0x19, 0x17, 0x14};
      static constexpr const char* kNames[] = {
          "DIMENSION_LINEAR", "DIMENSION_ALIGNED", "DIMENSION_ANG2LN", "DIMENSION_DIAMETER",
          "DIMENSION_RADIUS", "DIMENSION_ANG3PT", "DIMENSION_ORDINATE"};
      const model::DimensionForm form = model::DimensionView::Of(o).form;
      if (form > model::DimensionForm::kOrdinate) return false;
      const auto k = static_cast<size_t>(form);
      type = kDim[k];
      described = kNames[k];
    } else if (kind == model::Kind::kInsert && (o.Int(70, 1) > 1 || o.Int(71, 1) > 1)) {
      // An insert of several columns or rows (an INSERT with counts in DXF) has a record
      // type of its own; as a plain insert only its first copy would be drawn.
      type = 0x08;
      described = "MINSERT";
    } else if (auto c = ClassKinds().find(o.type); c != ClassKinds().end()) {
      // Before R2000 only the raster image classes, the variables dictionary entries and (in
      // R14) wipeouts and draw order tables.
      static const std::set<std::string, std::less<>> r14 = {
          "IMAGE", "IMAGEDEF", "IMAGEDEF_REACTOR", "RASTERVARIABLES", "DICTIONARYVAR",
          "WIPEOUT", "SORTENTSTABLE"};
      // Before R2000 only the kinds in r14 pass. Before R14 (that is, R13) only the four raster
      // image kinds pass.
      if (ctx_.release < Release::R2000 && !r14.count(o.type)) return false;
      if (ctx_.release < Release::R14 && kind != model::Kind::kImage &&
          kind != model::Kind::kImageDef && kind != model::Kind::kImageDefReactor &&
          kind != model::Kind::kRasterVariables)
        return false;
      // Class kinds take numbers from 500 in order of first use. Every record of the same type
      // shares its number.
      type = ClassNumber(o.type);
    } else {
      // A kind that is neither special nor class-based needs a fixed number; a type without one is
      // left out.
      auto f = FixedTypes().find(o.type);
      if (f == FixedTypes().end()) return false;
      type = f->second;
      if (model::IsProxyKind(model::KindOf(o))) {
        // R13/R14 proxy records cannot say which class they stand for: left out there.
        if (ctx_.release < Release::R2000) return false;
        // Registers the proxy's class in the file's class list. The record itself keeps the fixed
        // proxy type number.
        ProxyClass(o);
      }
    }
    p.type = type;
    // The description is found by the described name for the target release, for example VERTEX_3D
    // rather than VERTEX.
    p.fields = FindDwgFields(described, ctx_.release);
    // With neither a description nor a hand encoder, nothing can encode the record.
    if (!p.fields && !write::HasHandEncoder(o.type)) return false;
    // A field of the 2007 form (value flags, units, formats) in an older file: the older form
    // written from it is not yet read back by the independent reader; left out and counted.
    if (o.type == "FIELD" && db_.release >= Release::R2007 && ctx_.release < Release::R2007)
      return false;
    // An OLE frame's data (often hundreds of kilobytes) in a 2007 file: the independent reader
    // rejects the whole file written with it; left out and counted until that is understood.
    if (o.type == "OLE2FRAME" && ctx_.release >= Release::R2007) return false;
    // Kinds newer than the release, as the DXF writer leaves them out (from data of an older
    // release or the same, what the data hold is kept).
    if (model::ObjectLeftOut(o.type, db_.release, target_, model::SaveFormat::kDwg)) return false;
    // A save to the same or a newer release keeps every kind that reaches this point. An older
    // target also drops entity kinds that first appear after it.
    if (target_ >= db_.release) return true;
    if (const model::KindSpec* k = model::FindKind(o.type); k && k->entity && k->first > target_)
      return false;
    return true;
  }

  // The class a proxy stands for goes to the file's class list; its number there replaces
  // the one of the database's list.
  void ProxyClass(const Object& o) {
    // Only numbers from 500 that fall inside the database's class list are mapped, and each only
    // once. For example, 502 reads db_.classes[2].
    const int64_t n = o.Int(91, 0);
    if (ctx_.proxy_classes.count(n) || n < 500 ||
        n - 500 >= static_cast<int64_t>(db_.classes.size()))
      return;
    const std::string name = db_.classes[static_cast<size_t>(n - 500)].Text(1);
    // A class without a name gets no mapping.
    if (!name.empty()) ctx_.proxy_classes[n] = ClassNumber(name);
  }

  // A name's number is 500 plus its position, so the third distinct name gets 502. Repeated names
  // return their existing number.
  uint16_t ClassNumber(const std::string& dxf_name) {
    for (size_t i = 0; i < classes_.size(); ++i)
      if (classes_[i] == dxf_name) return static_cast<uint16_t>(500 + i);
    classes_.push_back(dxf_name);
    return static_cast<uint16_t>(500 + classes_.size() - 1);
  }

  // This must run after Plan, because Resolve assigns the class numbers and the instance counts
  // come from plan_.
  std::vector<uint8_t> ClassSection() {
    BitWriter w, strings;
    const bool r2004 = ctx_.AtLeast(Release::R2004);
    // From 2007 the data starts with its size in bits and the names go to a string stream.
    const bool split = ctx_.AtLeast(Release::R2007);
    auto text = [&](const std::string& s) {
      if (split)
        strings.TU(s);
      else
        ctx_.Text(w, s);
    };
    // Placeholder for the data size in bits, patched at the end once the size is known.
    if (split) w.RL(0);
    if (r2004) {
      // The highest class number; 500 also when there is none (readers refuse less).
      w.BS(static_cast<int16_t>(500 + std::max<size_t>(classes_.size(), 1) - 1));
      w.RC(0);
      w.RC(0);
      w.B(true);
    }
    for (size_t i = 0; i < classes_.size(); ++i) {
      const std::string& name = classes_[i];
      // Classes of proxies that no kind here knows are as the database's class list gives them.
      auto known = ClassKinds().find(name);
      // A class no kind here knows starts with empty names and as an object class.
      ClassSpec spec = known != ClassKinds().end() ? known->second : ClassSpec{"", "", false};
      std::string cpp = spec.cpp, app = spec.app;
      int proxy = 0;
      bool zombie = false;
      // Every database class whose name matches, ignoring case, overrides the names and the proxy
      // flags; among duplicates the last one wins. Entity and zombie flags come from the database
      // only for unknown kinds.
      for (const Object& c : db_.classes)
        if (model::EqualsNoCase(c.Text(1), name)) {
          cpp = c.Text(2, cpp);
          app = c.Text(3, app);
          proxy = static_cast<int>(c.Int(90, 0));
          if (known == ClassKinds().end()) {
            spec.entity = c.Int(281, 0) != 0;
            zombie = c.Int(280, 0) != 0;
          }
        }
      w.BS(static_cast<int16_t>(500 + i));
      w.BS(static_cast<int16_t>(proxy));
      text(app);
      text(cpp);
      text(name);
      w.B(zombie);
      w.BS(spec.entity ? 0x1F2 : 0x1F3);
      if (r2004) {
        int32_t instances = 0;
        // Counts the planned records whose type number is this class's number.
        for (const Planned& p : plan_) instances += p.type == 500 + i;
        w.BL(instances);
        w.BL(0);  // the release and maintenance release the class came with
        w.BL(0);
        w.BL(0);
        w.BL(0);
      }
    }
    if (split) {
      // The string stream is closed into w before the size is patched, so the patched size
      // includes it.
      write::CloseStringStream(w, strings, true);
      w.PatchRL(0, static_cast<uint32_t>(w.position()));
    }
    return w.Take();
  }

  void Add(Planned p, std::string_view parent = {}) {
    // Anything Resolve rejects is counted and never enters plan_. Plan detects a rejection by
    // checking whether plan_ grew.
    if (!p.control && !Resolve(p, parent)) {
      LeaveOut(*p.object);
      return;
    }
    plan_.push_back(std::move(p));
  }

  // One list of entities: top-level ones chained, polylines and inserts with what they own.
  void PlanEntities(std::vector<Object>& list, uint64_t record, int mode_of_space,
                    bool paper_filter, bool paper) {
    struct Top {
      size_t first_plan;
    };
    std::vector<size_t> tops;  // plan indexes of top-level entities
    for (size_t i = 0; i < list.size(); ++i) {
      Object& e = list[i];
      // With the filter on, group 67 chooses the space. For example, an entity with 67 = 1 is
      // skipped in the model-space pass and kept in the paper-space pass.
      if (paper_filter && (e.Int(67) == 1) != paper) continue;
      const model::Kind kind = model::KindOf(e);
      if (model::IsSequenceChild(kind)) {
        LeaveOut(e);  // a sub-entity without its owner
        continue;
      }
      Planned p;
      p.object = &e;
      p.links.entity = true;
      p.links.entity_mode = mode_of_space;
      // Only entities of an ordinary block get the record as owner. In the two spaces the owner is
      // 0 and entity_mode names the space.
      p.links.owner = mode_of_space == 0 ? record : 0;
      const bool owns =
          kind == model::Kind::kPolyline ||
          (kind == model::Kind::kInsert && model::InsertView::Of(e).attributes_follow);
      std::vector<Planned> kids;
      Object* seqend = nullptr;
      if (owns) {
        size_t k = i + 1;
        // Children continue until a SEQEND, which is consumed with them, or until the first entity
        // that is neither a vertex nor an attribute. That entity is then visited as the next
        // top-level entity, because i is set to k - 1.
        for (; k < list.size(); ++k) {
          Object& c = list[k];
          const model::Kind child = model::KindOf(c);
          if (child == model::Kind::kSeqend) {
            seqend = &c;
            ++k;
            break;
          }
          if (child != model::Kind::kVertex && child != model::Kind::kAttrib) break;
          Planned q;
          q.object = &c;
          q.links.entity = true;
          q.links.owner = e.handle;
          kids.push_back(q);
        }
        i = k - 1;
      }
      // When the owner is rejected, each of its children and its SEQEND are counted as left out
      // too.
      if (!Resolve(p, {})) {
        LeaveOut(e);
        for (auto& q : kids) LeaveOut(*q.object);
        if (seqend) LeaveOut(*seqend);
        continue;
      }
      // Children resolve against the owner's described name; a polyline with flag 8 gives
      // POLYLINE_3D. Without a description the parent is empty, so vertices fall back to
      // VERTEX_2D.
      std::string parent = p.fields ? std::string(DescribedName(e)) : std::string();
      std::vector<Planned> ok;
      for (auto& q : kids)
        if (Resolve(q, parent))
          ok.push_back(std::move(q));
        else
          LeaveOut(*q.object);
      // A polyline always gets a sequence end, even with no vertex left. An insert gets one only
      // when at least one attribute survives.
      if (owns && (!ok.empty() || kind == model::Kind::kPolyline)) {
        // A missing SEQEND is created on the owner's layer, with layer 0 as the default.
        if (!seqend) {
          synthetic_.push_back(std::make_unique<Object>());
          seqend = synthetic_.back().get();
          seqend->type = "SEQEND";
          seqend->handle = NewHandle();
          seqend->tags = {Tag::Text(100, "AcDbEntity"),
                          Tag::Text(8, e.Text(8, "0"))};
        }
        // The children form their own doubly linked chain, and the owner lists each of them along
        // with the first, last and SEQEND handles.
        for (size_t k = 0; k < ok.size(); ++k) {
          ok[k].links.prev = k ? ok[k - 1].object->handle : 0;
          ok[k].links.next = k + 1 < ok.size() ? ok[k + 1].object->handle : 0;
          p.links.owned.push_back(ok[k].object->handle);
        }
        p.links.first = ok.empty() ? 0 : ok.front().object->handle;
        p.links.last = ok.empty() ? 0 : ok.back().object->handle;
        p.links.seqend = seqend->handle;
      }
      const uint64_t seqend_handle = p.links.seqend;
      // The plan order is the owner, its children, then the SEQEND. The SEQEND gets type 0x06 here
      // because it skips Resolve.
      tops.push_back(plan_.size());
      plan_.push_back(std::move(p));
      for (auto& q : ok) plan_.push_back(std::move(q));
      if (seqend_handle) {
        Planned s;
        s.object = seqend;
        s.links.entity = true;
        s.links.owner = e.handle;
        s.type = 0x06;
        plan_.push_back(std::move(s));
      }
    }
    // Only the top-level entities of this list are chained; children stay in their owner's chain.
    for (size_t k = 0; k < tops.size(); ++k) {
      Links& l = plan_[tops[k]].links;
      l.prev = k ? plan_[tops[k - 1]].object->handle : 0;
      l.next = k + 1 < tops.size() ? plan_[tops[k + 1]].object->handle : 0;
    }
    // first_ and last_ give the chain ends of this call to Plan, and each call overwrites them.
    first_ = tops.empty() ? 0 : plan_[tops.front()].object->handle;
    last_ = tops.empty() ? 0 : plan_[tops.back()].object->handle;
  }

  // Repeats the polyline flag tests of Resolve; the two must stay in step.
  static std::string_view DescribedName(const Object& o) {
    if (model::KindOf(o) != model::Kind::kPolyline) return o.type;
    const int64_t f = o.Int(70);
    if (f & 8) return "POLYLINE_3D";
    if (f & 16) return "POLYLINE_MESH";
    if (f & 64) return "POLYLINE_PFACE";
    return "POLYLINE_2D";
  }

  void Plan() {
    // Tables, their records and names.
    for (auto& t : db_.tables) {
      // Each table head supplies its control handle, and each entry is indexed by name for
      // reference lookups.
      ctx_.controls[t.name] = t.head.handle;
      for (auto& e : t.entries) ctx_.names[t.name][std::string(model::EntryName(e))] = e.handle;
    }
    // A table missing from the database still gets a control object with a new handle.
    for (const auto& [name, type] : kControls)
      if (!ctx_.controls.count(name)) ctx_.controls[name] = NewHandle();
    ctx_.vx_control = NewHandle();
    ctx_.ltype_bylayer = ctx_.Named("LTYPE", "ByLayer");
    ctx_.ltype_byblock = ctx_.Named("LTYPE", "ByBlock");
    ctx_.ltype_continuous = ctx_.Named("LTYPE", "Continuous");
    ctx_.model_space = ctx_.Named("BLOCK_RECORD", "*Model_Space");
    ctx_.paper_space = ctx_.Named("BLOCK_RECORD", "*Paper_Space");
    for (auto& o : db_.objects) {
      // The first ownerless dictionary is taken as the root. Each group 3 name pairs with the 350
      // or 360 handles after it, so 3 "ACAD_GROUP" followed by 350 "D" maps ACAD_GROUP to 0xD.
      if (model::KindOf(o) == model::Kind::kDictionary && o.owner == 0 && !ctx_.root_dictionary) {
        ctx_.root_dictionary = o.handle;
        std::string name;
        for (const Tag& t : o.tags) {
          if (t.code == 3) name = t.text;
          if ((t.code == 350 || t.code == 360) && !name.empty())
            ctx_.root_entries[name] = model::ParseHandle(t.text);
        }
      }
      if (model::KindOf(o) == model::Kind::kMLineStyle) ctx_.mline_styles[o.Text(2)] = o.handle;
      // emplace keeps the first DBCOLOR for each book name.
      if (o.type == "DBCOLOR" && !o.Text(430).empty()) ctx_.book_colours.emplace(o.Text(430), o.handle);
    }

    // Control objects first, then table records.
    static Object kNoObject;
    for (const auto& [name, type] : kControls) {
      controls_.push_back(std::make_unique<Object>());
      Object& c = *controls_.back();
      c.type = std::string(name) + "_CONTROL";
      c.handle = ctx_.controls[name];
      if (const model::Table* t = db_.FindTable(name)) c.tags = t->head.tags;
      Planned p;
      p.object = &c;
      p.type = type;
      p.control = true;
      if (model::Table* t = db_.FindTable(name))
        for (auto& e : t->entries) {
          // The ByLayer and ByBlock linetypes and the two space block records are not listed as
          // entries. Control writes them as separate hard owner references.
          if (std::string_view(name) == "LTYPE" &&
              (e.handle == ctx_.ltype_bylayer || e.handle == ctx_.ltype_byblock))
            continue;
          if (std::string_view(name) == "BLOCK_RECORD" &&
              (e.handle == ctx_.model_space || e.handle == ctx_.paper_space))
            continue;
          p.entries.push_back(e.handle);
        }
      plan_.push_back(std::move(p));
    }
    {
      controls_.push_back(std::make_unique<Object>());
      Object& c = *controls_.back();
      c.type = "VX_CONTROL";
      c.handle = ctx_.vx_control;
      Planned p;
      p.object = &c;
      p.type = 0x46;
      p.control = true;
      plan_.push_back(std::move(p));
    }
    for (auto& t : db_.tables) {
      // Block records are planned further down, together with their blocks.
      if (t.name == "BLOCK_RECORD") continue;
      for (auto& e : t.entries) {
        Planned p;
        p.object = &e;
        p.links.owner = ctx_.controls[t.name];
        Add(std::move(p));
      }
    }
    // Block records with their blocks and entities.
    if (model::Table* records = db_.FindTable("BLOCK_RECORD")) {
      for (auto& rec : records->entries) {
        const std::string rec_name(model::EntryName(rec));
        model::Block* block = db_.FindBlock(rec_name);
        Planned r;
        r.object = &rec;
        r.links.owner = ctx_.controls["BLOCK_RECORD"];
        const size_t at = plan_.size();
        Add(std::move(r));
        // The record was rejected, so its block and entities are not planned.
        if (plan_.size() == at) continue;
        // A record without its block (found in damaged input) gets an empty one: every
        // block record owns a BLOCK and an ENDBLK.
        Object* begin = block ? &block->begin : nullptr;
        Object* end = block ? &block->end : nullptr;
        if (!block) {
          synthetic_.push_back(std::make_unique<Object>());
          begin = synthetic_.back().get();
          begin->type = "BLOCK";
          begin->handle = NewHandle();
          begin->tags = {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"),
                         Tag::Text(100, "AcDbBlockBegin"), Tag::Text(2, rec_name),
                         Tag::Int(70, 0), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(30, 0),
                         Tag::Text(3, rec_name), Tag::Text(1, "")};
          synthetic_.push_back(std::make_unique<Object>());
          end = synthetic_.back().get();
          end->type = "ENDBLK";
          end->handle = NewHandle();
          end->tags = {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"),
                       Tag::Text(100, "AcDbBlockEnd")};
        }
        plan_[at].links.block = begin;
        for (Object* be : {begin, end}) {
          Planned p;
          p.object = be;
          p.links.entity = true;
          p.links.owner = rec.handle;
          // In the spaces' blocks the mode says which space (as files have it).
          p.links.entity_mode = rec.handle == ctx_.model_space   ? 2
                                : rec.handle == ctx_.paper_space ? 1
                                                                 : 0;
          p.type = be == begin ? 0x04 : 0x05;
          Add(std::move(p));
        }
        plan_[at].links.block_begin = begin->handle;
        plan_[at].links.block_end = end->handle;
        // A created block has no entities to plan.
        if (!block) continue;
        first_ = last_ = 0;
        std::vector<uint64_t> owned_before;
        const size_t from = plan_.size();
        if (rec.handle == ctx_.model_space) {
          // Model space takes the database's entities without 67 = 1. Paper space takes those with
          // 67 = 1, followed by its own block's entities.
          PlanEntities(db_.entities, rec.handle, 2, true, false);
        } else if (rec.handle == ctx_.paper_space) {
          PlanEntities(db_.entities, rec.handle, 1, true, true);
          const uint64_t f = first_, l = last_;
          std::vector<uint64_t> tops;
          const size_t mid = plan_.size();
          PlanEntities(block->entities, rec.handle, 1, false, false);
          // Both lists chain into one.
          if (f && first_) {
            for (size_t k = from; k < mid; ++k)
              if (plan_[k].object->handle == l) plan_[k].links.next = first_;
            for (size_t k = mid; k < plan_.size(); ++k)
              if (plan_[k].object->handle == first_) plan_[k].links.prev = l;
          }
          // The combined chain starts with the top-level list when it has entities, and ends with
          // the block list when that one does.
          if (f) first_ = f;
          if (!last_) last_ = l;
        } else {
          PlanEntities(block->entities, rec.handle, 0, false, false);
        }
        plan_[at].links.first = first_;
        plan_[at].links.last = last_;
        // The record owns what was planned for it: records whose owner is the record, or space
        // entities with a nonzero mode. Children and SEQENDs have their owner entity as owner and
        // mode 0, so they are not listed.
        for (size_t k = from; k < plan_.size(); ++k)
          if (plan_[k].links.owner == rec.handle || plan_[k].links.entity_mode != 0)
            plan_[at].links.owned.push_back(plan_[k].object->handle);
      }
    }
    for (auto& o : db_.objects) {
      Planned p;
      p.object = &o;
      p.links.owner = o.owner;
      Add(std::move(p));
    }
    // written holds every planned handle, and Writes checks membership there.
    for (const Planned& p : plan_) ctx_.written.insert(p.object->handle);
    // Objects owned by records left out (their extension dictionaries, ...) go with them.
    for (bool again = true; again;) {
      again = false;
      std::vector<Planned> kept;
      kept.reserve(plan_.size());
      for (Planned& p : plan_) {
        const bool orphan = !p.control && !p.links.entity && p.links.owner != 0 &&
                            !ctx_.Writes(p.links.owner);
        if (orphan) {
          ++dependents_[p.object->type];
          ctx_.written.erase(p.object->handle);
          again = true;
        } else {
          kept.push_back(std::move(p));
        }
      }
      plan_ = std::move(kept);
    }
    // Each block record lists the inserts of its block.
    std::map<std::string, size_t, write::NoCaseLess> records;
    for (size_t k = 0; k < plan_.size(); ++k)
      if (model::KindOf(*plan_[k].object) == model::Kind::kBlockRecord)
        records.emplace(model::EntryName(*plan_[k].object), k);
    for (const Planned& p : plan_)
      if (model::KindOf(*p.object) == model::Kind::kInsert)
        if (auto it = records.find(p.object->Text(2)); it != records.end())
          plan_[it->second].links.inserts.push_back(p.object->handle);
  }

  void Control(write::RecordWriter& w, const Planned& p) {
    std::vector<uint64_t> entries;
    // Entries removed after planning are skipped, so the count matches the references written.
    for (uint64_t h : p.entries)
      if (ctx_.Writes(h)) entries.push_back(h);
    w.data().BL(static_cast<int32_t>(entries.size()));
    // From R2000 the dimension style table has a count of further references (none here).
    if (p.type == 0x44 && ctx_.AtLeast(Release::R2000)) w.data().RC(0);
    for (uint64_t h : entries) w.Ref(write::kSoftOwner, h);
    // The block record control and the linetype control end with hard owner references to their
    // two special entries.
    if (p.type == 0x30) {
      w.Ref(write::kHardOwner, ctx_.model_space);
      w.Ref(write::kHardOwner, ctx_.paper_space);
    }
    if (p.type == 0x38) {
      w.Ref(write::kHardOwner, ctx_.ltype_bylayer);
      w.Ref(write::kHardOwner, ctx_.ltype_byblock);
    }
  }

  // The writer's own copy, which Downgrade and AssignHandles change.
  model::Database db_;
  DwgWriteOptions options_;
  Release target_;
  write::WriteContext ctx_;
  std::vector<Planned> plan_;
  // Held by unique_ptr so the Object addresses stored in plan_ stay valid while these vectors
  // grow.
  std::vector<std::unique_ptr<Object>> controls_, synthetic_;
  std::vector<std::string> classes_;
  // left_out_ counts unwritten records by kind; dependents_ counts records removed together with
  // their owners.
  std::map<std::string, int> left_out_, dependents_;
  // The chain ends of the last PlanEntities call, which Plan reads.
  uint64_t first_ = 0, last_ = 0;
};

}  // namespace

DwgWriteResult WriteDwg(const model::Database& db, Release release,
                        const DwgWriteOptions& options) {
  // An unsupported release throws EngineError before the database is copied.
  if (!WritesDwgRelease(release))
    throw EngineError("writing DWG of release " + std::string(model::ReleaseName(release)) +
                      " is not supported by this writer");
  return FileWriter(db, release, options).Run();
}

}  // namespace vz::engine::dwg
