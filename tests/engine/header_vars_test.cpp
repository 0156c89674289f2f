// Header variables kept on saving exactly where the release holds them: a variable read from
// one release is written to every release that has it and to none that does not.
#include <gtest/gtest.h>

#include <string>

#include "dxf_fixture.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"

namespace vz::engine::dxf {
namespace {

using model::Release;

struct HeaderVarCase {
  const char* name;
  const char* acadver;  // release of the source
  const char* variable;
  int code;
  const char* value;
  Release target;
  bool written;
};

class HeaderVars : public testing::TestWithParam<HeaderVarCase> {};

TEST_P(HeaderVars, WrittenWhereTheReleaseHoldsThem) {
  const HeaderVarCase& c = GetParam();
  std::string src = test::Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, c.acadver},
                               {9, c.variable}, {c.code, c.value}, {0, "ENDSEC"}, {0, "EOF"}});
  model::Database db = ReadDxf(src, "h.dxf", {}).database;
  ASSERT_TRUE(db.FindHeader(c.variable)) << "read";
  model::Database back = ReadDxf(WriteDxf(db, c.target), "out.dxf", {}).database;
  const model::HeaderVariable* v = back.FindHeader(c.variable);
  EXPECT_EQ(v != nullptr, c.written);
  if (v && c.written) {
    ASSERT_FALSE(v->values.empty());
    EXPECT_EQ(v->values.front().AsReal(), std::stod(c.value));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Releases, HeaderVars,
    testing::Values(
        // The viewport scale of new viewports: every release from 2000 on.
        HeaderVarCase{"ViewportScaleToR2000", "AC1027", "$PSVPSCALE", 40, "0.5", Release::R2000, true},
        HeaderVarCase{"ViewportScaleToR14", "AC1027", "$PSVPSCALE", 40, "0.5", Release::R14, false},
        // Settings that R2000 keeps outside the drawing.
        HeaderVarCase{"SnapModesToR14", "AC1014", "$OSMODE", 70, "37", Release::R14, true},
        HeaderVarCase{"SnapModesToR2000", "AC1014", "$OSMODE", 70, "37", Release::R2000, false},
        HeaderVarCase{"DeleteObjectsToR14", "AC1014", "$DELOBJ", 70, "0", Release::R14, true},
        HeaderVarCase{"DeleteObjectsToR2000", "AC1014", "$DELOBJ", 70, "0", Release::R2000, false},
        HeaderVarCase{"PickStyleToR12", "AC1014", "$PICKSTYLE", 70, "1", Release::R12, false},
        // Viewport settings of the header before R11.
        HeaderVarCase{"FastZoomToR9", "AC1006", "$FASTZOOM", 70, "1", Release::R9, true},
        HeaderVarCase{"FastZoomToR12", "AC1006", "$FASTZOOM", 70, "1", Release::R12, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vz::engine::dxf
