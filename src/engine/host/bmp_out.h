// The bitmap output object: the active layout plotted into a BMP file (or its bytes in memory)
// on white paper, scaled to the image as its plot settings say, at 96 dots per inch.
#pragma once

#include <memory>
#include <string>

#include "engine/api/engine.h"
#include "engine/host/drawing_impl.h"
#include "engine/image/bitmap.h"

namespace vz::engine::host {

class BmpOutImpl final : public BmpOut {
 public:
  explicit BmpOutImpl(std::shared_ptr<EngineSettings> settings) : settings_(std::move(settings)) {}

  void SetImageWidth(int32_t width) override;
  void SetImageHeight(int32_t height) override;
  // 4 and 8 bits take a palette (nearest colour, no anti-aliasing); 16, 24 and 32 are direct.
  void SetBitsPerPixel(int32_t bits) override;
  void RenderBitmap(const std::shared_ptr<Database>& database, const std::string& path) override;
  std::vector<uint8_t> RenderBitmapToMemory(const std::shared_ptr<Database>& database) override;

 private:
  // The plotted bitmap; `name` labels errors (the output, or what the bitmap is for).
  image::Bitmap Render(const std::shared_ptr<Database>& database, const std::string& name);

  std::shared_ptr<EngineSettings> settings_;
  int32_t width_ = 800, height_ = 600;
  int32_t bits_ = 24;  // the default depth
};

}  // namespace vz::engine::host
