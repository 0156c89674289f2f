/*
 * Drives a 2004-or-later read once the page and section maps are loaded. Each needed section is
 * assembled into bytes and handed to the shared parsers in a fixed order: header, classes, object
 * map, then objects, since locating objects needs both the map entries and the assembled object
 * stream.
 */
#include "dwg/detail/family_reader.h"
#include "dwg/detail/section_parsers.h"

#include <algorithm>

#include "dwg/dwg_error.h"

namespace vz::engine::dwg::detail {

// The members are set first because ReadMaps and Assemble take no arguments and work through them.
void SectionedFamilyReader::Read(ReadContext& ctx, std::span<const uint8_t> file) {
  ctx_ = &ctx;
  file_ = file;
  ReadMaps();
  const auto header = Assemble("AcDb:Header");
  ParseHeaderVariables(ctx, header, 0, "AcDb:Header");
  const auto classes = Assemble("AcDb:Classes");
  ParseClasses(ctx, classes, 0, "AcDb:Classes");
  const auto handles = Assemble("AcDb:Handles");
  const auto entries = ParseObjectMap(ctx, handles, 0, "AcDb:Handles");
  ctx.out.object_stream = Assemble("AcDb:AcDbObjects");
  LocateObjects(ctx, entries, "AcDb:AcDbObjects");
  const std::string store = "AcDb:AcDsPrototype_1b";
  const auto& names = ctx.out.section_names;
  // The data store is optional: it is assembled only when the section list names it, and its
  // damage is kept in data_store_error instead of ending the read.
  if (std::find(names.begin(), names.end(), store) != names.end()) {
    try {
      ctx.out.data_store = Assemble(store);
    } catch (const DwgError& e) {
      ctx.out.data_store_error = e.what();
    }
  }
}

std::vector<SectionPayload> SectionedFamilyReader::ReadAllSections(ReadContext& ctx,
                                                                   std::span<const uint8_t> file) {
  ctx_ = &ctx;
  file_ = file;
  ReadMaps();
  std::vector<SectionPayload> sections = SectionList();
  // Every listed section is assembled as it is, without being parsed.
  for (auto& s : sections) s.data = Assemble(s.name);
  return sections;
}

}  // namespace vz::engine::dwg::detail
