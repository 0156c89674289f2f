/*
 * Turns one object-map record into a DecodedObject. An ObjectReader is built over the record's
 * bytes, and the common object or entity part is read first. The kind's own fields are then walked
 * either from a field description looked up for the file's release or through a hand-written
 * decoder. KeepAsData reads only the common part and the entity or group tags, and keeps the
 * record's raw bytes beside them. Each path checks the reader's streams for errors, and checks
 * that the handle read matches the object map's, before it returns true.
 */
#include "engine/dwg/object_decoders.h"

#include <memory>

#include "engine/dwg/detail/section_parsers.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using model::Tag;
using R = Release;

bool IsDecodedKind(const std::string& type_name) {
  return FindHandKind(type_name) != nullptr || FindDwgFields(type_name, R::R13) != nullptr;
}

bool ReadCommonPart(ObjectReader& reader, const DwgContainer& container,
                    const ObjectRecord& record, DecodedObject& out, std::string* error) {
  // Objects and entities have different common parts, so choosing wrongly misreads every field
  // that follows.
  out.entity = detail::IsEntityType(container, record.type);
  if (out.entity)
    reader.ReadCommonEntity(out.common);
  else
    reader.ReadCommonObject(out.common);
  if (!reader.ok()) {
    *error = reader.Error();
    return false;
  }
  // A different handle means these bytes are not the object the map points to, so no tags are
  // produced under the wrong handle.
  if (out.common.handle != record.handle) {
    *error = "object handle differs from the object map's";
    return false;
  }
  out.object.handle = out.common.handle;
  out.object.owner = out.common.owner;
  return true;
}

bool KeepAsData(const DwgContainer& container, const ObjectRecord& record,
                const std::string& type_name, DecodedObject& out, std::string* error) {
  ObjectReader reader(container, record);
  // Reset so that nothing from an object decoded earlier into the same `out` is left behind.
  out = DecodedObject();
  out.object.type = type_name;
  if (!ReadCommonPart(reader, container, record, out, error)) return false;
  TagBuilder o(reader, out);
  if (out.entity)
    EntityTags(o);
  else
    Groups(o);
  // The whole record and its main_bits are kept, so the record can be written back exactly as it
  // was read.
  auto kept = std::make_shared<model::KeptRecord>();
  kept->release = container.version;
  kept->type = record.type;
  std::span<const uint8_t> bytes = container.Bytes(record);
  kept->data.assign(bytes.begin(), bytes.end());
  kept->main_bits = record.main_bits;
  out.object.kept = std::move(kept);
  return true;
}

bool DecodeObject(const DwgContainer& container, const ObjectRecord& record,
                  const std::string& type_name, DecodedObject& out, std::string* error) {
  const HandKind* hand = FindHandKind(type_name);
  const DwgKindFields* fields =
      FindDwgFields(DescribedKind(type_name, record.type), container.release);
  if (!hand && !fields) {
    *error = "kind not decoded";
    return false;
  }
  ObjectReader reader(container, record);
  out = DecodedObject();
  // With a field description, whether the record is an entity comes from the container's type;
  // with only a hand decoder, the decoder says.
  out.entity = fields ? detail::IsEntityType(container, record.type) : hand->entity;
  out.object.type = type_name;
  if (out.entity)
    reader.ReadCommonEntity(out.common);
  else
    reader.ReadCommonObject(out.common);
  if (!reader.ok()) {
    *error = reader.Error();
    return false;
  }
  out.object.handle = out.common.handle;
  out.object.owner = out.common.owner;
  TagBuilder o(reader, out);
  // Only entities get the common entity tags, and they come before the kind's own fields.
  if (out.entity) EntityTags(o);
  if (fields)
    WalkFields(o, *fields);
  else
    hand->decode(o);
  // This is checked before stream errors, so a known but undecoded form is reported as such rather
  // than as damage.
  if (out.unsupported) {
    *error = "a form of " + type_name + " that is not decoded yet";
    return false;
  }
  if (!reader.ok()) {
    *error = reader.Error();
    return false;
  }
  if (out.common.handle != record.handle) {
    *error = "object handle differs from the object map's";
    return false;
  }
  out.data_bits_left = reader.DataBitsLeft();
  auto& tags = out.object.tags;
  // Extended data tags follow the kind's tags. Each 1001 tag's index is recorded with the
  // application handle parsed from its text, so the application name can be put in later.
  for (const Tag& t : out.common.xdata) {
    if (t.code == 1001) out.name_refs.emplace_back(tags.size(), model::ParseHandle(t.text));
    tags.push_back(t);
  }
  return true;
}

}  // namespace vz::engine::dwg
