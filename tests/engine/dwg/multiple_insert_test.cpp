// An insert of several columns and rows (an INSERT with counts and spacings) is written to
// DWG as the multiple-insert record and read back as an INSERT with the same counts, in every
// release the writer writes; a plain insert stays a plain insert.
#include <gtest/gtest.h>

#include <string>

#include "dwg_files.h"
#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"

namespace vz::engine::dwg {
namespace {

using model::Object;
using model::Tag;

TEST(DwgWriter, MultipleInsertKeepsItsColumnsAndRows) {
  const char* const file = "acadsharp-samples/dwg/sample_AC1015.dwg";
  for (model::Release release : {model::Release::R2007, model::Release::R2004,
                                 model::Release::R2000, model::Release::R14}) {
    SCOPED_TRACE(std::string(model::ReleaseName(release)));
    DwgReadResult first = ReadDwgDatabase(test::ReadFile(test::CorpusDir() + file), file, false);
    // Two plain inserts of the model space: the first gets 3 columns and 2 rows.
    Object* multiple = nullptr;
    Object* plain = nullptr;
    for (Object& o : first.database.entities) {
      if (o.type != "INSERT" || o.Find(70)) continue;
      if (!multiple) multiple = &o;
      else if (!plain) plain = &o;
    }
    ASSERT_NE(plain, nullptr);
    const uint64_t multiple_handle = multiple->handle, plain_handle = plain->handle;
    auto at = multiple->tags.begin() + static_cast<std::ptrdiff_t>(multiple->XDataBegin());
    multiple->tags.insert(at, {Tag::Int(70, 3), Tag::Int(71, 2), Tag::Real(44, 1.5),
                               Tag::Real(45, 2.5)});
    const DwgReadResult second =
        ReadDwgDatabase(WriteDwg(first.database, release).bytes, "written", false);
    const Object* m = nullptr;
    const Object* p = nullptr;
    for (const Object& o : second.database.entities) {
      if (o.handle == multiple_handle) m = &o;
      if (o.handle == plain_handle) p = &o;
    }
    ASSERT_NE(m, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(m->type, "INSERT");
    EXPECT_EQ(m->Int(70), 3);
    EXPECT_EQ(m->Int(71), 2);
    EXPECT_DOUBLE_EQ(m->Real(44), 1.5);
    EXPECT_DOUBLE_EQ(m->Real(45), 2.5);
    EXPECT_EQ(p->type, "INSERT");
    EXPECT_EQ(p->Int(70, 1), 1);
    EXPECT_EQ(p->Int(71, 1), 1);
  }
}

}  // namespace
}  // namespace vz::engine::dwg
