// Typed view of an MLINE: its style, scale, justification and flags, then its vertices in
// order, each with its direction, miter and the parameters of every style element.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

struct MLineView {
  static constexpr std::string_view kPart = "AcDbMline";
  static constexpr std::array<FieldAt, 13> kFields = {
      {{kPart, 2}, {kPart, 340}, {kPart, 40}, {kPart, 70}, {kPart, 71}, {kPart, 72},
       {kPart, 73}, {kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 210}, {kPart, 220},
       {kPart, 230}}};
  // The repeated group of a vertex: point 11, direction 12, miter 13, then per element a
  // count 74 of segment parameters 41 and a count 75 of area fill parameters 42.
  static constexpr std::array<int, 7> kGroupCodes = {11, 12, 13, 74, 41, 75, 42};

  struct Element {
    std::vector<double> segment;  // 41: the offset along the miter, then path distances
    std::vector<double> fill;     // 42
  };
  struct Vertex {
    Vec3 point, direction, miter;
    std::vector<Element> elements;
  };

  std::string_view style_name;  // 2
  const Tag* style = nullptr;   // 340
  double scale = 1;             // 40
  int64_t justification = 0;    // 70
  int64_t flags = 0;            // 71: 2 closed, 4 start caps off, 8 end caps off
  int64_t vertex_count = 0;     // 72 as stated; `vertices` holds what the record has
  int64_t element_count = 0;    // 73
  Vec3 start;                   // 10
  Vec3 normal{0, 0, 1};         // 210
  std::vector<Vertex> vertices;

  bool Closed() const { return (flags & 2) != 0; }
  static MLineView Of(const Object& e);
  // The view points into the record: a temporary record would leave it dangling.
  static MLineView Of(const Object&&) = delete;
};

}  // namespace vz::engine::model
