// Test helpers: corpus files, and small packages built entry by entry with libzip (not with the
// package writer), so that the reader meets archives it did not make itself.
#pragma once

#include <zip.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/dwf/package/detail/zip_layout.h"

namespace vz::engine::dwf::test {

// VZ_SHARED_DIR comes from the build; corpus files sit under its corpus/dwf directory.
inline std::string CorpusPath(const std::string& name) {
  return std::string(VZ_SHARED_DIR) + "/corpus/dwf/" + name;
}

// Binary mode keeps every byte, CR and NUL included. A missing file throws std::runtime_error, not
// a DwfError.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct ZipEntry {
  std::string name;
  std::string bytes;
  // false stores the entry uncompressed, so its bytes appear in the archive exactly as given.
  bool deflate = true;
};

// Sets what the archive's stored offsets count from: the start of the whole file with the header,
// or the start of the ZIP data after it.
enum class Offsets { kFromFileStart, kFromArchiveStart };

// `header` followed by a ZIP archive of the entries.
inline std::string MakeArchive(const std::vector<ZipEntry>& entries,
                               const std::string& header = "(DWF V06.00)",
                               Offsets offsets = Offsets::kFromFileStart) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
  if (!archive) throw std::runtime_error("libzip cannot start an archive");
  // zip_close frees the archive's source. The extra reference from zip_source_keep keeps the
  // buffer alive so the written archive can be read back below, until zip_source_free.
  zip_source_keep(buffer);
  for (const ZipEntry& e : entries) {
    // The entry source points into e.bytes without copying, so the entries must outlive zip_close,
    // which runs in this same function.
    zip_source_t* s = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
    const zip_int64_t i = zip_file_add(archive, e.name.c_str(), s, 0);
    if (i < 0) throw std::runtime_error("libzip cannot add " + e.name);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(i),
                             e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("libzip cannot write the archive");
  zip_stat_t st;
  zip_source_stat(buffer, &st);
  // The header goes first, then st.size bytes of archive are read straight into the space after
  // it.
  std::string out = header;
  out.resize(header.size() + st.size);
  zip_source_open(buffer);
  zip_source_read(buffer, out.data() + header.size(), st.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  // libzip counted offsets from the archive start. For kFromFileStart they are moved by the
  // header's length, 12 bytes for the default header, and a false return throws.
  if (offsets == Offsets::kFromFileStart && !detail::ShiftZipOffsets(out, header.size())) {
    throw std::runtime_error("cannot shift the archive's offsets");
  }
  return out;
}

// The XML of a manifest listing ePlot sections, each with its descriptor in <name>\descriptor.xml.
inline std::string ManifestXml(const std::vector<std::string>& section_names,
                               const std::string& properties = "") {
  std::string x = R"(<dwf:Manifest xmlns:dwf="DWF-Manifest:6.0" version="6.0">)";
  // properties is raw XML placed as given, so callers pass whole property elements.
  if (!properties.empty()) x += "<dwf:Properties>" + properties + "</dwf:Properties>";
  x += "<dwf:Sections>";
  for (const auto& n : section_names) {
    // The href uses a backslash, the same form as the entry names OneSheet gives.
    x += R"(<dwf:Section type="com.autodesk.dwf.ePlot" name=")" + n + R"("><dwf:Source href=""/><dwf:Toc>)" +
         R"(<dwf:Resource role="descriptor" mime="text/xml" href=")" + n + R"(\descriptor.xml"/>)" +
         "</dwf:Toc></dwf:Section>";
  }
  return x + "</dwf:Sections></dwf:Manifest>";
}

// The XML of a page descriptor whose graphics resource is <section>\g.w2d.
inline std::string DescriptorXml(const std::string& section, const std::string& page_attributes,
                                 const std::string& paper = R"(units="mm" width="297" height="210")",
                                 const std::string& transform = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1") {
  // page_attributes go in as written, such as name="One". The defaults are a 297 by 210 mm paper
  // and the identity transform.
  return R"(<ePlot:Page xmlns:ePlot="DWF-ePlot:1.2" )" + page_attributes + "><ePlot:Paper " +
         paper + R"(/><ePlot:Resources><ePlot:GraphicResource role="2d streaming graphics" )" +
         R"(mime="application/x-w2d" href=")" + section + R"(\g.w2d" transform=")" + transform +
         R"("/></ePlot:Resources></ePlot:Page>)";
}

}  // namespace vz::engine::dwf::test
