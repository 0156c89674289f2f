// What the R12 writer needs to turn a record's names into the file's indexes and its UTF-8
// text into the drawing's code page: the counterpart of TableNames for writing.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/dxf/text_codec.h"

namespace vz::engine::dwg::r12 {

// Names of one table in file order; lookups ignore letter case as the tables do.
class NameIndex {
 public:
  // The index the name gets (an existing one when the table has it already).
  int Add(const std::string& name);
  // -1 when the table has no such name.
  int Find(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> by_key_;
};

struct WriteNames {
  NameIndex layers, ltypes, styles, blocks, appids;
  dxf::TextCodec* codec = nullptr;  // nullptr: text is written as it is

  std::string Encode(std::string_view utf8) const;
};

}  // namespace vz::engine::dwg::r12
