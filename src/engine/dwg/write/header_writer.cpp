/*
 * Writes the drawing's header variables for R13 to R2007 from one ordered table. Each table entry
 * gives a storage type, a DXF variable name, a fallback and the inclusive range of releases in
 * which it appears. HeaderVariables walks the table, skips entries outside the target release, and
 * writes each value from the database or its fallback. Handles are looked up in the write context.
 * From R2007, texts go to a string stream and handles (except the seed) go to a handle stream;
 * both are appended after the data, whose bit size is patched into the first RL.
 */
#include "engine/dwg/write/header_writer.h"

#include "engine/dwg/write/colour_encoding.h"
#include "engine/dwg/write/record_writer.h"
#include "engine/dwg/write/string_stream_writer.h"

#include <cmath>
#include <string_view>

namespace vz::engine::dwg::write {

using R = Release;

namespace {

// How a variable is stored. H* name the table (or special record) a handle refers to.
enum class V {
  B, BS, BL, BD, RC, P3, P2, TV, T14,  // T14: a text of R13/R14 (T, not TV)
  RC01,  // an RC that holds only 0 or 1 in the releases written (a later 2 becomes 1)
  // Cmc goes through WriteCmc with an index only. Date and Span are split into whole days and
  // milliseconds. HandSeed is always written to the main stream.
  Cmc, Date, Span, HandSeed,
  // Named handle types look up the variable's text in their table. HNull always writes 0.
  HLayer, HStyle, HLtype, HDimStyle, HUcs, HBlock, HMlineStyle, HNull,
  // HControl takes its table from Var::name and HRootEntry its root dictionary entry; the other
  // types here read a fixed handle from the context.
  HControl, HVxControl, HRoot, HRootEntry, HModel, HPaper, HByLayer, HByBlock, HContinuous,
  // Packs several R2000 variables into a single BL.
  Flags2000,
};

// One header value. An empty name means no database lookup, so the fallback is always written.
struct Var {
  V type;
  std::string_view name;  // "$DIMASO"; for HControl the table, for HRootEntry the entry
  // The numeric fallback. For P2 and P3 it also selects special defaults: 1 and 2 select axes, and
  // 12 selects limits.
  double fallback = 0;
  // Releases are inclusive: the entry is written only when first <= release <= last.
  R first = R::R13;
  R last = R::R2018;
};

constexpr R k13 = R::R13, k14 = R::R14, k2000 = R::R2000, k2004 = R::R2004,
            k2007 = R::R2007;

// In file order, R13 to R2007 (later releases are written by other code).
const std::vector<Var>& Vars() {
  // Some names appear twice with disjoint release ranges, so each release writes one of them. For
  // example, $DIMTAD is an RC for R13/R14 and a BS from R2000.
  static const std::vector<Var> v = {
      {V::BD, "", 412148564080.0}, {V::BD, "", 1.0}, {V::BD, "", 1.0}, {V::BD, "", 1.0},
      {V::TV, ""}, {V::TV, ""}, {V::TV, ""}, {V::TV, ""},
      {V::BL, "", 24}, {V::BL, "", 0},
      {V::BS, "", 0, k13, k14},
      {V::HNull, "", 0, k13, k2000},  // current viewport entity header
      {V::B, "$DIMASO", 1}, {V::B, "$DIMSHO", 1},
      {V::B, "$DIMSAV", 0, k13, k14},
      {V::B, "$PLINEGEN"}, {V::B, "$ORTHOMODE"}, {V::B, "$REGENMODE", 1},
      {V::B, "$FILLMODE", 1}, {V::B, "$QTEXTMODE"}, {V::B, "$PSLTSCALE", 1},
      {V::B, "$LIMCHECK"},
      {V::B, "$BLIPMODE", 0, k13, k14},
      {V::B, "", 0, k2004},
      {V::B, "$USRTIMER", 1}, {V::B, "$SKPOLY"}, {V::B, "$ANGDIR"}, {V::B, "$SPLFRAME"},
      {V::B, "$ATTREQ", 1, k13, k14}, {V::B, "$ATTDIA", 0, k13, k14},
      {V::B, "$MIRRTEXT"}, {V::B, "$WORLDVIEW", 1},
      {V::B, "$WIREFRAME", 0, k13, k14},
      {V::B, "$TILEMODE", 1}, {V::B, "$PLIMCHECK"}, {V::B, "$VISRETAIN", 1},
      {V::B, "$DELOBJ", 1, k13, k14},
      {V::B, "$DISPSILH"}, {V::B, "$PELLIPSE"},
      {V::BS, "$PROXYGRAPHICS", 1},
      {V::BS, "$DRAGMODE", 2, k13, k14},
      {V::BS, "$TREEDEPTH", 3020}, {V::BS, "$LUNITS", 2}, {V::BS, "$LUPREC", 4},
      {V::BS, "$AUNITS"}, {V::BS, "$AUPREC"},
      {V::BS, "$OSMODE", 0, k13, k14},
      {V::BS, "$ATTMODE", 1},
      {V::BS, "$COORDS", 1, k13, k14},
      {V::BS, "$PDMODE"},
      {V::BS, "$PICKSTYLE", 1, k13, k14},
      {V::BL, "", 0, k2004}, {V::BL, "", 0, k2004}, {V::BL, "", 0, k2004},
      {V::BS, "$USERI1"}, {V::BS, "$USERI2"}, {V::BS, "$USERI3"}, {V::BS, "$USERI4"},
      {V::BS, "$USERI5"}, {V::BS, "$SPLINESEGS", 8}, {V::BS, "$SURFU", 6},
      {V::BS, "$SURFV", 6}, {V::BS, "$SURFTYPE", 6}, {V::BS, "$SURFTAB1", 6},
      {V::BS, "$SURFTAB2", 6}, {V::BS, "$SPLINETYPE", 6}, {V::BS, "$SHADEDGE", 3},
      {V::BS, "$SHADEDIF", 70}, {V::BS, "$UNITMODE"}, {V::BS, "$MAXACTVP", 64},
      {V::BS, "$ISOLINES", 4}, {V::BS, "$CMLJUST"}, {V::BS, "$TEXTQLTY", 50},
      {V::BD, "$LTSCALE", 1}, {V::BD, "$TEXTSIZE", 0.2}, {V::BD, "$TRACEWID", 0.05},
      {V::BD, "$SKETCHINC", 0.1}, {V::BD, "$FILLETRAD"}, {V::BD, "$THICKNESS"},
      {V::BD, "$ANGBASE"}, {V::BD, "$PDSIZE"}, {V::BD, "$PLINEWID"},
      {V::BD, "$USERR1"}, {V::BD, "$USERR2"}, {V::BD, "$USERR3"}, {V::BD, "$USERR4"},
      {V::BD, "$USERR5"}, {V::BD, "$CHAMFERA"}, {V::BD, "$CHAMFERB"}, {V::BD, "$CHAMFERC"},
      {V::BD, "$CHAMFERD"}, {V::BD, "$FACETRES", 0.5}, {V::BD, "$CMLSCALE", 1},
      {V::BD, "$CELTSCALE", 1},
      {V::TV, "$MENU", 0, k13, k2004},
      {V::Date, "$TDCREATE"}, {V::Date, "$TDUPDATE"},
      {V::BL, "", 0, k2004}, {V::BL, "", 0, k2004}, {V::BL, "", 0, k2004},
      {V::Span, "$TDINDWG"},
      {V::Span, "$TDUSRTIMER"},
      {V::Cmc, "$CECOLOR", 256},
      {V::HandSeed, "$HANDSEED"},
      {V::HLayer, "$CLAYER"}, {V::HStyle, "$TEXTSTYLE"}, {V::HLtype, "$CELTYPE"},
      {V::HNull, "$CMATERIAL", 0, k2007},
      {V::HDimStyle, "$DIMSTYLE"}, {V::HMlineStyle, "$CMLSTYLE"},
      {V::BD, "$PSVPSCALE", 0, k2000},
      {V::P3, "$PINSBASE"}, {V::P3, "$PEXTMIN", 1e20}, {V::P3, "$PEXTMAX", -1e20},
      {V::P2, "$PLIMMIN"}, {V::P2, "$PLIMMAX", 12}, {V::BD, "$PELEVATION"},
      {V::P3, "$PUCSORG"}, {V::P3, "$PUCSXDIR", 1}, {V::P3, "$PUCSYDIR", 2},
      {V::HUcs, "$PUCSNAME"},
      {V::HUcs, "$PUCSORTHOREF", 0, k2000}, {V::BS, "$PUCSORTHOVIEW", 0, k2000},
      {V::HUcs, "$PUCSBASE", 0, k2000},
      {V::P3, "$PUCSORGTOP", 0, k2000}, {V::P3, "$PUCSORGBOTTOM", 0, k2000},
      {V::P3, "$PUCSORGLEFT", 0, k2000}, {V::P3, "$PUCSORGRIGHT", 0, k2000},
      {V::P3, "$PUCSORGFRONT", 0, k2000}, {V::P3, "$PUCSORGBACK", 0, k2000},
      {V::P3, "$INSBASE"}, {V::P3, "$EXTMIN", 1e20}, {V::P3, "$EXTMAX", -1e20},
      {V::P2, "$LIMMIN"}, {V::P2, "$LIMMAX", 12}, {V::BD, "$ELEVATION"},
      {V::P3, "$UCSORG"}, {V::P3, "$UCSXDIR", 1}, {V::P3, "$UCSYDIR", 2},
      {V::HUcs, "$UCSNAME"},
      {V::HUcs, "$UCSORTHOREF", 0, k2000}, {V::BS, "$UCSORTHOVIEW", 0, k2000},
      {V::HUcs, "$UCSBASE", 0, k2000},
      {V::P3, "$UCSORGTOP", 0, k2000}, {V::P3, "$UCSORGBOTTOM", 0, k2000},
      {V::P3, "$UCSORGLEFT", 0, k2000}, {V::P3, "$UCSORGRIGHT", 0, k2000},
      {V::P3, "$UCSORGFRONT", 0, k2000}, {V::P3, "$UCSORGBACK", 0, k2000},
      {V::TV, "$DIMPOST", 0, k2000}, {V::TV, "$DIMAPOST", 0, k2000},
      // R13 and R14 dimension variables.
      {V::B, "$DIMTOL", 0, k13, k14}, {V::B, "$DIMLIM", 0, k13, k14},
      {V::B, "$DIMTIH", 1, k13, k14}, {V::B, "$DIMTOH", 1, k13, k14},
      {V::B, "$DIMSE1", 0, k13, k14}, {V::B, "$DIMSE2", 0, k13, k14},
      {V::B, "$DIMALT", 0, k13, k14}, {V::B, "$DIMTOFL", 0, k13, k14},
      {V::B, "$DIMSAH", 0, k13, k14}, {V::B, "$DIMTIX", 0, k13, k14},
      {V::B, "$DIMSOXD", 0, k13, k14}, {V::RC, "$DIMALTD", 2, k13, k14},
      {V::RC, "$DIMZIN", 0, k13, k14}, {V::B, "$DIMSD1", 0, k13, k14},
      {V::B, "$DIMSD2", 0, k13, k14}, {V::RC, "$DIMTOLJ", 1, k13, k14},
      {V::RC, "$DIMJUST", 0, k13, k14}, {V::RC, "$DIMFIT", 3, k13, k14},
      {V::B, "$DIMUPT", 0, k13, k14}, {V::RC, "$DIMTZIN", 0, k13, k14},
      {V::RC, "$DIMALTZ", 0, k13, k14}, {V::RC, "$DIMALTTZ", 0, k13, k14},
      {V::RC, "$DIMTAD", 0, k13, k14}, {V::BS, "$DIMUNIT", 2, k13, k14},
      {V::BS, "$DIMAUNIT", 0, k13, k14}, {V::BS, "$DIMDEC", 4, k13, k14},
      {V::BS, "$DIMTDEC", 4, k13, k14}, {V::BS, "$DIMALTU", 2, k13, k14},
      {V::BS, "$DIMALTTD", 2, k13, k14}, {V::HStyle, "$DIMTXSTY", 0, k13, k14},
      {V::BD, "$DIMSCALE", 1}, {V::BD, "$DIMASZ", 0.18}, {V::BD, "$DIMEXO", 0.0625},
      {V::BD, "$DIMDLI", 0.38}, {V::BD, "$DIMEXE", 0.18}, {V::BD, "$DIMRND"},
      {V::BD, "$DIMDLE"}, {V::BD, "$DIMTP"}, {V::BD, "$DIMTM"},
      {V::BD, "$DIMFXL", 1, k2007}, {V::BD, "$DIMJOGANG", 0.785398163397448, k2007},
      {V::BS, "$DIMTFILL", 0, k2007}, {V::Cmc, "$DIMTFILLCLR", 0, k2007},
      {V::B, "$DIMTOL", 0, k2000}, {V::B, "$DIMLIM", 0, k2000}, {V::B, "$DIMTIH", 1, k2000},
      {V::B, "$DIMTOH", 1, k2000}, {V::B, "$DIMSE1", 0, k2000}, {V::B, "$DIMSE2", 0, k2000},
      {V::BS, "$DIMTAD", 0, k2000}, {V::BS, "$DIMZIN", 0, k2000},
      {V::BS, "$DIMAZIN", 0, k2000},
      {V::BS, "$DIMARCSYM", 0, k2007},
      {V::BD, "$DIMTXT", 0.18}, {V::BD, "$DIMCEN", 0.09}, {V::BD, "$DIMTSZ"},
      {V::BD, "$DIMALTF", 25.4}, {V::BD, "$DIMLFAC", 1}, {V::BD, "$DIMTVP"},
      {V::BD, "$DIMTFAC", 1}, {V::BD, "$DIMGAP", 0.09},
      {V::T14, "$DIMPOST", 0, k13, k14}, {V::T14, "$DIMAPOST", 0, k13, k14},
      {V::T14, "$DIMBLK", 0, k13, k14}, {V::T14, "$DIMBLK1", 0, k13, k14},
      {V::T14, "$DIMBLK2", 0, k13, k14},
      {V::BD, "$DIMALTRND", 0, k2000}, {V::B, "$DIMALT", 0, k2000},
      {V::BS, "$DIMALTD", 2, k2000}, {V::B, "$DIMTOFL", 0, k2000},
      {V::B, "$DIMSAH", 0, k2000}, {V::B, "$DIMTIX", 0, k2000}, {V::B, "$DIMSOXD", 0, k2000},
      {V::Cmc, "$DIMCLRD", 0}, {V::Cmc, "$DIMCLRE", 0}, {V::Cmc, "$DIMCLRT", 0},
      {V::BS, "$DIMADEC", 0, k2000}, {V::BS, "$DIMDEC", 4, k2000},
      {V::BS, "$DIMTDEC", 4, k2000}, {V::BS, "$DIMALTU", 2, k2000},
      {V::BS, "$DIMALTTD", 2, k2000}, {V::BS, "$DIMAUNIT", 0, k2000},
      {V::BS, "$DIMFRAC", 0, k2000}, {V::BS, "$DIMLUNIT", 2, k2000},
      {V::BS, "$DIMDSEP", 46, k2000}, {V::BS, "$DIMTMOVE", 0, k2000},
      {V::BS, "$DIMJUST", 0, k2000}, {V::B, "$DIMSD1", 0, k2000}, {V::B, "$DIMSD2", 0, k2000},
      {V::BS, "$DIMTOLJ", 1, k2000}, {V::BS, "$DIMTZIN", 0, k2000},
      {V::BS, "$DIMALTZ", 0, k2000}, {V::BS, "$DIMALTTZ", 0, k2000},
      {V::B, "$DIMUPT", 0, k2000}, {V::BS, "$DIMATFIT", 3, k2000},
      {V::B, "$DIMFXLON", 0, k2007},
      {V::HStyle, "$DIMTXSTY", 0, k2000}, {V::HBlock, "$DIMLDRBLK", 0, k2000},
      {V::HBlock, "$DIMBLK", 0, k2000}, {V::HBlock, "$DIMBLK1", 0, k2000},
      {V::HBlock, "$DIMBLK2", 0, k2000},
      {V::HLtype, "$DIMLTYPE", 0, k2007}, {V::HLtype, "$DIMLTEX1", 0, k2007},
      {V::HLtype, "$DIMLTEX2", 0, k2007},
      {V::BS, "$DIMLWD", -2, k2000}, {V::BS, "$DIMLWE", -2, k2000},
      {V::HControl, "BLOCK_RECORD"}, {V::HControl, "LAYER"}, {V::HControl, "STYLE"},
      {V::HControl, "LTYPE"}, {V::HControl, "VIEW"}, {V::HControl, "UCS"},
      {V::HControl, "VPORT"}, {V::HControl, "APPID"}, {V::HControl, "DIMSTYLE"},
      {V::HVxControl, "", 0, k13, k2000},
      {V::HRootEntry, "ACAD_GROUP"}, {V::HRootEntry, "ACAD_MLINESTYLE"}, {V::HRoot, ""},
      {V::BS, "", 1, k2000}, {V::BS, "", 70, k2000},  // stacked text alignment and size
      {V::TV, "$HYPERLINKBASE", 0, k2000}, {V::TV, "$STYLESHEET", 0, k2000},
      {V::HRootEntry, "ACAD_LAYOUT", 0, k2000}, {V::HRootEntry, "ACAD_PLOTSETTINGS", 0, k2000},
      {V::HRootEntry, "ACAD_PLOTSTYLENAME", 0, k2000},
      {V::HRootEntry, "ACAD_MATERIAL", 0, k2004}, {V::HRootEntry, "ACAD_COLOR", 0, k2004},
      {V::HRootEntry, "ACAD_VISUALSTYLE", 0, k2007},
      {V::Flags2000, "", 0, k2000},
      {V::BS, "$INSUNITS", 0, k2000}, {V::BS, "", 0, k2000},  // plot style type: by layer
      {V::TV, "$FINGERPRINTGUID", 0, k2000}, {V::TV, "$VERSIONGUID", 0, k2000},
      {V::RC, "$SORTENTS", 127, k2004}, {V::RC, "$INDEXCTL", 0, k2004},
      {V::RC, "$HIDETEXT", 1, k2004}, {V::RC01, "$XCLIPFRAME", 0, k2004},
      {V::RC, "$DIMASSOC", 2, k2004}, {V::RC, "$HALOGAP", 0, k2004},
      {V::BS, "$OBSCUREDCOLOR", 257, k2004}, {V::BS, "$INTERSECTIONCOLOR", 257, k2004},
      {V::RC, "$OBSCUREDLTYPE", 0, k2004}, {V::RC, "$INTERSECTIONDISPLAY", 0, k2004},
      {V::TV, "$PROJECTNAME", 0, k2004},
      {V::HPaper, ""}, {V::HModel, ""}, {V::HByLayer, ""}, {V::HByBlock, ""},
      {V::HContinuous, ""},
      // 2007: camera, solid history, loft, location, lights and interference settings.
      {V::B, "$CAMERADISPLAY", 0, k2007}, {V::BL, "", 0, k2007}, {V::BL, "", 0, k2007},
      {V::BD, "", 0, k2007}, {V::BD, "$STEPSPERSEC", 2, k2007},
      {V::BD, "$STEPSIZE", 6, k2007}, {V::BD, "$3DDWFPREC", 2, k2007},
      {V::BD, "$LENSLENGTH", 50, k2007}, {V::BD, "$CAMERAHEIGHT", 0, k2007},
      {V::RC, "$SOLIDHIST", 1, k2007}, {V::RC, "$SHOWHIST", 1, k2007},
      {V::BD, "$PSOLWIDTH", 0.25, k2007}, {V::BD, "$PSOLHEIGHT", 4, k2007},
      {V::BD, "$LOFTANG1", 1.5707963267948966, k2007},
      {V::BD, "$LOFTANG2", 1.5707963267948966, k2007},
      {V::BD, "$LOFTMAG1", 0, k2007}, {V::BD, "$LOFTMAG2", 0, k2007},
      {V::BS, "$LOFTPARAM", 7, k2007}, {V::RC, "$LOFTNORMALS", 1, k2007},
      {V::BD, "$LATITUDE", 37.795, k2007}, {V::BD, "$LONGITUDE", -122.394, k2007},
      {V::BD, "$NORTHDIRECTION", 0, k2007}, {V::BL, "$TIMEZONE", -8000, k2007},
      {V::RC, "$LIGHTGLYPHDISPLAY", 1, k2007}, {V::RC, "$TILEMODELIGHTSYNCH", 1, k2007},
      {V::RC, "$DWFFRAME", 2, k2007}, {V::RC, "$DGNFRAME", 0, k2007},
      {V::B, "", 0, k2007}, {V::Cmc, "$INTERFERECOLOR", 1, k2007},
      {V::HNull, "", 0, k2007}, {V::HNull, "", 0, k2007}, {V::HNull, "", 0, k2007},
      {V::RC, "$CSHADOW", 0, k2007}, {V::BD, "", 0, k2007},
      {V::BS, "", 0, k14}, {V::BS, "", 0, k14}, {V::BS, "", 0, k14}, {V::BS, "", 0, k14},
  };
  return v;
}

}  // namespace

std::vector<uint8_t> HeaderVariables(const WriteContext& ctx, uint64_t handle_seed) {
  const model::Database& db = *ctx.db;
  // From 2007 texts go to a string stream and handles (but the seed) to a handle stream
  // after the data, which starts with its size in bits.
  const bool split = AtLeast(ctx.release, R::R2007);
  // w holds the data, strings receives the R2007 texts, and handle_stream receives the R2007
  // handles.
  BitWriter w, strings, handle_stream;
  // Before R2007, hw is the main writer, so handles sit between the data values in table order.
  BitWriter& hw = split ? handle_stream : w;
  // Reserves the 32-bit size slot that is patched once the string stream has been closed.
  if (split) w.RL(0);
  // Returns null for an empty name, an unknown variable or one with no values, so each reader
  // falls back.
  auto values = [&](std::string_view name) -> const std::vector<model::Tag>* {
    if (name.empty()) return nullptr;
    const model::HeaderVariable* h = db.FindHeader(name);
    return h && !h->values.empty() ? &h->values : nullptr;
  };
  auto number = [&](const Var& v) {
    const auto* t = values(v.name);
    return t ? t->front().AsReal() : v.fallback;
  };
  auto integer = [&](const Var& v) {
    const auto* t = values(v.name);
    // The double fallback is truncated to an integer, for example 257.0 to 257.
    return t ? t->front().AsInt() : static_cast<int64_t>(v.fallback);
  };
  auto text = [&](const Var& v) {
    const auto* t = values(v.name);
    return t ? t->front().text : std::string();
  };
  // Looks among the variable's values for the tag with the given code (10 for x, 20 for y, 30 for
  // z) and uses the fallback for that coordinate when none is found.
  auto coordinate = [&](const Var& v, int code, double fallback) {
    if (const auto* t = values(v.name))
      for (const auto& tag : *t)
        if (tag.code == code) return tag.real;
    return fallback;
  };
  auto point3 = [&](const Var& v) {
    // Fallbacks: 1 and 2 stand for the x and y axes of a UCS.
    Point3 d{v.fallback, v.fallback, v.fallback};
    // For example, an absent $UCSXDIR gives (1, 0, 0) and an absent $UCSYDIR (0, 1, 0). An absent
    // $PEXTMIN gives 1e20 on all three axes.
    if (v.fallback == 1) d = {1, 0, 0};
    if (v.fallback == 2) d = {0, 1, 0};
    return Point3{coordinate(v, 10, d.x), coordinate(v, 20, d.y), coordinate(v, 30, d.z)};
  };
  // The variable's text, possibly empty, is passed to the context lookup as is.
  auto named = [&](const char* table, const Var& v) { return ctx.Named(table, text(v)); };
  // A root dictionary entry the context does not hold becomes handle 0.
  auto root_entry = [&](std::string_view name) {
    auto it = ctx.root_entries.find(std::string(name));
    return it == ctx.root_entries.end() ? uint64_t{0} : it->second;
  };

  for (const Var& v : Vars()) {
    // For example, writing R2000 skips every entry limited to R13/R14 and every entry starting at
    // R2004 or R2007.
    if (!AtLeast(ctx.release, v.first) || !AtLeast(v.last, ctx.release)) continue;
    switch (v.type) {
      case V::B: w.B(integer(v) != 0); break;
      case V::BS: w.BS(static_cast<int16_t>(integer(v))); break;
      case V::BL: w.BL(static_cast<int32_t>(integer(v))); break;
      case V::RC: w.RC(static_cast<uint8_t>(integer(v))); break;
      // Any non-zero value becomes 1; for example, a stored 2 is written as 1.
      case V::RC01: w.RC(integer(v) != 0 ? 1 : 0); break;
      case V::BD: w.BD(number(v)); break;
      case V::P3: w.BD3(point3(v)); break;
      case V::P2: {
        // A fallback of 12 marks a limits maximum, giving (12, 9). Other P2 entries use the
        // fallback for both coordinates, so an absent $LIMMIN gives (0, 0).
        const double d = v.fallback == 12 ? 0 : v.fallback;
        w.RD(coordinate(v, 10, v.fallback == 12 ? 12 : d));
        w.RD(coordinate(v, 20, v.fallback == 12 ? 9 : d));
        break;
      }
      case V::TV:
        // From R2007, texts go to the string stream with TU; earlier releases write them inline
        // through the context.
        if (split)
          strings.TU(text(v));
        else
          ctx.Text(w, text(v));
        break;
      // R13/R14 texts are encoded through the context's code page and written as T.
      case V::T14: w.T(ctx.Encode(text(v))); break;
      case V::Cmc:
        WriteCmc(w, ctx.release, static_cast<int>(integer(v)));
        break;
      case V::Date: case V::Span: {
        // A Julian date (or a span in days) as whole days and milliseconds.
        const double days = values(v.name) ? number(v) : (v.type == V::Date ? 2451545.0 : 0.0);
        const double whole = std::floor(days);
        w.BL(static_cast<int32_t>(whole));
        w.BL(static_cast<int32_t>(std::lround((days - whole) * 86400000.0)));
        break;
      }
      // The seed is written with code 0 into the main stream even when the other handles are split
      // off.
      case V::HandSeed: w.H(0, handle_seed); break;
      case V::HLayer: hw.H(kHardPointer, named("LAYER", v)); break;
      case V::HStyle: hw.H(kHardPointer, named("STYLE", v)); break;
      case V::HLtype: hw.H(kHardPointer, named("LTYPE", v)); break;
      case V::HDimStyle: hw.H(kHardPointer, named("DIMSTYLE", v)); break;
      case V::HUcs: hw.H(kHardPointer, named("UCS", v)); break;
      case V::HBlock: hw.H(kHardPointer, named("BLOCK_RECORD", v)); break;
      case V::HMlineStyle: {
        // An empty $CMLSTYLE means "Standard". A style the context does not know becomes handle 0.
        auto it = ctx.mline_styles.find(text(v).empty() ? "Standard" : text(v));
        hw.H(kHardPointer, it == ctx.mline_styles.end() ? 0 : it->second);
        break;
      }
      case V::HNull: hw.H(kHardPointer, 0); break;
      case V::HControl: {
        auto it = ctx.controls.find(std::string(v.name));
        // Controls are written as hard owners, with 0 when the context has no control for that
        // table.
        hw.H(kHardOwner, it == ctx.controls.end() ? 0 : it->second);
        break;
      }
      case V::HVxControl: hw.H(kHardOwner, ctx.vx_control); break;
      case V::HRoot: hw.H(kHardOwner, ctx.root_dictionary); break;
      case V::HRootEntry: hw.H(kHardPointer, root_entry(v.name)); break;
      case V::HModel: hw.H(kHardPointer, ctx.model_space); break;
      case V::HPaper: hw.H(kHardPointer, ctx.paper_space); break;
      case V::HByLayer: hw.H(kHardPointer, ctx.ltype_bylayer); break;
      case V::HByBlock: hw.H(kHardPointer, ctx.ltype_byblock); break;
      case V::HContinuous: hw.H(kHardPointer, ctx.ltype_continuous); break;
      // The bits are: lineweight index in the low 5, end caps in bits 5 and 6, join style in bits
      // 7 and 8, 0x200 when $LWDISPLAY is off, 0x400 when $XEDIT is off, 0x800 when $EXTNAMES is
      // on, 0x2000 when $PSTYLEMODE is on, and 0x4000 when $OLESTARTUP is on. With all defaults,
      // the index bits are OR'd with 0x2A00.
      case V::Flags2000: {
        auto get = [&](const char* name, int64_t fallback) {
          // A temporary entry lets integer() read the variable, or the given fallback when it is
          // absent.
          Var x{V::BS, name, static_cast<double>(fallback)};
          return integer(x);
        };
        uint32_t flags = static_cast<uint32_t>(LineweightIndex(get("$CELWEIGHT", -1))) & 0x1F;
        flags |= static_cast<uint32_t>(get("$ENDCAPS", 0) & 3) << 5;
        flags |= static_cast<uint32_t>(get("$JOINSTYLE", 0) & 3) << 7;
        if (!get("$LWDISPLAY", 0)) flags |= 0x200;
        if (!get("$XEDIT", 1)) flags |= 0x400;
        if (get("$EXTNAMES", 1)) flags |= 0x800;
        if (get("$PSTYLEMODE", 1)) flags |= 0x2000;
        if (get("$OLESTARTUP", 0)) flags |= 0x4000;
        w.BL(static_cast<int32_t>(flags));
        break;
      }
    }
  }
  // The string stream is closed first, so the patched size covers the data and the strings. The
  // handle stream is appended after the patch, so it is not counted in that size.
  if (split) {
    CloseStringStream(w, strings, true);
    w.PatchRL(0, static_cast<uint32_t>(w.position()));
    AppendBits(w, handle_stream);
  }
  // Hands back the written bytes of the header data.
  return w.Take();
}

}  // namespace vz::engine::dwg::write
