// Writes small shape font files in the three layouts of shx_format.h, for tests and as seeds
// of the font reader's fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/shx_format.h"

namespace vz::engine::render::test {

// The information record's values; the tests treat above (10 by default) as one cap height when
// glyphs are scaled.
struct ShxInfo {
  std::string name = "fixture";
  uint8_t above = 10, below = 2, modes = 0;
};

struct ShxShapeDef {
  uint32_t number;
  std::vector<uint8_t> bytes;  // shape bytes; the writer adds the name, not the end code
  std::string name = "S";
};

// Builds shape font files byte by byte in the shapes, big font and unifont layouts. Every file
// starts with Header's text line and stores its numbers little-endian. The information record is
// entry 0 in the first two layouts and the first record in a unifont.
class ShxWriter {
 public:
  // Three 16-bit counts (0, the last shape's number, the entry count) come first. Then come an
  // index of number and size per entry, and the definitions in the same order, so each
  // definition's place is the sum of the sizes before it. The middle count is the last listed
  // shape's number, not the largest.
  static std::vector<uint8_t> Shapes(const ShxInfo& info, const std::vector<ShxShapeDef>& shapes) {
    ShxWriter w;
    w.Header(shx::kShapesTag);
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> defs;
    defs.emplace_back(0, Info(info, false));
    for (const auto& s : shapes) defs.emplace_back(static_cast<uint16_t>(s.number), Def(s));
    w.U16(0);
    w.U16(static_cast<uint16_t>(shapes.empty() ? 0 : shapes.back().number));
    w.U16(static_cast<uint16_t>(defs.size()));
    for (const auto& [n, d] : defs) {
      w.U16(n);
      w.U16(static_cast<uint16_t>(d.size()));
    }
    for (const auto& [n, d] : defs) w.Append(d);
    return w.out_;
  }

  // After the entry size, slot count and range count come the lead-byte ranges, then one slot each
  // with number, size and absolute file offset, then the definitions.
  static std::vector<uint8_t> BigFont(const ShxInfo& info,
                                      const std::vector<std::pair<uint8_t, uint8_t>>& ranges,
                                      const std::vector<ShxShapeDef>& shapes) {
    ShxWriter w;
    w.Header(shx::kBigFontTag);
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> defs;
    defs.emplace_back(0, Info(info, false));
    for (const auto& s : shapes) defs.emplace_back(static_cast<uint16_t>(s.number), Def(s));
    size_t slots = defs.size() + 1;  // one unused slot, as in hashed indexes
    w.U16(static_cast<uint16_t>(shx::kBigFontIndexEntry));
    w.U16(static_cast<uint16_t>(slots));
    w.U16(static_cast<uint16_t>(ranges.size()));
    for (auto [first, last] : ranges) {
      w.U16(first);
      w.U16(last);
    }
    // Definitions start after every slot, the spare one included. For example, info plus one shape
    // gives 3 slots, so the first offset is the bytes written so far plus 3 entries.
    size_t offset = w.out_.size() + slots * shx::kBigFontIndexEntry;
    for (const auto& [n, d] : defs) {
      w.U16(n);
      w.U16(static_cast<uint16_t>(d.size()));
      w.U32(static_cast<uint32_t>(offset));
      offset += d.size();
    }
    // The spare slot: number 0, size 0, offset 0.
    w.U16(0);
    w.U16(0);
    w.U32(0);
    for (const auto& [n, d] : defs) w.Append(d);
    return w.out_;
  }

  // No index here: a 32-bit count that includes the information record, then that record after its
  // size, then each shape's number and size right before its bytes.
  static std::vector<uint8_t> Unifont(const ShxInfo& info, const std::vector<ShxShapeDef>& shapes) {
    ShxWriter w;
    w.Header(shx::kUnifontTag);
    w.U32(static_cast<uint32_t>(shapes.size() + 1));
    std::vector<uint8_t> i = Info(info, true);
    w.U16(static_cast<uint16_t>(i.size()));
    w.Append(i);
    for (const auto& s : shapes) {
      std::vector<uint8_t> d = Def(s);
      w.U16(static_cast<uint16_t>(s.number));
      w.U16(static_cast<uint16_t>(d.size()));
      w.Append(d);
    }
    return w.out_;
  }

  // Bytes before the first shape definition's shape bytes of a shapes file with `count`
  // shapes besides the information, whose information name is `info_name` and first shape
  // name "S": where offsets in error messages start counting that shape.
  static size_t ShapesFirstShapeBytes(size_t count, const std::string& info_name) {
    // The header, then the three 16-bit counts (6 bytes), then count + 1 index entries. Then come
    // the information record (name, NUL and four bytes) and shape name "S" with its NUL (2 bytes).
    return HeaderSize(shx::kShapesTag) + 6 + (count + 1) * shx::kShapesIndexEntry +
           info_name.size() + 1 + 4 + 2;
  }
  // The length of the line Header writes for `tag`.
  static size_t HeaderSize(std::string_view tag) {
    return kPrefix.size() + tag.size() + shx::kHeaderEnd.size();
  }

 private:
  static constexpr std::string_view kPrefix = "Fixture-1 ";

  // The name, NUL, above, below and modes; unifonts add two bytes, and each record ends with a 0.
  static std::vector<uint8_t> Info(const ShxInfo& info, bool unifont) {
    std::vector<uint8_t> d(info.name.begin(), info.name.end());
    d.push_back(0);
    d.push_back(info.above);
    d.push_back(info.below);
    d.push_back(info.modes);
    if (unifont) {
      d.push_back(0);  // encoding: unicode
      d.push_back(0);  // embedding allowed
    }
    d.push_back(0);
    return d;
  }
  // The name and its NUL go before the shape bytes, and kEnd goes after them.
  static std::vector<uint8_t> Def(const ShxShapeDef& s) {
    std::vector<uint8_t> d(s.name.begin(), s.name.end());
    d.push_back(0);
    d.insert(d.end(), s.bytes.begin(), s.bytes.end());
    d.push_back(shx::kEnd);
    return d;
  }
  void Header(std::string_view tag) {
    out_.insert(out_.end(), kPrefix.begin(), kPrefix.end());
    out_.insert(out_.end(), tag.begin(), tag.end());
    out_.insert(out_.end(), shx::kHeaderEnd.begin(), shx::kHeaderEnd.end());
  }
  // Low byte first.
  void U16(uint16_t v) {
    out_.push_back(static_cast<uint8_t>(v));
    out_.push_back(static_cast<uint8_t>(v >> 8));
  }
  // Low half first, so 32-bit values are little-endian too.
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Append(const std::vector<uint8_t>& d) { out_.insert(out_.end(), d.begin(), d.end()); }

  std::vector<uint8_t> out_;
};

}  // namespace vz::engine::render::test
