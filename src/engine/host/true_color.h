// The true-colour object of this engine, visible to the objects that read its value.
#pragma once

#include <cstdint>

#include "engine/api/engine.h"

namespace vz::engine::host {

class ColorImpl final : public Color {
 public:
  void SetRGB(int32_t red, int32_t green, int32_t blue) override {
    if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255)
      throw EngineError("colour components must lie in 0..255");
    rgb_ = (red << 16) | (green << 8) | blue;
  }
  int32_t rgb() const { return rgb_; }

 private:
  int32_t rgb_ = 0;
};

}  // namespace vz::engine::host
