/*
 * Decodes the header variables section of a DWG file field by field, in file order, into DXF-style
 * header tags on the database. A fixed table gives each field's bit encoding, the releases that
 * hold it, and the name and group code it is kept under. Fields without a name are still read so
 * the bits after them line up. From R2007 on three readers advance together: the main bits, a
 * string stream found at the end of the data, and the handle stream after the data bits. Values
 * are gathered first and written only after every field has decoded.
 */
#include "engine/dwg/header_reader.h"

#include <string_view>
#include <vector>

#include "engine/dwg/bit_reader.h"
#include "engine/dwg/detail/string_stream.h"

namespace vz::engine::dwg {

using model::Tag;
using R = Release;

namespace {

// Encodings a header field can have; each one is read by its own case of the switch in
// ReadHeaderVariables.
enum class F { B, BS, BL, BD, P3, P2, TV, H, CMC, Handseed };

struct HeaderField {
  F type;
  std::string_view name;  // "" for fields not kept; "$CLAYER" for names by handle
  // Both bounds are inclusive: {F::BS, "", R13, R14} is read in R13 and R14 files and skipped from
  // R2000 on.
  R first = R::R13;
  R last = R::R2018;
  // Points ignore this code and always take 10, 20 and 30, or 10 and 20 for two-dimensional ones.
  int code = 0;  // group code of a single value (points use 10; names their table's code)
};

// In file order, as far as the model space extents.
const std::vector<HeaderField>& Fields() {
  // The entries must follow the exact bit order of the section, because one missing or extra entry
  // shifts every field after it. An entry with an empty name is read and then dropped. An H entry
  // is kept as the name of the record its handle points to.
  static const std::vector<HeaderField> f = {
      {F::BD, ""},
      {F::BD, ""},
      {F::BD, ""},
      {F::BD, ""},
      {F::TV, ""},
      {F::TV, ""},
      {F::TV, ""},
      {F::TV, ""},
      {F::BL, ""},
      {F::BL, ""},
      {F::BS, "", R::R13, R::R14},
      {F::H, "", R::R13, R::R2000},
      {F::B, "$DIMASO", R::R13, R::R2018, 70},
      {F::B, "$DIMSHO", R::R13, R::R2018, 70},
      {F::B, "", R::R13, R::R14},
      {F::B, "$PLINEGEN", R::R13, R::R2018, 70},
      {F::B, "$ORTHOMODE", R::R13, R::R2018, 70},
      {F::B, "$REGENMODE", R::R13, R::R2018, 70},
      {F::B, "$FILLMODE", R::R13, R::R2018, 70},
      {F::B, "$QTEXTMODE", R::R13, R::R2018, 70},
      {F::B, "$PSLTSCALE", R::R13, R::R2018, 70},
      {F::B, "$LIMCHECK", R::R13, R::R2018, 70},
      {F::B, "", R::R13, R::R14},
      {F::B, "", R::R2004},
      {F::B, "$USRTIMER", R::R13, R::R2018, 70},
      {F::B, "$SKPOLY", R::R13, R::R2018, 70},
      {F::B, "$ANGDIR", R::R13, R::R2018, 70},
      {F::B, "$SPLFRAME", R::R13, R::R2018, 70},
      {F::B, "", R::R13, R::R14},
      {F::B, "", R::R13, R::R14},
      {F::B, "$MIRRTEXT", R::R13, R::R2018, 70},
      {F::B, "$WORLDVIEW", R::R13, R::R2018, 70},
      {F::B, "", R::R13, R::R14},
      {F::B, "$TILEMODE", R::R13, R::R2018, 70},
      {F::B, "$PLIMCHECK", R::R13, R::R2018, 70},
      {F::B, "$VISRETAIN", R::R13, R::R2018, 70},
      {F::B, "", R::R13, R::R14},
      {F::B, "$DISPSILH", R::R13, R::R2018, 70},
      {F::B, ""},
      {F::BS, "$PROXYGRAPHICS", R::R13, R::R2018, 70},
      {F::BS, "", R::R13, R::R14},
      {F::BS, "$TREEDEPTH", R::R13, R::R2018, 70},
      {F::BS, "$LUNITS", R::R13, R::R2018, 70},
      {F::BS, "$LUPREC", R::R13, R::R2018, 70},
      {F::BS, "$AUNITS", R::R13, R::R2018, 70},
      {F::BS, "$AUPREC", R::R13, R::R2018, 70},
      {F::BS, "", R::R13, R::R14},
      {F::BS, "$ATTMODE", R::R13, R::R2018, 70},
      {F::BS, "", R::R13, R::R14},
      {F::BS, "$PDMODE", R::R13, R::R2018, 70},
      {F::BS, "", R::R13, R::R14},
      {F::BL, "", R::R2004},
      {F::BL, "", R::R2004},
      {F::BL, "", R::R2004},
      {F::BS, "$USERI1", R::R13, R::R2018, 70},
      {F::BS, "$USERI2", R::R13, R::R2018, 70},
      {F::BS, "$USERI3", R::R13, R::R2018, 70},
      {F::BS, "$USERI4", R::R13, R::R2018, 70},
      {F::BS, "$USERI5", R::R13, R::R2018, 70},
      {F::BS, "$SPLINESEGS", R::R13, R::R2018, 70},
      {F::BS, "$SURFU", R::R13, R::R2018, 70},
      {F::BS, "$SURFV", R::R13, R::R2018, 70},
      {F::BS, "$SURFTYPE", R::R13, R::R2018, 70},
      {F::BS, "$SURFTAB1", R::R13, R::R2018, 70},
      {F::BS, "$SURFTAB2", R::R13, R::R2018, 70},
      {F::BS, "$SPLINETYPE", R::R13, R::R2018, 70},
      {F::BS, "$SHADEDGE", R::R13, R::R2018, 70},
      {F::BS, "$SHADEDIF", R::R13, R::R2018, 70},
      {F::BS, "$UNITMODE", R::R13, R::R2018, 70},
      {F::BS, "$MAXACTVP", R::R13, R::R2018, 70},
      {F::BS, "$ISOLINES", R::R13, R::R2018, 70},
      {F::BS, "$CMLJUST", R::R13, R::R2018, 70},
      {F::BS, "$TEXTQLTY", R::R13, R::R2018, 70},
      {F::BD, "$LTSCALE", R::R13, R::R2018, 40},
      {F::BD, "$TEXTSIZE", R::R13, R::R2018, 40},
      {F::BD, "$TRACEWID", R::R13, R::R2018, 40},
      {F::BD, "$SKETCHINC", R::R13, R::R2018, 40},
      {F::BD, "$FILLETRAD", R::R13, R::R2018, 40},
      {F::BD, "$THICKNESS", R::R13, R::R2018, 40},
      {F::BD, "$ANGBASE", R::R13, R::R2018, 50},
      {F::BD, "$PDSIZE", R::R13, R::R2018, 40},
      {F::BD, "$PLINEWID", R::R13, R::R2018, 40},
      {F::BD, "$USERR1", R::R13, R::R2018, 40},
      {F::BD, "$USERR2", R::R13, R::R2018, 40},
      {F::BD, "$USERR3", R::R13, R::R2018, 40},
      {F::BD, "$USERR4", R::R13, R::R2018, 40},
      {F::BD, "$USERR5", R::R13, R::R2018, 40},
      {F::BD, "$CHAMFERA", R::R13, R::R2018, 40},
      {F::BD, "$CHAMFERB", R::R13, R::R2018, 40},
      {F::BD, "$CHAMFERC", R::R13, R::R2018, 40},
      {F::BD, "$CHAMFERD", R::R13, R::R2018, 40},
      {F::BD, "$FACETRES", R::R13, R::R2018, 40},
      {F::BD, "$CMLSCALE", R::R13, R::R2018, 40},
      {F::BD, "$CELTSCALE", R::R13, R::R2018, 40},
      {F::TV, "", R::R13, R::R2004},
      {F::BL, ""},
      {F::BL, ""},
      {F::BL, ""},
      {F::BL, ""},
      {F::BL, "", R::R2004},
      {F::BL, "", R::R2004},
      {F::BL, "", R::R2004},
      {F::BL, ""},
      {F::BL, ""},
      {F::BL, ""},
      {F::BL, ""},
      {F::CMC, ""},
      {F::Handseed, "$HANDSEED", R::R13, R::R2018, 5},
      {F::H, "$CLAYER", R::R13, R::R2018, 8},
      {F::H, "$TEXTSTYLE", R::R13, R::R2018, 7},
      {F::H, "$CELTYPE", R::R13, R::R2018, 6},
      {F::H, "", R::R2007},
      {F::H, "$DIMSTYLE", R::R13, R::R2018, 2},
      {F::H, "$CMLSTYLE", R::R13, R::R2018, 2},
      {F::BD, "$PSVPSCALE", R::R2000, R::R2018, 40},
      {F::P3, "$PINSBASE"},
      {F::P3, "$PEXTMIN"},
      {F::P3, "$PEXTMAX"},
      {F::P2, "$PLIMMIN"},
      {F::P2, "$PLIMMAX"},
      {F::BD, "$PELEVATION", R::R13, R::R2018, 40},
      {F::P3, "$PUCSORG"},
      {F::P3, "$PUCSXDIR"},
      {F::P3, "$PUCSYDIR"},
      {F::H, ""},
      {F::H, "", R::R2000},
      {F::BS, "", R::R2000},
      {F::H, "", R::R2000},
      {F::P3, "", R::R2000},
      {F::P3, "", R::R2000},
      {F::P3, "", R::R2000},
      {F::P3, "", R::R2000},
      {F::P3, "", R::R2000},
      {F::P3, "", R::R2000},
      {F::P3, "$INSBASE"},
      {F::P3, "$EXTMIN"},
      {F::P3, "$EXTMAX"},
      {F::P2, "$LIMMIN"},
      {F::P2, "$LIMMAX"},
  };
  return f;
}

}  // namespace

bool ReadHeaderVariables(const DwgContainer& c,
                         const std::unordered_map<uint64_t, std::string>& names,
                         model::Database& db) {
  BitReader in(c.header_variables, c.header_variables_bits);
  const bool unicode = AtLeast(c.release, R::R2007);
  // From 2007 on, texts come from a string stream at the end of the data (located as in an
  // object) and handles (but the handle seed) from the handle stream after the data.
  BitReader strings, handles;
  if (unicode) {
    std::string error;
    auto at = detail::LocateStringStream(c.header_variables, c.header_variables_bits, &error);
    if (at) {
      strings = BitReader(c.header_variables, c.header_variables_bits);
      strings.Seek(*at);
    }
    // The handle stream starts right after header_variables_bits, where the data itself ends.
    handles = BitReader(c.header_variables);
    handles.Seek(c.header_variables_bits);
  }
  // Each field case reads the same way in every release because these lambdas pick the reader.
  // Before R2007, texts are decoded with the file's code page.
  auto text = [&] { return unicode ? strings.TU() : in.T(c.code_page); };
  auto handle = [&] { return unicode ? handles.H().value : in.H().value; };
  if (unicode) in.RL();  // size in bits
  // Read and discarded so the first field starts at the right bit.
  if (AtLeast(c.release, R::R2013)) in.BLL();
  std::vector<std::pair<std::string, std::vector<Tag>>> values;
  for (const HeaderField& f : Fields()) {
    // For an R2000 file, a field whose last release is R14 is skipped, because R2000 is at least
    // the release that follows R14.
    if (!AtLeast(c.release, f.first) ||
        AtLeast(c.release, static_cast<R>(static_cast<int>(f.last) + 1)))
      continue;
    std::vector<Tag> v;
    switch (f.type) {
      case F::B:
        v.push_back(Tag::Int(f.code, in.B()));
        break;
      case F::BS:
        v.push_back(Tag::Int(f.code, in.BS()));
        break;
      case F::BL:
        v.push_back(Tag::Int(f.code, in.BL()));
        break;
      case F::BD:
        v.push_back(Tag::Real(f.code, in.BD()));
        break;
      case F::P3: {
        Point3 p = in.BD3();
        v = {Tag::Real(10, p.x), Tag::Real(20, p.y), Tag::Real(30, p.z)};
        break;
      }
      case F::P2: {
        Point2 p = in.RD2();
        v = {Tag::Real(10, p.x), Tag::Real(20, p.y)};
        break;
      }
      // From 2007 on, texts and handles (but the handle seed) are in streams of their own.
      case F::TV:
        // Texts are read only to pass over them; no named field in the table is a text.
        text();
        break;
      case F::H: {
        // A handle with no entry in names gives no tag, so that variable keeps the value it
        // already had.
        auto n = names.find(handle());
        if (n != names.end()) v.push_back(Tag::Text(f.code, n->second));
        break;
      }
      case F::CMC:
        // The colour is passed over: an index, then from R2004 on a value and a flag byte whose
        // bits 1 and 2 each say that one text follows.
        in.BS();
        if (AtLeast(c.release, R::R2004)) {
          in.BL();
          int flags = in.RC();
          if (flags & 1) text();
          if (flags & 2) text();
        }
        break;
      case F::Handseed:
        // The handle seed comes from the main bits even from R2007 on, unlike the other handles.
        v.push_back(Tag::Handle(f.code, in.H().value));
        break;
    }
    // Checked after each field: a failure in any of the three readers returns before the database
    // is touched.
    if (in.failed() || strings.failed() || handles.failed()) return false;
    // Unnamed fields, and handles that have no name, leave v empty and are not kept.
    if (!f.name.empty() && !v.empty()) values.emplace_back(std::string(f.name), std::move(v));
  }
  // The builder sets the handle seed above every handle in use.
  for (auto& [name, v] : values)
    if (name != "$HANDSEED") db.SetHeader(name, v);
  return true;
}

}  // namespace vz::engine::dwg
