/*
 * Lays out a sectioned file as an R2004-family container in one growing byte buffer. Run reserves
 * the first kFirstPage bytes, writes each section's data pages in stream order, then the section
 * map and page map as compressed system pages and a header copy at the end, and only then fills
 * the reserved start with the file head and the header. pages_ lists every page in file order with
 * its size in the file, and PageMap and SectionAddress sum those sizes from kFirstPage to get
 * addresses. map_pages_ keeps, per section, what the section map lists, and StoredSectionAddress
 * predicts the same layout without writing.
 */
#include "engine/dwg/detail/r2004_container_writer.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "engine/dwg/detail/byte_io.h"
#include "engine/dwg/detail/byte_writer.h"
#include "engine/dwg/detail/file_head.h"
#include "engine/dwg/detail/r2004_compress.h"
#include "engine/dwg/detail/r2004_layout.h"
#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/dwg_error.h"

namespace vz::engine::dwg::detail {

namespace {

using namespace r2004;

// Any other release returns nullptr, which Run turns into an error before anything is written.
const char* VersionString(Release release) {
  switch (release) {
    case Release::R2004: return "AC1018";
    case Release::R2010: return "AC1024";
    case Release::R2013: return "AC1027";
    case Release::R2018: return "AC1032";
    default: return nullptr;
  }
}

// The sections in the order their pages are written, with the empty first one added when
// the map lacks it.
std::vector<SectionPayload> WithEmptyFirst(const SectionedFile& file) {
  // Index 0 must be the unnamed section because SectionId gives it id 0; a list that already
  // starts with an unnamed entry is kept as it is.
  std::vector<SectionPayload> sections = file.sections;
  if (sections.empty() || !sections.front().name.empty())
    sections.insert(sections.begin(), SectionPayload{});
  return sections;
}

std::vector<size_t> StreamOrder(const std::vector<SectionPayload>& sections) {
  std::vector<size_t> order(sections.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // stable_sort keeps sections of equal rank in their map order, so the writer and
  // StoredSectionAddress walk the sections in the same order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return SectionStreamRank(sections[a].name) < SectionStreamRank(sections[b].name);
  });
  return order;
}

uint32_t PageSize(const SectionPayload& s) {
  // A max_page_size of 0 selects the default data page size.
  return s.max_page_size != 0 ? s.max_page_size : kDataPageSize;
}

// A stored page is written whole: its header and page_size bytes, aligned.
uint64_t StoredPageBytes(uint32_t page_size) { return AlignUp(kDataHeaderSize + uint64_t{page_size}, kPageAlign); }

struct PageEntry {
  uint32_t number = 0;
  uint32_t size = 0;  // bytes in the file, header and padding included
};

struct MapPage {
  uint32_t number = 0;
  uint32_t data_size = 0;  // compressed (or stored) bytes
  uint64_t start = 0;
};

class Writer {
 public:
  explicit Writer(const SectionedFile& file) : file_(file), magic_(MagicSequence()) {}

  std::vector<uint8_t> Run() {
    const char* version = VersionString(file_.release);
    if (version == nullptr)
      throw DwgError("", "file header", 0, "the R2004 container cannot be written for this release");
    sections_ = WithEmptyFirst(file_);
    // Placeholder for the file head and header, filled last once every page address is known; page
    // addresses are counted from its end.
    out_.assign(kFirstPage, 0);
    map_pages_.resize(sections_.size());
    for (size_t i : StreamOrder(sections_)) WriteSection(i);

    // System pages take ids after a gap, as written files have them.
    const uint32_t section_map_id = next_page_ + 2;
    const uint32_t page_map_id = section_map_id + 1;
    WriteSystemPage(section_map_id, kSectionMapType, SectionMap());
    WritePageMapAndTail(page_map_id, section_map_id, version);
    return std::move(out_);
  }

