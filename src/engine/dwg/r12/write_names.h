// What the R12 writer needs to turn a record's names into the file's indexes and its UTF-8
// text into the drawing's code page: the counterpart of TableNames for writing.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/dxf/text_codec.h"

namespace vz::engine::dwg::r12 {

// Text in the code page cut to `room` bytes, never within a \U+XXXX escape.
std::string CutEncoded(std::string encoded, size_t room);

// Longest name a table record holds, in code page bytes.
inline constexpr size_t kMaxNameBytes = 31;

// Names of one table in file order; lookups ignore letter case as the tables do.
class NameIndex {
 public:
  // The index the name gets (an existing one when the table has it already).
  int Add(const std::string& name);
  // -1 when the table has no such name.
  int Find(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }
  // Sets the name each record is written with (`encode`: UTF-8 -> code page): longer names
  // are cut to kMaxNameBytes, and a cut name that another record has is made unique ("~2").
  template <typename Encode>
  void SetWrittenNames(Encode encode);
  // The written form of a name of the table (the name cut to fit when it is not one).
  const std::string& Written(int index) const { return written_[static_cast<size_t>(index)]; }

 private:
  std::vector<std::string> names_;
  std::vector<std::string> written_;
  std::unordered_map<std::string, int> by_key_;
};

std::string NameKey(std::string_view name);

template <typename Encode>
void NameIndex::SetWrittenNames(Encode encode) {
  written_.clear();
  std::unordered_map<std::string, int> taken;
  for (const std::string& n : names_) {
    std::string w = CutEncoded(encode(n), kMaxNameBytes);
    for (int k = 2; taken.count(NameKey(w)); ++k) {
      const std::string tail = "~" + std::to_string(k);
      w = CutEncoded(encode(n), kMaxNameBytes - tail.size()) + tail;
    }
    taken.emplace(NameKey(w), 1);
    written_.push_back(std::move(w));
  }
}

struct WriteNames {
  NameIndex layers, ltypes, styles, blocks, appids, dimstyles;
  dxf::TextCodec* codec = nullptr;  // nullptr: text is written as it is

  std::string Encode(std::string_view utf8) const;
};

}  // namespace vz::engine::dwg::r12
