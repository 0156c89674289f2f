// The release rules of DXF output: the drawing model's kind table and the kind descriptions
// the DWG reader and writer walk agree on which release holds which field, and DXF written
// for an older release holds no group code that release lacks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/kinds/kind_codes.h"
#include "dwg_files.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/kinds.h"

namespace vz::engine::dwg {
namespace {

using model::Release;

constexpr Release kDescribed[] = {Release::R13,   Release::R14,   Release::R2000, Release::R2004,
                                  Release::R2007, Release::R2010, Release::R2013, Release::R2018};

TEST(ReleaseRules, KindTableAndDescriptionsAgree) {
  std::vector<std::string> differ;
  for (const model::KindSpec& kind : model::AllKinds())
    for (const model::SubclassSpec& sub : kind.subclasses)
      for (const model::FieldSpec& f : sub.fields)
        for (Release r : kDescribed) {
          auto described = DescribedCodeHeld(kind.type, sub.marker, f.code, r);
          if (!described || r < kind.first) continue;
          const bool table = model::ReleaseHoldsField(&kind, sub.marker, f.code, r);
          if (table != *described)
            differ.push_back(std::string(kind.type) + " " + std::string(sub.marker) + " " +
                             std::to_string(f.code) + " in " +
                             std::string(model::ReleaseName(r)) + ": kind table " +
                             (table ? "holds" : "lacks") + " it");
        }
  std::string all;
  for (const auto& d : differ) all += d + "\n";
  EXPECT_TRUE(differ.empty()) << all;
}

// Every file of descriptions rules: a field a kind gained later (a multileader style's
// version, 2010 on) is lacking before, held from then on.
TEST(ReleaseRules, EveryDescribedKindIsRuledOn) {
  struct Case {
    const char* type;
    const char* marker;
    int code;
    Release release;
    bool held;
  };
  const Case cases[] = {
      {"MLEADERSTYLE", "AcDbMLeaderStyle", 179, Release::R2007, false},
      {"MLEADERSTYLE", "AcDbMLeaderStyle", 179, Release::R2010, true},
      {"MLEADERSTYLE", "AcDbMLeaderStyle", 170, Release::R2007, true},
      {"MLEADERSTYLE", "AcDbMLeaderStyle", 271, Release::R2004, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.code) + " in " +
                 std::string(model::ReleaseName(c.release)));
    const auto held = DescribedCodeHeld(c.type, c.marker, c.code, c.release);
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(*held, c.held);
  }
}

// The group codes of DXF text that the release's rules say it lacks: per record its type, per
// code the subclass marker before it; 102 groups and extended data are not fields.
std::vector<std::string> CodesLacking(const std::string& dxf, Release release) {
  std::istringstream in(dxf);
  std::string code_line, value;
  std::string type, marker;
  bool in_group = false;
  std::vector<std::string> out;
  while (std::getline(in, code_line) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int code = std::stoi(code_line);
    if (code == 0) {
      type = value;
      marker.clear();
      continue;
    }
    if (code == 100) marker = value;
    if (code == 102) in_group = !value.empty() && value[0] == '{';
    if (code == 102 || in_group || code >= 1000) continue;
    bool held = true;
    if (release >= Release::R13) {
      if (marker != model::CommonEntityFields().marker)
        held = DescribedCodeHeld(type, marker, code, release).value_or(true);
    } else if (const model::KindSpec* kind = model::FindKind(type)) {
      held = model::ReleaseHoldsField(kind, {}, code, release);
    }
    if (!held) out.push_back(type + " " + marker + " " + std::to_string(code));
  }
  return out;
}

TEST(ReleaseRules, OlderReleasesGetNoFieldTheyLack) {
  // Drawings of 2010 to 2018 with viewports, texts, dimensions, hatches and table records of
  // the newer releases.
  const char* const files[] = {
      "acadsharp-samples/dwg/sample_AC1032.dwg",
      "acadsharp-samples/dwg/sample_AC1027.dwg",
      "acadsharp-samples/dwg/sample_AC1024.dwg",
      "apache-tika/dwg/testDWG-AC1032.dwg",
      "libredwg/dwg/2010/Leader.dwg",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const auto bytes = test::ReadFile(test::CorpusDir() + file);
    const DwgReadResult read = ReadDwgDatabase(bytes, file, false);
    for (Release r : {Release::R12, Release::R13, Release::R14, Release::R2000, Release::R2004,
                      Release::R2007, Release::R2010, Release::R2013, Release::R2018}) {
      if (r >= read.database.release) continue;
      SCOPED_TRACE(std::string(model::ReleaseName(r)));
      const std::vector<std::string> lacking = CodesLacking(dxf::WriteDxf(read.database, r), r);
      std::string first;
      for (size_t i = 0; i < lacking.size() && i < 10; ++i) first += lacking[i] + "\n";
      EXPECT_TRUE(lacking.empty()) << lacking.size() << " codes the release lacks, first:\n"
                                   << first;
    }
  }
}

}  // namespace
}  // namespace vz::engine::dwg
