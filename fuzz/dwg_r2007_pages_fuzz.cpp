// R2007 pages: Reed-Solomon split of the input (system or data coding, interleaved or not),
// then the R2007 decompression of the data bytes into a page of the size the first bytes say.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/dwg/detail/r2007_pages.h"

using namespace vz::engine::dwg::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const RsKind kind = (data[0] & 1) ? RsKind::kData : RsKind::kSystem;
  const bool interleaved = data[0] & 2;
  const size_t room = (size_t{data[1]} | (size_t{data[2]} << 8)) % 0x10000;
  const std::span<const uint8_t> rest(data + 3, size - 3);
  const size_t blocks = rest.size() / 255;
  if (blocks > 0) {
    const RsDecoded rs = DecodeReedSolomon(rest, blocks, kind, interleaved);
    std::vector<uint8_t> out(room);
    const auto r = Decompress2007(rs.data, out);
    if (r.produced > room) std::abort();
  }
  // The raw bytes as compressed data too, so the decompressor sees unrestricted input.
  std::vector<uint8_t> out(room);
  const auto r = Decompress2007(rest, out);
  if (r.produced > room || r.input_offset > rest.size()) std::abort();
  return 0;
}
