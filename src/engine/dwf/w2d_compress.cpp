#include "engine/dwf/w2d_compress.h"

#include <zlib.h>

#include <stdexcept>

#include "engine/dwf/w2d_preload.h"

namespace vz::engine::dwf {

Decoded InflateW2d(std::string_view in, size_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::runtime_error("zlib could not start");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), 0x7fffffff));
  Decoded out;
  char buffer[16384];
  int status = Z_OK;
  std::string failure;
  while (status != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    if (status == Z_NEED_DICT) {
      std::string_view dict = W2dPreload();
      status = inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dict.data()),
                                    static_cast<uInt>(dict.size()));
      if (status != Z_OK) {
        failure = "the compressed data asks for a preset dictionary (id " +
                  std::to_string(z.adler) + ") other than the W2D preload";
        break;
      }
      continue;
    }
    if (status != Z_OK && status != Z_STREAM_END) {
      failure = status == Z_BUF_ERROR ? "the compressed data ends early"
                                      : std::string("damaged compressed data: ") +
                                            (z.msg ? z.msg : "zlib error");
      break;
    }
    out.bytes.append(buffer, sizeof buffer - z.avail_out);
    if (out.bytes.size() > limit) {
      failure = "the compressed data expands past " + std::to_string(limit) + " bytes";
      break;
    }
  }
  out.consumed = z.total_in;
  inflateEnd(&z);
  if (!failure.empty()) throw std::runtime_error(failure);
  return out;
}

Decoded DecodeW2dLz(std::string_view in, size_t limit) {
  // Offsets count back from the youngest byte of the history, which begins as the preload.
  std::string_view preload = W2dPreload();
  std::string history(preload);
  size_t pos = 0;
  auto next = [&]() -> uint8_t {
    if (pos >= in.size()) throw std::runtime_error("the compressed data ends early");
    return static_cast<uint8_t>(in[pos++]);
  };
  for (;;) {
    uint8_t code = next();
    if (code == 0) break;
    size_t literal = code & 0x0f, copy = code >> 4;
    if (literal == 15) literal = 15 + next();
    for (size_t i = 0; i < literal; ++i) history.push_back(static_cast<char>(next()));
    if (copy) {
      copy = copy == 15 ? 18 + next() : copy + 3;
      size_t offset = next();
      offset |= static_cast<size_t>(next()) << 8;
      if (offset >= history.size()) throw std::runtime_error("a compression offset points before the history");
      size_t from = history.size() - 1 - offset;
      for (size_t i = 0; i < copy; ++i) history.push_back(history[from + i]);
    }
    if (history.size() - preload.size() > limit)
      throw std::runtime_error("the compressed data expands past " + std::to_string(limit) + " bytes");
  }
  return {history.substr(preload.size()), pos};
}

std::string DeflateW2d(std::string_view data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib could not compress the stream");
  out.resize(size);
  return out;
}

}  // namespace vz::engine::dwf
