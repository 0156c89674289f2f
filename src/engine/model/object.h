// One record of the drawing: an entity, a table entry, a block begin/end or a non-graphical
// object. Its type-specific data are the tags of its kind (described once in kinds.h), kept
// in file order with their subclass markers, so that kinds this engine does not model keep
// every tag and are written back unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/tag.h"

namespace vz::engine::model {

// A record read from a DWG in a kind its reader does not decode: the record as the file holds
// it, so that a DWG writer of the same release can write it back.
struct KeptRecord {
  std::string release;         // "AC1032": the form of the data belongs to this release
  int type = 0;                // the file's object type number (classes from 500 on)
  std::vector<uint8_t> data;   // object data with its handle (and string) stream
  uint64_t main_bits = 0;      // where the handle stream starts
};

struct Object {
  std::string type;     // "LINE", "LAYER", "DICTIONARY", ...
  uint64_t handle = 0;  // 0: none yet
  uint64_t owner = 0;   // 0: none (root dictionary, R12 data)
  std::vector<Tag> tags;  // every other tag: subclass markers, 102 groups, fields, xdata
  // Set for a record kept as data (its tags then hold only the common part: groups, layer,
  // colour). Writers of other formats and the plotter leave such records out.
  std::shared_ptr<const KeptRecord> kept;

  const Tag* Find(int code) const;
  // First tag with `code` after the subclass marker `subclass` (or anywhere when empty).
  const Tag* FindIn(int code, std::string_view subclass) const;
  std::string Text(int code, std::string_view fallback = {}) const;
  double Real(int code, double fallback = 0.0) const;
  int64_t Int(int code, int64_t fallback = 0) const;
  // Replaces the first tag with `code` or appends one.
  void Set(const Tag& tag);
  bool HasSubclassMarkers() const;
  // Index of the first extended-data tag (code >= 1000), or tags.size().
  size_t XDataBegin() const;
  // Handle of the extension dictionary ({ACAD_XDICTIONARY group), 0 when none.
  uint64_t ExtensionDictionary() const;
};

}  // namespace vz::engine::model