 private:
  uint32_t SectionId(size_t index) const {
    // Ids run backwards over the map: with 5 entries, index 1 gets 4 and index 4 gets 1, and the
    // unnamed index 0 gets 0. The same id goes into each data page header and into the section
    // map, where the reader compares them.
    return index == 0 ? 0 : static_cast<uint32_t>(sections_.size() - index);
  }

  void Pad() {
    // Padding bytes come from the start of the magic sequence, not zeros.
    for (size_t i = 0; out_.size() % kPageAlign != 0; ++i) out_.push_back(magic_[i]);
  }

  void WriteSection(size_t index) {
    const SectionPayload& s = sections_[index];
    if (s.name.size() >= 64)
      throw DwgError("", s.name, 0, "section name longer than 63 bytes");
    const uint32_t page_size = PageSize(s);
    if (s.encrypted == 1)
      throw DwgError("", s.name, 0, "encrypted sections cannot be written");
    // An empty section runs no iteration and gets no pages, but it still appears in the section
    // map with a page count of 0.
    for (uint64_t start = 0; start < s.data.size(); start += page_size) {
      const auto chunk = std::span<const uint8_t>(s.data).subspan(
          start, std::min<uint64_t>(page_size, s.data.size() - start));
      std::vector<uint8_t> payload;
      if (s.compressed) {
        payload = Compress2004(chunk);
      } else {
        payload.assign(chunk.begin(), chunk.end());
        payload.resize(page_size, 0);  // stored pages are written whole
      }
      if (start > 0xFFFFFFFFu || payload.size() > 0xFFFFFFF0u)
        throw DwgError("", s.name, start, "section too large for the R2004 container");
      const uint64_t address = out_.size();
      const uint32_t number = next_page_++;
      std::array<uint8_t, kDataHeaderSize> head{};
      // A compressed page takes its header and payload rounded up to the alignment; a stored page
      // always takes a full page size, which is what lets StoredSectionAddress predict addresses.
      const uint32_t in_file = static_cast<uint32_t>(
          s.compressed ? AlignUp(kDataHeaderSize + payload.size(), kPageAlign) : StoredPageBytes(page_size));
      SetLe(head, 0, kDataPageType, 4);
      SetLe(head, 4, SectionId(index), 4);
      SetLe(head, 8, payload.size(), 4);
      SetLe(head, 12, in_file, 4);
      SetLe(head, 16, start, 4);
      // The data checksum is stored first because the header checksum is seeded with it and covers
      // the header including offset 28 while offset 24 is still zero, the same way the reader
      // recomputes it.
      const uint32_t data_sum = PageChecksum2004(0, payload);
      SetLe(head, 28, data_sum, 4);
      SetLe(head, 24, PageChecksum2004(data_sum, head), 4);
      // The mask depends on the page's file offset, so a reader must locate the page at exactly
      // this address to unmask its header.
      const uint32_t mask = DataHeaderMask(address);
      for (size_t i = 0; i < head.size(); i += 4) SetLe(head, i, Le32(head, i) ^ mask, 4);
      Append(out_, head);
      Append(out_, payload);
      Pad();
      // pages_ gets the size in the file, which is used to derive addresses; map_pages_ gets the
      // payload size that the section map lists.
      pages_.push_back({number, in_file});
      map_pages_[index].push_back({number, static_cast<uint32_t>(payload.size()), start});
    }
  }

