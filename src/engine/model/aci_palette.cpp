/*
 * Builds the 256-entry index-to-RGB table once, on first use, from ten fixed colours, 240
 * HSV-derived colours and six greys; AciRgb reads it and NearestAci searches it.
 */
#include "engine/model/aci_palette.h"

#include <array>
#include <cmath>

namespace vz::engine::model {
namespace {

// Standard HSV to 0x00RRGGBB: the 60-degree sector of the hue picks which channel gets value, t, p
// or q. Example: hue 0, saturation 0.5, value 1 gives r 1, g and b 0.5, so 0xFF8080 (127.5 rounds
// to 128).
uint32_t FromHsv(double hue_degrees, double saturation, double value) {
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
  auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v * 255.0)); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Indexes 10..249 run through 24 hues in steps of 15 degrees; within a hue, five brightness
// levels alternate between the full colour and its half-saturated tint.
std::array<uint32_t, 256> BuildTable() {
  std::array<uint32_t, 256> t{};
  const uint32_t fixed[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                              0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
  for (int i = 0; i < 10; ++i) t[static_cast<size_t>(i)] = fixed[i];
  const double values[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
  for (int i = 10; i < 250; ++i) {
    // Example: index 23 gives hue 1 (15 degrees) and shade 3, so the half-saturated tint at value
    // 0.8.
    int hue = (i - 10) / 10, shade = (i - 10) % 10;
    t[static_cast<size_t>(i)] = FromHsv(hue * 15.0, shade % 2 ? 0.5 : 1.0, values[shade / 2]);
  }
  const uint8_t greys[6] = {51, 80, 105, 130, 190, 255};
  for (int i = 0; i < 6; ++i)
    t[static_cast<size_t>(250 + i)] = uint32_t{greys[i]} * 0x010101u;
  return t;
}

const std::array<uint32_t, 256>& Table() {
  static const std::array<uint32_t, 256> table = BuildTable();
  return table;
}

}  // namespace

uint32_t AciRgb(int index) {
  if (index < 1 || index > 255) return 0xFFFFFF;
  return Table()[static_cast<size_t>(index)];
}

int NearestAci(uint32_t rgb) {
  auto channel = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  int best = 1;
  long best_distance = -1;
  for (int i = 1; i < 256; ++i) {
    const uint32_t c = Table()[static_cast<size_t>(i)];
    long d = 0;
    for (int shift : {16, 8, 0}) {
      const long delta = channel(c, shift) - channel(rgb, shift);
      d += delta * delta;
    }
    // Strict < keeps the lowest index among equal distances, so pure red 0xFF0000 gives 1, not 10;
    // index 0 is never returned.
    if (best_distance < 0 || d < best_distance) best = i, best_distance = d;
  }
  return best;
}

}  // namespace vz::engine::model
