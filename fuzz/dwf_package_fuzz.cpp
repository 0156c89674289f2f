// DWF 6 packages: the reader on arbitrary bytes; what it accepts goes through the writer and
// back, and must come back the same (and write the same bytes again). Anything but a DwfError
// escaping the reader is a finding, and so is every sanitizer report.
//
// Inputs that start with "(DWF V" are whole files. Any other input is a list of entries,
// "name\ncontent" each, separated by "\n====\n", stored into a package here: mutations of a
// whole file mostly break a check sum, these reach the manifest and descriptor XML.
// fuzz/make_dwf_package_seeds.py makes seeds of both kinds from the corpus.
//   fuzz/make_dwf_package_seeds.py seeds/
//   build-fuzz/fuzz/dwf_package_fuzz -fork=2 -max_len=200000 -dict=fuzz/dwf_package.dict seeds/
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/package/detail/zip_writer.h"
#include "engine/dwf/package/dwf_package.h"

namespace {

using vz::engine::dwf::Package;

bool SameSheets(const Package& a, const Package& b) {
  if (a.sheets.size() != b.sheets.size()) return false;
  for (size_t i = 0; i < a.sheets.size(); ++i) {
    const auto& x = a.sheets[i];
    const auto& y = b.sheets[i];
    if (x.paper_width != y.paper_width || x.paper_height != y.paper_height ||
        x.paper_units != y.paper_units || x.paper_color != y.paper_color ||
        x.transform != y.transform || x.w2d != y.w2d) {
      return false;
    }
  }
  return true;
}

std::string PackageOfEntries(std::string_view list) {
  constexpr std::string_view kSeparator = "\n====\n";
  vz::engine::dwf::detail::ZipWriter zip(/*deflate=*/false);
  while (!list.empty()) {
    const size_t end = list.find(kSeparator);
    const std::string_view entry = list.substr(0, end);
    const size_t newline = entry.find('\n');
    zip.Add(std::string(entry.substr(0, newline)),
            newline == std::string_view::npos ? std::string_view() : entry.substr(newline + 1));
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + kSeparator.size());
  }
  return zip.Finish("(DWF V06.00)");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vz::engine::dwf;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string built;
  if (bytes.substr(0, 6) != "(DWF V") {
    try {
      built = PackageOfEntries(bytes);
    } catch (const DwfError&) {
      return 0;  // libzip refuses the names (e.g. two entries of one name)
    }
    bytes = built;
  }
  (void)LooksLikeDwfPackage(bytes);
  Package read;
  try {
    read = ReadDwfPackage(bytes, "fuzz.dwf");
  } catch (const DwfError&) {
    return 0;
  }
  if (read.sheets.empty()) return 0;  // nothing a package could be written from
  const std::string written = WriteDwfPackage(read);
  const Package again = ReadDwfPackage(written, "written.dwf");
  if (again.version != read.version || !SameSheets(read, again) ||
      WriteDwfPackage(again) != written) {
    std::abort();
  }
  return 0;
}
