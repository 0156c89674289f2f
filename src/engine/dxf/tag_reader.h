// Bytes -> typed tags. ASCII and binary DXF share this interface. Text values are handed out
// as the raw bytes of the file; decoding to UTF-8 is the loader's business, because the code
// page is only known once $DWGCODEPAGE has been read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/model/tag.h"

namespace vz::engine::dxf {

// Longest value line accepted; real files stay far below (strings are limited to 2049 bytes).
inline constexpr size_t kMaxValueLength = 1 << 20;

class TagReader {
 public:
  virtual ~TagReader() = default;
  // Reads the next tag; false at the end of the data. Throws DxfError on damage.
  virtual bool Next(model::Tag& tag) = 0;
  // Where the last tag began: "line N" or "byte offset N".
  virtual std::string Where() const = 0;
  // The same place as a number (line or byte offset), cheap to keep for every tag.
  virtual size_t Mark() const = 0;
  virtual std::string WhereAt(size_t mark) const = 0;
  // After damage: moves to the next place where a record seems to start (a group code 0
  // line followed by a name such as LINE or ENDSEC) and returns true, or returns false when
  // the format gives no such place (binary) or none is left. The next tag read is that "0".
  virtual bool Resync() { return false; }
  // True when every byte of the data has been read.
  virtual bool AtEnd() const = 0;
  // Bytes of the data read so far.
  virtual size_t Position() const = 0;
};

bool IsBinaryDxf(std::string_view data);

// `data` must outlive the reader. `name` is used in error messages.
std::unique_ptr<TagReader> MakeTagReader(std::string_view data, std::string name);

}  // namespace vz::engine::dxf
