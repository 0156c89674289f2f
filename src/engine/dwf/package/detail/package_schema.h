// The names a DWF 6 package uses: the header, section types, resource roles and MIME types, the
// manifest's and the ePlot descriptor's elements and attributes, and the document properties.
// The reader and the writer both go by these.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/dwf/package/dwf_package.h"

namespace vz::engine::dwf::detail {

// "(DWF V06.00)": the version header in front of the ZIP archive.
inline constexpr size_t kHeaderSize = 12;
inline constexpr std::string_view kHeaderStart = "(DWF V";

inline constexpr std::string_view kManifestEntry = "manifest.xml";
inline constexpr std::string_view kManifestNamespace = "DWF-Manifest:6.0";
inline constexpr std::string_view kManifestVersion = "6.0";
inline constexpr std::string_view kEPlotNamespace = "DWF-ePlot:1.2";
inline constexpr std::string_view kEPlotVersion = "1.2";

// The ePlot document interface, as the manifest announces it.
inline constexpr std::string_view kEPlotInterfaceId = "715941D4-1AC2-4545-8185-BC40E053B551";
inline constexpr std::string_view kEPlotInterfaceName = "ePlot";
inline constexpr std::string_view kEPlotInterfaceHref = "http://www.autodesk.com/viewers";

// Section types: 2D plot sheets; everything else (3D models, data, the plot set's globals) is
// counted and skipped.
inline constexpr std::string_view kEPlotSectionType = "com.autodesk.dwf.ePlot";
inline constexpr std::string_view kEPlotSectionPrefix = "com.autodesk.dwf.ePlot_";

inline constexpr std::string_view kDescriptorRole = "descriptor";
inline constexpr std::string_view kDescriptorMime = "text/xml";
inline constexpr std::string_view kDescriptorFile = "descriptor.xml";
inline constexpr std::string_view kGraphicsRole = "2d streaming graphics";
inline constexpr std::string_view kGraphicsMime = "application/x-w2d";

// Element names (without their namespace prefix).
namespace element {
inline constexpr std::string_view kManifest = "Manifest";
inline constexpr std::string_view kInterfaces = "Interfaces";
inline constexpr std::string_view kInterface = "Interface";
inline constexpr std::string_view kProperties = "Properties";
inline constexpr std::string_view kProperty = "Property";
inline constexpr std::string_view kSections = "Sections";
inline constexpr std::string_view kSection = "Section";
inline constexpr std::string_view kSource = "Source";
inline constexpr std::string_view kToc = "Toc";
inline constexpr std::string_view kResource = "Resource";
inline constexpr std::string_view kPage = "Page";
inline constexpr std::string_view kPaper = "Paper";
inline constexpr std::string_view kResources = "Resources";
inline constexpr std::string_view kGraphicResource = "GraphicResource";
}  // namespace element

// Attribute names (without a namespace prefix; some writers qualify them, e.g. dwf:href).
namespace attr {
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kValue = "value";
inline constexpr std::string_view kType = "type";
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kVersion = "version";
inline constexpr std::string_view kObjectId = "objectId";
inline constexpr std::string_view kHref = "href";
inline constexpr std::string_view kRole = "role";
inline constexpr std::string_view kMime = "mime";
inline constexpr std::string_view kProvider = "provider";
inline constexpr std::string_view kPlotOrder = "plotOrder";
inline constexpr std::string_view kUnits = "units";
inline constexpr std::string_view kWidth = "width";
inline constexpr std::string_view kHeight = "height";
inline constexpr std::string_view kColor = "color";
inline constexpr std::string_view kClip = "clip";
inline constexpr std::string_view kSize = "size";
inline constexpr std::string_view kTransform = "transform";
}  // namespace attr

// Paper units as the descriptor spells them.
inline constexpr std::string_view kUnitsMillimetres = "mm";
inline constexpr std::string_view kUnitsInches = "in";
inline constexpr uint32_t kDefaultPaperColor = 0xFFFFFF;

// The document's properties: a <Property name=... value=...> each, in the manifest.
struct InfoProperty {
  std::string_view name;  // matched without regard to case when reading
  std::string PackageInfo::*field;
};
inline constexpr std::array<InfoProperty, 6> kInfoProperties{{
    {"author", &PackageInfo::author},
    {"title", &PackageInfo::title},
    {"subject", &PackageInfo::subject},
    {"comments", &PackageInfo::comments},
    {"copyright", &PackageInfo::copyright},
    {"creator", &PackageInfo::creator},
}};

}  // namespace vz::engine::dwf::detail
