#include "engine/dwg/detail/r2007_container_writer.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "engine/dwg/detail/byte_writer.h"
#include "engine/dwg/detail/file_head.h"
#include "engine/dwg/detail/r2007_compress.h"
#include "engine/dwg/detail/r2007_crc.h"
#include "engine/dwg/detail/r2007_pages.h"
#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/dwg_error.h"

namespace vz::engine::dwg::detail {

namespace {

constexpr uint64_t kHeaderAt = 0x80;
constexpr uint64_t kHeaderPage = 0x400;
constexpr uint64_t kPagesStart = kHeaderAt + kHeaderPage;  // page offsets count from here
constexpr size_t kHeaderDataSize = 0x110;

// Room for the data twice over, in whole (255,239) code words, rounded to 0x20 (at least
// 0x400), as written files size their system pages.
uint64_t SystemPageSize(uint64_t data_size) {
  const uint64_t aligned = AlignUp(data_size, 8);
  const uint64_t size = (aligned * 2 + 238) / 239 * 255;
  return size < 0x400 ? 0x400 : AlignUp(size, 0x20);
}

// The page's stored bytes: compressed when that is shorter, else the data itself.
std::vector<uint8_t> Pack(std::span<const uint8_t> data) {
  std::vector<uint8_t> packed = Compress2007(data);
  if (packed.size() >= data.size()) packed.assign(data.begin(), data.end());
  return packed;
}

struct SystemPage {
  std::vector<uint8_t> bytes;  // page_size bytes
  uint64_t size = 0;           // uncompressed
  uint64_t stored = 0;         // compressed (or equal to size when stored as it is)
  uint64_t factor = 0;         // copies of the stored data in the page
  uint64_t crc = 0;            // of the data, and of the stored bytes
  uint64_t stored_crc = 0;
};

uint64_t PageCrc(std::span<const uint8_t> bytes) {
  return Crc64Mirrored(Crc64Seed1(0, bytes.size()), bytes);  // the file's CRC seed is 0
}

// The stored data padded to 8 bytes, repeated as often as the page's code words hold it,
// Reed-Solomon (255,239) coded and interleaved, then zero-padded to the page size.
SystemPage MakeSystemPage(std::span<const uint8_t> data) {
  SystemPage page;
  const uint64_t page_size = SystemPageSize(data.size());
  std::vector<uint8_t> stored = Pack(data);
  page.size = data.size();
  page.stored = stored.size();
  page.crc = PageCrc(data);
  page.stored_crc = PageCrc(stored);
  stored.resize(AlignUp(stored.size(), 8), 0);
  const uint64_t capacity = page_size / 255 * 239;
  page.factor = std::max<uint64_t>(1, capacity / std::max<size_t>(stored.size(), 1));
  std::vector<uint8_t> repeated;
  for (uint64_t i = 0; i < page.factor; ++i) Append(repeated, stored);
  page.bytes = EncodeReedSolomon(repeated, RsKind::kSystem, true);
  page.bytes.resize(page_size, 0);
  return page;
}

struct PageRecord {
  uint64_t id = 0;
  uint64_t size = 0;  // bytes in the file
};

struct SectionPage {
  uint64_t offset = 0;  // in the section's data
  uint64_t size = 0;    // bytes in the file
  uint64_t id = 0;
  uint64_t uncompressed = 0;
  uint64_t stored = 0;
  uint64_t checksum = 0;
  uint64_t crc = 0;
};

class Writer {
 public:
  explicit Writer(const SectionedFile& file) : file_(file) {}

  std::vector<uint8_t> Run() {
    sections_ = file_.sections;
    section_pages_.resize(sections_.size());
    std::vector<size_t> order(sections_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return SectionStreamRank(sections_[a].name) < SectionStreamRank(sections_[b].name);
    });
    // Data pages take ids from 3; the section map and its copy follow them, the page map
    // and its copy come after a gap, as written files number them.
    for (size_t i : order) EncodeSection(i);
    const uint64_t section_map_id = next_id_;
    const uint64_t page_map_id = section_map_id + 4;
    const std::vector<uint8_t> section_map_data = SectionMap();
    const SystemPage section_map = MakeSystemPage(section_map_data);

