/*
 * Builds a complete R13 to R2000 file image in one buffer. AssembleFile reserves the fixed file
 * header, then appends these in order: the header variables and classes (each framed by Sized),
 * the object records, the map from ObjectMap, a fixed section, a four-byte section, the second
 * file header and the area from PreviewImage. Each section's start and length go into `where` as
 * it is appended. Only at the end are the locators, the image offset and the header CRC written
 * back into the reserved front bytes, so that step must follow all the others.
 */
#include "engine/dwg/write/sections.h"

#include <algorithm>
#include <array>

#include "engine/dwg/bit_writer.h"
#include "engine/dwg/detail/sentinels.h"
#include "engine/dwg/dwg_crc.h"

namespace vz::engine::dwg::write {

namespace {

using detail::kClassesEnd;
using detail::kClassesStart;
using detail::kHeaderEnd;
using detail::kHeaderStart;
using detail::kImageEnd;
using detail::kImageStart;
using detail::kLocatorsEnd;

// The section after the object map holds these bytes (known to be accepted), with the
// object map entry count before them and the start of the objects patched in.
constexpr std::array<uint8_t, 45> kUnknownSection{
    0xA7, 0x62, 0x25, 0x00, 0xF6, 0xAF, 0x25, 0x02, 0x3B, 0x04, 0x00, 0x00, 0x04, 0x32, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};

// Both file headers list this many locators, and the front header reserves 9 bytes for each (RC
// number, RL start, RL size).
constexpr int kLocators = 5;

// Writes `v` little-endian over four bytes that must already exist; for example, 0x12345678
// becomes 78 56 34 12.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

}  // namespace

std::vector<uint8_t> Sized(const std::array<uint8_t, 16>& start, const std::vector<uint8_t>& data,
                           const std::array<uint8_t, 16>& end) {
  BitWriter w;
  w.Sentinel(start);
  w.RL(static_cast<uint32_t>(data.size()));
  w.RawBytes(data);
  const auto& b = w.bytes();
  // Seeded with 0xC0C1, the CRC covers everything after the 16-byte start sentinel, that is the RL
  // size and the data.
  w.RS(Crc16(0xC0C1, std::span<const uint8_t>(b).subspan(16)));
  w.Sentinel(end);
  return w.Take();
}

namespace {

std::string_view Version(Release r) {
  // Any release other than R13 and R14 gets the third string.
  return r == Release::R13 ? "AC1012" : r == Release::R14 ? "AC1014" : "AC1015";
}

}  // namespace

std::vector<uint8_t> ObjectMap(std::vector<std::pair<uint64_t, uint64_t>> offsets) {
  // Sorting by handle keeps every handle delta non-negative, as the unsigned UMC needs, while
  // offsets may still go down, hence the signed MC.
  std::sort(offsets.begin(), offsets.end());
  std::vector<uint8_t> out;
  // Frames one map section as a big-endian size (the body plus 2 CRC bytes), the body, then a
  // big-endian CRC over the size bytes and body. A 10-byte body gives size 12, and its CRC covers
  // those 12 bytes.
  auto close = [&](const std::vector<uint8_t>& body) {
    const size_t size = body.size() + 2;
    const size_t at = out.size();
    out.push_back(static_cast<uint8_t>(size >> 8));
    out.push_back(static_cast<uint8_t>(size));
    Append(out, body);
    const uint16_t crc = Crc16(0xC0C1, std::span<const uint8_t>(out).subspan(at, size));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    out.push_back(static_cast<uint8_t>(crc));
  };
  BitWriter section;
  uint64_t last_handle = 0;
  int64_t last_offset = 0;
  for (const auto& [handle, offset] : offsets) {
    BitWriter entry;
    entry.UMC(handle - last_handle);
    entry.MC(static_cast<int64_t>(offset) - last_offset);
    // Body plus size bytes stays within 2032; an entry that would pass it starts a new section and
    // is rewritten as absolute handle and offset, since deltas restart in each section.
    if (section.bytes().size() + entry.bytes().size() + 2 > 2032) {
      close(section.Take());
      section = BitWriter();
      entry = BitWriter();
      entry.UMC(handle);
      entry.MC(static_cast<int64_t>(offset));
    }
    section.RawBytes(entry.bytes());
    last_handle = handle;
    last_offset = static_cast<int64_t>(offset);
  }
  if (!section.bytes().empty()) close(section.Take());
  // The map ends with an empty section: size 2 and the CRC of those two bytes.
  close({});
  return out;
}

std::vector<uint8_t> PreviewImage(const std::vector<uint8_t>& bmp, uint32_t image_at) {
  std::vector<uint8_t> dib;
  // Strips the 14-byte BMP file header; a bmp of 14 bytes or less gives no image.
  if (bmp.size() > 14) dib.assign(bmp.begin() + 14, bmp.end());
  const std::vector<uint8_t> head(80, 0);
  const int count = dib.empty() ? 0 : 2;
  // Offsets count from image_at: 16 sentinel bytes, the RL size, the RC count and 9 bytes per
  // entry. With two entries that is 39, so the 80 zero bytes start at image_at+39 and the DIB at
  // image_at+119.
  const uint32_t table = 16 + 4 + 1 + 9 * static_cast<uint32_t>(count);
  BitWriter w;
  w.Sentinel(kImageStart);
  // The size covers the count byte, the table and both blocks, not the sentinels or itself; with
  // no image it is 1.
  w.RL(static_cast<uint32_t>(1 + 9 * count + (count ? head.size() + dib.size() : 0)));
  w.RC(static_cast<uint8_t>(count));
  if (count) {
    w.RC(1);
    w.RL(image_at + table);
    w.RL(static_cast<uint32_t>(head.size()));
    w.RC(2);
    w.RL(image_at + table + static_cast<uint32_t>(head.size()));
    w.RL(static_cast<uint32_t>(dib.size()));
    w.RawBytes(head);
    w.RawBytes(dib);
  }
  w.Sentinel(kImageEnd);
  return w.Take();
}

std::vector<uint8_t> AssembleFile(const SectionInput& in) {
  // 0x19 fixed bytes, 45 for the locators, 2 for the CRC and 16 for the end sentinel: 88 zero
  // bytes, patched at the end.
  std::vector<uint8_t> file(0x19 + 9 * kLocators + 2 + 16, 0);
  const std::string_view version = Version(in.release);
  std::copy(version.begin(), version.end(), file.begin());
  file[0x0C] = 1;
  file[0x13] = static_cast<uint8_t>(in.code_page);
  file[0x14] = static_cast<uint8_t>(in.code_page >> 8);
  Put32(file, 0x15, kLocators);
  struct Where {
    uint32_t at = 0, size = 0;
  };
  Where where[kLocators];

  where[0].at = static_cast<uint32_t>(file.size());
  Append(file, Sized(kHeaderStart, in.header_variables, kHeaderEnd));
  where[0].size = static_cast<uint32_t>(file.size()) - where[0].at;

  where[1].at = static_cast<uint32_t>(file.size());
  Append(file, Sized(kClassesStart, in.classes, kClassesEnd));
  where[1].size = static_cast<uint32_t>(file.size()) - where[1].at;

  // Objects, in the order given, at the offsets the map records.
  const uint32_t objects_start = static_cast<uint32_t>(file.size());
  std::vector<std::pair<uint64_t, uint64_t>> offsets;
  offsets.reserve(in.records.size());
  for (const auto& [handle, bytes] : in.records) {
    // Offsets are absolute file positions, taken before each record is appended.
    offsets.emplace_back(handle, file.size());
    Append(file, bytes);
  }

  where[2].at = static_cast<uint32_t>(file.size());
  Append(file, ObjectMap(std::move(offsets)));
  where[2].size = static_cast<uint32_t>(file.size()) - where[2].at;

  where[3].at = static_cast<uint32_t>(file.size());
  {
    std::vector<uint8_t> s(8, 0);
    // Bytes 4 to 7 hold the record count plus 3; bytes 16 to 19, inside the copied table, are then
    // overwritten with the objects' start.
    Put32(s, 4, static_cast<uint32_t>(in.records.size() + 3));
    s.insert(s.end(), kUnknownSection.begin(), kUnknownSection.end());
    Put32(s, 16, objects_start);
    Append(file, s);
  }
  where[3].size = static_cast<uint32_t>(file.size()) - where[3].at;

  where[4].at = static_cast<uint32_t>(file.size());
  file.push_back(0);  // no template description
  file.push_back(0);
  // Only the low byte of measurement is kept.
  file.push_back(static_cast<uint8_t>(in.measurement));
  file.push_back(0);
  where[4].size = 4;

  // Second file header: the locators and the handles of the tables again.
  {
    BitWriter w;
    // This header's own file offset is stored inside it as a BL.
    const uint64_t at = file.size();
    w.Sentinel(detail::kSecondHeaderStart);
    // Bit position of the size placeholder, patched once the length is known.
    const uint64_t size_at = w.position();
    w.RL(0);
    w.BL(static_cast<int32_t>(at));
    for (char c : version) w.RC(static_cast<uint8_t>(c));
    for (int i = 0; i < 6; ++i) w.RC(0);  // five zeros and the maintenance version
    w.RC(1);
    w.BS(0);  // the writing program's version
    w.RS(static_cast<uint16_t>(in.code_page));
    w.BS(kLocators);
    for (int i = 0; i < kLocators; ++i) {
      w.RC(static_cast<uint8_t>(i));
      w.BL(static_cast<int32_t>(where[i].at));
      w.BL(static_cast<int32_t>(where[i].size));
    }
    auto handle_record = [&](int index, uint64_t h) {
      std::vector<uint8_t> bytes;
      // Handle bytes go most significant first without leading zeros: 0x1A2 gives 01 A2 with
      // length 2, and 0 gives no bytes.
      for (uint64_t x = h; x != 0; x >>= 8) bytes.insert(bytes.begin(), static_cast<uint8_t>(x));
      w.RC(static_cast<uint8_t>(bytes.size()));
      w.RC(static_cast<uint8_t>(index));
      w.RawBytes(bytes);
    };
    auto control = [&](const char* name) {
      auto it = in.control_handles.find(name);
      return it == in.control_handles.end() ? uint64_t{0} : it->second;
    };
    // Fourteen records indexed 0 to 13 follow; the last two have length zero.
    w.BS(14);
    handle_record(0, in.handle_seed);
    handle_record(1, control("BLOCK_RECORD"));
    handle_record(2, control("LAYER"));
    handle_record(3, control("STYLE"));
    handle_record(4, control("LTYPE"));
    handle_record(5, control("VIEW"));
    handle_record(6, control("UCS"));
    handle_record(7, control("VPORT"));
    handle_record(8, control("APPID"));
    handle_record(9, control("DIMSTYLE"));
    handle_record(10, in.vx_control);
    handle_record(11, in.root_dictionary);
    handle_record(12, 0);
    handle_record(13, 0);
    w.AlignToByte();
    // The size counts from after itself through the CRC and the junk of R14.
    const uint32_t junk = in.release == Release::R14 ? 8 : 0;
    // The bytes so far plus 2 CRC bytes and the junk, minus the 16-byte sentinel and 4-byte size.
    // For example, 100 bytes for R14 give 100+2+8-20 = 90.
    w.PatchRL(size_at, static_cast<uint32_t>(w.position() / 8 + 2 + junk - 20));
    const auto& b = w.bytes();
    // The CRC includes the patched size, and it is written before the junk, so the junk lies
    // outside it.
    w.RS(Crc16(0xC0C1, std::span<const uint8_t>(b).subspan(16)));
    if (junk) w.RawBytes(std::vector<uint8_t>(junk, 0));
    w.Sentinel(detail::kSecondHeaderEnd);
    Append(file, w.Take());
  }

  // Preview image: its header data and the BMP without the BMP file header; none when empty.
  const uint32_t image_at = static_cast<uint32_t>(file.size());
  Append(file, PreviewImage(in.preview_bmp, image_at));
  // The image offset can only be patched now, as the image follows the second header.
  Put32(file, 0x0D, image_at);

  size_t at = 0x19;
  for (int i = 0; i < kLocators; ++i) {
    file[at] = static_cast<uint8_t>(i);
    Put32(file, at + 1, where[i].at);
    Put32(file, at + 5, where[i].size);
    at += 9;
  }
  // The CRC covers bytes 0 through the last locator and, unlike the map's, is stored low byte
  // first; the end sentinel follows it.
  const uint16_t crc = Crc16(0xC0C1, std::span<const uint8_t>(file).first(at));
  file[at] = static_cast<uint8_t>(crc);
  file[at + 1] = static_cast<uint8_t>(crc >> 8);
  std::copy(kLocatorsEnd.begin(), kLocatorsEnd.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 2));
  return file;
}

}  // namespace vz::engine::dwg::write
