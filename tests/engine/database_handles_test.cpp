#include <gtest/gtest.h>

#include "engine/model/database.h"

namespace vz::engine::model {
namespace {

Object Record(std::string type, uint64_t handle, std::vector<Tag> tags = {}) {
  Object o;
  o.type = std::move(type);
  o.handle = handle;
  o.tags = std::move(tags);
  return o;
}

// Regression: new records were numbered above the handles records carry, so one could take a
// handle that a kept record still points at (a dangling pointer became a wrong one).
TEST(DatabaseHandles, NewHandlesStayAboveEveryHandleInUseOrReferredTo) {
  struct Case {
    std::string name;
    Database db;
    uint64_t first_new;
  };
  std::vector<Case> cases;
  {
    Database db;
    db.objects.push_back(Record("DICTIONARY", 0x20));
    cases.push_back({"owned handles only", db, 0x21});
  }
  {
    Database db;
    db.objects.push_back(Record("DICTIONARY", 0x20, {Tag::Handle(350, 0x50)}));
    cases.push_back({"pointer to a record that is not kept", db, 0x51});
  }
  {
    Database db;
    Object line = Record("LINE", 0x30, {Tag::Handle(1005, 0x70)});
    line.owner = 0x60;
    db.entities.push_back(line);
    cases.push_back({"owner and extended-data handle", db, 0x71});
  }
  {
    Database db;
    db.SetHeader("$HANDSEED", {Tag::Handle(5, 0x90)});
    db.objects.push_back(Record("DICTIONARY", 0x20));
    cases.push_back({"handle seed", db, 0x91});
  }
  {
    Database db;
    db.objects.push_back(Record("DICTIONARY", 0x20, {Tag::Handle(340, ~uint64_t{0})}));
    cases.push_back({"damaged reference ignored", db, 0x21});
  }
  for (auto& c : cases) {
    EXPECT_EQ(c.db.NewHandle(), c.first_new) << c.name;
    EXPECT_EQ(c.db.NewHandle(), c.first_new + 1) << c.name;
  }
}

}  // namespace
}  // namespace vz::engine::model
