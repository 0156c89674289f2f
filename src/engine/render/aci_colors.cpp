#include "engine/render/aci_colors.h"

#include <array>
#include <cmath>

namespace vz::engine::render {
namespace {

Rgb FromHsv(double hue_degrees, double saturation, double value) {
  double h = std::fmod(hue_degrees, 360.0) / 60.0;
  int sector = static_cast<int>(h);
  double frac = h - sector;
  double p = value * (1 - saturation), q = value * (1 - saturation * frac),
         t = value * (1 - saturation * (1 - frac));
  double r = value, g = t, b = p;
  switch (sector) {
    case 1: r = q; g = value; b = p; break;
    case 2: r = p; g = value; b = t; break;
    case 3: r = p; g = q; b = value; break;
    case 4: r = t; g = p; b = value; break;
    case 5: r = value; g = p; b = q; break;
    default: break;
  }
  auto byte = [](double v) { return static_cast<uint8_t>(std::lround(v * 255.0)); };
  return {byte(r), byte(g), byte(b)};
}

// Indexes 10..249 run through 24 hues in steps of 15 degrees; within a hue, five brightness
// levels alternate between the full colour and its half-saturated tint.
std::array<Rgb, 256> BuildTable() {
  std::array<Rgb, 256> t{};
  const Rgb fixed[10] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                         {0, 255, 255}, {0, 0, 255},   {255, 0, 255}, {255, 255, 255},
                         {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i) t[static_cast<size_t>(i)] = fixed[i];
  const double values[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
  for (int i = 10; i < 250; ++i) {
    int hue = (i - 10) / 10, shade = (i - 10) % 10;
    t[static_cast<size_t>(i)] = FromHsv(hue * 15.0, shade % 2 ? 0.5 : 1.0, values[shade / 2]);
  }
  const uint8_t greys[6] = {51, 80, 105, 130, 190, 255};
  for (int i = 0; i < 6; ++i) t[static_cast<size_t>(250 + i)] = {greys[i], greys[i], greys[i]};
  return t;
}

}  // namespace

Rgb AciColor(int index) {
  static const std::array<Rgb, 256> table = BuildTable();
  if (index < 1 || index > 255) return {255, 255, 255};
  return table[static_cast<size_t>(index)];
}

}  // namespace vz::engine::render
