// Internal: one reader per release family, each reading stage by stage (file header,
// sections, header variables, classes, object map, objects). MakeFamilyReader is the one
// place where a release picks its family.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "dwg/detail/read_context.h"

namespace vz::engine::dwg::detail {

class FamilyReader {
 public:
  virtual ~FamilyReader() = default;
  virtual void Read(ReadContext& ctx, std::span<const uint8_t> file) = 0;
};

// R13, R14, R2000: section locators and absolute file offsets.
std::unique_ptr<FamilyReader> MakeR13FamilyReader();
// R2004, R2010, R2013, R2018: encrypted header, page and section maps, LZ77 pages.
std::unique_ptr<FamilyReader> MakeR2004FamilyReader();
// R2007: Reed-Solomon coded header and pages, its own compression.
std::unique_ptr<FamilyReader> MakeR2007Reader();

std::unique_ptr<FamilyReader> MakeFamilyReader(DwgRelease release);

}  // namespace vz::engine::dwg::detail
