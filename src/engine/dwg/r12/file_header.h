// The file header of DWG files of R2.10 to R12 (AC2.10, AC1001 .. AC1009): the locations of the three
// entity sections (entities, block entities, extra entities) and of every table, followed by
// the header variables at fixed offsets. R11/R12 add a CRC after the header variables and
// 16-byte sentinels around every section and table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/dwg/dwg_release.h"

namespace vz::engine::dwg::r12 {

struct Section {
  std::string name;     // "entities", "block entities", "extra entities"
  size_t begin = 0;     // file offsets
  size_t end = 0;
};

struct TableLocation {
  std::string name;       // "LAYER"
  size_t header_at = 0;   // where the locator sits in the file header
  uint16_t item_size = 0;
  uint16_t items = 0;
  uint32_t begin = 0;     // file offset of the first record
};

struct FileHeader {
  std::string version;  // "AC1009"
  Release release = Release::R12;  // the generation of its records
  Section entities, blocks, extras;
  size_t variables_end = 0;  // end of the header variables (before the CRC, if any)
  std::vector<TableLocation> tables;  // the tables this release has, in file-header order
  int code_page = 30;

  const TableLocation* Table(const std::string& name) const;
  bool HasCrc() const { return release == Release::R12; }
  // Where a section-relative address (top byte: 0 entities, 0x40 blocks, 0x80 extras) points.
  size_t Resolve(uint32_t raw) const;
};

// Whether this reader reads the release named by the version string.
bool IsReadRelease(const std::string& version);

// Strict: a header that does not fit the file, sections or tables out of the file, or (R11+)
// a wrong header CRC is a DwgError naming the section and offset. Recovering: sections and
// tables are cut to the file (a truncated file keeps what it still holds) and a wrong CRC is
// let pass; each such repair counts in `damaged`. A header too short to locate the entities
// is an error either way.
FileHeader ReadFileHeader(std::span<const uint8_t> bytes, const std::string& file, bool recover,
                          int& damaged);

// Where the file header locates a table (its item size, count, flag word and first record).
size_t TableLocatorAt(const std::string& table);

// The 16-byte sentinels of R11/R12 that stand before and after each section and table, and
// around the file trailer (which repeats the section and table locations).
std::span<const uint8_t> BeginSentinel(const std::string& section);
std::span<const uint8_t> EndSentinel(const std::string& section);

}  // namespace vz::engine::dwg::r12
