// The 256 standard colour indexes of drawings and the index nearest to a true colour. The DXF
// form of a true colour (420) goes with an index (62) for readers without true colours; files
// give the index whose colour is nearest.
#pragma once

#include <cstdint>

namespace vz::engine::model {

// 0x00RRGGBB of index 1..255 (7 is white); other indexes give white.
uint32_t AciRgb(int index);

// The index 1..255 whose colour is nearest to `rgb` (0x00RRGGBB) by squared distance in RGB;
// of equally near ones, the lowest.
int NearestAci(uint32_t rgb);

}  // namespace vz::engine::model
