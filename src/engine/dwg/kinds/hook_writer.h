// Internal: the writing side of the kind codecs: what the hooks of one record share while
// its fields are written, and the inverses of the reader's conversions.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dwg/kind_fields.h"
#include "dwg/write/record_writer.h"

namespace vz::engine::dwg::write {

inline constexpr double kPi = 3.14159265358979323846;
// The inverses of the reader's conversions: it multiplies radians by the factor 180/pi for
// most angles, and by 180 then divides by pi for rotations; dividing by the same factor (or
// the reverse steps) gives back the radians the file held.
inline double Radians(double degrees) { return degrees / (180.0 / kPi); }
inline double RotationRadians(double degrees) { return degrees * kPi / 180.0; }

inline bool IsZero(double v) { return v == 0.0 && !std::signbit(v); }

// Values a hook reads for a later one of the same record.
struct HookState {
  int64_t count = 0;
  bool attribs = false;
  double elevation = 0;
  struct Dash {
    double length = 0, x = 0, y = 0, scale = 1, rotation = 0;
    int shape = 0, flags = 0;
    uint64_t style = 0;
    std::string text;
  };
  std::vector<Dash> dashes;
};

// One record's walk as a hook sees it: its writer, the shared state, the kind and the
// place of the field in it.
struct HookWriter {
  RecordWriter& w;
  HookState& s;
  const DwgKindFields& kind;
  size_t index;
};

// Name, 64 flag, xref index and xref dependence of a table record.
void TableEntryStart(RecordWriter& w, int flags, const std::string& name);
// The record a name tag (layer 8, linetype 6, style 7, dimension style 3, block 2) refers to.
uint64_t NameRef(RecordWriter& w, int code, const std::string& name);

}  // namespace vz::engine::dwg::write