  // A five-word header, then per section a 0x60-byte description (size, page count, page size,
  // compression 2 or 1, id, encryption, 64-byte name) followed by 16 bytes per page. The name
  // always keeps a terminating zero because WriteSection rejected names of 64 bytes or more.
  std::vector<uint8_t> SectionMap() const {
    std::vector<uint8_t> m;
    const uint32_t count = static_cast<uint32_t>(sections_.size());
    PutLe(m, count, 4);
    PutLe(m, 2, 4);
    PutLe(m, kDataPageSize, 4);
    PutLe(m, 0, 4);
    PutLe(m, count, 4);
    for (size_t i = 0; i < sections_.size(); ++i) {
      const SectionPayload& s = sections_[i];
      PutLe(m, s.data.size(), 8);
      PutLe(m, map_pages_[i].size(), 4);
      PutLe(m, s.max_page_size != 0 ? s.max_page_size : kDataPageSize, 4);
      PutLe(m, 1, 4);
      PutLe(m, s.compressed ? 2 : 1, 4);
      PutLe(m, SectionId(i), 4);
      PutLe(m, s.encrypted, 4);
      char name[64] = {};
      std::memcpy(name, s.name.data(), s.name.size());
      m.insert(m.end(), name, name + 64);
      for (const MapPage& p : map_pages_[i]) {
        PutLe(m, p.number, 4);
        PutLe(m, p.data_size, 4);
        PutLe(m, p.start, 8);
      }
    }
    return m;
  }

  // Header, compressed data, then the header again with sizes and checksum zero.
  std::vector<uint8_t> SystemPage(uint32_t type, std::span<const uint8_t> data) const {
    const std::vector<uint8_t> comp = Compress2004(data);
    std::vector<uint8_t> page;
    PutLe(page, type, 4);
    PutLe(page, data.size(), 4);
    PutLe(page, comp.size(), 4);
    PutLe(page, 2, 4);
    PutLe(page, 0, 4);
    // The checksum covers the 20-byte header while its own field is still zero, then the
    // compressed data.
    const uint32_t sum = PageChecksum2004(PageChecksum2004(0, page), comp);
    SetLe(page, 16, sum, 4);
    Append(page, comp);
    // Trailing copy: the type, an 8-byte zero over both sizes, compression type 2 and a zero
    // checksum.
    PutLe(page, type, 4);
    PutLe(page, 0, 8);
    PutLe(page, 2, 4);
    PutLe(page, 0, 4);
    return page;
  }

  void WriteSystemPage(uint32_t number, uint32_t type, std::span<const uint8_t> data) {
    const uint64_t address = out_.size();
    Append(out_, SystemPage(type, data));
    Pad();
    // The recorded size includes the padding, so adding it to this page's address lands on the
    // next page.
    pages_.push_back({number, static_cast<uint32_t>(out_.size() - address)});
  }

  std::vector<uint8_t> PageMap(uint32_t own_number, uint32_t own_size) const {
    std::vector<uint8_t> m;
    // Entries follow file order because readers derive each page's address by summing sizes from
    // the first page; the page map's own entry comes last, matching its place at the end.
    for (const PageEntry& p : pages_) {
      PutLe(m, p.number, 4);
      PutLe(m, p.size, 4);
    }
    PutLe(m, own_number, 4);
    PutLe(m, own_size, 4);
    return m;
  }

