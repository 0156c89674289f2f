// Writing a DWF 6 package: the manifest, then per sheet an ePlot section with its descriptor
// and its W2D graphics resource. Identifiers derive from the content, so the same package gives
// the same bytes.
#include <cmath>
#include <cstdio>
#include <tuple>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/package/detail/package_header.h"
#include "engine/dwf/package/detail/package_schema.h"
#include "engine/dwf/package/detail/xml_write.h"
#include "engine/dwf/package/detail/zip_writer.h"
#include "engine/dwf/package/dwf_package.h"

namespace vz::engine::dwf {
namespace {

using namespace detail;

// Manifest names carry the manifest's namespace prefix, descriptor names the ePlot one.
std::string Dwf(std::string_view name) { return "dwf:" + std::string(name); }
std::string EPlot(std::string_view name) { return "ePlot:" + std::string(name); }

// Folds the bytes into h with 64-bit FNV-1a. Callers chain texts by passing the previous result as
// h, so the order of the calls changes the result.
uint64_t Fnv1a(std::string_view bytes, uint64_t h) {
  for (const char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001B3ULL;
  return h;
}

// Identifiers in UUID form, drawn from a generator seeded by the package's content.
class Ids {
 public:
  // One seed gives one fixed sequence of identifiers, which is what lets a package written twice
  // give the same bytes.
  explicit Ids(uint64_t seed) : state_(seed) {}
  // Two draws give 128 bits: a fills the first three groups (its top 32, middle 16 and low 16
  // bits), and b fills the last two (its top 16 and low 48 bits). The result is 8-4-4-4-12
  // upper-case hex digits, 36 characters plus the terminator, which fits text[37].
  std::string Next() {
    const uint64_t a = Draw(), b = Draw();
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>(a >> 16 & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return text;
  }

 private:
  // Each call adds a fixed step to state_ and mixes the sum, so the k-th result depends only on
  // the seed and on k.
  uint64_t Draw() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  uint64_t state_;
};

// Throws DwfError at the first rule broken, naming the sheet by its one-based position and its
// title; otherwise it changes nothing.
void CheckSheet(const PlotSheet& s, size_t index) {
  const auto fail = [&](const std::string& what) {
    throw DwfError("", "sheet " + std::to_string(index + 1) + " '" + s.title + "'", 0, what);
  };
  // The units must equal one of the two constants exactly; any other spelling or case is rejected.
  if (s.paper_units != kUnitsMillimetres && s.paper_units != kUnitsInches) {
    fail("paper units '" + s.paper_units + "' are neither in nor mm");
  }
  // Rejects zero, negative, NaN and infinite sizes.
  if (!std::isfinite(s.paper_width) || !std::isfinite(s.paper_height) || !(s.paper_width > 0) ||
      !(s.paper_height > 0)) {
    fail("the paper size is not two positive numbers");
  }
  for (const double v : s.transform) {
    if (!std::isfinite(v)) fail("the transform holds a number that is not finite");
  }
  // The colour must fit in 24 bits, so 0x1000000 fails; Descriptor later splits it into three
  // bytes.
  if (s.paper_color > 0xFFFFFF) fail("the paper color is not 0xRRGGBB");
}

// The archive paths and object ids of one sheet, computed once in WriteDwfPackage and shared by
// the manifest and the descriptor so both name the same entries.
struct SheetNames {
  std::string section, descriptor, graphics, page_id, graphics_id;
};

// names must run parallel to package.sheets, one entry per sheet at the same index. Each section's
// table of contents points at that sheet's descriptor and graphics entries.
std::string Manifest(const Package& package, const std::vector<SheetNames>& names,
                     const std::string& package_id) {
  XmlWriter x;
  x.Open(Dwf(element::kManifest));
  x.Attribute("xmlns:dwf", kManifestNamespace);
  x.Attribute(attr::kVersion, kManifestVersion);
  x.Attribute(attr::kObjectId, package_id);

  x.Open(Dwf(element::kInterfaces));
  x.Open(Dwf(element::kInterface));
  x.Attribute(attr::kName, kEPlotInterfaceName);
  x.Attribute(attr::kHref, kEPlotInterfaceHref);
  x.Attribute(attr::kObjectId, kEPlotInterfaceId);
  x.Close();
  x.Close();

  // The properties element is written only when at least one info field is non-empty, and then it
  // holds only the non-empty ones.
  bool any_info = false;
  for (const auto& p : kInfoProperties) any_info |= !(package.info.*p.field).empty();
  if (any_info) {
    x.Open(Dwf(element::kProperties));
    for (const auto& p : kInfoProperties) {
      const std::string& value = package.info.*p.field;
      if (value.empty()) continue;
      x.Open(Dwf(element::kProperty));
      x.Attribute(attr::kName, p.name);
      x.Attribute(attr::kValue, value);
      x.Close();
    }
    x.Close();
  }

  x.Open(Dwf(element::kSections));
  for (size_t i = 0; i < package.sheets.size(); ++i) {
    const PlotSheet& sheet = package.sheets[i];
    const SheetNames& n = names[i];
    x.Open(Dwf(element::kSection));
    x.Attribute(attr::kType, kEPlotSectionType);
    x.Attribute(attr::kName, n.section);
    x.Attribute(attr::kTitle, sheet.title);
    x.Open(Dwf(element::kSource));
    // The provider attribute appears only when a creator is set, while the source href is always
    // written, empty.
    if (!package.info.creator.empty()) x.Attribute(attr::kProvider, package.info.creator);
    x.Attribute(Dwf(attr::kHref), "");
    x.Close();
    x.Open(Dwf(element::kToc));
    // Each section lists two resources, the descriptor first and then the graphics; the tuples let
    // one loop write both.
    for (const auto& [role, mime, href] :
         {std::tuple{kDescriptorRole, kDescriptorMime, std::string_view(n.descriptor)},
          std::tuple{kGraphicsRole, kGraphicsMime, std::string_view(n.graphics)}}) {
      x.Open(Dwf(element::kResource));
      x.Attribute(Dwf(attr::kRole), role);
      x.Attribute(Dwf(attr::kMime), mime);
      x.Attribute(Dwf(attr::kHref), href);
      x.Close();
    }
    x.Close();
    x.Close();
  }
  x.Close();
  x.Close();
  return x.Finish();
}

std::string Descriptor(const PlotSheet& sheet, size_t index, const SheetNames& n) {
  XmlWriter x;
  x.Open(EPlot(element::kPage));
  x.Attribute("xmlns:ePlot", kEPlotNamespace);
  x.Attribute(attr::kVersion, kEPlotVersion);
  x.Attribute(attr::kObjectId, n.page_id);
  x.Attribute(attr::kName, sheet.title);
  // Plot order is one-based, so the first sheet is 1.
  x.Attribute(attr::kPlotOrder, static_cast<double>(index + 1));

  x.Open(EPlot(element::kPaper));
  x.Attribute(attr::kUnits, sheet.paper_units);
  x.Attribute(attr::kWidth, sheet.paper_width);
  x.Attribute(attr::kHeight, sheet.paper_height);
  // Splits 0xRRGGBB into three values, for example 0xFF8000 into 255, 128 and 0.
  const double rgb[] = {static_cast<double>(sheet.paper_color >> 16 & 0xFF),
                        static_cast<double>(sheet.paper_color >> 8 & 0xFF),
                        static_cast<double>(sheet.paper_color & 0xFF)};
  x.Attribute(attr::kColor, FormatNumbers(rgb, 3));
  // The clip spans the whole paper from the origin: 0, 0, width, height.
  const double clip[] = {0, 0, sheet.paper_width, sheet.paper_height};
  x.Attribute(attr::kClip, FormatNumbers(clip, 4));
  x.Close();

  x.Open(EPlot(element::kResources));
  x.Open(EPlot(element::kGraphicResource));
  x.Attribute(attr::kRole, kGraphicsRole);
  x.Attribute(attr::kMime, kGraphicsMime);
  x.Attribute(attr::kHref, n.graphics);
  // The size is the length of the uncompressed w2d bytes, the same bytes that zip.Add stores
  // below.
  x.Attribute(attr::kSize, std::to_string(sheet.w2d.size()));
  x.Attribute(attr::kObjectId, n.graphics_id);
  x.Attribute(attr::kTransform, FormatNumbers(sheet.transform.data(), sheet.transform.size()));
  x.Close();
  x.Close();
  x.Close();
  return x.Finish();
}

}  // namespace

std::string WriteDwfPackage(const Package& package) {
  // Only versions 600 to 699 are written; for example, 601 passes and 700 throws.
  if (package.version < 600 || package.version > 699) {
    throw DwfError("", "", 0, "cannot write DWF package version " + std::to_string(package.version));
  }
  if (package.sheets.empty()) throw DwfError("", "", 0, "a DWF package needs at least one sheet");

  // Texts count as written, so that a package read back writes the same bytes again.
  uint64_t seed = 0xCBF29CE484222325ULL;
  // Hashes each text in its escaped form, as it stands in the XML, not its raw form.
  const auto add_text = [&seed](std::string_view text) {
    std::string escaped;
    AppendEscaped(escaped, text);
    seed = Fnv1a(escaped, seed);
  };
  // Every info field is fed in kInfoProperties order; an empty one adds no bytes.
  for (const auto& p : kInfoProperties) add_text(package.info.*p.field);
  for (size_t i = 0; i < package.sheets.size(); ++i) {
    // Checking inside the hashing loop means a bad sheet throws before any identifier is drawn.
    CheckSheet(package.sheets[i], i);
    add_text(package.sheets[i].title);
    // The raw graphics bytes join the seed, so a change to any sheet's drawing changes every
    // identifier in the package.
    seed = Fnv1a(package.sheets[i].w2d, seed);
  }
  // The order of the Next calls decides which id lands where: the package first, then per sheet
  // the section, graphics and page ids. Reordering them changes the output bytes.
  Ids ids(seed);
  const std::string package_id = ids.Next();
  std::vector<SheetNames> names;
  for (size_t i = 0; i < package.sheets.size(); ++i) {
    SheetNames n;
    n.section = std::string(kEPlotSectionPrefix) + ids.Next();
    n.descriptor = n.section + "\\" + std::string(kDescriptorFile);
    n.graphics_id = ids.Next();
    // The graphics entry is named after its own object id.
    n.graphics = n.section + "\\" + n.graphics_id + ".w2d";
    n.page_id = ids.Next();
    names.push_back(std::move(n));
  }

  ZipWriter zip(package.compress_resources);
  // The manifest goes in first, ahead of every sheet's entries, which follow in sheet order.
  zip.AddOwned(std::string(kManifestEntry), Manifest(package, names, package_id));
  for (size_t i = 0; i < package.sheets.size(); ++i) {
    zip.AddOwned(names[i].descriptor, Descriptor(package.sheets[i], i, names[i]));
    zip.Add(names[i].graphics, package.sheets[i].w2d);
  }
  return zip.Finish(FormatHeader(package.version));
}

}  // namespace vz::engine::dwf
