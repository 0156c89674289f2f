/*
 * Looks up header variables, tables, blocks and objects in the database, and hands out new
 * handles. Every finder scans its vector in order and returns a pointer to the first match or
 * nullptr; such a pointer holds only while that vector is not resized. Header and table names must
 * match exactly, while table entry and block names match without letter case. NewHandle works out
 * the largest handle once and then counts up from the cached `next_handle`, so it rescans only
 * while `next_handle` is 0.
 */
#include "engine/model/database.h"

#include <algorithm>

namespace vz::engine::model {

// Only ASCII a–z are folded, by subtracting 32 ('q' 113 becomes 'Q' 81); every other byte,
// including each byte of a multibyte character, must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The entry's name is its group 2; with duplicate names the first entry wins.
Object* Table::Find(std::string_view entry_name) {
  for (Object& e : entries)
    if (EqualsNoCase(e.Text(2), entry_name)) return &e;
  return nullptr;
}

HeaderVariable* Database::FindHeader(std::string_view name) {
  for (auto& v : header)
    if (v.name == name) return &v;
  return nullptr;
}
const HeaderVariable* Database::FindHeader(std::string_view name) const {
  for (const auto& v : header)
    if (v.name == name) return &v;
  return nullptr;
}

// An existing variable's values are replaced; otherwise it is appended. The exact name match means
// "$acadver" would be added beside "$ACADVER".
void Database::SetHeader(std::string_view name, std::vector<Tag> values) {
  if (HeaderVariable* v = FindHeader(name)) {
    v->values = std::move(values);
    return;
  }
  header.push_back({std::string(name), std::move(values)});
}

Table* Database::FindTable(std::string_view name) {
  for (auto& t : tables)
    if (t.name == name) return &t;
  return nullptr;
}
const Table* Database::FindTable(std::string_view name) const {
  for (const auto& t : tables)
    if (t.name == name) return &t;
  return nullptr;
}

Block* Database::FindBlock(std::string_view name) {
  for (auto& b : blocks)
    if (EqualsNoCase(b.Name(), name)) return &b;
  return nullptr;
}

Object* Database::FindObject(uint64_t handle) {
  // Handle 0 stands for "none", so it finds nothing even if a record carries 0.
  if (handle == 0) return nullptr;
  for (auto& o : objects)
    if (o.handle == handle) return &o;
  return nullptr;
}

uint64_t Database::MaxHandle() const {
  // Handles that records refer to count too, even when no kept record carries them: a new
  // record must never take a handle that something still points at.
  constexpr uint64_t kPlausibleHandle = uint64_t{1} << 56;  // above: damage, not a handle
  uint64_t m = 0;
  auto see_tags = [&m](const std::vector<Tag>& tags) {
    for (const auto& t : tags) {
      // 5: a handle value ($HANDSEED); 1005: a handle in extended data.
      if (t.type() != ValueType::Handle && t.code != 5 && t.code != 1005) continue;
      const uint64_t h = ParseHandle(t.text);
      if (h < kPlausibleHandle) m = std::max(m, h);
    }
  };
  auto see = [&m, &see_tags](const Object& o) {
    m = std::max(m, o.handle);
    // An owner from 2^56 up is skipped, while the record's own handle counts whatever its size.
    if (o.owner < kPlausibleHandle) m = std::max(m, o.owner);
    see_tags(o.tags);
  };
  for (const auto& h : header) see_tags(h.values);
  for (const auto& t : tables) {
    see(t.head);
    for (const auto& e : t.entries) see(e);
  }
  for (const auto& b : blocks) {
    see(b.begin);
    see(b.end);
    for (const auto& e : b.entities) see(e);
  }
  for (const auto& e : entities) see(e);
  for (const auto& o : objects) see(o);
  return m;
}

uint64_t Database::NewHandle() {
  // With a largest handle of 0x1F, the first call returns 0x20 and leaves 0x21 for the next call.
  if (next_handle == 0) next_handle = MaxHandle() + 1;
  return next_handle++;
}

}  // namespace vz::engine::model
