// zlib streams inside W2D: the preset dictionary a stream names by its id, and the checksum of
// what it expands to.
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

#include "engine/dwf/w2d_compress.h"
#include "engine/dwf/w2d_preload.h"

namespace vz::engine::dwf {
namespace {

// A zlib stream of `data` compressed against `dict`, its header naming dictionary `id`.
std::string DeflateWith(const std::string& data, std::string_view dict, uint32_t id) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  EXPECT_EQ(deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dict.data()),
                                 static_cast<uInt>(dict.size())),
            Z_OK);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  for (int i = 0; i < 4; ++i) out[2 + i] = static_cast<char>(id >> (24 - 8 * i));
  return out;
}

uint32_t AdlerOf(std::string_view b) {
  return static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(b.data()),
                                       static_cast<uInt>(b.size())));
}

std::string ErrorOf(const std::string& stream) {
  try {
    InflateW2d(stream, 1 << 20);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(W2dCompress, StreamsNamingThePreloadExpandWithIt) {
  // Opcode names and colours the preload holds, so the stream reaches back into it.
  const std::string data = "(Author 'x')(Creator 'y')(Layer 1 RED)(LineWeight 0)";
  const std::string z = DeflateWith(data, W2dPreload(), AdlerOf(W2dPreload())) + "}";
  Decoded d = InflateW2d(z, 1 << 20);
  EXPECT_EQ(d.bytes, data);
  EXPECT_EQ(d.consumed, z.size() - 1);
}

TEST(W2dCompress, TheEarlierDictionaryDecodesWhatItKnowsAndCatchesWhatItDoesNot) {
  std::string_view earlier = W2dEarlierPreload();
  // Its known parts: names in front, then the colour map, the names and the numbers.
  EXPECT_EQ(earlier.substr(0, 13), " (LineStyle (");
  EXPECT_EQ(earlier.substr(33, 10), "(Viewport ");
  EXPECT_EQ(earlier.substr(53, 8), W2dPreload().substr(0, 8));
  EXPECT_NE(earlier.find("(ColorMap (Contour (Created "), std::string_view::npos);
  EXPECT_EQ(earlier.find("(Comments "), std::string_view::npos);

  const std::string known = "(LineStyle (AdaptPatterns true))(Viewport '')(Contour 1 4 0,0)";
  EXPECT_EQ(InflateW2d(DeflateWith(known, earlier, kEarlierPreloadId), 1 << 20).bytes, known);

  // A writer whose dictionary had other bytes where ours has unknown (zero) ones: the stream
  // reaches them, expands to other bytes, and its checksum says so.
  std::string theirs(earlier);
  theirs.replace(43, 10, "(Overlay '");
  const std::string reaching = "(Overlay 'a')(Overlay 'b')";
  EXPECT_NE(ErrorOf(DeflateWith(reaching, theirs, kEarlierPreloadId)).find("checksum"),
            std::string::npos);
}

TEST(W2dCompress, UnknownDictionariesAndDamagedChecksumsAreErrors) {
  const std::string data = "(Author 'someone')";
  EXPECT_NE(ErrorOf(DeflateWith(data, "another dictionary", 0x12345678)).find("0x12345678"),
            std::string::npos);

  std::string z = DeflateWith(data, W2dPreload(), AdlerOf(W2dPreload()));
  z.back() = static_cast<char>(z.back() ^ 1);
  EXPECT_NE(ErrorOf(z).find("checksum"), std::string::npos);
  EXPECT_NE(ErrorOf(z.substr(0, z.size() - 2)).find("ends early"), std::string::npos);
  EXPECT_NE(ErrorOf("\x78\x9d" + data).find("not a zlib header"), std::string::npos);
}

}  // namespace
}  // namespace vz::engine::dwf
