#include "dwg/r12/write_names.h"

namespace vz::engine::dwg::r12 {

namespace {

std::string Key(std::string_view name) {
  std::string k(name);
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return k;
}

}  // namespace

int NameIndex::Add(const std::string& name) {
  auto [it, added] = by_key_.emplace(Key(name), static_cast<int>(names_.size()));
  if (added) names_.push_back(name);
  return it->second;
}

int NameIndex::Find(std::string_view name) const {
  auto it = by_key_.find(Key(name));
  return it == by_key_.end() ? -1 : it->second;
}

std::string WriteNames::Encode(std::string_view utf8) const {
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii || !codec) return std::string(utf8);
  return codec->Encode(utf8);
}

}  // namespace vz::engine::dwg::r12
