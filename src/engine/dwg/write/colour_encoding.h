// Internal: colours as 2004 and later files store them: the CMC form of table records and
// header variables (index, RGB word, name flags) and the entity form (index with flag bits,
// then the RGB word and the transparency when the flags say so).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/dwg/bit_writer.h"
#include "engine/dwg/book_colour_name.h"
#include "engine/dwg/dwg_release.h"

namespace vz::engine::dwg::write {

// The RGB word of a CMC colour: 0xC2RRGGBB for a true colour, 0xC0000000 by layer (256),
// 0xC1000000 by block (0), else 0xC3 with the index in the low byte.
uint32_t CmcWord(int index, std::optional<uint32_t> rgb);

// A CMC colour in `release`: from 2004 on BS index, BL RGB word, RC 0 (no colour or book
// names); before 2004 the BS index only.
void WriteCmc(BitWriter& w, Release release, int index,
              std::optional<uint32_t> rgb = std::nullopt);

class RecordWriter;

// A CMC colour with its colour-book name (DXF 430: "BOOK$NAME", empty for none): from 2004
// the name flags and the names follow the RGB word, as texts of the record.
void WriteCmcNamed(RecordWriter& w, int index, std::optional<uint32_t> rgb,
                   std::string_view book_colour);

struct EntityColour {
  int index = 256;                      // 62 (negative values are taken as positive)
  std::optional<uint32_t> rgb;          // 420
  std::optional<uint32_t> transparency;  // 440 as DXF gives it
  bool book = false;  // a colour-book colour: its DBCOLOR holds the RGB (referred to apart)
};

// BS with the flags 0x8000 (an RGB word follows; with 0x4000 a DBCOLOR reference instead) and
// 0x2000 (a transparency follows), the RGB word, the transparency as the file word (none for
// by layer).
void WriteEntityColour(BitWriter& w, const EntityColour& c);

}  // namespace vz::engine::dwg::write
