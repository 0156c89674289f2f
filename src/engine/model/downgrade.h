// Changes a database so that a release can hold it, as CAD programs do when saving to an older
// release: for R12 and older, LWPOLYLINE becomes POLYLINE, ELLIPSE and SPLINE become polylines
// within a chord tolerance, MTEXT becomes TEXT lines, HATCH becomes its boundary and LEADER its
// path; from R13 on, arc and large radial dimensions become the insert of their block and
// a helix its spline (see downgrade_newer.h); other records of kinds newer than the release
// are left out.
#pragma once

#include "engine/model/database.h"

namespace vz::engine::model {

struct DowngradeReport {
  int dropped = 0;          // entities the release cannot hold
  int dropped_objects = 0;  // non-graphical objects the release cannot hold
  int converted = 0;        // entities replaced by kinds the release holds
};

// Largest distance between a curve and the chords that replace it, relative to the curve's
// size (radius or extent).
inline constexpr double kRelativeChordTolerance = 1e-3;

// The file format a database is changed for: files of one release hold different records in
// DWG and in DXF.
enum class SaveFormat { kDxf, kDwg };

DowngradeReport Downgrade(Database& db, Release target, SaveFormat format = SaveFormat::kDxf);

// The AcDbEntity fields of `e` (layer, colour, linetype, ...) for records made from it.
std::vector<Tag> CommonTags(const Object& e);

// First release holding an object type (DICTIONARY, LAYOUT, ...); nullopt when unknown.
std::optional<Release> ObjectFirstRelease(std::string_view type);

// Whether an object of `type` in data of release `source` is left out of a `format` file of
// release `target` (R13 on; older releases have no objects). Objects newer than the target go
// when the data are newer still; data of the target release or older keep what they hold.
// LAYOUT in R13 and R14 depends on the target alone: DWG files of those releases hold the
// layout records (as class objects, with the R13/R14 form of their fields), DXF files none
// (their layout dictionary is empty), whatever release the data come from.
bool ObjectLeftOut(std::string_view type, Release source, Release target, SaveFormat format);

}  // namespace vz::engine::model
