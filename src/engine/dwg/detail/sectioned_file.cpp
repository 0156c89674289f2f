/*
 * Gives sections their usual container attributes and order, and moves whole 2004-or-later files
 * between bytes and SectionedFile. kStandard holds each known section's attributes in section map
 * order, and Rank gives a name's place in it, used both to sort names and to find their
 * attributes. StandardSections builds a complete list through StandardSection, WriteSectionedFile
 * hands the file to the R2007 or the R2004-family writer, and ReadSectionedFile reads every
 * section back with the header bytes a rewrite needs. SectionStreamRank is a separate order, for
 * where pages go in the file.
 */
#include "engine/dwg/detail/sectioned_file.h"

#include <algorithm>

#include "engine/dwg/detail/byte_io.h"
#include "engine/dwg/detail/byte_writer.h"
#include "engine/dwg/detail/family_reader.h"
#include "engine/dwg/detail/r2004_container_writer.h"
#include "engine/dwg/detail/r2007_container_writer.h"

namespace vz::engine::dwg::detail {

namespace {

// One row per known section; the three _2007 fields are used only for R2007, encrypted for every
// release.
struct Standard {
  const char* name;
  bool compressed;      // R2004 family; R2007 compresses the pages of encoding 4
  uint32_t page_2007;   // 0: the data size rounded up to 0x20 (at least 0x80)
  uint64_t hash_2007;
  uint64_t encoding_2007;
  uint32_t encrypted;
};

// In section map order; unknown names go before AcDb:AcDbObjects.
constexpr Standard kStandard[] = {
    {"AcDb:Security", false, 0xF800, 0x4A0204EA, 1, 0},
    {"AcDb:FileDepList", false, 0x100, 0x6C4205CA, 1, 2},
    {"AcDb:VBAProject", false, 0, 0x586E0544, 1, 2},
    {"AcDb:AppInfoHistory", false, 0, 0, 1, 0},
    {"AcDb:AppInfo", false, 0x300, 0x3FA0043E, 1, 0},
    {"AcDb:Preview", false, 0, 0x40AA0473, 1, 0},
    {"AcDb:SummaryInfo", false, 0x80, 0x717A060F, 1, 0},
    {"AcDb:RevHistory", true, 0x1000, 0x60A205B3, 4, 0},
    {"AcDb:AcDbObjects", true, 0xF800, 0x674C05A9, 4, 0},
    {"AcDb:ObjFreeSpace", true, 0xF800, 0x77E2061F, 4, 0},
    {"AcDb:Template", true, 0x400, 0x4A1404CE, 4, 0},
    {"AcDb:Handles", true, 0xF800, 0x3F6E0450, 4, 0},
    {"AcDb:Classes", true, 0xF800, 0x3F54045F, 4, 0},
    {"AcDb:AuxHeader", true, 0x800, 0x54F0050A, 4, 0},
    {"AcDb:Header", true, 0x800, 0x32B803D9, 4, 0},
};
// This equals the index of AcDb:AcDbObjects, so a rank of 8 alone does not tell that section from
// an unknown name.
constexpr size_t kUnknownRank = 8;  // just before AcDb:AcDbObjects

size_t Rank(const std::string& name) {
  for (size_t i = 0; i < std::size(kStandard); ++i)
    if (name == kStandard[i].name) return i;
  return kUnknownRank;
}

}  // namespace

// Index 6 holds an empty string that the i != kUnknown test never lets match, so the empty first
// section and every unknown name, such as "AcDb:Foo", get 6, between AcDb:FileDepList and
// AcDb:RevHistory.
int SectionStreamRank(const std::string& name) {
  static const char* const kOrder[] = {
      "AcDb:SummaryInfo", "AcDb:Preview",    "AcDb:VBAProject", "AcDb:AppInfo",
      "AcDb:AppInfoHistory", "AcDb:FileDepList", "", "AcDb:RevHistory", "AcDb:Security",
      "AcDb:AcDbObjects", "AcDb:ObjFreeSpace", "AcDb:Template", "AcDb:Handles", "AcDb:Classes",
      "AcDb:AuxHeader", "AcDb:Header"};
  constexpr int kUnknown = 6;  // other sections go after the file dependencies
  for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
    if (name == kOrder[i] && i != kUnknown) return i;
  return kUnknown;
}

SectionPayload StandardSection(Release release, const std::string& name,
                               std::vector<uint8_t> data) {
  SectionPayload s;
  s.name = name;
  const size_t rank = Rank(name);
  // The name is compared again because rank 8 is shared by AcDb:AcDbObjects and every unknown
  // name.
  const Standard* st = rank < std::size(kStandard) && kStandard[rank].name == name ? &kStandard[rank] : nullptr;
  // Whatever AlignUp gives, max keeps the result at 0x80 or more, so even an empty section gets a
  // nonzero page size.
  const uint64_t rounded = std::max<uint64_t>(0x80, AlignUp(data.size(), 0x80));
  if (release == Release::R2007) {
    // A table page size of 0 means the rounded data size; unknown names get hash 0 and encoding 4
    // and so are compressed.
    s.max_page_size = st != nullptr && st->page_2007 != 0 ? st->page_2007 : static_cast<uint32_t>(rounded);
    s.hash = st != nullptr ? st->hash_2007 : 0;
    s.encoding = st != nullptr ? st->encoding_2007 : 4;
    s.compressed = s.encoding == 4;  // written files store plainly coded sections as they are
  } else {
    // In the 2004 family unknown names are compressed, and every compressed section takes
    // 0x7400-byte pages.
    s.compressed = st == nullptr || st->compressed;
    s.max_page_size = s.compressed ? 0x7400 : static_cast<uint32_t>(rounded);
  }
  // Only AcDb:FileDepList and AcDb:VBAProject carry 2; unknown names get 0.
  s.encrypted = st != nullptr ? st->encrypted : 0;
  s.data = std::move(data);
  return s;
}

std::vector<SectionPayload> StandardSections(Release release,
                                             std::map<std::string, std::vector<uint8_t>> payloads) {
  std::vector<SectionPayload> out;
  // Built from an unknown (empty) name, so it is compressed in both families; only its page size
  // is replaced.
  SectionPayload empty = StandardSection(release, "", {});
  empty.max_page_size = release == Release::R2007 ? 0xF800 : 0x7400;
  // The empty section goes first in the 2004 family and is appended last for R2007.
  if (release != Release::R2007) out.push_back(empty);
  std::vector<std::string> names;
  // Empty names are skipped because the empty section is added separately; keeping one would give
  // the map two.
  for (const auto& [name, data] : payloads)
    if (!name.empty()) names.push_back(name);
  // The sort is stable, so names of equal rank keep the map's key order.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return Rank(a) < Rank(b); });
  // Map keys are unique, so each payload is moved out exactly once.
  for (const auto& name : names) out.push_back(StandardSection(release, name, std::move(payloads[name])));
  if (release == Release::R2007) out.push_back(empty);
  return out;
}

std::vector<uint8_t> WriteSectionedFile(const SectionedFile& file) {
  if (file.release == Release::R2007) return WriteR2007Container(file);
  return WriteR2004Container(file);
}

SectionedFile ReadSectionedFile(std::span<const uint8_t> bytes, const std::string& file_name) {
  DwgContainer container;
  container.file_name = file_name;
  const DetectedRelease detected = DetectRelease(bytes);
  container.version = detected.version;
  // Only 2004 and later are accepted; a missing release and R13 to R2000 both fail here with the
  // detected version string.
  if (!detected.release || !AtLeast(*detected.release, Release::R2004))
    throw DwgError(file_name, "file header", 0,
                   "not a DWG file of 2004 or later (version \"" + detected.version + "\")");
  container.release = *detected.release;
  // The false is the recover flag, so any damaged section makes the read throw.
  ReadContext ctx{container, false};
  auto reader = container.release == Release::R2007 ? MakeR2007Reader() : MakeR2004FamilyReader();
  SectionedFile out;
  out.sections = reader->ReadAllSections(ctx, bytes);
  out.release = container.release;
  // These come from fixed offsets of the file header so that a rewrite can reproduce them; the
  // code page is 16 bits little-endian at 0x13.
  out.maintenance_version = bytes[0x0B];
  out.header_flag = bytes[0x0C];
  out.app_version = bytes[0x11];
  out.app_maintenance = bytes[0x12];
  out.code_page = Le16(bytes, 0x13);
  return out;
}

}  // namespace vz::engine::dwg::detail
