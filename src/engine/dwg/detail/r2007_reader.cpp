/*
 * Reads the section layout of R2007 drawing files and rebuilds named sections from their pages.
 * ReadMaps must run first, in its fixed order: the Reed-Solomon coded file header is decoded into
 * header_, whose 64-bit fields locate the page map; the page map fills pages_ with each page's
 * file offset and size; and the section map, found through pages_, fills sections_. SectionList
 * then reports those sections, and Assemble rebuilds one of them by RS-decoding, decompressing and
 * checksumming each of its pages into one buffer. Sizes read from the file are checked against
 * fixed limits before anything of that size is allocated, and any damage ends the read through
 * ctx_->Throw.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/dwg/detail/byte_io.h"
#include "engine/dwg/detail/family_reader.h"
#include "engine/dwg/detail/r2007_pages.h"
#include "engine/dwg/detail/section_parsers.h"
#include "engine/dwg/detail/hex_text.h"
#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/text_codec.h"

namespace vz::engine::dwg::detail {

namespace {

// Page offsets in the page map count from the end of the file header (0x80 + 0x400).
constexpr uint64_t kPagesStart = 0x480;
// Most bytes Assemble accepts as one data page's decompressed size.
constexpr uint64_t kMaxPageBytes = 0x100000;
// How far a system map's decoded size may exceed the file's size.
constexpr uint64_t kMapSlack = 0x10000;
// Most decoded bytes Assemble credits to one stored byte of a page when bounding a section's size.
constexpr uint64_t kPageExpansion = 128;

// Page offset counts from kPagesStart; size is the page's length in the file as the page map gives
// it.
struct Page {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// One 56-byte entry of a section's page list; the six fields are read in this order, and the last
// 8 bytes of the entry are skipped. data_offset is where the page's decoded bytes go in the
// section, and id is looked up in pages_.
struct SectionPage {
  uint64_t data_offset = 0;
  uint64_t size = 0;
  uint64_t id = 0;
  uint64_t uncompressed = 0;
  uint64_t compressed = 0;
  uint64_t checksum = 0;
};

// A section map record; encoding 4 selects interleaved, corrected RS decoding and marks the
// section compressed, and encrypted 1 is refused by Assemble.
struct Section {
  std::string name;
  uint64_t data_size = 0;
  uint64_t max_size = 0;
  uint64_t encrypted = 0;
  uint64_t hash = 0;
  uint64_t encoding = 0;
  std::vector<SectionPage> pages;
};

class R2007Reader final : public SectionedFamilyReader {
 public:
  // Each step reads state the one before it set: header_ locates the page map, and pages_ locates
  // the section map.
  void ReadMaps() override {
    ReadFileHeader();
    ReadPageMap();
    ReadSectionMap();
  }

 private:
  // Rejects files shorter than kPagesStart or with bit 0 of the flags at 0x18 set, then decodes
  // the three interleaved code words at 0x80 into 3 * 239 = 717 bytes. The signed length at 0x18
  // of those bytes selects the case: positive means that many compressed bytes at 0x20, negative
  // means its magnitude in bytes stored plain.
  void ReadFileHeader() {
    const std::string name = "file header";
    if (file_.size() < kPagesStart) ctx_->Throw(name, 0, "file shorter than its header");
    ctx_->out.maintenance_version = file_[0x0B];
    ctx_->out.code_page = Le16(file_, 0x13);
    if (Le32(file_, 0x18) & 1)
      ctx_->Throw(name, 0x18, "the data is encrypted with a password (not supported)");
    const RsDecoded rs = DecodeReedSolomon(file_.subspan(0x80, 3 * 255), 3, RsKind::kSystem, true);
    if (kVerifyChecksums && rs.bad_block != SIZE_MAX)
      ctx_->Throw(name, 0x80, "Reed-Solomon parity mismatch in block " + std::to_string(rs.bad_block));
    const std::span<const uint8_t> d(rs.data);
    const int32_t comp_len = static_cast<int32_t>(Le32(d, 0x18));
    // Zero-filled first, so plain data shorter than 0x110 bytes leaves the remaining header fields
    // at zero.
    header_.assign(0x110, 0);
    const uint64_t stored_len = comp_len < 0 ? -static_cast<int64_t>(comp_len) : comp_len;
    // At most 717 - 0x20 = 685 bytes follow the length; the int64 negation keeps INT32_MIN from
    // overflowing.
    if (stored_len > d.size() - 0x20)
      ctx_->Throw(name, 0x80, "header data length " + Hex(stored_len) + " too large");
    const auto data = d.subspan(0x20, stored_len);
    if (comp_len > 0) {
      const auto r = Decompress2007(data, header_);
      if (!r.ok) ctx_->Throw(name, 0x80, "header data: " + r.error);
      if (r.produced != header_.size())
        ctx_->Throw(name, 0x80, "header data decompressed to " + Hex(r.produced) + " bytes");
    } else {
      CopyBytes(header_.data(), data.data(), std::min<size_t>(data.size(), header_.size()));
    }
  }

  // Little-endian 64-bit header field; header_ is 0x110 bytes, so at stays at or below 0x108.
  uint64_t H(size_t at) const { return Le64(header_, at); }

  // A system page: RS(255,239) code words, interleaved, holding the (compressed) data
  // repeated `factor` times; the first copy is used.
  std::vector<uint8_t> ReadSystemPage(uint64_t address, uint64_t comp_size, uint64_t size,
                                      uint64_t factor, const char* name) {
    if (size > kMaxSectionBytes || comp_size > kMaxSectionBytes || factor == 0 || factor > 0x1000)
      ctx_->Throw(name, address, "sizes out of range");
    // Compressed size rounded up to 8 bytes, times the copy count. For comp_size 419 and factor 3:
    // 424 * 3 = 1272 bytes, so (1272 + 238) / 239 = 6 code words, 1530 bytes of the file.
    const uint64_t pesize = ((comp_size + 7) & ~uint64_t{7}) * factor;
    const uint64_t blocks = (pesize + 238) / 239;
    // Divides the remaining bytes rather than multiplying blocks by 255, so a huge block count
    // cannot wrap.
    if (address > file_.size() || (file_.size() - address) / 255 < blocks)
      ctx_->Throw(name, address, "page lies outside the file");
    const RsDecoded rs =
        DecodeReedSolomon(file_.subspan(address, blocks * 255), blocks, RsKind::kSystem, true);
    if (kVerifyChecksums && rs.bad_block != SIZE_MAX)
      ctx_->Throw(name, address, "Reed-Solomon parity mismatch in block " + std::to_string(rs.bad_block));
    if (comp_size > rs.data.size()) ctx_->Throw(name, address, "data larger than the page");
    // The maps describe the pages of this file: sixteen bytes or so for each 255-byte block,
    // a few hundred per section; they are never larger than the file itself.
    if (size > file_.size() + kMapSlack)
      ctx_->Throw(name, address, "size " + Hex(size) + " larger than the file can describe");
    std::vector<uint8_t> out(size);
    const auto data = std::span<const uint8_t>(rs.data).first(comp_size);
    // Equal or larger compressed size means the data is stored plain; size bytes are copied, and
    // size is at most comp_size, which fits rs.data.
    if (comp_size < size) {
      const auto r = Decompress2007(data, out);
      if (!r.ok) ctx_->Throw(name, address, r.error + " at compressed byte " + Hex(r.input_offset));
      if (r.produced != size)
        ctx_->Throw(name, address, "decompressed to " + Hex(r.produced) + " bytes, expected " + Hex(size));
    } else {
      CopyBytes(out.data(), data.data(), size);
    }
    return out;
  }

  void ReadPageMap() {
    const char* name = "page map";
    const uint64_t address = H(0x38) + kPagesStart;
    const auto map = ReadSystemPage(address, H(0x50), H(0x58), H(0x18), name);
    uint64_t offset = 0;
    // Entries are 16 bytes: size, then signed id. Pages lie back to back, so an offset is the sum
    // of all earlier sizes, negative ids included; sizes 0x400 and 0x7400 give offsets 0 and
    // 0x400, file addresses 0x480 and 0x880.
    for (size_t at = 0; at + 16 <= map.size(); at += 16) {
      const uint64_t size = Le64(map, at);
      const int64_t id = static_cast<int64_t>(Le64(map, at + 8));
      const uint64_t index = id < 0 ? static_cast<uint64_t>(-id) : static_cast<uint64_t>(id);
      // Checked before the insert, and a repeated id overwrites the earlier entry at the new
      // offset.
      if (pages_.size() > kMaxPages) ctx_->Throw(name, address, "too many pages");
      pages_[index] = Page{offset, size};
      if (size > file_.size()) ctx_->Throw(name, address, "page size " + Hex(size) + " exceeds the file");
      offset += size;
    }
  }

  // The section map's page id, sizes and copy count come from header fields 0xC0, 0xB0, 0xC8 and
  // 0xD8.
  void ReadSectionMap() {
    const char* name = "section map";
    auto it = pages_.find(H(0xC0));
    if (it == pages_.end()) ctx_->Throw(name, 0x80, "page " + Hex(H(0xC0)) + " not in the page map");
    const uint64_t address = it->second.offset + kPagesStart;
    const auto map = ReadSystemPage(address, H(0xB0), H(0xC8), H(0xD8), name);
    size_t at = 0;
    // A record is a 0x40-byte fixed part, the UTF-16 name, then page_count 56-byte entries; fewer
    // than 0x40 bytes left end the map, and the field at 0x28 is not read.
    while (map.size() - at >= 0x40) {
      Section s;
      s.data_size = Le64(map, at);
      s.max_size = Le64(map, at + 8);
      s.encrypted = Le64(map, at + 0x10);
      s.hash = Le64(map, at + 0x18);
      const uint64_t name_length = Le64(map, at + 0x20);
      s.encoding = Le64(map, at + 0x30);
      const uint64_t page_count = Le64(map, at + 0x38);
      at += 0x40;
      // The name length counts bytes of UTF-16, the terminating zero included.
      if (name_length > 0x200 || name_length > map.size() - at)
        ctx_->Throw(name, address, "section name cut short");
      // An odd length drops its last byte, and all trailing zero units are stripped, not just the
      // terminator.
      std::vector<uint16_t> units(name_length / 2);
      for (size_t i = 0; i < units.size(); ++i) units[i] = Le16(map, at + 2 * i);
      while (!units.empty() && units.back() == 0) units.pop_back();
      s.name = Utf16ToUtf8(units);
      at += name_length;
      // Dividing keeps a huge page_count from wrapping the bound.
      if (page_count > (map.size() - at) / 56)
        ctx_->Throw(name, address, "section " + s.name + ": page list cut short");
      for (uint64_t p = 0; p < page_count; ++p) {
        s.pages.push_back({Le64(map, at), Le64(map, at + 8), Le64(map, at + 16), Le64(map, at + 24),
                           Le64(map, at + 32), Le64(map, at + 40)});
        at += 56;
      }
      // Unnamed sections stay in sections_ but are not reported in section_names.
      if (!s.name.empty()) ctx_->out.section_names.push_back(s.name);
      sections_.push_back(std::move(s));
    }
  }

  std::vector<SectionPayload> SectionList() const override {
    std::vector<SectionPayload> list;
    for (const auto& s : sections_) {
      SectionPayload p;
      p.name = s.name;
      // Truncated to 32 bits.
      p.max_page_size = static_cast<uint32_t>(s.max_size);
      p.compressed = s.encoding == 4;  // plainly coded sections are stored as they are
      p.encrypted = static_cast<uint32_t>(s.encrypted);
      p.hash = s.hash;
      p.encoding = s.encoding;
      list.push_back(std::move(p));
    }
    return list;
  }

  // With duplicate names the last matching section is assembled, as the search does not stop at
  // the first.
  std::vector<uint8_t> Assemble(const std::string& name) override {
    const Section* s = nullptr;
    for (const auto& candidate : sections_)
      if (candidate.name == name) s = &candidate;
    if (s == nullptr) ctx_->Throw("section map", 0, "no section " + name);
    if (s->data_size > kMaxSectionBytes) ctx_->Throw(name, 0, "size " + Hex(s->data_size) + " too large");
    if (s->encrypted == 1) ctx_->Throw(name, 0, "encrypted section (not supported)");
    // Each distinct page of the file gives at most its decompressed size, and no more than
    // kPageExpansion times the bytes it takes in the file (a page of 0x7400 bytes takes at least
    // one 255-byte block); a section claiming more is damaged, and refusing it keeps memory
    // bounded by what the file holds.
    std::map<uint64_t, uint64_t> distinct;
    // Only pages present in the page map and starting inside the file count, each id once. A page
    // claiming 0x7400 bytes with 0x100 stored is credited min(0x7400, 0x100000, 0x8000) = 0x7400.
    for (const auto& p : s->pages) {
      auto it = pages_.find(p.id);
      if (it == pages_.end() || it->second.offset + kPagesStart > file_.size()) continue;
      const uint64_t stored =
          std::min<uint64_t>(it->second.size, file_.size() - it->second.offset - kPagesStart);
      distinct[p.id] = std::min({p.uncompressed, kMaxPageBytes, stored * kPageExpansion});
    }
    uint64_t most = kSectionSlack;
    for (const auto& [id, bytes] : distinct) most += bytes;
    if (s->data_size > most)
      ctx_->Throw(name, 0, "size " + Hex(s->data_size) + " more than its " +
                               std::to_string(distinct.size()) + " pages hold");
    std::vector<uint8_t> out(s->data_size);
    for (const auto& p : s->pages) {
      auto it = pages_.find(p.id);
      if (it == pages_.end()) ctx_->Throw(name, p.data_offset, "page " + Hex(p.id) + " not in the page map");
      const uint64_t address = it->second.offset + kPagesStart;
      // data_offset equal to out.size() passes and then copies nothing.
      if (p.uncompressed > kMaxPageBytes || p.compressed > kMaxSectionBytes ||
          p.data_offset > out.size())
        ctx_->Throw(name, address, "page (offset " + Hex(p.data_offset) + ", size " +
                                       Hex(p.uncompressed) + ") does not fit the section (size " +
                                       Hex(out.size()) + ", pages of " + Hex(s->max_size) + ")");
      // Data pages carry 251 data bytes per word: compressed 505 rounds to 512 and takes (512 +
      // 250) / 251 = 3 words, 765 bytes.
      const uint64_t pesize = (p.compressed + 7) & ~uint64_t{7};
      const uint64_t blocks = (pesize + 250) / 251;
      if (address > file_.size() || (file_.size() - address) / 255 < blocks)
        ctx_->Throw(name, address, "page lies outside the file");
      // Plainly coded pages are not corrected: their parity bytes do not check (see below).
      const RsDecoded rs = DecodeReedSolomon(file_.subspan(address, blocks * 255), blocks,
                                             RsKind::kData, s->encoding == 4, s->encoding == 4);
      // Written files carry parity that does not check on the pages of plainly coded sections
      // (encoding 1: file dependencies, application info, preview, ...); their data checksum
      // below still guards them.
      if (kVerifyChecksums && rs.bad_block != SIZE_MAX && s->encoding == 4)
        ctx_->Throw(name, address, "Reed-Solomon parity mismatch in block " + std::to_string(rs.bad_block));
      const auto data = std::span<const uint8_t>(rs.data).first(p.compressed);
      // The last page may decode to more than the section holds; the rest is padding.
      std::vector<uint8_t> target(p.uncompressed);
      if (p.compressed < p.uncompressed) {
        const auto r = Decompress2007(data, target);
        if (!r.ok) ctx_->Throw(name, address, r.error + " at compressed byte " + Hex(r.input_offset));
        if (r.produced != target.size())
          ctx_->Throw(name, address, "page decompressed to " + Hex(r.produced) + " bytes, expected " + Hex(target.size()));
      } else {
        CopyBytes(target.data(), data.data(), target.size());
      }
      // Computed with seed 0 over the full decoded page, padding included.
      const uint32_t sum = PageChecksum2007(0, target);
      if (kVerifyChecksums && sum != p.checksum)
        ctx_->Throw(name, address, "page checksum mismatch (stored " + Hex(p.checksum) +
                                       ", computed " + Hex(sum) + ")");
      // Clipped at the section's end; pages listed later overwrite any overlap with earlier ones.
      CopyBytes(out.data() + p.data_offset, target.data(),
                  std::min<size_t>(target.size(), out.size() - p.data_offset));
    }
    return out;
  }

  // Decoded file header, 0x110 bytes; read through H.
  std::vector<uint8_t> header_;
  // Page id (magnitude of the stored id) to location.
  std::map<uint64_t, Page> pages_;
  std::vector<Section> sections_;
};

}  // namespace

// Returns an unread reader; ReadMaps must run before SectionList or Assemble.
std::unique_ptr<SectionedFamilyReader> MakeR2007Reader() { return std::make_unique<R2007Reader>(); }

}  // namespace vz::engine::dwg::detail
