/*
 * Picks the reader for a release and answers lookups on a read container. ReadDwgContainer detects
 * the release, rejects unknown and pre-R13 files, then lets the family reader fill the container
 * through a ReadContext that carries the recover flag; Bytes, FindClass and FindObject then serve
 * decoders on the filled result.
 */
#include "engine/dwg/dwg_container.h"

#include <algorithm>

#include "engine/dwg/detail/family_reader.h"

namespace vz::engine::dwg {

namespace detail {

// R2010, R2013 and R2018 share the R2004 family reader; only R2007 has its own.
std::unique_ptr<FamilyReader> MakeFamilyReader(Release release) {
  switch (release) {
    case Release::R13:
    case Release::R14:
    case Release::R2000:
      return MakeR13FamilyReader();
    case Release::R2004:
    case Release::R2010:
    case Release::R2013:
    case Release::R2018:
      return MakeR2004FamilyReader();
    case Release::R2007:
      return MakeR2007Reader();
    default:
      return nullptr;
  }
}

}  // namespace detail

std::span<const uint8_t> DwgContainer::Bytes(const ObjectRecord& record) const {
  const uint64_t start = record.offset + record.data_offset;
  // The range test subtracts instead of adding start + size, so it cannot overflow; a record
  // outside the stream gives an empty span, not an error.
  if (start > object_stream.size() || record.size > object_stream.size() - start) return {};
  return std::span<const uint8_t>(object_stream).subspan(start, record.size);
}

const DwgClass* DwgContainer::FindClass(uint16_t type) const {
  if (type < 500) return nullptr;
  // Class numbers normally run 500, 501, ... in list order; search when they do not.
  const size_t index = type - 500u;
  if (index < classes.size() && classes[index].number == type) return &classes[index];
  for (const auto& c : classes)
    if (c.number == type) return &c;
  return nullptr;
}

const ObjectRecord* DwgContainer::FindObject(uint64_t handle) const {
  // Binary search, which relies on objects being kept in handle order.
  auto it = std::lower_bound(objects.begin(), objects.end(), handle,
                             [](const ObjectRecord& r, uint64_t h) { return r.handle < h; });
  return it != objects.end() && it->handle == handle ? &*it : nullptr;
}

DwgContainer ReadDwgContainer(std::span<const uint8_t> bytes, const std::string& file_name,
                              bool recover) {
  DwgContainer out;
  out.file_name = file_name;
  const DetectedRelease detected = DetectRelease(bytes);
  out.version = detected.version;
  if (!detected.release)
    throw DwgError(file_name, "file header", 0,
                   "not a DWG file (version string \"" + detected.version + "\")");
  if (*detected.release < Release::R13)
    throw DwgError(file_name, "file header", 0,
                   "DWG release " + detected.version + " (R12 or older) is not supported yet");
  out.release = *detected.release;
  detail::ReadContext ctx{out, recover};
  detail::MakeFamilyReader(out.release)->Read(ctx, bytes);
  return out;
}

}  // namespace vz::engine::dwg
