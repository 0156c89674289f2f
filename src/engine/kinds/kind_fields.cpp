/*
 * FindDwgFields gathers the kind descriptions into one map on its first call and looks a type up
 * in it. It gives nullptr when the type is not described, or when its description stops before the
 * asked release, leaving such records to hand-written code. DescribedKind maps the shared VERTEX,
 * POLYLINE and DIMENSION names, with a record's type number, to the form name the descriptions
 * use.
 */
#include "engine/kinds/kind_fields.h"

#include "engine/kinds/kind_field_parts.h"

namespace vz::engine::dwg {

const DwgKindFields* FindDwgFields(std::string_view type, Release release) {
  static const auto* kinds = [] {
    auto* map = new detail::KindMap;
    detail::AddTableFields(*map);
    detail::AddEntityFields(*map);
    detail::AddDimensionFields(*map);
    detail::AddObjectFields(*map);
    detail::AddAnnotationFields(*map);
    detail::AddMeshLightFields(*map);
    detail::AddSunFilterFields(*map);
    return map;
  }();
  auto it = kinds->find(type);
  // A description lasting to R2010 asked for R2013 gives nullptr. The lower bound is not checked
  // here.
  if (it == kinds->end() || it->second.last < release) return nullptr;
  return &it->second;
}

std::string_view DescribedKind(std::string_view type_name, uint16_t type) {
  if (type_name != "VERTEX" && type_name != "POLYLINE" && type_name != "DIMENSION")
    return type_name;
  // Only the three shared names reach this switch. A number not listed returns the shared name
  // unchanged.
  switch (type) {
    case 0x0A:
      return "VERTEX_2D";
    case 0x0B:
      return "VERTEX_3D";
    case 0x0C:
      return "VERTEX_MESH";
    case 0x0D:
      return "VERTEX_PFACE";
    case 0x0E:
      return "VERTEX_PFACE_FACE";
    case 0x14:
      return "DIMENSION_ORDINATE";
    case 0x15:
      return "DIMENSION_LINEAR";
    case 0x16:
      return "DIMENSION_ALIGNED";
    case 0x17:
      return "DIMENSION_ANG3PT";
    case 0x18:
      return "DIMENSION_ANG2LN";
    case 0x19:
      return "DIMENSION_RADIUS";
    case 0x1A:
      return "DIMENSION_DIAMETER";
    case 0x0F:
      return "POLYLINE_2D";
    case 0x10:
      return "POLYLINE_3D";
    case 0x1D:
      return "POLYLINE_PFACE";
    case 0x1E:
      return "POLYLINE_MESH";
    default:
      return type_name;
  }
}

}  // namespace vz::engine::dwg
