// Typed view of an LWPOLYLINE: its flags, constant width, elevation, thickness and normal,
// then its vertices in order, each with the widths and bulge that follow its point.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

struct LwPolylineView {
  static constexpr std::string_view kPart = "AcDbPolyline";
  static constexpr std::array<FieldAt, 8> kFields = {{{kPart, 90}, {kPart, 70}, {kPart, 43},
                                                      {kPart, 38}, {kPart, 39}, {kPart, 210},
                                                      {kPart, 220}, {kPart, 230}}};
  // The repeated group of a vertex: point (10, 20), start and end width, bulge, id.
  static constexpr std::array<int, 6> kGroupCodes = {10, 20, 40, 41, 42, 91};

  struct Vertex {
    double x = 0, y = 0;
    // Widths the vertex gives itself; without them the constant width holds.
    std::optional<double> start_width, end_width;
    double bulge = 0;
    int64_t id = 0;  // 91 (2010 on)
  };

  int64_t vertex_count = 0;  // 90 as stated; `vertices` holds what the record has
  int64_t flags = 0;         // 70: 1 closed, 128 linetype generated along the whole line
  double const_width = 0;    // 43
  bool has_const_width = false;  // 43 given (a width of 0 included)
  double elevation = 0;      // 38
  double thickness = 0;      // 39
  Vec3 extrusion{0, 0, 1};
  std::vector<Vertex> vertices;

  bool Closed() const { return (flags & 1) != 0; }
  static LwPolylineView Of(const Object& e);
};

}  // namespace vz::engine::model
