/*
 * Converts between the bytes of a DWF file and a list of sheets. Writing serialises each sheet's
 * W2D records, either as one classic stream behind a version header or, for version 600, as plot
 * sections of a package whose document properties come from the first sheet. Reading tells the
 * format from the bytes, trying a package first and a bare W2D stream second, and rescales each
 * package sheet's paper size and transform to millimetres.
 */
#include "engine/dwf/dwf_sheets.h"

#include <stdexcept>

#include "engine/api/export_options.h"
#include "engine/dwf/dwf_error.h"
#include "engine/dwf/package/dwf_package.h"

namespace vz::engine::dwf {
namespace {

// Scales x and y by 1/kUnitsPerMm and leaves z and w alone, matching the logical units in which
// SheetOut records are stored.
std::array<double, 16> LogicalToMm() {
  double s = 1 / kUnitsPerMm;
  return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

std::string StreamOf(const SheetOut& sheet, W2dEncoding encoding, std::string_view header) {
  W2dWriter writer(encoding);
  for (const W2dRecord& r : sheet.records) writer.Write(r);
  return writer.Stream(header);
}

}  // namespace

SheetOut SheetOf(std::string name, const DwfCanvas& canvas, const PageDescription& description) {
  render::Rgb p = canvas.paper();
  // Packs the paper colour as 0xRRGGBB: red 255, green 128 and blue 0 give 0xFF8000.
  return {std::move(name), canvas.page_width_mm(), canvas.page_height_mm(),
          uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b, description, canvas.records()};
}

std::string WriteDwfFile(const std::vector<SheetOut>& sheets, W2dEncoding encoding,
                         int version_code) {
  if (sheets.empty()) throw std::invalid_argument("a DWF file needs a sheet");
  if (version_code == kDwfVersion42 || version_code == kDwfVersion55) {
    if (sheets.size() != 1) throw std::invalid_argument("a DWF 4.2 or 5.5 file holds one sheet");
    return StreamOf(sheets.front(), encoding,
                    version_code == kDwfVersion42 ? "(DWF V00.42)" : "(DWF V00.55)");
  }
  if (version_code != kDwfVersion60) throw std::invalid_argument("unknown DWF version code");
  Package package;
  package.version = kDwfVersion60;
  const PageDescription& d = sheets.front().description;
  package.info = {d.author, d.title, d.subject, d.comments, d.copyright, d.creator};
  package.compress_resources = encoding == W2dEncoding::kCompressed;
  // With the compressed encoding the ZIP deflates each entry, so the stream inside is written as
  // binary W2D; ASCII stays ASCII and binary stays binary.
  W2dEncoding inner = encoding == W2dEncoding::kAscii ? W2dEncoding::kAscii : W2dEncoding::kBinary;
  for (const SheetOut& s : sheets) {
    PlotSheet p;
    p.title = s.name;
    p.paper_width = s.width_mm;
    p.paper_height = s.height_mm;
    p.paper_units = "mm";
    p.paper_color = s.paper_rgb;
    p.transform = LogicalToMm();
    p.w2d = StreamOf(s, inner, "(W2D V06.00)");
    package.sheets.push_back(std::move(p));
  }
  return WriteDwfPackage(package);
}

DwfContents ReadDwfFile(std::string_view bytes, const std::string& file) {
  DwfContents out;
  if (LooksLikeDwfPackage(bytes)) {
    Package package = ReadDwfPackage(bytes, file);
    out.version = package.version;
    out.package = true;
    out.skipped_sections = package.skipped_sections;
    for (PlotSheet& p : package.sheets) {
      SheetIn s;
      s.name = p.title;
      // Only inches are converted and any other unit counts as millimetres: paper 11 in wide
      // becomes 279.4 mm. A non-positive width or height leaves paper_mm empty.
      double to_mm = p.paper_units == "in" ? 25.4 : 1.0;
      if (p.paper_width > 0 && p.paper_height > 0)
        s.paper_mm = std::array<double, 2>{p.paper_width * to_mm, p.paper_height * to_mm};
      std::array<double, 16> t = p.transform;
      // Scales the x and y terms and the translation so the transform yields millimetres; a
      // translation of 1 in becomes 25.4 mm.
      for (size_t i : {0u, 1u, 4u, 5u, 12u, 13u}) t[i] *= to_mm;
      s.transform = t;
      s.stream = ReadW2d(p.w2d, file, "sheet \"" + p.title + "\"");
      out.sheets.push_back(std::move(s));
    }
    return out;
  }
  if (LooksLikeW2d(bytes)) {
    SheetIn s;
    s.stream = ReadW2d(bytes, file);
    out.version = s.stream.version;
    out.sheets.push_back(std::move(s));
    return out;
  }
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4))
    throw DwfError(file, {}, 0, "a ZIP archive without a DWF header (a DWFx file?) is not a DWF file");
  // A rough test: the word SECTION anywhere, plus a '0' within the first 64 bytes, is taken to
  // mean DXF text.
  if (bytes.find("SECTION") != std::string_view::npos && bytes.substr(0, 64).find('0') != std::string_view::npos)
    throw DwfError(file, {}, 0, "not a DWF file: it looks like a DXF drawing");
  throw DwfError(file, {}, 0, "not a DWF file: no \"(DWF V\" or \"(W2D V\" header");
}

}  // namespace vz::engine::dwf
