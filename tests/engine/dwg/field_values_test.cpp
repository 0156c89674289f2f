// A field's value of each type written as DWG 2000 and 2004 and read back: the value tags
// come back as they were (the file stores each type in a form of its own: a long, a double,
// a counted text, counted bytes, raw points, a reference).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "dxf_fixture.h"
#include "engine/dxf/dxf_reader.h"

namespace vz::engine::dwg {
namespace {

using Tags = std::vector<std::pair<int, std::string>>;

// A drawing whose root dictionary holds one field with `value` as its value.
model::Database WithField(const char* version, const Tags& value) {
  Tags t = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version}, {0, "ENDSEC"},
            {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
            {100, "AcDbDictionary"}, {281, "1"}, {3, "MY_FIELD"}, {350, "A0"},
            {0, "FIELD"}, {5, "A0"}, {330, "C"}, {100, "AcDbField"}, {1, "AcVar"},
            {2, "\\AcVar Date"}, {90, "0"}, {97, "0"}};
  if (std::string(version) < "AC1021") t.push_back({4, "%tc1"});
  t.insert(t.end(), {{91, "32"}, {92, "0"}, {94, "59"}, {95, "2"}, {96, "0"}, {300, ""},
                     {93, "0"}, {7, "ACFD_FIELD_VALUE"}});
  t.insert(t.end(), value.begin(), value.end());
  t.insert(t.end(), {{301, "shown"}, {98, "5"}, {0, "ENDSEC"},
                     {0, "EOF"}});
  return dxf::ReadDxf(test::Dxf(t), "field.dxf", {}).database;
}

const model::Object* FieldOf(const model::Database& db) {
  for (const auto& o : db.objects)
    if (o.type == "FIELD") return &o;
  return nullptr;
}

TEST(FieldValues, ReadBackAsWritten) {
  struct Case {
    const char* what;
    Tags value;
  } cases[] = {
      {"long", {{90, "1"}, {91, "-7"}}},
      {"double", {{90, "2"}, {140, "2687.5"}}},
      {"text", {{90, "4"}, {1, "Gr\xC3\xBC\xC3\x9F" "e"}}},
      {"empty text", {{90, "4"}, {1, ""}}},
      {"date", {{90, "8"}, {92, "16"}, {310, "E40704000200150010002D0027000000"}}},
      {"point", {{90, "16"}, {11, "1.5"}, {21, "-2.25"}}},
      {"3D point", {{90, "32"}, {11, "1.5"}, {21, "-2.25"}, {31, "3"}}},
      {"reference", {{90, "64"}, {330, "C"}}},
      {"no data", {{90, "0"}, {91, "0"}}},
  };
  for (const char* version : {"AC1015", "AC1018"}) {
    const model::Release release =
        std::string(version) == "AC1015" ? model::Release::R2000 : model::Release::R2004;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(version) + " " + c.what);
      const model::Database src = WithField(version, c.value);
      const model::Object* before = FieldOf(src);
      ASSERT_NE(before, nullptr);
      const DwgWriteResult w = WriteDwg(src, release);
      const model::Database back = ReadDwgDatabase(w.bytes, "field.dwg", false).database;
      const model::Object* after = FieldOf(back);
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(after->kept, nullptr);
      // From the value on: its tags, the shown text and its length.
      auto from_value = [](const model::Object& o) {
        std::vector<std::string> out;
        bool on = false;
        for (const auto& t : o.tags) {
          on = on || (t.code == 7 && t.text == "ACFD_FIELD_VALUE");
          if (on) out.push_back(std::to_string(t.code) + "=" + t.text + "|" +
                                std::to_string(t.AsReal()));
        }
        return out;
      };
      EXPECT_EQ(from_value(*after), from_value(*before));
    }
  }
}

}  // namespace
}  // namespace vz::engine::dwg
