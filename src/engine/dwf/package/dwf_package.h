// DWF 6 packages: the "(DWF V06.xx)" header followed by a ZIP archive that holds a manifest,
// a descriptor per section and the sections' resources. Only the 2D plot sheets (ePlot
// sections) matter here; their graphics resources are W2D streams, read and written elsewhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vz::engine::dwf {

struct PlotSheet {
  std::string title;                // the sheet's name (a layout name)
  double paper_width = 0;           // in paper_units
  double paper_height = 0;
  std::string paper_units = "mm";   // "mm" or "in"
  uint32_t paper_color = 0xFFFFFF;  // 0xRRGGBB
  // Graphics resource units -> paper units, a 4x4 matrix in the order the descriptor stores it.
  std::array<double, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::string w2d;                  // the graphics resource, a W2D stream as stored
};

struct PackageInfo {
  std::string author, title, subject, comments, copyright, creator;
};

struct Package {
  int version = 600;                // from the header: 600, 601, 620, ...
  PackageInfo info;
  std::vector<PlotSheet> sheets;    // the plot sections, in the package's order
  int skipped_sections = 0;         // sections that are not 2D plots (3D models, data, globals)
  bool compress_resources = true;   // writing: deflate the entries, else store them
};

// True when the bytes start with a DWF 6 package header.
bool LooksLikeDwfPackage(std::string_view bytes);

// Reads a package; a damaged archive or a package without readable structure throws DwfError
// naming `file`, the entry and the offset.
Package ReadDwfPackage(std::string_view bytes, const std::string& file);

// The bytes of a whole package file, header included.
std::string WriteDwfPackage(const Package& package);

}  // namespace vz::engine::dwf
