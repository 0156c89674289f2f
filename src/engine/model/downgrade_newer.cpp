#include "engine/model/downgrade_newer.h"

#include <cmath>

#include "engine/model/downgrade.h"
#include "engine/model/kind_id.h"
#include "engine/model/mesh.h"
#include "engine/model/multileader.h"
#include "engine/model/views/dimension_view.h"
#include "engine/model/views/table_entry_views.h"

namespace vz::engine::model {
namespace {

constexpr double kPi = 3.14159265358979323846;

void AppendXData(const Object& from, std::vector<Tag>& to) {
  for (size_t i = from.XDataBegin(); i < from.tags.size(); ++i) to.push_back(from.tags[i]);
}

void AddPoint(std::vector<Tag>& t, int code, const Vec3& p) {
  t.push_back(Tag::Real(code, p.x));
  t.push_back(Tag::Real(code + 10, p.y));
  t.push_back(Tag::Real(code + 20, p.z));
}

Object Record(std::string type, std::vector<Tag> tags) {
  Object o;
  o.type = std::move(type);
  o.tags = std::move(tags);
  return o;
}

// The dimension's geometry is its block, already in drawing coordinates: an insert at the
// origin with scale 1 draws the same.
std::vector<Object> DimensionInsert(const Object& e) {
  const std::string_view block = DimensionView::Of(e).common.block;
  if (block.empty()) return {};
  std::vector<Tag> t = CommonTags(e);
  t.push_back(Tag::Text(2, std::string(block)));
  AddPoint(t, 10, {0, 0, 0});
  AppendXData(e, t);
  return {Record("INSERT", std::move(t))};
}

// The tags of a helix up to its own part are those of its spline.
std::vector<Object> HelixSpline(const Object& e) {
  Object o;
  o.type = "SPLINE";
  size_t end = e.XDataBegin();
  bool points = false;
  for (size_t i = 0; i < end; ++i) {
    const Tag& t = e.tags[i];
    if (t.code == 100 && t.text == "AcDbHelix") break;
    points = points || t.code == 10 || t.code == 11;
    o.tags.push_back(t);
  }
  if (!points) return {};
  AppendXData(e, o.tags);
  return {std::move(o)};
}

// The name of the entry with `handle` in `table`, read by the table's view.
template <typename View>
std::string NameOf(const Database& db, std::string_view table, uint64_t handle) {
  if (const Table* t = db.FindTable(table))
    for (const Object& r : t->entries)
      if (handle != 0 && r.handle == handle) return std::string(View::Of(r).name);
  return {};
}

// The drawing's current dimension style, else its first one.
std::string DimensionStyle(const Database& db) {
  const Table* t = db.FindTable("DIMSTYLE");
  if (const HeaderVariable* v = db.FindHeader("$DIMSTYLE"); v && !v->values.empty() && t)
    for (const Object& r : t->entries)
      if (const auto style = DimStyleView::Of(r); EqualsNoCase(style.name, v->values.front().text))
        return std::string(style.name);
  if (t && !t->entries.empty()) return std::string(DimStyleView::Of(t->entries.front()).name);
  return "STANDARD";
}

// Extended data of `from` whose application `to` does not carry yet (one group per
// application).
void AppendOtherXData(const Object& from, std::vector<Tag>& to) {
  std::vector<std::string> apps;
  for (const Tag& t : to)
    if (t.code == 1001) apps.push_back(t.text);
  bool skip = false;
  for (size_t i = from.XDataBegin(); i < from.tags.size(); ++i) {
    const Tag& t = from.tags[i];
    if (t.code == 1001) {
      skip = false;
      for (const auto& a : apps) skip = skip || EqualsNoCase(a, t.text);
    }
    if (!skip) to.push_back(t);
  }
}

// A LEADER per leader line, running from the arrowhead to the landing and on along the
// dogleg; the text as MTEXT, block content as the insert of its block. The arrowhead size
// is given as a dimension style override, as leaders keep it.
std::vector<Object> MultiLeaderParts(const Object& e, const Database& db) {
  MultiLeaderData d = ParseMultiLeader(e);
  std::vector<Tag> common = CommonTags(e);
  std::vector<Object> out;
  const std::string dimstyle = DimensionStyle(db);
  for (const MultiLeaderLeader& l : d.leaders) {
    for (std::vector<Vec3> path : l.lines) {
      if (l.has_landing) path.push_back(l.landing);
      double dl = std::hypot(l.dogleg_dir.x, l.dogleg_dir.y, l.dogleg_dir.z);
      if (l.has_landing && l.dogleg > 0 && dl > 0)
        path.push_back({l.landing.x + l.dogleg_dir.x / dl * l.dogleg,
                        l.landing.y + l.dogleg_dir.y / dl * l.dogleg,
                        l.landing.z + l.dogleg_dir.z / dl * l.dogleg});
      if (path.size() < 2) continue;
      std::vector<Tag> t = common;
      t.push_back(Tag::Text(3, dimstyle));
      t.push_back(Tag::Int(71, d.arrow > 0 ? 1 : 0));
      t.push_back(Tag::Int(72, 0));
      t.push_back(Tag::Int(73, 3));  // no annotation attached
      t.push_back(Tag::Int(76, static_cast<int64_t>(path.size())));
      for (const Vec3& p : path) AddPoint(t, 10, p);
      if (d.arrow > 0) {
        t.push_back(Tag::Text(1001, "ACAD"));
        t.push_back(Tag::Text(1000, "DSTYLE"));
        t.push_back(Tag::Text(1002, "{"));
        t.push_back(Tag::Int(1070, 41));  // arrowhead size
        t.push_back(Tag::Real(1040, d.arrow));
        t.push_back(Tag::Int(1070, 40));  // overall scale
        t.push_back(Tag::Real(1040, 1.0));
        t.push_back(Tag::Text(1002, "}"));
      }
      out.push_back(Record("LEADER", std::move(t)));
    }
  }
  if (d.has_text && !d.text.empty() && d.text_height > 0) {
    std::vector<Tag> t = common;
    AddPoint(t, 10, d.text_at);
    t.push_back(Tag::Real(40, d.text_height));
    t.push_back(Tag::Real(41, d.text_width));
    t.push_back(Tag::Int(71, d.attachment));
    t.push_back(Tag::Int(72, 1));
    // Long contents are split into 250-character pieces, the last one in group 1.
    std::string rest = d.text;
    while (rest.size() > 250) {
      size_t cut = 250;
      while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
      t.push_back(Tag::Text(3, rest.substr(0, cut)));
      rest.erase(0, cut);
    }
    t.push_back(Tag::Text(1, rest));
    std::string style = NameOf<StyleView>(db, "STYLE", d.text_style);
    if (!style.empty()) t.push_back(Tag::Text(7, style));
    AddPoint(t, 11, d.text_dir);
    out.push_back(Record("MTEXT", std::move(t)));
  }
  if (d.has_block) {
    std::string name = NameOf<BlockRecordView>(db, "BLOCK_RECORD", d.block_record);
    if (!name.empty()) {
      std::vector<Tag> t = common;
      t.push_back(Tag::Text(2, name));
      AddPoint(t, 10, d.block_at);
      t.push_back(Tag::Real(41, d.block_scale.x));
      t.push_back(Tag::Real(42, d.block_scale.y));
      t.push_back(Tag::Real(43, d.block_scale.z));
      t.push_back(Tag::Real(50, d.block_rotation * 180 / kPi));
      out.push_back(Record("INSERT", std::move(t)));
    }
  }
  if (!out.empty()) AppendOtherXData(e, out.front().tags);
  return out;
}

std::vector<Object> MeshPolyface(const Object& e) {
  std::vector<Object> out = PolyfaceFromMesh(ParseMesh(e), CommonTags(e));
  if (!out.empty()) AppendXData(e, out.front().tags);
  return out;
}

}  // namespace

bool IsNewerKindWithOlderForm(std::string_view type) {
  const Kind k = KindOf(type);
  return k == Kind::kArcDimension || k == Kind::kLargeRadialDimension || k == Kind::kHelix ||
         IsMultiLeaderKind(k) || k == Kind::kMesh;
}

std::vector<Object> OlderForms(const Object& e, const Database& db) {
  std::vector<Object> out;
  const Kind k = KindOf(e);
  if (k == Kind::kArcDimension || k == Kind::kLargeRadialDimension) out = DimensionInsert(e);
  else if (k == Kind::kHelix) out = HelixSpline(e);
  else if (IsMultiLeaderKind(k)) out = MultiLeaderParts(e, db);
  else if (k == Kind::kMesh) out = MeshPolyface(e);
  if (!out.empty()) {
    out.front().handle = e.handle;
    out.front().owner = e.owner;
  }
  return out;
}

}  // namespace vz::engine::model
