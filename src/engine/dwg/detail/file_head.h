// Internal: the fields at the start of a 2004-family or 2007 file that both containers write the
// same way: version, maintenance and header flag bytes, the preview, summary and VBA addresses,
// the writing application and the code page.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "engine/dwg/detail/byte_writer.h"
#include "engine/dwg/detail/sectioned_file.h"

namespace vz::engine::dwg::detail {

// `address_of` gives the file offset of a named section's first page (0 when it has none).
template <class AddressOf>
void WriteFileHead(std::span<uint8_t> out, const char* version, const SectionedFile& file,
                   AddressOf address_of) {
  std::memcpy(out.data(), version, 6);
  out[0x0B] = file.maintenance_version;
  out[0x0C] = file.header_flag;
  SetLe(out, 0x0D, address_of("AcDb:Preview"), 4);
  out[0x11] = file.app_version;
  out[0x12] = file.app_maintenance;
  SetLe(out, 0x13, file.code_page, 2);
  out[0x16] = file.app_version;
  out[0x17] = file.app_maintenance;
  SetLe(out, 0x20, address_of("AcDb:SummaryInfo"), 4);
  SetLe(out, 0x24, address_of("AcDb:VBAProject"), 4);
  SetLe(out, 0x28, 0x80, 4);
  SetLe(out, 0x2C, address_of("AcDb:AppInfo"), 4);
}

}  // namespace vz::engine::dwg::detail