  // The page map lists itself; its size (the page and the header copy after it) is settled
  // by growing a first guess until the compressed map fits in it.
  void WritePageMapAndTail(uint32_t page_map_id, uint32_t section_map_id, const char* version) {
    const uint64_t address = out_.size();
    // needed counts the page map plus the header copy appended directly after it, rounded up to
    // the alignment. A larger own_size can change the compressed length, so the map is rebuilt
    // until the guess holds; own_size only grows.
    uint32_t own_size = 0x400;
    std::vector<uint8_t> page;
    for (;;) {
      page = SystemPage(kPageMapType, PageMap(page_map_id, own_size));
      const uint32_t needed = static_cast<uint32_t>(AlignUp(page.size() + kHeaderSize, kPageAlign));
      if (needed <= own_size) break;
      own_size = needed;
    }
    Append(out_, page);
    const uint64_t second_header = out_.size();

    std::array<uint8_t, kHeaderSize> h{};
    std::memcpy(h.data(), "AcFssFcAJMB", 12);
    SetLe(h, 0x10, 0x6C, 4);
    SetLe(h, 0x14, 0x04, 4);
    SetLe(h, 0x24, 1, 4);
    SetLe(h, 0x28, page_map_id, 4);
    // Offsets at 0x2C and 0x54 are relative to the end of the reserved first bytes; the reader
    // adds 0x100 back to get the page map address.
    SetLe(h, 0x2C, address - kFirstPage + own_size, 8);
    SetLe(h, 0x34, second_header, 8);
    // The page count including the page map itself.
    SetLe(h, 0x40, pages_.size() + 1, 4);
    SetLe(h, 0x44, 0x20, 4);
    SetLe(h, 0x48, 0x80, 4);
    SetLe(h, 0x4C, 0x40, 4);
    SetLe(h, 0x50, page_map_id, 4);
    SetLe(h, 0x54, address - kFirstPage, 8);
    SetLe(h, 0x5C, section_map_id, 4);
    SetLe(h, 0x60, page_map_id, 4);
    // The CRC is taken while its own field at 0x68 is still zero, which is how the reader checks
    // it.
    SetLe(h, 0x68, Crc32(0, h), 4);
    // Scrambled with the same magic sequence the reader XORs it with.
    for (size_t i = 0; i < h.size(); ++i) h[i] ^= magic_[i];
    Append(out_, h);

    // The file head is written only now because section addresses need every page already in
    // pages_.
    WriteFileHead(out_, version, file_, [this](const char* n) { return SectionAddress(n); });
    SetLe(out_, 0x30, SectionAddress("AcDb:AppInfoHistory"), 4);
    // The reserved area receives the scrambled header at kHeaderAt, then the magic bytes of the
    // same offsets up to kFirstPage.
    std::memcpy(out_.data() + kHeaderAt, h.data(), h.size());
    std::memcpy(out_.data() + kHeaderAt + kHeaderSize, magic_.data() + kHeaderAt + kHeaderSize,
                kFirstPage - kHeaderAt - kHeaderSize);
  }

  // The file offset of the section's first page data (behind its header), 0 when absent.
  uint32_t SectionAddress(const char* name) const {
    // The first section in map order with this name and at least one page is used; a section
    // without pages yields 0.
    for (size_t i = 0; i < sections_.size(); ++i) {
      if (sections_[i].name != name || map_pages_[i].empty()) continue;
      uint64_t address = kFirstPage;
      for (const PageEntry& p : pages_) {
        if (p.number == map_pages_[i].front().number)
          return static_cast<uint32_t>(address + kDataHeaderSize);
        // Walks pages_ in file order, adding each page's size in the file until the section's
        // first page is reached.
        address += p.size;
      }
    }
    return 0;
  }

  const SectionedFile& file_;
  const std::array<uint8_t, 0x100> magic_;
  std::vector<SectionPayload> sections_;
  std::vector<std::vector<MapPage>> map_pages_;
  std::vector<PageEntry> pages_;
  uint32_t next_page_ = 1;
  std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> WriteR2004Container(const SectionedFile& file) { return Writer(file).Run(); }

std::optional<uint64_t> StoredSectionAddress(const SectionedFile& file, const std::string& name) {
  // Mirrors the writer with the same list and order, each stored section adding its whole pages.
  // Example: 10 bytes stored with page size 4 make 3 pages of StoredPageBytes(4) each. A
  // compressed section with data before the target ends the prediction because its page sizes
  // depend on compression.
  const std::vector<SectionPayload> sections = WithEmptyFirst(file);
  uint64_t address = kFirstPage;
  for (size_t i : StreamOrder(sections)) {
    const SectionPayload& s = sections[i];
    if (s.data.empty()) {
      if (s.name == name) return std::nullopt;
      continue;  // no pages
    }
    // The target's own compression does not matter: its data starts directly behind its first page
    // header.
    if (s.name == name) return address + kDataHeaderSize;
    if (s.compressed) return std::nullopt;
    const uint32_t page_size = PageSize(s);
    address += (s.data.size() + page_size - 1) / page_size * StoredPageBytes(page_size);
  }
  return std::nullopt;
}

}  // namespace vz::engine::dwg::detail
