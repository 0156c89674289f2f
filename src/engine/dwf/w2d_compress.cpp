/*
 * Decodes the two compressed forms of W2D streams and encodes one of them. InflateW2d parses the
 * zlib header itself and finds any preset dictionary by its Adler-32 id through DictionaryFor. It
 * then inflates the raw deflate body and checks the trailing Adler-32 against the output.
 * DecodeW2dLz expands the older LZ codes into a history that starts as the W2D preload, and
 * DeflateW2d writes a plain zlib stream with no dictionary. Both decoders throw std::runtime_error
 * once output passes limit, and both report in Decoded how many input bytes they took, so the
 * caller can resume reading after the compressed data.
 */
#include "engine/dwf/w2d_compress.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/dwf/w2d_preload.h"

namespace vz::engine::dwf {

namespace {

// Reads the first four bytes most significant first, for example 00 00 01 02 gives 0x102. b must
// hold at least four bytes.
uint32_t BigEndian32(std::string_view b) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 8 | static_cast<uint8_t>(b[3]);
}

// Feeds zlib's adler32 in chunks of at most 2^30 bytes because its length parameter is a uInt.
// Empty input gives adler32's initial value.
uint32_t Adler(std::string_view bytes) {
  uLong a = adler32(0, nullptr, 0);
  for (size_t done = 0; done < bytes.size();) {
    uInt step = static_cast<uInt>(std::min<size_t>(bytes.size() - done, 1u << 30));
    a = adler32(a, reinterpret_cast<const Bytef*>(bytes.data() + done), step);
    done += step;
  }
  return static_cast<uint32_t>(a);
}

// The dictionary a stream names by its id: the preload, or the one earlier writers used.
std::string_view DictionaryFor(uint32_t id) {
  // The preload's id is computed once, on the first call.
  static const uint32_t preload_id = Adler(W2dPreload());
  if (id == preload_id) return W2dPreload();
  if (id == kEarlierPreloadId) return W2dEarlierPreload();
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", id);
  throw std::runtime_error(std::string("the compressed data asks for a preset dictionary (id 0x") +
                           hex + ") this reader does not know");
}

}  // namespace

// The zlib wrapper is read here and the deflate data inflated raw, so that the dictionary can be
// one whose id is known but whose bytes are only known in part; the checksum of the output,
// checked here too, catches a stream that reached an unknown byte.
Decoded InflateW2d(std::string_view in, size_t limit) {
  if (in.size() < 2) throw std::runtime_error("the compressed data ends early");
  uint8_t method = static_cast<uint8_t>(in[0]), flags = static_cast<uint8_t>(in[1]);
  // The header must name deflate (method 8) with a window of at most 32K, and the two bytes read
  // as one big-endian number must be a multiple of 31.
  if ((method & 0x0f) != 8 || (method >> 4) > 7 || (method << 8 | flags) % 31 != 0)
    throw std::runtime_error("damaged compressed data: not a zlib header");
  size_t header = 2;
  std::string_view dict;
  // The FDICT bit adds a four-byte dictionary id, so the deflate body starts at byte 6 instead of
  // 2.
  if (flags & 0x20) {
    if (in.size() < 6) throw std::runtime_error("the compressed data ends early");
    dict = DictionaryFor(BigEndian32(in.substr(2, 4)));
    header = 6;
  }
  z_stream z{};
  // A window of -15 makes zlib inflate raw deflate and skip the header and trailer, which this
  // function handles itself.
  if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("zlib could not start");
  std::string failure;
  if (!dict.empty() && inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dict.data()),
                                            static_cast<uInt>(dict.size())) != Z_OK)
    failure = "zlib did not take the preset dictionary";
  std::string_view body = in.substr(header);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  // avail_in is capped at 0x7fffffff, so only that much of a larger body is offered.
  z.avail_in = static_cast<uInt>(std::min<size_t>(body.size(), 0x7fffffff));
  Decoded out;
  char buffer[16384];
  int status = Z_OK;
  while (failure.empty() && status != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      // Here Z_BUF_ERROR means no progress was possible: the input ran out before the end of the
      // stream.
      failure = status == Z_BUF_ERROR ? "the compressed data ends early"
                                      : std::string("damaged compressed data: ") +
                                            (z.msg ? z.msg : "zlib error");
      break;
    }
    out.bytes.append(buffer, sizeof buffer - z.avail_out);
    // The limit is checked after appending, so the output may pass limit by up to one buffer
    // before the error.
    if (out.bytes.size() > limit)
      failure = "the compressed data expands past " + std::to_string(limit) + " bytes";
  }
  // total_in counts the deflate bytes consumed, so the four-byte Adler-32 trailer starts at used.
  size_t used = header + z.total_in;
  inflateEnd(&z);
  if (!failure.empty()) throw std::runtime_error(failure);
  if (in.size() < used + 4) throw std::runtime_error("the compressed data ends early");
  if (BigEndian32(in.substr(used, 4)) != Adler(out.bytes))
    throw std::runtime_error("damaged compressed data: the checksum of the expanded bytes does not match");
  out.consumed = used + 4;
  return out;
}

// Each code byte carries a literal count in its low nibble and a copy count in its high nibble.
// For example, 0x23 takes 3 literal bytes, then copies 2+3=5 bytes from a 16-bit little-endian
// offset. A nibble of 15 reads an extra byte: 15+n literals or 18+n copied bytes.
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
      // Offset 0 names the last byte. The copy goes byte by byte, so an overlapping copy repeats
      // itself: offset 0 with copy 5 repeats the last byte five times.
      size_t from = history.size() - 1 - offset;
      for (size_t i = 0; i < copy; ++i) history.push_back(history[from + i]);
    }
    if (history.size() - preload.size() > limit)
      throw std::runtime_error("the compressed data expands past " + std::to_string(limit) + " bytes");
  }
  // Returns only the bytes after the preload; pos includes the terminating zero byte.
  return {history.substr(preload.size()), pos};
}

std::string DeflateW2d(std::string_view data) {
  // compressBound gives the worst-case size; the buffer is then cut to the size compress2 reports.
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
