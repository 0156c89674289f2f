// Writes small shape font files, one per group of shape codes and one per file layout, as the
// starting corpus of shx_font_fuzz. Usage: make_shx_seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "shx_fixture.h"

int main(int argc, char** argv) {
  using vz::engine::render::test::ShxShapeDef;
  using vz::engine::render::test::ShxWriter;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_shx_seeds FOLDER\n");
    return 2;
  }
  const std::vector<std::vector<uint8_t>> groups = {
      {0x14, 0x20, 0x21, 0x1B, 0x1E},       // vectors
      {0x10, 2, 0x10, 1, 0x14},             // pen up and down
      {4, 3, 0x10, 3, 2, 0x10},             // scale
      {5, 0x14, 6, 0x10},                   // push and pop
      {8, 3, 0xFE, 9, 1, 1, 2, 0, 0, 0},    // displacements
      {10, 1, 0x02, 10, 2, 0xCE},           // octant arcs
      {11, 56, 28, 0, 3, 0x12},             // fractional arc
      {12, 2, 0, 127, 13, 2, 0, 127, 0, 2, 0, 0, 0},  // bulge arcs
      {14, 0x14, 14, 8, 5, 5, 0x10},        // vertical-only
      {7, 65, 0x14},                        // subshape
  };
  int n = 0;
  auto write = [&](const std::vector<uint8_t>& bytes) {
    std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++) + ".shx";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  for (const auto& g : groups) write(ShxWriter::Shapes({}, {{65, {0x10}}, {66, g}}));
  std::vector<ShxShapeDef> all;
  for (size_t i = 0; i < groups.size(); ++i) all.push_back({static_cast<uint32_t>(66 + i), groups[i]});
  all.insert(all.begin(), {65, {0x10}});
  write(ShxWriter::Shapes({}, all));
  write(ShxWriter::Unifont({}, {{65, {0x10}}, {0x4E9C, {7, 0, 0x41, 0x14}}, {0x20AC, groups[7]}}));
  write(ShxWriter::BigFont({}, {{0x81, 0x9F}, {0xE0, 0xFC}},
                           {{0x41, {0x10}}, {0x8140, {0x14}}, {0x889F, {7, 0x41, 7, 0, 0x81, 0x40}},
                            {0x88A0, groups[5]}}));
  std::printf("%d seeds in %s\n", n, argv[1]);
  return 0;
}
