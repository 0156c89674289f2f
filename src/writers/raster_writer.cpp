#include "writers/raster_writer.h"

#include <array>
#include <stdexcept>
#include <string>

#include "engine/image/bmp_reader.h"
#include "engine/image/jpeg_encoder.h"
#include "engine/image/png_encoder.h"
#include "engine/image/raster_image.h"
#include "engine/image/tiff_encoder.h"
#include "writers/rendering_setup.h"
#include "writers/temporary_file.h"

namespace vz::writers {

namespace {

using Encoder = void (*)(const image::RasterImage&, const std::string&);

Encoder EncoderOf(int32_t target) {
  switch (target) {
    case kJpegTarget:
      return image::WriteJpeg;
    case kPngTarget:
      return image::WritePng;
    case kTiffTarget:
      return image::WriteTiff;
  }
  throw std::logic_error("target " + std::to_string(target) + " is not an encoded image");
}

}  // namespace

std::optional<int32_t> BitsPerPixelOfItem(int32_t item) {
  static constexpr std::array<int32_t, 5> kDepths{4, 8, 16, 24, 32};
  if (item < 0 || item >= static_cast<int32_t>(kDepths.size())) return std::nullopt;
  return kDepths[static_cast<size_t>(item)];
}

void WriteRasterImage(const OutputStep& step) {
  const app::TConversionSettings& settings = step.settings;
  PlotFraming(*step.drawing->GetActiveLayout());
  auto bitmap_out = step.application.CreateBmpOut();
  bitmap_out->SetImageWidth(app::ImageWidthValue(settings));
  bitmap_out->SetImageHeight(app::ImageHeightValue(settings));
  if (const auto bits = BitsPerPixelOfItem(settings.BitsPerPixel)) {
    bitmap_out->SetBitsPerPixel(*bits);
  }

  if (settings.TargetFormat == kBmpTarget) {
    bitmap_out->RenderBitmap(step.application.GetActiveDrawing()->GetDatabase(), step.output_path);
    return;
  }

  const Encoder encode = EncoderOf(settings.TargetFormat);
  image::RasterImage picture;
  {
    const TemporaryFile rendered = TemporaryFile::InTempFolder("vuzuzavarid-", ".bmp");
    bitmap_out->RenderBitmap(step.application.GetActiveDrawing()->GetDatabase(), rendered.path());
    picture = image::ToRasterImage(image::ReadBmpFile(rendered.path()));
  }  // the rendered bitmap is removed here, also when rendering or loading failed
  // JPEG takes grey or true colour only; the palette's colours are kept exactly in 24 bits.
  if (settings.TargetFormat == kJpegTarget && picture.HasPalette()) {
    picture = image::ExpandPalette(std::move(picture));
  }

  TemporaryFile encoded = TemporaryFile::Beside(step.output_path);
  encode(picture, encoded.path());
  encoded.ReplaceTarget(step.output_path);
}

}  // namespace vz::writers
