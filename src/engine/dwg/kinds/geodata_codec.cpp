// GEODATA: where a drawing lies on the earth. Read only: the form of 2010 and later (object
// version 2 and 3); the 2009 form (version 1) is laid out otherwise and stays kept as data.
// The kind first comes with R2010 files, which the writer does not write. The north
// direction is two raw doubles (the text of the format says three; the files hold two).
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

void DecodeGeoData(TagBuilder& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbGeoData");
  const int64_t version = in.BL();
  if (version < 2) {
    o.d().unsupported = true;
    return;
  }
  o.Int(90, version);
  o.Handle(330, o.r().Handle());  // the block whose drawing is placed (model space)
  o.Int(70, in.BS());             // kind of design coordinates
  o.P3(10, in.BD3());             // design point
  o.P3(11, in.BD3());             // reference point
  o.Real(40, in.BD());            // horizontal unit scale, and its unit
  o.Int(91, in.BL());
  o.Real(41, in.BD());            // vertical unit scale, and its unit
  o.Int(92, in.BL());
  o.P3(210, in.BD3());            // up direction
  o.P2(12, in.RD2());             // north direction, in the plane
  o.Int(95, in.BL());             // how the scale is estimated
  o.Real(141, in.BD());           // user scale factor
  o.Int(294, in.B());             // sea level correction
  o.Real(142, in.BD());           // sea level elevation
  o.Real(143, in.BD());           // coordinate projection radius
  o.Str(301, o.TV());             // coordinate system definition
  o.Str(302, o.TV());             // GeoRSS tag
  for (int code : {305, 306, 307}) o.Str(code, o.TV());  // observation tags
  // The mesh that maps source points to destination points: 2 RD2 a point, 3 BL a face.
  const int points = BoundedCount(in, in.BL(), 256);
  o.Int(93, points);
  for (int i = 0; i < points && in.ok(); ++i) {
    o.P2(13, in.RD2());
    o.P2(14, in.RD2());
  }
  const int faces = BoundedCount(in, in.BL(), 6);
  o.Int(96, faces);
  for (int i = 0; i < faces && in.ok(); ++i)
    for (int code : {97, 98, 99}) o.Int(code, in.BL());
}

}  // namespace vz::engine::dwg
