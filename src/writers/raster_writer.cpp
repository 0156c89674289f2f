/*
 * Renders the active layout to a raster image, with framing, bitmap size and depth taken from the
 * settings. For BMP the engine renders straight to the output path. JPEG, PNG and TIFF are
 * rendered into memory, decoded, and handed to the matching encoder. Encoded output goes into a
 * temporary file beside the target, which replaces the target only after the encoder returns. An
 * encoder failure is rethrown with the temporary name swapped for the output path.
 */
#include "writers/raster_writer.h"

#include <array>
#include <stdexcept>
#include <string>

#include "engine/image/bmp_reader.h"
#include "engine/image/image_encoders.h"
#include "engine/image/image_error.h"
#include "engine/image/raster_image.h"
#include "engine/io/temporary_file.h"
#include "writers/rendering_setup.h"

namespace vz::writers {

namespace {

using engine::io::TemporaryFile;
using Encoder = void (*)(const image::RasterImage&, const std::string&);

// Only the three encoded targets map to an encoder. WriteRasterImage returns for BMP before
// asking, so any other target here is a logic error.
Encoder EncoderOf(int32_t target) {
  switch (target) {
    case settings::kJpegTarget:
      return image::TheImageEncoders().write_jpeg;
    case settings::kPngTarget:
      return image::TheImageEncoders().write_png;
    case settings::kTiffTarget:
      return image::TheImageEncoders().write_tiff;
  }
  throw std::logic_error("target " + std::to_string(target) + " is not an encoded image");
}

}  // namespace

std::optional<int32_t> BitsPerPixelOfItem(int32_t item) {
  static constexpr std::array<int32_t, 5> kDepths{4, 8, 16, 24, 32};
  // For example, item 3 gives 24, while item 5 or -1 gives nullopt, and SetBitsPerPixel is then
  // skipped.
  if (item < 0 || item >= static_cast<int32_t>(kDepths.size())) return std::nullopt;
  return kDepths[static_cast<size_t>(item)];
}

void WriteRasterImage(const OutputStep& step) {
  const settings::TConversionSettings& settings = step.settings;
  PlotFraming(*step.drawing->GetActiveLayout());
  auto bitmap_out = step.application.CreateBmpOut();
  bitmap_out->SetImageWidth(settings::ImageWidthValue(settings));
  bitmap_out->SetImageHeight(settings::ImageHeightValue(settings));
  if (const auto bits = BitsPerPixelOfItem(settings.BitsPerPixel)) {
    bitmap_out->SetBitsPerPixel(*bits);
  }

  if (settings.TargetFormat == settings::kBmpTarget) {
    bitmap_out->RenderBitmap(step.application.GetActiveDrawing()->GetDatabase(), step.output_path);
    return;
  }

  const Encoder encode = EncoderOf(settings.TargetFormat);
  // The bitmap comes through memory; no file stands between rendering and encoding.
  image::RasterImage picture = image::ToRasterImage(image::ReadBmp(
      bitmap_out->RenderBitmapToMemory(step.application.GetActiveDrawing()->GetDatabase()),
      step.output_path + ": rendered bitmap"));
  // JPEG takes grey or true colour only; the palette's colours are kept exactly in 24 bits.
  if (settings.TargetFormat == settings::kJpegTarget && picture.HasPalette()) {
    picture = image::ExpandPalette(std::move(picture));
  }

  TemporaryFile encoded = TemporaryFile::Beside(step.output_path);
  try {
    encode(picture, encoded.path());
  } catch (const std::exception& e) {
    // The message names the output, not the hidden name it was being written under.
    std::string message = e.what();
    // The loop runs until no occurrence is left, so a message that names the temporary path twice
    // has both occurrences replaced.
    for (size_t at; (at = message.find(encoded.path())) != std::string::npos;) {
      message.replace(at, encoded.path().size(), step.output_path);
    }
    throw image::ImageError(message);
  }
  // This is reached only after a successful encode. If encoding threw, the TemporaryFile
  // destructor removes the partial file and the output stays untouched.
  encoded.ReplaceTarget(step.output_path);
}

}  // namespace vz::writers
