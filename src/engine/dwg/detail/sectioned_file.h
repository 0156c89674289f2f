// Internal: a DWG file of 2004 or later as its container sees it: a few bytes of file
// metadata and named sections of bytes. This is the boundary between the container and what
// goes into the sections:
//
//   Writing: fill SectionedFile (release, code page, ...) and its sections (name -> bytes, in
//   section map order), then WriteSectionedFile gives the file's bytes. The writer splits each
//   section into pages, compresses them, builds the page and section maps and the file header
//   (R2004, R2010, R2013, R2018: encrypted header, LZ77 pages; R2007: Reed-Solomon coded pages,
//   its own compression). StandardSections arranges a name -> bytes map in the usual order,
//   adds the empty first section and gives each its usual page size and flags; a writer of
//   objects only has to produce the payloads ("AcDb:Header", "AcDb:Classes", "AcDb:Handles",
//   "AcDb:AcDbObjects", and what it has of the others).
//
//   Reading: ReadSectionedFile gives every section of an existing file with its attributes,
//   so that a file can be written again in a new container (tools/dwg_recontainer).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/dwg/dwg_release.h"

namespace vz::engine::dwg::detail {

struct SectionPayload {
  std::string name;            // "AcDb:Header"; the first section of a map has an empty name
  std::vector<uint8_t> data;   // the section's bytes, exactly its size
  uint32_t max_page_size = 0;  // bytes of data per page (0x7400 for compressed sections)
  bool compressed = true;      // R2007: a compressed page that does not shrink is stored
  uint32_t encrypted = 0;      // 0, or 2 as some small sections carry it (1 is not written)
  // R2007 only: the section's hash code and its page encoding (1 plain, 4 interleaved).
  uint64_t hash = 0;
  uint64_t encoding = 1;
};

struct SectionedFile {
  Release release = Release::R2004;  // kR2004 and later
  uint8_t maintenance_version = 0;          // byte 0x0B
  uint8_t header_flag = 3;                  // byte 0x0C (0, 1 or 3)
  uint8_t app_version = 0;                  // bytes 0x11, 0x12: the writing application
  uint8_t app_maintenance = 0;
  uint16_t code_page = 30;                  // DWGCODEPAGE number (30 = ANSI-1252)
  std::vector<SectionPayload> sections;     // in section map order
};

// Usual attributes for the named section (page size, compression, encryption, R2007 hash).
SectionPayload StandardSection(Release release, const std::string& name,
                               std::vector<uint8_t> data);

// The given sections in the usual section map order with the empty one (first in the 2004
// family, last in 2007), each with its standard attributes; names not known go before
// AcDb:AcDbObjects.
std::vector<SectionPayload> StandardSections(Release release,
                                             std::map<std::string, std::vector<uint8_t>> payloads);

// Position of the named section's pages in the file (the section map has its own order).
int SectionStreamRank(const std::string& name);

// The file's bytes. Throws DwgError for what cannot be written: a release before 2004, an
// encrypted section, a name of 64 bytes or more (2004 family), a section past 4 GB.
// A 2004-family map without its empty first section gets one.
std::vector<uint8_t> WriteSectionedFile(const SectionedFile& file);

// Every section of a 2004-or-later file, read as the container reader reads it (strict).
SectionedFile ReadSectionedFile(std::span<const uint8_t> bytes, const std::string& file_name);

}  // namespace vz::engine::dwg::detail
