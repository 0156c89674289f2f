// The payloads of a 2004 file: header variables, classes, objects with their map, the
// auxiliary header, the template and the preview, handed to the paged container writer.
#include <algorithm>
#include <cmath>

#include "engine/dwg/detail/r2004_container_writer.h"
#include "engine/dwg/detail/sectioned_file.h"
#include "engine/dwg/detail/sentinels.h"
#include "engine/dwg/dwg_error.h"
#include "engine/dwg/write/sections.h"

namespace vz::engine::dwg::write {

namespace {

void Le(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A Julian date as whole days and milliseconds, two RL.
void Date(std::vector<uint8_t>& out, double days) {
  const double whole = std::floor(days);
  Le(out, static_cast<uint32_t>(whole), 4);
  Le(out, static_cast<uint32_t>(std::lround((days - whole) * 86400000.0)), 4);
}

// The version numbers the auxiliary header gives a release.
uint16_t AuxVersion(Release r) { return r == Release::R2007 ? 27 : 25; }

// Mostly a repeat of what the file header and header variables say, written once.
std::vector<uint8_t> AuxHeader(const SectionInput& in) {
  std::vector<uint8_t> a = {0xFF, 0x77, 0x01};
  const uint16_t version = AuxVersion(in.release);
  Le(a, version, 2);
  Le(a, 0, 2);           // maintenance version
  Le(a, 1, 4);           // saves
  Le(a, 0xFFFFFFFF, 4);
  Le(a, 1, 2);           // saves, part 1
  Le(a, 0, 2);           // saves, part 2
  Le(a, 0, 4);
  for (int i = 0; i < 2; ++i) {
    Le(a, version, 2);
    Le(a, 0, 2);
  }
  for (uint16_t v : {0x0005, 0x0893, 0x0005, 0x0893, 0x0000, 0x0001}) Le(a, v, 2);
  for (int i = 0; i < 5; ++i) Le(a, 0, 4);
  Date(a, in.created);
  Date(a, in.updated);
  Le(a, in.handle_seed < 0x7FFFFFFF ? in.handle_seed : 0xFFFFFFFF, 4);
  Le(a, 0, 4);  // educational plot stamp
  Le(a, 0, 2);
  Le(a, 1, 2);  // saves part 1 minus part 2
  for (int i = 0; i < 3; ++i) Le(a, 0, 4);
  Le(a, 1, 4);  // saves
  for (int i = 0; i < 4; ++i) Le(a, 0, 4);
  return a;
}

}  // namespace

std::vector<uint8_t> AssembleSectionedFile(const SectionInput& in) {
  std::map<std::string, std::vector<uint8_t>> payloads;
  payloads["AcDb:Header"] = Sized(detail::kHeaderStart, in.header_variables, detail::kHeaderEnd);
  payloads["AcDb:Classes"] = Sized(detail::kClassesStart, in.classes, detail::kClassesEnd);

  // The objects follow an RL of 0x0DCA; the map's offsets count from the section's start.
  std::vector<uint8_t> objects;
  Le(objects, 0x0DCA, 4);
  std::vector<std::pair<uint64_t, uint64_t>> offsets;
  offsets.reserve(in.records.size());
  for (const auto& [handle, bytes] : in.records) {
    offsets.emplace_back(handle, objects.size());
    objects.insert(objects.end(), bytes.begin(), bytes.end());
  }
  payloads["AcDb:AcDbObjects"] = std::move(objects);
  payloads["AcDb:Handles"] = ObjectMap(std::move(offsets));
  payloads["AcDb:AuxHeader"] = AuxHeader(in);

  std::vector<uint8_t> tmpl;
  Le(tmpl, 0, 2);  // no description
  Le(tmpl, static_cast<uint64_t>(in.measurement), 2);
  payloads["AcDb:Template"] = std::move(tmpl);
  // A 2007 file without an image has no preview section (its header gives address 0).
  if (in.release != Release::R2007 || !in.preview_bmp.empty())
    payloads["AcDb:Preview"] = PreviewImage(in.preview_bmp, 0);

  detail::SectionedFile file;
  file.release = in.release;
  file.code_page = static_cast<uint16_t>(in.code_page);
  file.sections = detail::StandardSections(in.release, std::move(payloads));
  if (in.preview_bmp.empty()) return detail::WriteSectionedFile(file);

  // The preview's table gives file offsets. Its section is stored as it is, so in the 2004
  // family its place is known before writing when only stored sections come before it.
  auto preview = std::find_if(file.sections.begin(), file.sections.end(),
                              [](const detail::SectionPayload& s) { return s.name == "AcDb:Preview"; });
  if (in.release != Release::R2007) {
    if (const auto at = detail::StoredSectionAddress(file, "AcDb:Preview")) {
      const auto image_at = static_cast<uint32_t>(*at);
      preview->data = PreviewImage(in.preview_bmp, image_at);
      std::vector<uint8_t> bytes = detail::WriteSectionedFile(file);
      if (bytes.size() < image_at + detail::kImageStart.size() ||
          !std::equal(detail::kImageStart.begin(), detail::kImageStart.end(), bytes.begin() + image_at))
        throw DwgError("", "AcDb:Preview", image_at, "the preview is not where its table says");
      return bytes;
    }
  }
  // Else the file is written once to find the area by its sentinel, and again with the
  // offsets (every page keeps its place).
  std::vector<uint8_t> bytes = detail::WriteSectionedFile(file);
  const auto at = std::search(bytes.begin(), bytes.end(), detail::kImageStart.begin(),
                              detail::kImageStart.end());
  if (at == bytes.end())
    throw DwgError("", "AcDb:Preview", 0, "the preview's page is not stored as it is");
  preview->data = PreviewImage(in.preview_bmp, static_cast<uint32_t>(at - bytes.begin()));
  return detail::WriteSectionedFile(file);
}

}  // namespace vz::engine::dwg::write