    // The page map: both its copies first, then the data pages, then the section maps.
    std::vector<PageRecord> records;
    const uint64_t map_entries = data_pages_.size() + 4;
    const uint64_t page_map_size = SystemPageSize(map_entries * 16);
    records.push_back({page_map_id, page_map_size});
    records.push_back({page_map_id + 1, page_map_size});
    for (const auto& p : data_pages_) records.push_back({p.first, p.second.size()});
    records.push_back({section_map_id, section_map.bytes.size()});
    records.push_back({section_map_id + 1, section_map.bytes.size()});
    std::vector<uint8_t> map_data;
    for (const PageRecord& r : records) {
      PutLe(map_data, r.size, 8);
      PutLe(map_data, r.id, 8);
    }
    const SystemPage page_map = MakeSystemPage(map_data);

    std::vector<uint8_t> out(kPagesStart, 0);
    Append(out, page_map.bytes);
    Append(out, page_map.bytes);
    for (const auto& p : data_pages_) {
      if (first_page_at_.count(p.first)) first_page_at_[p.first] = out.size();
      Append(out, p.second);
    }
    Append(out, section_map.bytes);
    Append(out, section_map.bytes);
    const uint64_t header_copy_at = out.size();
    const uint64_t file_size = header_copy_at + kHeaderPage;

    std::vector<uint8_t> h(kHeaderDataSize, 0);
    SetLe(h, 0x00, 0x70, 8);
    SetLe(h, 0x08, file_size, 8);
    SetLe(h, 0x10, page_map.stored_crc, 8);
    SetLe(h, 0x18, page_map.factor, 8);
    SetLe(h, 0x28, page_map.bytes.size(), 8);
    SetLe(h, 0x30, page_map_id + 1, 8);
    SetLe(h, 0x38, 0, 8);
    SetLe(h, 0x40, page_map_id, 8);
    SetLe(h, 0x48, header_copy_at - kPagesStart, 8);
    SetLe(h, 0x50, page_map.stored, 8);
    SetLe(h, 0x58, page_map.size, 8);
    SetLe(h, 0x60, records.size(), 8);
    SetLe(h, 0x68, page_map_id + 1, 8);
    SetLe(h, 0x70, 0x20, 8);
    SetLe(h, 0x78, 0x40, 8);
    SetLe(h, 0x80, page_map.crc, 8);
    SetLe(h, 0x88, 0xF800, 8);
    SetLe(h, 0x90, 4, 8);
    SetLe(h, 0x98, 1, 8);
    SetLe(h, 0xA0, sections_.size(), 8);
    SetLe(h, 0xA8, section_map.crc, 8);
    SetLe(h, 0xB0, section_map.stored, 8);
    SetLe(h, 0xB8, section_map_id + 1, 8);
    SetLe(h, 0xC0, section_map_id, 8);
    SetLe(h, 0xC8, section_map.size, 8);
    SetLe(h, 0xD0, section_map.stored_crc, 8);
    SetLe(h, 0xD8, section_map.factor, 8);
    SetLe(h, 0xE8, 0x60100, 8);
    // The CRC seed (0xF0) is 0; its encoded forms and the check data, which come from a
    // random sequence, are left zero.
    SetLe(h, 0x108, Crc64Normal(Crc64Seed2(0, h.size()), h), 8);
    const std::vector<uint8_t> header_page = HeaderPage(h);
    std::memcpy(out.data() + kHeaderAt, header_page.data(), header_page.size());
    Append(out, header_page);

    WriteFileHead(out, "AC1021", file_, [this](const char* n) { return SectionAddress(n); });
    return out;
  }

 private:
  // Pages of max_size data bytes: checksum of the data; for encoding 4 compression when it
  // shortens the page, zero padding to 8 bytes, interleaved Reed-Solomon (255,251) code words
  // and zero padding to 0x20.
  void EncodeSection(size_t index) {
    const SectionPayload& s = sections_[index];
    if (s.encrypted == 1) throw DwgError("", s.name, 0, "encrypted sections cannot be written");
    const uint64_t max_size = s.max_page_size != 0 ? s.max_page_size : 0xF800;
    for (uint64_t start = 0; start < s.data.size(); start += max_size) {
      const auto chunk = std::span<const uint8_t>(s.data).subspan(
          start, std::min<uint64_t>(max_size, s.data.size() - start));
      std::vector<uint8_t> stored = s.compressed ? Pack(chunk)
                                                 : std::vector<uint8_t>(chunk.begin(), chunk.end());
      SectionPage page;
      page.offset = start;
      page.id = next_id_++;
      page.uncompressed = chunk.size();
      page.stored = stored.size();
      page.checksum = PageChecksum2007(0, chunk);
      page.crc = PageCrc(stored);
      std::vector<uint8_t> coded;
      if (s.encoding == 4) {
        stored.resize(AlignUp(stored.size(), 8), 0);
        coded = EncodeReedSolomon(stored, RsKind::kData, true);
        coded.resize(AlignUp(coded.size(), 0x20), 0);
      } else {
        // Plainly coded pages hold the data as it is, in a page of the size written files
        // give it: the page's data size scaled by 255/251, rounded up to 0x20. Their parity
        // bytes follow no layout that checks; zeros take their place.
        coded = std::move(stored);
        coded.resize(std::max<uint64_t>(max_size, coded.size()), 0);
        coded.resize(AlignUp((coded.size() * 255 + 250) / 251, 0x20), 0);
      }
      page.size = coded.size();
      if (start == 0) first_page_at_[page.id] = 0;
      section_pages_[index].push_back(page);
      data_pages_.emplace_back(page.id, std::move(coded));
    }
  }

