// The proxy graphics of an entity whose class is not known here (ACAD_PROXY_ENTITY): the
// drawing its application left in the record, read into paths and text lines in drawing
// coordinates. The data is a list of chunks (size, type, fields), each a primitive (line
// strings, polygons, circles, arcs, meshes, shells, text) or a change of the properties and
// transform of the primitives that follow.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/model/curves.h"
#include "engine/model/object.h"

namespace vz::engine::model {

// Colour of a primitive: by the entity (kEntityColor), an ACI index, or a true colour.
struct ProxyColor {
  static constexpr int kEntityColor = -1;
  int aci = kEntityColor;  // 0 by block, 256 by layer
  int64_t rgb = -1;        // 0xRRGGBB when given
};

// Line properties of a primitive set by the chunks before it; kByEntity: the entity's own.
struct ProxyLine {
  static constexpr int64_t kByEntity = -1;
  int64_t linetype = kByEntity;  // index of the linetype in the drawing's linetype table
  int lineweight = -1;           // hundredths of a millimetre; negative: the entity's
  double linetype_scale = 1;     // times the entity's
};

// A clip boundary pushed by the graphics: a closed polygon in drawing coordinates, inside
// the clip before it (`parent`, -1 for none).
struct ProxyClip {
  std::vector<Vec3> boundary;
  int parent = -1;
};

struct ProxyPath {
  std::vector<Vec3> points;
  bool closed = false;
  bool filled = false;  // a polygon drawn while fill is on
  ProxyColor color;
  ProxyLine line;
  int clip = -1;  // the innermost clip in force (index in ProxyGraphics::clips), -1 for none
};

struct ProxyText {
  Vec3 position, normal{0, 0, 1}, direction{1, 0, 0};
  double height = 1, width_factor = 1, oblique = 0;
  std::string text;  // UTF-8
  ProxyColor color;
  int clip = -1;
};

struct ProxyGraphics {
  std::vector<ProxyPath> paths;
  std::vector<ProxyText> texts;
  std::vector<ProxyClip> clips;
  int skipped = 0;    // chunks of types not drawn (markers, materials, ...)
  std::string error;  // where the data stopped being readable, empty when read whole
};

// The graphics bytes of a proxy entity: the 310 tags after its 92 up to its 93.
std::vector<uint8_t> ProxyGraphicsBytes(const Object& proxy);

// Reads the graphics; arcs and circles become points within `segments` per full turn.
// Damaged data stops the reading at the chunk that does not fit (what came before is kept).
ProxyGraphics ParseProxyGraphics(std::span<const uint8_t> data, int segments = 64);

}  // namespace vz::engine::model
