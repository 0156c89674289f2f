// R2004 LZ77 pages: the first two bytes give the page size, the rest is the compressed data.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/dwg/detail/r2004_decompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t room = (size_t{data[0]} | (size_t{data[1]} << 8)) % 0x8000;
  std::vector<uint8_t> out(room);
  const auto r = vz::engine::dwg::detail::Decompress2004(std::span(data + 2, size - 2), out);
  if (r.produced > room || r.input_offset > size - 2) std::abort();
  return 0;
}