  std::vector<uint8_t> SectionMap() const {
    std::vector<uint8_t> m;
    for (size_t i = 0; i < sections_.size(); ++i) {
      const SectionPayload& s = sections_[i];
      const uint64_t name_bytes = s.name.empty() ? 0 : 2 * (s.name.size() + 1);
      PutLe(m, s.data.size(), 8);
      PutLe(m, s.max_page_size != 0 ? s.max_page_size : 0xF800, 8);
      PutLe(m, s.encrypted, 8);
      PutLe(m, s.hash, 8);
      PutLe(m, name_bytes, 8);
      PutLe(m, 0, 8);
      PutLe(m, s.encoding, 8);
      PutLe(m, section_pages_[i].size(), 8);
      if (!s.name.empty()) {
        // Section names are ASCII: each character one UTF-16 unit.
        for (unsigned char c : s.name) PutLe(m, c, 2);
        PutLe(m, 0, 2);
      }
      for (const SectionPage& p : section_pages_[i]) {
        PutLe(m, p.offset, 8);
        PutLe(m, p.size, 8);
        PutLe(m, p.id, 8);
        PutLe(m, p.uncompressed, 8);
        PutLe(m, p.stored, 8);
        PutLe(m, p.checksum, 8);
        PutLe(m, p.crc, 8);
      }
    }
    return m;
  }

  // 0x400 bytes: three interleaved (255,239) code words holding, as often as they fit, a
  // block of 0x20 bytes (check sequence, CRC of the stored bytes, their length) and the header
  // data (compressed when shorter; a negative length marks it stored), then zero padding in
  // place of the check data.
  std::vector<uint8_t> HeaderPage(std::span<const uint8_t> header) const {
    std::vector<uint8_t> packed = Pack(header);
    const bool compressed = packed.size() < header.size();
    std::vector<uint8_t> block(0x20, 0);
    const int32_t length = compressed ? static_cast<int32_t>(packed.size())
                                      : -static_cast<int32_t>(header.size());
    SetLe(block, 0x10, Crc64Normal(Crc64Seed2(0, packed.size()), packed), 8);
    SetLe(block, 0x18, static_cast<uint32_t>(length), 4);
    Append(block, packed);
    block.resize(AlignUp(block.size(), 8), 0);
    std::vector<uint8_t> data;
    while (data.size() + block.size() <= 3 * 239) Append(data, block);
    data.resize(3 * 239, 0);
    std::vector<uint8_t> page = EncodeReedSolomon(data, RsKind::kSystem, true);
    page.resize(kHeaderPage, 0);
    return page;
  }

  // The file offset of the section's first page, 0 when absent.
  uint32_t SectionAddress(const char* name) const {
    for (size_t i = 0; i < sections_.size(); ++i) {
      if (sections_[i].name != name || section_pages_[i].empty()) continue;
      auto it = first_page_at_.find(section_pages_[i].front().id);
      if (it != first_page_at_.end()) return static_cast<uint32_t>(it->second);
    }
    return 0;
  }

  const SectionedFile& file_;
  std::vector<SectionPayload> sections_;
  std::vector<std::vector<SectionPage>> section_pages_;
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> data_pages_;
  std::map<uint64_t, uint64_t> first_page_at_;  // first page id of a section -> file offset
  uint64_t next_id_ = 3;
};

}  // namespace

std::vector<uint8_t> WriteR2007Container(const SectionedFile& file) { return Writer(file).Run(); }

}  // namespace vz::engine::dwg::detail
