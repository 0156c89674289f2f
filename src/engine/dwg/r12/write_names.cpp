/*
 * Name helpers used when writing: case-insensitive keys, cuts that keep an escape whole, a
 * name-to-index map, and encoding from UTF-8 to the code page.
 */
#include "engine/dwg/r12/write_names.h"

namespace vz::engine::dwg::r12 {

// Only ASCII a to z are folded, so "Layer1" and "LAYER1" share a key while other bytes stay as
// they are.
std::string NameKey(std::string_view name) {
  std::string k(name);
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return k;
}

std::string CutEncoded(std::string encoded, size_t room) {
  if (encoded.size() <= room) return encoded;
  // For "AB\U+00E9" and room 5, the backward scan finds the backslash at 2 and the result is "AB".
  size_t cut = room;
  // An escape is "\U+" and four hex digits: a cut within one drops it whole.
  for (size_t back = 1; back <= 6 && back <= cut; ++back) {
    const size_t at = cut - back;
    if (encoded[at] == '\\' && at + 1 < encoded.size() &&
        (encoded[at + 1] == 'U' || encoded[at + 1] == 'u')) {
      cut = at;
      break;
    }
  }
  encoded.resize(cut);
  return encoded;
}

int NameIndex::Add(const std::string& name) {
  // A duplicate key returns the first index, and names_ keeps the first spelling.
  auto [it, added] = by_key_.emplace(NameKey(name), static_cast<int>(names_.size()));
  if (added) names_.push_back(name);
  return it->second;
}

int NameIndex::Find(std::string_view name) const {
  auto it = by_key_.find(NameKey(name));
  return it == by_key_.end() ? -1 : it->second;
}

std::string WriteNames::Encode(std::string_view utf8) const {
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // Pure ASCII, or no codec, returns the text unchanged.
  if (ascii || !codec) return std::string(utf8);
  return codec->Encode(utf8);
}

}  // namespace vz::engine::dwg::r12
