/*
 * Maps releases to and from their $ACADVER names through one table whose rows follow the enum's
 * order, so AcadVer and ReleaseName index it directly by the enum value. The lookup by name takes
 * only rows from kOldest on and folds the older names into R9.
 */
#include "engine/model/release.h"

#include <array>

namespace vz::engine::model {
namespace {

struct ReleaseRow {
  Release release;
  std::string_view acadver;
  std::string_view name;
};

// Row i must hold the release whose enum value is i; adding a release means adding its row at the
// same position.
constexpr std::array<ReleaseRow, 14> kReleases = {{
    {Release::R1_4, "AC1.40", "R1.4"},
    {Release::R2_1, "AC2.10", "R2.1"},
    {Release::R2_6, "AC1003", "R2.6"},
    {Release::R9, "AC1004", "R9"},
    {Release::R10, "AC1006", "R10"},
    {Release::R12, "AC1009", "R12"},
    {Release::R13, "AC1012", "R13"},
    {Release::R14, "AC1014", "R14"},
    {Release::R2000, "AC1015", "2000"},
    {Release::R2004, "AC1018", "2004"},
    {Release::R2007, "AC1021", "2007"},
    {Release::R2010, "AC1024", "2010"},
    {Release::R2013, "AC1027", "2013"},
    {Release::R2018, "AC1032", "2018"},
}};

}  // namespace

std::optional<Release> ReleaseFromAcadVer(std::string_view acadver) {
  for (const auto& row : kReleases) {
    // Rows before kOldest are skipped, so "AC1003" or "AC1.40" fall through to the mapping below
    // and give R9, not R2_6 or R1_4.
    if (row.release >= kOldest && row.acadver == acadver) return row.release;
  }
  // Pre-R9 drawings ("AC1001".."AC1003", "AC2.10") are read like R9.
  if (acadver == "AC1001" || acadver == "AC1002" || acadver == "AC1003" || acadver == "AC2.10" ||
      acadver == "AC1.50" || acadver == "AC1.40" || acadver == "AC1.2")
    return Release::R9;
  return std::nullopt;
}

std::string_view AcadVer(Release release) { return kReleases[static_cast<int>(release)].acadver; }
std::string_view ReleaseName(Release release) {
  return kReleases[static_cast<int>(release)].name;
}

}  // namespace vz::engine::model
