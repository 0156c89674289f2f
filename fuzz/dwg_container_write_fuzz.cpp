// The 2004-and-later container, read and written again: every section of a file that reads
// (all of them, not only those the drawing needs) is written into a new container, which must
// read back to the same sections. The input's bytes also go through both compressors, which
// must round-trip them. Anything but a DwgError escaping, a mismatch or a sanitizer report is
// a finding.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/dwg/detail/r2004_compress.h"
#include "engine/dwg/detail/r2004_decompress.h"
#include "engine/dwg/detail/r2007_compress.h"
#include "engine/dwg/detail/r2007_pages.h"
#include "engine/dwg/detail/sectioned_file.h"
#include "engine/dwg/dwg_error.h"

namespace {

using namespace vz::engine::dwg;
using namespace vz::engine::dwg::detail;

void RoundTripCompressors(std::span<const uint8_t> page) {
  std::vector<uint8_t> padded(page.begin(), page.end());
  if (!padded.empty() && padded.size() < 4) padded.resize(4, 0);
  std::vector<uint8_t> out(padded.size());
  const auto a = Compress2004(page);
  const DecompressResult ra = Decompress2004(a, out);
  if (!ra.ok || ra.produced != padded.size() || out != padded) std::abort();
  out.assign(page.size(), 0);
  const auto b = Compress2007(page);
  const DecompressResult rb = Decompress2007(b, out);
  if (!rb.ok || rb.produced != page.size() || !std::equal(out.begin(), out.end(), page.begin()))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  RoundTripCompressors(input.first(std::min<size_t>(size, 0x7400)));
  SectionedFile file;
  try {
    file = ReadSectionedFile(input, "fuzz.dwg");
  } catch (const DwgError&) {
    return 0;
  }
  // Attributes a damaged map may carry that the writer refuses.
  for (auto& s : file.sections) {
    if (s.encrypted == 1) return 0;
    if (s.name.size() >= 64) return 0;
    if (s.max_page_size == 0 || s.max_page_size > 0x100000) s.max_page_size = 0x7400;
    if (s.encoding != 4) s.encoding = 1;
  }
  const std::vector<uint8_t> written = WriteSectionedFile(file);
  const SectionedFile back = ReadSectionedFile(written, "written.dwg");  // must not throw
  if (back.sections.size() != file.sections.size()) std::abort();
  for (size_t i = 0; i < file.sections.size(); ++i)
    if (back.sections[i].data != file.sections[i].data || back.sections[i].name != file.sections[i].name)
      std::abort();
  return 0;
}
