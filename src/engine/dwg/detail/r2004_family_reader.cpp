/*
 * Reads the maps of an R2004-family file and assembles named sections from its pages. ReadMaps
 * must run first and in its order: the scrambled header gives the page map's address and the
 * section map's page id, the page map gives every page's file address, and the section map lists
 * the sections with their pages. Assemble then reads each listed page, checks its masked header
 * and checksums, decompresses it if needed and copies it to its start offset in the section.
 * SectionList reports the same sections so they can be written back.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/dwg/detail/byte_io.h"
#include "engine/dwg/detail/family_reader.h"
#include "engine/dwg/detail/r2004_decompress.h"
#include "engine/dwg/detail/r2004_layout.h"
#include "engine/dwg/detail/section_parsers.h"
#include "engine/dwg/detail/hex_text.h"
#include "engine/dwg/dwg_crc.h"

namespace vz::engine::dwg::detail {

namespace {

using r2004::kDataPageType;
using r2004::kPageMapType;
using r2004::kSectionMapType;

struct PageInfo {
  uint64_t address = 0;
  uint32_t size = 0;
};

struct SectionInfo {
  std::string name;
  uint64_t size = 0;
  uint32_t max_page_size = 0;
  uint32_t compressed = 0;
  uint32_t id = 0;
  uint32_t encrypted = 0;
  struct Page {
    uint32_t number = 0;
    uint32_t data_size = 0;
    uint64_t start = 0;
  };
  std::vector<Page> pages;
};

class R2004FamilyReader final : public SectionedFamilyReader {
 public:
  void ReadMaps() override {
    ReadFileHeader();
    ReadPageMap();
    ReadSectionMap();
  }

 private:
  void ReadFileHeader() {
    const std::string name = "file header";
    // At least 0x100 bytes, so every field read below, including the 0x6C-byte header at 0x80,
    // lies inside the file.
    if (file_.size() < 0x100) ctx_->Throw(name, 0, "file shorter than its header");
    ctx_->out.maintenance_version = file_[0x0B];
    ctx_->out.code_page = Le16(file_, 0x13);
    const uint32_t security = Le32(file_, 0x18);
    std::array<uint8_t, 0x6C> h{};
    const auto mask = r2004::MagicSequence();
    for (size_t i = 0; i < h.size(); ++i) h[i] = file_[0x80 + i] ^ mask[i];
    if (std::memcmp(h.data(), "AcFssFcAJMB", 12) != 0)
      ctx_->Throw(name, 0x80, "encrypted header does not start with its file ID");
    // The CRC was computed with its own field zero, so the field is cleared before recomputing.
    const uint32_t stored = Le32(h, 0x68);
    std::memset(h.data() + 0x68, 0, 4);
    const uint32_t computed = Crc32(0, h);
    if (kVerifyChecksums && stored != computed)
      ctx_->Throw(name, 0x80 + 0x68, "encrypted header CRC mismatch (stored " + Hex(stored) +
                                         ", computed " + Hex(computed) + ")");
    if (security & 1)
      ctx_->Throw(name, 0x18, "the data is encrypted with a password (not supported)");
    page_map_id_ = Le32(h, 0x50);
    // The stored offset is relative to the end of the first 0x100 bytes.
    page_map_address_ = Le64(h, 0x54) + 0x100;
    section_map_id_ = Le32(h, 0x5C);
  }

  // A system page: 0x14-byte header, then compressed data; returns the decompressed bytes.
  std::vector<uint8_t> ReadSystemPage(uint64_t address, uint32_t type, const char* name) {
    // Written as a subtraction so a huge address cannot wrap around the check.
    if (address > file_.size() || file_.size() - address < 0x14)
      ctx_->Throw(name, address, "page lies outside the file");
    const auto head = file_.subspan(address, 0x14);
    if (Le32(head, 0) != type)
      ctx_->Throw(name, address, "page type " + Hex(Le32(head, 0)) + ", expected " + Hex(type));
    const uint32_t size = Le32(head, 4);
    const uint32_t comp_size = Le32(head, 8);
    const uint32_t comp_type = Le32(head, 12);
    const uint32_t stored = Le32(head, 16);
    // The subtraction cannot wrap because the check above left at least 0x14 bytes after address.
    if (comp_size > file_.size() - address - 0x14)
      ctx_->Throw(name, address, "compressed size " + Hex(comp_size) + " runs past the file");
    if (size > kMaxSectionBytes) ctx_->Throw(name, address, "size " + Hex(size) + " too large");
    // Rejects a claimed size that the compressed bytes could not decode to, before allocating it.
    const uint64_t most = comp_type == 2 ? MaxExpansion2004(comp_size) : comp_size;
    if (size > most)
      ctx_->Throw(name, address, "size " + Hex(size) + " more than " + Hex(comp_size) +
                                     " bytes of data can hold");
    const auto data = file_.subspan(address + 0x14, comp_size);
    // The checksum covers the header with its checksum field (the last 4 of its 0x14 bytes)
    // zeroed, then the data.
    std::array<uint8_t, 0x14> zeroed{};
    std::memcpy(zeroed.data(), head.data(), 0x10);
    const uint32_t computed = PageChecksum2004(PageChecksum2004(0, zeroed), data);
    if (kVerifyChecksums && computed != stored)
      ctx_->Throw(name, address, "page checksum mismatch (stored " + Hex(stored) +
                                     ", computed " + Hex(computed) + ")");
    std::vector<uint8_t> out(size);
    if (comp_type == 2) {
      const auto r = Decompress2004(data, out);
      if (!r.ok) ctx_->Throw(name, address + 0x14 + r.input_offset, r.error);
      // A short decode would leave zeros at the end, so it is an error.
      if (r.produced != size)
        ctx_->Throw(name, address, "decompressed to " + Hex(r.produced) + " bytes, expected " +
                                       Hex(size));
    } else {
      if (comp_size < size) ctx_->Throw(name, address, "stored page shorter than its size");
      CopyBytes(out.data(), data.data(), size);
    }
    return out;
  }

  void ReadPageMap() {
    const char* name = "page map";
    const auto map = ReadSystemPage(page_map_address_, kPageMapType, name);
    // Entries hold no address: each page starts where the previous one ended, counting from 0x100,
    // so the entries must be walked in order.
    uint64_t address = 0x100;
    size_t at = 0;
    while (at + 8 <= map.size()) {
      const int32_t number = static_cast<int32_t>(Le32(map, at));
      const uint32_t size = Le32(map, at + 4);
      at += 8;
      // A negative number marks a gap, which still takes its size in the file, added to address
      // below.
      if (number < 0) {
        at += 16;  // a gap: parent, left, right, zero
      } else {
        if (pages_.size() > kMaxPages) ctx_->Throw(name, page_map_address_, "too many pages");
        // A repeated number overwrites the earlier entry.
        pages_[static_cast<uint32_t>(number)] = PageInfo{address, size};
      }
      address += size;
    }
  }

  void ReadSectionMap() {
    const char* name = "section map";
    auto it = pages_.find(section_map_id_);
    if (it == pages_.end())
      ctx_->Throw(name, page_map_address_, "page " + Hex(section_map_id_) + " not in the page map");
    const uint64_t base = it->second.address;
    const auto map = ReadSystemPage(base, kSectionMapType, name);
    if (map.size() < 0x14) ctx_->Throw(name, base, "shorter than its header");
    const uint32_t count = Le32(map, 0);
    size_t at = 0x14;
    for (uint32_t i = 0; i < count; ++i) {
      // at only advances after a check, so it never passes map.size() and the subtraction cannot
      // wrap.
      if (map.size() - at < 0x60) ctx_->Throw(name, base, "section description cut short");
      SectionInfo s;
      s.size = Le64(map, at);
      const uint32_t page_count = Le32(map, at + 8);
      s.max_page_size = Le32(map, at + 12);
      s.compressed = Le32(map, at + 20);
      s.id = Le32(map, at + 24);
      s.encrypted = Le32(map, at + 28);
      const char* text = reinterpret_cast<const char*>(map.data() + at + 32);
      // strnlen stops at 64, so a name without a terminating zero is cut there.
      s.name.assign(text, strnlen(text, 64));
      at += 0x60;
      // Dividing the remaining bytes keeps this check free of overflow for a huge page_count.
      if (page_count > (map.size() - at) / 16)
        ctx_->Throw(name, base, "section " + s.name + ": page list cut short");
      for (uint32_t p = 0; p < page_count; ++p) {
        s.pages.push_back({Le32(map, at), Le32(map, at + 4), Le64(map, at + 8)});
        at += 16;
      }
      ctx_->out.section_names.push_back(s.name);
      sections_.push_back(std::move(s));
    }
  }

  std::vector<SectionPayload> SectionList() const override {
    std::vector<SectionPayload> list;
    for (const auto& s : sections_) {
      SectionPayload p;
      p.name = s.name;
      p.max_page_size = s.max_page_size;
      // Compression type 2 means LZ77; any other value is read as stored.
      p.compressed = s.compressed == 2;
      p.encrypted = s.encrypted;
      list.push_back(std::move(p));
    }
    return list;
  }

  std::vector<uint8_t> Assemble(const std::string& name) override {
    // There is no break: with duplicate names the last section wins.
    const SectionInfo* s = nullptr;
    for (const auto& candidate : sections_)
      if (candidate.name == name) s = &candidate;
    if (s == nullptr) ctx_->Throw("section map", 0, "no section " + name);
    if (s->size > kMaxSectionBytes) ctx_->Throw(name, 0, "size " + Hex(s->size) + " too large");
    // The page buffer below is max_page_size bytes, so that value is limited to 0x400000.
    if (s->max_page_size == 0 || s->max_page_size > 0x400000)
      ctx_->Throw(name, 0, "page size " + Hex(s->max_page_size) + " out of range");
    if (s->encrypted == 1) ctx_->Throw(name, 0, "encrypted section (not supported)");
    // Recovering, a damaged page of the objects section stays zero: the object records in it
    // then fail their own checks and are left out, the other pages' records are kept.
    const bool page_loss_allowed = ctx_->recover && name == "AcDb:AcDbObjects";
    // No more is allocated than the section's pages in the file can fill; recovering, a
    // section whose pages are cut off keeps the part that can be there.
    uint64_t size = s->size;
    if (const uint64_t most = MostSectionBytes(*s); size > most) {
      if (!page_loss_allowed)
        ctx_->Throw(name, 0, "size " + Hex(size) + " more than its " +
                                 std::to_string(s->pages.size()) + " pages in the file can hold");
      size = most;
    }
    std::vector<uint8_t> out(size);  // pages not written to the file stay zero
    // Reused for every page; only the bytes a page produces are copied out, so leftovers from an
    // earlier page never reach out.
    std::vector<uint8_t> page(s->max_page_size);
    for (const auto& p : s->pages) {
      try {
        ReadPage(*s, p, name, page, out);
      } catch (const DwgError&) {
        // Outside recovery of the objects section, any page error aborts the whole section.
        if (!page_loss_allowed) throw;
      }
    }
    return out;
  }

  // Most bytes a section's pages can hold: each distinct page at most its page size, and at
  // most what its stored bytes in the file decompress to.
  uint64_t MostSectionBytes(const SectionInfo& s) const {
    // Keyed by page number so that a page listed twice is counted once.
    std::map<uint32_t, uint64_t> distinct;
    for (const auto& p : s.pages) {
      auto it = pages_.find(p.number);
      // A page missing from the page map adds nothing here; ReadPage reports it.
      if (it == pages_.end()) continue;
      const uint64_t address = it->second.address;
      // Clipped to the bytes the file really has after the page's address.
      const uint64_t stored =
          address < file_.size() ? std::min<uint64_t>(it->second.size, file_.size() - address) : 0;
      const uint64_t most = s.compressed == 2 ? MaxExpansion2004(stored) : stored;
      distinct[p.number] = std::min<uint64_t>(most, s.max_page_size);
    }
    // Small sections may have no pages at all (a 4-byte template section): zeros.
    uint64_t total = kSectionSlack;
    // Example: two distinct stored pages of 0x7400 bytes in the file, with max_page_size 0x7400,
    // give 0xE800 plus kSectionSlack.
    for (const auto& [number, bytes] : distinct) total += bytes;
    return total;
  }

  void ReadPage(const SectionInfo& section, const SectionInfo::Page& p, const std::string& name,
                std::vector<uint8_t>& page, std::vector<uint8_t>& out) {
    const SectionInfo* s = &section;
    {
      auto it = pages_.find(p.number);
      if (it == pages_.end()) ctx_->Throw(name, p.start, "page " + Hex(p.number) + " not in the page map");
      const uint64_t address = it->second.address;
      if (address > file_.size() || file_.size() - address < 32)
        ctx_->Throw(name, p.start, "page at " + Hex(address) + " lies outside the file");
      std::array<uint8_t, 32> head{};
      // The mask depends on the page address, so a wrong address from the page map unmasks to a
      // garbled header that fails the type check.
      const uint32_t mask = r2004::DataHeaderMask(address);
      for (size_t i = 0; i < 32; i += 4) {
        const uint32_t v = Le32(file_, address + i) ^ mask;
        for (size_t k = 0; k < 4; ++k) head[i + k] = static_cast<uint8_t>(v >> (8 * k));
      }
      if (Le32(head, 0) != kDataPageType)
        ctx_->Throw(name, address, "page type " + Hex(Le32(head, 0)) + " is not a data page");
      // The section id in the page header must equal the section's id from the section map.
      if (Le32(head, 4) != s->id)
        ctx_->Throw(name, address, "page belongs to section " + Hex(Le32(head, 4)));
      const uint32_t comp_size = Le32(head, 8);
      const uint32_t page_size = Le32(head, 12);
      const uint64_t start = Le32(head, 16);
      if (comp_size > file_.size() - address - 32)
        ctx_->Throw(name, address, "page data runs past the end of the file");
      const auto data = file_.subspan(address + 32, comp_size);
      const uint32_t data_sum = PageChecksum2004(0, data);
      if (kVerifyChecksums && data_sum != Le32(head, 28))
        ctx_->Throw(name, address, "page data checksum mismatch (stored " +
                                       Hex(Le32(head, 28)) + ", computed " + Hex(data_sum) + ")");
      // The header checksum is seeded with the data checksum and covers the header with offset 24
      // zeroed but the data checksum at 28 kept.
      std::array<uint8_t, 32> zeroed = head;
      std::memset(zeroed.data() + 24, 0, 4);
      const uint32_t head_sum = PageChecksum2004(data_sum, zeroed);
      if (kVerifyChecksums && head_sum != Le32(head, 24))
        ctx_->Throw(name, address, "page header checksum mismatch (stored " +
                                       Hex(Le32(head, 24)) + ", computed " + Hex(head_sum) + ")");
      // start must agree with the map and lie inside out, so the copy below begins in bounds.
      if (start != p.start || start > out.size())
        ctx_->Throw(name, address, "page start " + Hex(start) + " disagrees with the map");
      size_t produced = 0;
      if (s->compressed == 2) {
        const auto r = Decompress2004(data, page);
        if (!r.ok) ctx_->Throw(name, address + 32 + r.input_offset, r.error);
        produced = r.produced;
      } else {
        // A stored page copies only as many bytes as both its data and the page buffer hold.
        produced = std::min<size_t>(comp_size, page.size());
        CopyBytes(page.data(), data.data(), produced);
      }
      (void)page_size;
      // Clipped so that a page near the end of a section shortened by MostSectionBytes writes no
      // further than out.
      CopyBytes(out.data() + start, page.data(), std::min<size_t>(produced, out.size() - start));
    }
  }

  uint32_t page_map_id_ = 0;
  uint64_t page_map_address_ = 0;
  uint32_t section_map_id_ = 0;
  std::map<uint32_t, PageInfo> pages_;
  std::vector<SectionInfo> sections_;
};

}  // namespace

std::unique_ptr<SectionedFamilyReader> MakeR2004FamilyReader() {
  return std::make_unique<R2004FamilyReader>();
}

}  // namespace vz::engine::dwg::detail
