// R13/R14 DWG files have no record for multileaders (which drawings of those releases held
// as classes) nor for proxies (their records there name no class): saved to those releases,
// such entities become what they show, keeping their handle, instead of being left out.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_map>

#include "dwg_files.h"
#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/model/kind_id.h"
#include "engine/model/proxy_class.h"

namespace vz::engine::dwg {
namespace {

using model::Object;

struct OlderFormCase {
  const char* file;
  const char* kind;         // the source's kind, as the writer counts what it leaves out
  bool proxies;             // the entities are proxies (of any class)
  std::set<std::string> as;  // kinds the first record of the older form may have
};

class R14OlderForms : public testing::TestWithParam<OlderFormCase> {};

TEST_P(R14OlderForms, EntitiesWithoutARecordBecomeWhatTheyShow) {
  const OlderFormCase& c = GetParam();
  const DwgReadResult first =
      ReadDwgDatabase(test::ReadFile(test::CorpusDir() + c.file), c.file, false);
  std::set<uint64_t> picked;
  for (const Object& o : first.database.entities)
    if (c.proxies ? model::IsProxyKind(model::KindOf(o)) : o.type == c.kind) picked.insert(o.handle);
  ASSERT_FALSE(picked.empty());
  for (model::Release release : {model::Release::R14, model::Release::R13}) {
    SCOPED_TRACE(std::string(model::ReleaseName(release)));
    const DwgWriteResult written = WriteDwg(first.database, release);
    const DwgReadResult second = ReadDwgDatabase(written.bytes, "written", false);
    size_t found = 0;
    for (const Object& o : second.database.entities) {
      if (!picked.count(o.handle)) continue;
      ++found;
      EXPECT_TRUE(c.as.count(o.type)) << o.type;
    }
    if (c.proxies) {
      EXPECT_GT(found, 0u) << "proxies with graphics";
    } else {
      EXPECT_EQ(found, picked.size());
      EXPECT_EQ(written.left_out.count(c.kind), 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, R14OlderForms,
    testing::Values(OlderFormCase{"acadsharp-samples/dwg/sample_AC1014.dwg", "MULTILEADER", false,
                                  {"LEADER", "MTEXT", "INSERT"}},
                    OlderFormCase{"libredwg/dwg/2013/gh109_1.dwg", "", true, {"POLYLINE", "TEXT"}}),
    [](const auto& info) { return info.param.proxies ? std::string("Proxies") : info.param.kind; });

}  // namespace
}  // namespace vz::engine::dwg
