// Drawing file releases, oldest first, and their $ACADVER names: the one release type of the
// engine (DXF and DWG, R1.4 to 2018).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vz::engine::model {

enum class Release : int {
  R1_4 = 0,  // AC1.40 and the other releases before 2.1 (DWG only)
  R2_1,     // AC2.10 (DWG only)
  R2_6,     // AC1001 .. AC1003 and the other releases between 2.1 and 9 (DWG only)
  R9,       // AC1004
  R10,      // AC1006
  R12,      // AC1009 (also release 11)
  R13,      // AC1012
  R14,      // AC1014
  R2000,    // AC1015
  R2004,    // AC1018
  R2007,    // AC1021
  R2010,    // AC1024
  R2013,    // AC1027
  R2018,    // AC1032
};

// The oldest release DXF files and the drawing model know.
inline constexpr Release kOldest = Release::R9;
inline constexpr Release kNewest = Release::R2018;

// "AC1015" -> R2000. Unknown names give nullopt; names of releases before R9 map to R9 (as
// the drawing model reads them).
std::optional<Release> ReleaseFromAcadVer(std::string_view acadver);
std::string_view AcadVer(Release release);
std::string_view ReleaseName(Release release);

// Releases before R13 have no handles-and-owners structure, classes or objects sections.
inline bool HasObjects(Release r) { return r >= Release::R13; }
// From 2007 on, DXF text is UTF-8; before, it is in the drawing's code page.
inline bool IsUtf8(Release r) { return r >= Release::R2007; }

}  // namespace vz::engine::model
