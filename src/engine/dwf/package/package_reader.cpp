// Reading a DWF 6 package: the manifest lists the sections; each ePlot section's descriptor
// gives the paper and the graphics resource with its transform onto the paper.
#include <tinyxml2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/package/detail/package_header.h"
#include "engine/dwf/package/detail/package_schema.h"
#include "engine/dwf/package/detail/xml_read.h"
#include "engine/dwf/package/detail/zip_reader.h"
#include "engine/dwf/package/dwf_package.h"

namespace vz::engine::dwf {
namespace {

using namespace detail;
using tinyxml2::XMLElement;

// Caps on each XML entry's inflated size and on the number of plot sections.
constexpr uint64_t kMaxXmlBytes = uint64_t{64} << 20;
constexpr size_t kMaxSheets = 10'000;
// An index past every entry, for which ZipReader reports the archive and its directory offset.
constexpr uint64_t kNoEntry = ~uint64_t{0};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Bytes are cast to unsigned char first, because std::tolower is undefined for negative
           // values other than EOF.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

class PackageReader {
 public:
  // file_ is declared before zip_, so it is set first; the archive begins after the package
  // header, at kHeaderSize.
  PackageReader(std::string_view bytes, const std::string& file)
      : file_(file), zip_(bytes, file, kHeaderSize) {}

  Package Read(int version) {
    Package package;
    package.version = version;
    const auto manifest_index = zip_.Find(kManifestEntry);
    if (!manifest_index) {
      throw DwfError(file_, std::string(kManifestEntry), zip_.Offset(kNoEntry),
                     "the package has no manifest.xml");
    }
    const uint64_t mi = *manifest_index;
    // The manifest document must stay alive while root, the section elements and the attribute
    // views taken from them are in use.
    const auto manifest = Parse(mi);
    const XMLElement* root = manifest->RootElement();
    if (LocalName(root->Name()) != element::kManifest) {
      zip_.Fail(mi, "the root element is <" + std::string(root->Name()) + ">, not a Manifest");
    }
    // Manifest properties are taken before any page's, so they win over the first page's values.
    TakeInfo(FirstChild(root, element::kProperties));

    const auto sections = Children(root, element::kSections);
    if (sections.empty()) zip_.Fail(mi, "the manifest lists no Sections");
    std::vector<std::pair<double, PlotSheet>> sheets;
    for (const XMLElement* list : sections) {
      for (const XMLElement* section : Children(list, element::kSection)) {
        // A section without a type attribute compares unequal as well and is counted as skipped.
        if (Attribute(section, attr::kType) != kEPlotSectionType) {
          ++package.skipped_sections;
          continue;
        }
        // The check comes before adding, so at most kMaxSheets plot sections are read.
        if (sheets.size() == kMaxSheets) {
          zip_.Fail(mi, "more than " + std::to_string(kMaxSheets) + " plot sections");
        }
        sheets.push_back(ReadSection(mi, section));
      }
    }
    // Pages are plotted by their plot order; equal ones keep the manifest's order.
    std::stable_sort(sheets.begin(), sheets.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& s : sheets) package.sheets.push_back(std::move(s.second));
    for (size_t i = 0; i < kInfoProperties.size(); ++i) {
      // Properties never found keep their empty default; kInfoProperties maps each name to a
      // PackageInfo member.
      if (info_found_[i]) package.info.*kInfoProperties[i].field = std::move(info_[i]);
    }
    return package;
  }

 private:
  std::unique_ptr<tinyxml2::XMLDocument> Parse(uint64_t index) {
    const std::string text = zip_.Read(index, kMaxXmlBytes);
    // Entities are processed and whitespace is preserved. The document is held by pointer because
    // an XMLDocument cannot be copied and the elements handed out point into it.
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
      zip_.Fail(index, std::string("not well-formed XML: ") + doc->ErrorStr());
    }
    // Callers dereference the root element, so a document without one is refused here.
    if (!doc->RootElement()) zip_.Fail(index, "the XML document has no element");
    return doc;
  }

  // Document properties: the manifest's first, then the first page's for those still missing.
  void TakeInfo(const XMLElement* properties) {
    for (const XMLElement* p : Children(properties, element::kProperty)) {
      const auto name = Attribute(p, attr::kName);
      const auto value = Attribute(p, attr::kValue);
      // Properties with no name, or with a missing or empty value, are skipped, so they cannot
      // block a later non-empty one.
      if (!name || !value || value->empty()) continue;
      for (size_t i = 0; i < kInfoProperties.size(); ++i) {
        // Names match regardless of case, and a field keeps the first value found for it.
        if (!info_found_[i] && EqualsNoCase(*name, kInfoProperties[i].name)) {
          info_[i] = *value;
          info_found_[i] = true;
        }
      }
    }
  }

  // A missing target is blamed on `from`, the entry that refers to it.
  uint64_t Entry(uint64_t from, std::string_view href, std::string_view what) {
    const auto index = zip_.Find(href);
    if (!index) zip_.Fail(from, std::string(what) + " " + Quoted(href) + " is not in the archive");
    return *index;
  }

