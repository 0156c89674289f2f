// Internal: one reader per release family, each reading stage by stage (file header,
// sections, header variables, classes, object map, objects). MakeFamilyReader is the one
// place where a release picks its family.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/dwg/detail/read_context.h"
#include "engine/dwg/detail/sectioned_file.h"

namespace vz::engine::dwg::detail {

class FamilyReader {
 public:
  virtual ~FamilyReader() = default;
  virtual void Read(ReadContext& ctx, std::span<const uint8_t> file) = 0;
};

// The releases whose data lies in named sections behind a page map (2004 on): the same
// stages in the same order; each family reads its own header and maps and decodes its pages.
class SectionedFamilyReader : public FamilyReader {
 public:
  void Read(ReadContext& ctx, std::span<const uint8_t> file) final;
  // The maps, then every section with its attributes (for writing the file again).
  std::vector<SectionPayload> ReadAllSections(ReadContext& ctx, std::span<const uint8_t> file);

 protected:
  // The sections of the section map in its order, attributes only.
  virtual std::vector<SectionPayload> SectionList() const = 0;
  // File header, page map and section map.
  virtual void ReadMaps() = 0;
  // The named section's data, its pages decoded and joined.
  virtual std::vector<uint8_t> Assemble(const std::string& name) = 0;

  ReadContext* ctx_ = nullptr;
  std::span<const uint8_t> file_;
};

// R13, R14, R2000: section locators and absolute file offsets.
std::unique_ptr<FamilyReader> MakeR13FamilyReader();
// R2004, R2010, R2013, R2018: encrypted header, page and section maps, LZ77 pages.
std::unique_ptr<SectionedFamilyReader> MakeR2004FamilyReader();
// R2007: Reed-Solomon coded header and pages, its own compression.
std::unique_ptr<SectionedFamilyReader> MakeR2007Reader();

std::unique_ptr<FamilyReader> MakeFamilyReader(Release release);

}  // namespace vz::engine::dwg::detail
