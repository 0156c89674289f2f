// Small drawings built in memory for the plotter's tests.
#pragma once

#include <string>
#include <vector>

#include "engine/model/dimstyle_defaults.h"
#include "engine/model/database.h"
#include "engine/model/structure.h"

namespace vz::engine::render::test {

using model::Object;
using model::Tag;

// Builds an entity with no handle; Drawing::Add gives it one.
inline Object Entity(std::string type, std::vector<Tag> tags) {
  Object o;
  o.type = std::move(type);
  o.tags = std::move(tags);
  return o;
}

// Wraps a database from model::NewDatabase; the helpers add entities, layers, linetypes and blocks
// straight into it.
struct Drawing {
  model::Database db = model::NewDatabase();

  // The first layout in tab order is taken as model space and the second as the paper layout;
  // at(1) throws if there is only one.
  uint64_t ModelLayout() { return model::LayoutsInTabOrder(db).front()->handle; }
  uint64_t PaperLayout() { return model::LayoutsInTabOrder(db).at(1)->handle; }
  // A fresh handle replaces any the object had, so one value can be added more than once.
  void Add(Object e) {
    e.handle = db.NewHandle();
    db.entities.push_back(std::move(e));
  }
  Object& AddLayer(const std::string& name, int color, int flags = 0,
                   const std::string& linetype = "Continuous") {
    model::Table* t = db.FindTable("LAYER");
    Object l;
    l.type = "LAYER";
    l.handle = db.NewHandle();
    // The tags are name, flags, colour and linetype; the tests pass a negative colour for a layer
    // that is off.
    l.tags = {Tag::Text(2, name), Tag::Int(70, flags), Tag::Int(62, color), Tag::Text(6, linetype)};
    t->entries.push_back(l);
    return t->entries.back();
  }
  void AddLinetype(const std::string& name, std::vector<double> elements) {
    model::Table* t = db.FindTable("LTYPE");
    Object l;
    l.type = "LTYPE";
    l.handle = db.NewHandle();
    // The element count comes first, then one code-49 tag per element in the given order.
    l.tags = {Tag::Text(2, name), Tag::Int(73, static_cast<int64_t>(elements.size()))};
    for (double e : elements) l.tags.push_back(Tag::Real(49, e));
    t->entries.push_back(l);
  }
  void AddBlock(const std::string& name, std::vector<Object> entities) {
    // The block gets no handle; its name sits in the BLOCK record with base point (0, 0).
    model::Block b;
    b.begin.type = "BLOCK";
    b.begin.tags = {Tag::Text(8, "0"), Tag::Text(2, name), Tag::Int(70, 0), Tag::Real(10, 0),
                    Tag::Real(20, 0)};
    b.end.type = "ENDBLK";
    b.entities = std::move(entities);
    db.blocks.push_back(std::move(b));
  }
  // A dimension variable of the header is also the current style's (Standard here), as in a
  // drawing read from a file.
  void SetHeader(const std::string& name, Tag value) {
    db.SetHeader(name, {value});
    // The value is copied into the Standard dimension style under the variable's own group code,
    // for each variable with this header name; if Standard is missing, only the header changes.
    for (const model::DimVariable& v : model::DimVariables())
      if (v.header == name)
        if (Object* style = db.FindTable("DIMSTYLE")->Find("Standard")) {
          value.code = v.code;
          style->Set(value);
        }
  }
};

// Extra tags go after layer 0 and both endpoints.
inline Object Line(double x0, double y0, double x1, double y1, std::vector<Tag> extra = {}) {
  std::vector<Tag> t = {Tag::Text(8, "0"), Tag::Real(10, x0), Tag::Real(20, y0),
                        Tag::Real(11, x1), Tag::Real(21, y1)};
  t.insert(t.end(), extra.begin(), extra.end());
  return Entity("LINE", t);
}

}  // namespace vz::engine::render::test
