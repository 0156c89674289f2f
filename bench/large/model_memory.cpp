// Memory the drawing database holds per record: reads a DXF file and prints the heap bytes
// in use after the read (the file's own bytes released) divided by the number of entities.
//
//   bench_model_memory FILE.dxf
#include <malloc.h>

#include <cstdio>
#include <exception>
#include <string>

#include "engine/dxf/dxf_reader.h"
#include "engine/io/regular_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.dxf\n", argv[0]);
    return 2;
  }
  try {
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    vz::engine::dxf::ReadResult result;
    {
      const std::string data = vz::engine::io::ReadRegularFile(argv[1], uint64_t{1} << 34);
      result = vz::engine::dxf::ReadDxf(data, argv[1], {});
    }
    const struct mallinfo2 m = mallinfo2();
    const size_t held = m.uordblks + m.hblkhd - before;
    const size_t n = result.database.entities.size();
    std::printf("%zu entities, %.1f MB held, %.0f bytes per entity\n", n, held / 1e6,
                n ? static_cast<double>(held) / static_cast<double>(n) : 0.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
