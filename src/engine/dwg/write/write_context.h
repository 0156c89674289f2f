// Internal: what every part of the DWG writer shares while one file is written: the target
// release, the code page, the handles of the tables and special records, and the table
// records by name (for the references DXF-shaped tags hold as names).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/dwg/bit_writer.h"
#include "engine/dwg/dwg_release.h"
#include "engine/dxf/text_codec.h"
#include "engine/model/database.h"

namespace vz::engine::dwg::write {

// Handle reference codes of the handle stream.
inline constexpr uint8_t kSoftOwner = 2, kHardOwner = 3, kSoftPointer = 4, kHardPointer = 5;

// Names compare without letter case, as table records do.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using NameMap = std::map<std::string, uint64_t, NoCaseLess>;

struct WriteContext {
  Release release = Release::R2000;
  int code_page = 30;
  std::unique_ptr<dxf::TextCodec> codec;  // UTF-8 to the code page, before 2007
  const model::Database* db = nullptr;

  // Control objects by table name ("LAYER"), and the viewport entity header control.
  std::map<std::string, uint64_t> controls;
  uint64_t vx_control = 0;
  // Table records by table and name.
  std::map<std::string, NameMap> names;
  uint64_t model_space = 0, paper_space = 0;
  uint64_t ltype_bylayer = 0, ltype_byblock = 0, ltype_continuous = 0;
  // Root dictionary and the dictionaries the header names.
  uint64_t root_dictionary = 0;
  std::map<std::string, uint64_t> root_entries;  // "ACAD_GROUP" -> handle
  NameMap mline_styles;
  // DBCOLOR objects by their colour-book name (430), for the entities that use them.
  std::map<std::string, uint64_t> book_colours;
  uint64_t next_handle = 1;
  // Proxies: the class number of the database's class list (DXF 91) -> the file's.
  std::map<int64_t, int32_t> proxy_classes;
  // Every handle the file holds: references to anything else are written as null.
  std::unordered_set<uint64_t> written;

  bool Writes(uint64_t h) const { return h != 0 && written.count(h) != 0; }

  bool AtLeast(Release r) const { return dwg::AtLeast(release, r); }
  // A text in the drawing's code page (before 2007).
  std::string Encode(std::string_view utf8) const { return codec->Encode(utf8); }
  void Text(BitWriter& w, std::string_view utf8) const {
    if (AtLeast(Release::R2007))
      w.TU(utf8);
    else
      w.T(Encode(utf8));
  }
  // The record of `table` named `name`; 0 when there is none.
  uint64_t Named(const std::string& table, const std::string& name) const;
};

}  // namespace vz::engine::dwg::write