  std::pair<double, PlotSheet> ReadSection(uint64_t mi, const XMLElement* section) {
    const std::string name(Attribute(section, attr::kName).value_or(""));
    std::optional<std::string_view> descriptor_href;
    // FirstChild gives null for a section without a table of contents, and Children then returns
    // an empty list; otherwise the first descriptor resource wins.
    for (const XMLElement* r : Children(FirstChild(section, element::kToc), element::kResource)) {
      if (Attribute(r, attr::kRole) == kDescriptorRole) {
        descriptor_href = Attribute(r, attr::kHref);
        break;
      }
    }
    if (!descriptor_href) zip_.Fail(mi, "plot section " + Quoted(name) + " lists no descriptor");
    const uint64_t di = Entry(mi, *descriptor_href, "the descriptor");
    const auto descriptor = Parse(di);
    const XMLElement* page = descriptor->RootElement();
    if (LocalName(page->Name()) != element::kPage) {
      zip_.Fail(di, "the root element is <" + std::string(page->Name()) + ">, not a Page");
    }

    PlotSheet sheet;
    // The page's name is preferred, then the section's title, else an empty title.
    sheet.title = Attribute(page, attr::kName)
                      .value_or(Attribute(section, attr::kTitle).value_or(""));
    // A page without a plot order sorts as 1: orders 2, none and 0.5 put the pages in the order
    // 0.5, 1, 2.
    double plot_order = 1;
    if (const auto text = Attribute(page, attr::kPlotOrder)) {
      const auto v = ParseNumbers(*text);
      // Exactly one number is accepted, so "1 2" or an empty value fails.
      if (!v || v->size() != 1) zip_.Fail(di, "plot order " + Quoted(*text) + " is no number");
      plot_order = v->front();
    }
    ReadPaper(di, FirstChild(page, element::kPaper), sheet);

    const XMLElement* graphics = nullptr;
    const XMLElement* resources = FirstChild(page, element::kResources);
    // Children of Resources may have any element name; the first with the graphics role is taken.
    for (auto* e = resources ? resources->FirstChildElement() : nullptr; e && !graphics;
         e = e->NextSiblingElement()) {
      if (Attribute(e, attr::kRole) == kGraphicsRole) graphics = e;
    }
    if (!graphics) zip_.Fail(di, "the page has no resource of role '2d streaming graphics'");
    const auto transform = Attribute(graphics, attr::kTransform);
    if (!transform) zip_.Fail(di, "the graphics resource has no transform");
    const auto m = ParseNumbers(*transform);
    if (!m || m->size() != sheet.transform.size()) {
      zip_.Fail(di, "the transform " + Quoted(*transform) + " is not 16 numbers");
    }
    std::copy(m->begin(), m->end(), sheet.transform.begin());
    const auto href = Attribute(graphics, attr::kHref);
    if (!href) zip_.Fail(di, "the graphics resource has no href");
    // No limit applies to the graphics stream beyond the total budget.
    sheet.w2d = zip_.Read(Entry(di, *href, "the graphics resource"), ~uint64_t{0});

    // Only the first section read, in manifest order rather than plot order, contributes page
    // properties.
    if (sheets_read_++ == 0) TakeInfo(FirstChild(page, element::kProperties));
    return {plot_order, std::move(sheet)};
  }

  void ReadPaper(uint64_t di, const XMLElement* paper, PlotSheet& sheet) {
    if (!paper) zip_.Fail(di, "the page describes no Paper");
    // A missing units attribute means inches; the accepted spellings are stored in their canonical
    // form.
    const std::string_view units = Attribute(paper, attr::kUnits).value_or(kUnitsInches);
    if (EqualsNoCase(units, kUnitsMillimetres)) {
      sheet.paper_units = kUnitsMillimetres;
    } else if (EqualsNoCase(units, kUnitsInches)) {
      sheet.paper_units = kUnitsInches;
    } else {
      zip_.Fail(di, "paper units " + Quoted(units) + " are neither in nor mm");
    }
    const auto size = [&](std::string_view name) {
      const auto text = Attribute(paper, name);
      if (!text) zip_.Fail(di, "the paper has no " + std::string(name));
      const auto v = ParseNumbers(*text);
      // !(v > 0) refuses zero and negative sizes.
      if (!v || v->size() != 1 || !(v->front() > 0)) {
        zip_.Fail(di, "paper " + std::string(name) + " " + Quoted(*text) + " is no size");
      }
      return v->front();
    };
    sheet.paper_width = size(attr::kWidth);
    sheet.paper_height = size(attr::kHeight);
    // The default is set first, so a page without a color attribute keeps it.
    sheet.paper_color = kDefaultPaperColor;
    if (const auto text = Attribute(paper, attr::kColor)) {
      const auto v = ParseNumbers(*text);
      // Each channel must be a whole number from 0 to 255; "255 128 0" gives 0xFF8000.
      const auto channel = [](double c) { return c >= 0 && c <= 255 && c == std::floor(c); };
      if (!v || v->size() != 3 || !std::all_of(v->begin(), v->end(), channel)) {
        zip_.Fail(di, "paper color " + Quoted(*text) + " is not three numbers 0 to 255");
      }
      sheet.paper_color = static_cast<uint32_t>((*v)[0]) << 16 |
                          static_cast<uint32_t>((*v)[1]) << 8 | static_cast<uint32_t>((*v)[2]);
    }
  }

  const std::string& file_;
  ZipReader zip_;
  size_t sheets_read_ = 0;
  // Indexed like kInfoProperties; info_found_ marks the filled slots so that later sources do not
  // overwrite them.
  std::array<std::string, kInfoProperties.size()> info_;
  std::array<bool, kInfoProperties.size()> info_found_{};
};

}  // namespace

Package ReadDwfPackage(std::string_view bytes, const std::string& file) {
  // The header's version is read before the archive is opened.
  const int version = PackageVersion(bytes, file);
  return PackageReader(bytes, file).Read(version);
}

}  // namespace vz::engine::dwf
