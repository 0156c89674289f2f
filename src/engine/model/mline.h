// MLINE data: its vertices with directions, miters and per-element parameters, and the
// elements, fill and caps of its MLINESTYLE. Used by the plotter and by the conversion to
// lines for releases without multilines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/curves.h"
#include "engine/model/database.h"

namespace vz::engine::model {

struct MLineStyleElement {
  double offset = 0;
  int64_t color = 256;            // 256 by layer, 0 by block
  std::string linetype = "BYLAYER";
};

struct MLineStyleData {
  int64_t flags = 0;  // 1 fill, 2 joints, 16/64 start square/round, 256/1024 end square/round
  int64_t fill_color = 256;
  std::vector<MLineStyleElement> elements;
};

struct MLineVertex {
  Vec3 p, dir, miter;
  std::vector<std::vector<double>> params;  // per element: offset, then path distances
};

// The style the multiline names (by handle, else by name); empty when none is found.
struct MLineView;
MLineStyleData MLineStyleOf(const Database& db, const Object& mline);
MLineStyleData MLineStyleOf(const Database& db, const MLineView& mline);
std::vector<MLineVertex> MLineVertices(const Object& mline);
std::vector<MLineVertex> MLineVertices(const MLineView& mline);

// Where element `j` meets the miter at vertex `i` (indices wrap for closed lines).
Vec3 MLinePoint(const std::vector<MLineVertex>& v, size_t i, size_t j);

// The multiline as LINEs (each element's pieces, in its colour and linetype; the joints and
// square caps) and SOLIDs (its fill), carrying `common`; empty when it has no two vertices.
std::vector<Object> MLineShapes(const Object& mline, const Database& db,
                                const std::vector<Tag>& common);

}  // namespace vz::engine::model
