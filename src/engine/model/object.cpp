/*
 * Accessors over an Object's tag list. Most of them stop at the first tag with code 1000 or more,
 * where the extended data begins, so the typed getters never return extended-data values.
 */
#include "engine/model/object.h"

namespace vz::engine::model {

const Tag* Object::Find(int code) const {
  for (const Tag& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == code) return &t;
  }
  return nullptr;
}

// Tags before the first subclass marker count only when subclass is empty. Each 100 switches
// matching on or off, so a repeated subclass name is searched in every one of its sections.
const Tag* Object::FindIn(int code, std::string_view subclass) const {
  bool inside = subclass.empty();
  for (const Tag& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 100) {
      inside = subclass.empty() || t.text == subclass;
      continue;
    }
    if (inside && t.code == code) return &t;
  }
  return nullptr;
}

std::string Object::Text(int code, std::string_view fallback) const {
  const Tag* t = Find(code);
  return t ? t->text : std::string(fallback);
}
double Object::Real(int code, double fallback) const {
  const Tag* t = Find(code);
  return t ? t->AsReal() : fallback;
}
int64_t Object::Int(int code, int64_t fallback) const {
  const Tag* t = Find(code);
  return t ? t->AsInt() : fallback;
}

// Replaces the first tag with the same code before the extended data, or else inserts the new tag
// just before it so the extended data stays last.
void Object::Set(const Tag& tag) {
  size_t end = XDataBegin();
  for (size_t i = 0; i < end; ++i) {
    if (tags[i].code == tag.code) {
      tags[i] = tag;
      return;
    }
  }
  tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(end), tag);
}

bool Object::HasSubclassMarkers() const {
  for (const Tag& t : tags)
    if (t.code == 100) return true;
  return false;
}

size_t Object::XDataBegin() const {
  for (size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code >= 1000) return i;
  return tags.size();
}

uint64_t Object::ExtensionDictionary() const {
  bool in_xdict = false;
  for (const Tag& t : tags) {
    if (t.code == 102) {
      // Any 102 opens or closes a group, so only a 360 inside the {ACAD_XDICTIONARY group counts.
      // The search ends at the first subclass marker, and the result is 0 when nothing is found.
      in_xdict = t.text == "{ACAD_XDICTIONARY";
      continue;
    }
    if (in_xdict && t.code == 360) return ParseHandle(t.text);
    if (t.code == 100) break;
  }
  return 0;
}

}  // namespace vz::engine::model
