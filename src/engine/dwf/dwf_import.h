// Turns the sheets of a DWF file into entities of a drawing: W2D polylines become
// LWPOLYLINE (LINE for lines), filled polygons, contour sets and triangles solid HATCH,
// circles CIRCLE, circular arcs ARC, ellipses ELLIPSE, text TEXT with a text style per font,
// markers POINT; colours become true colours, line weights the nearest lineweight, W2D layers
// drawing layers. Coordinates are paper millimetres.
#pragma once

#include <cstddef>

#include "engine/dwf/dwf_sheets.h"
#include "engine/model/database.h"

namespace vz::engine::dwf {

struct ImportOptions {
  // The paper (mm) a sheet is fitted onto when its file says nothing of its paper or of how
  // its logical units map to paper.
  double default_width_mm = 1188.0, default_height_mm = 480.0;
  double sheet_gap_mm = 10;  // between sheets placed side by side
};

struct ImportedCounts {
  size_t polylines = 0;  // LWPOLYLINE and LINE
  size_t polygons = 0;   // HATCH
  size_t circles = 0, arcs = 0, ellipses = 0, texts = 0, points = 0;
  size_t images = 0;     // IMAGE
};

// Adds every sheet's graphics to model space, the first sheet's lower left corner at the
// origin and each further sheet to the right of the one before. The sheets of a DWF 6 package
// also become paper layouts of their own (named after the sheet, on its paper), one each.
// The counts are those of model space.
ImportedCounts ImportSheets(const DwfContents& contents, model::Database& db,
                            const ImportOptions& options = {});

}  // namespace vz::engine::dwf
