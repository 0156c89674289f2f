// DWF files as a list of sheets: a classic 4.2/5.5 stream holds one, a bare W2D stream one,
// a DWF 6 package one per plot section. Reading tells a DWF apart by its content, never its
// name: a DXF, a DWFx (plain ZIP) or anything else named .dwf is an error saying so.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dwf/dwf_canvas.h"
#include "engine/dwf/w2d_reader.h"
#include "engine/dwf/w2d_writer.h"

namespace vz::engine::dwf {

struct SheetOut {
  std::string name;
  double width_mm = 0, height_mm = 0;
  uint32_t paper_rgb = 0xFFFFFF;
  PageDescription description;
  std::vector<W2dRecord> records;  // in logical units, kUnitsPerMm per millimetre
};

SheetOut SheetOf(std::string name, const DwfCanvas& canvas, const PageDescription& description);

// Version code 42, 55 (one sheet) or 600 (a package). In a package the ZIP compresses: the
// compressed encoding there is binary W2D in deflated entries, the others are stored.
std::string WriteDwfFile(const std::vector<SheetOut>& sheets, W2dEncoding encoding,
                         int version_code);

struct SheetIn {
  std::string name;
  std::optional<std::array<double, 2>> paper_mm;  // width, height when the file gives them
  // Logical units -> paper millimetres (row vectors: x' = m0 x + m4 y + m12), when given.
  std::optional<std::array<double, 16>> transform;
  W2dStream stream;
};

struct DwfContents {
  int version = 0;             // 42, 55, 600, 601, ...
  bool package = false;        // a DWF 6 package (else a single stream)
  std::vector<SheetIn> sheets;
  int skipped_sections = 0;    // package sections that hold no 2D plot
};

DwfContents ReadDwfFile(std::string_view bytes, const std::string& file);

}  // namespace vz::engine::dwf
