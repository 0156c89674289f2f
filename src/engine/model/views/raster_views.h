// Typed views of the kinds placing an outside document in the drawing: IMAGE and WIPEOUT
// (a raster frame spanned by two pixel vectors, with a clip boundary in pixels) and the PDF,
// DWF and DGN underlays (placed by point, scale and rotation, with a clip boundary in their
// own units).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

// IMAGE and WIPEOUT (a wipeout is an image without a picture; its own part holds nothing).
struct RasterImageView {
  static constexpr std::string_view kPart = "AcDbRasterImage";
  static constexpr std::array<FieldAt, 21> kFields = {
      {{kPart, 90}, {kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 11}, {kPart, 21},
       {kPart, 31}, {kPart, 12}, {kPart, 22}, {kPart, 32}, {kPart, 13}, {kPart, 23},
       {kPart, 340}, {kPart, 70}, {kPart, 280}, {kPart, 281}, {kPart, 282}, {kPart, 283},
       {kPart, 360}, {kPart, 71}, {kPart, 91}}};
  // The repeated group: clip boundary vertices (14, 24).
  static constexpr std::array<int, 1> kGroupCodes = {14};

  Vec3 insert;             // 10: the outer corner of the first pixel
  Vec3 u, v;               // 11, 12: one pixel along the rows and up the columns
  double width = 0, height = 0;  // 13, 23: size in pixels
  const Tag* definition = nullptr;  // 340: the IMAGEDEF
  const Tag* reactor = nullptr;     // 360
  int64_t display = 1;     // 70: 1 shown, 2 shown unaligned, 4 clipped, 8 transparent
  bool clipping = false;   // 280
  int64_t brightness = 50, contrast = 50, fade = 0;  // 281, 282, 283
  int64_t clip_type = 1;   // 71: 1 rectangle, 2 polygon
  int64_t clip_count = 0;  // 91 as stated; `clip` holds what the record has
  // In pixels, origin at the centre of the first pixel, y down.
  std::vector<Vec3> clip;

  // The clip boundary as a polygon: two corners stand for the rectangle they span.
  std::vector<Vec3> ClipPolygon() const;
  static RasterImageView Of(const Object& e);
  // The view points into the record: a temporary record would leave it dangling.
  static RasterImageView Of(const Object&&) = delete;
};

// PDFUNDERLAY, DWFUNDERLAY and DGNUNDERLAY.
struct UnderlayView {
  static constexpr std::string_view kPart = "AcDbUnderlayReference";
  static constexpr std::array<FieldAt, 14> kFields = {
      {{kPart, 340}, {kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 41}, {kPart, 42},
       {kPart, 43}, {kPart, 50}, {kPart, 210}, {kPart, 220}, {kPart, 230}, {kPart, 280},
       {kPart, 281}, {kPart, 282}}};
  // The repeated group: clip boundary vertices (11, 21).
  static constexpr std::array<int, 1> kGroupCodes = {11};

  const Tag* definition = nullptr;  // 340
  Vec3 insert;                      // 10
  Vec3 scale{1, 1, 1};              // 41, 42, 43: y as x when absent
  double rotation = 0;              // 50, degrees
  Vec3 extrusion{0, 0, 1};          // 210
  int64_t flags = 0;                // 280: 1 clipped, 2 on, 4 monochrome, 8 adjusted
  int64_t contrast = 100, fade = 0;  // 281, 282
  std::vector<Vec3> clip;           // in the underlay's own units

  // The clip boundary as a polygon: two corners stand for the rectangle they span.
  std::vector<Vec3> ClipPolygon() const;
  static UnderlayView Of(const Object& e);
  // The view points into the record: a temporary record would leave it dangling.
  static UnderlayView Of(const Object&&) = delete;
};

}  // namespace vz::engine::model
