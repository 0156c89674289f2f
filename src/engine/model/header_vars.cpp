/*
 * Maps header variable names to the range of releases that hold them, and answers whether a
 * variable may be written for a target release. Each name list gives its variables the release
 * that introduced them. Build loads the lists oldest first, then overwrites entries whose first
 * release differs from their list or whose range ends, such as settings R2000 keeps with the
 * program and view settings kept in the viewport after R10. FindHeaderVar builds that table on
 * first use, and ReleaseHoldsHeaderVar reads it, with a separate rule for names the table lacks.
 */
#include "engine/model/header_vars.h"

#include <unordered_map>
#include <vector>

namespace vz::engine::model {
namespace {

using R = Release;

// Variables of R9 and later; the lists that follow add what each release introduced.
constexpr std::string_view kR9[] = {
    "$ACADVER",   "$INSBASE",   "$EXTMIN",    "$EXTMAX",    "$LIMMIN",    "$LIMMAX",
    "$ORTHOMODE", "$REGENMODE", "$FILLMODE",  "$QTEXTMODE", "$MIRRTEXT",  "$DRAGMODE",
    "$LTSCALE",   "$OSMODE",    "$ATTMODE",   "$TEXTSIZE",  "$TRACEWID",  "$TEXTSTYLE",
    "$CLAYER",    "$CELTYPE",   "$CECOLOR",   "$DIMSCALE",  "$DIMASZ",    "$DIMEXO",
    "$DIMDLI",    "$DIMEXE",    "$DIMTP",     "$DIMTM",     "$DIMTXT",    "$DIMCEN",
    "$DIMTSZ",    "$DIMTOL",    "$DIMLIM",    "$DIMTIH",    "$DIMTOH",    "$DIMSE1",
    "$DIMSE2",    "$DIMTAD",    "$DIMZIN",    "$DIMBLK",    "$DIMASO",    "$DIMSHO",
    "$DIMPOST",   "$DIMAPOST",  "$DIMALT",    "$DIMALTD",   "$DIMALTF",   "$DIMLFAC",
    "$DIMTOFL",   "$DIMTVP",    "$DIMTIX",    "$DIMSOXD",   "$DIMSAH",    "$DIMBLK1",
    "$DIMBLK2",   "$DIMRND",    "$DIMDLE",    "$LUNITS",    "$LUPREC",    "$SKETCHINC",
    "$FILLETRAD", "$AUNITS",    "$AUPREC",    "$MENU",      "$ELEVATION", "$THICKNESS",
    "$LIMCHECK",  "$BLIPMODE",  "$CHAMFERA",  "$CHAMFERB",  "$SKPOLY",    "$TDCREATE",
    "$TDUPDATE",  "$TDINDWG",   "$TDUSRTIMER", "$USRTIMER", "$ANGBASE",   "$ANGDIR",
    "$PDMODE",    "$PDSIZE",    "$PLINEWID",  "$COORDS",    "$SPLFRAME",  "$SPLINETYPE",
    "$SPLINESEGS", "$ATTDIA",   "$ATTREQ",    "$HANDLING",  "$HANDSEED",  "$SURFTAB1",
    "$SURFTAB2",  "$SURFTYPE",  "$SURFU",     "$SURFV",     "$USERI1",    "$USERI2",
    "$USERI3",    "$USERI4",    "$USERI5",    "$USERR1",    "$USERR2",    "$USERR3",
    "$USERR4",    "$USERR5",    "$FLATLAND",  "$AXISMODE",  "$AXISUNIT",  "$GRIDMODE",
    "$GRIDUNIT",  "$SNAPMODE",  "$SNAPUNIT",  "$SNAPBASE",  "$SNAPANG",   "$SNAPSTYLE",
    "$SNAPISOPAIR", "$VIEWCTR", "$VIEWSIZE",  "$VIEWDIR",   "$VPOINTX",   "$VPOINTY",
    "$VPOINTZ",   "$FASTZOOM"};
constexpr std::string_view kR10[] = {"$UCSNAME", "$UCSORG",  "$UCSXDIR",   "$UCSYDIR",
                                     "$WORLDVIEW", "$SHADEDGE", "$SHADEDIF", "$PELEVATION",
                                     "$DIMCLRD",   "$DIMCLRE",  "$DIMCLRT",  "$DIMTFAC",
                                     "$DIMGAP"};
constexpr std::string_view kR12[] = {
    "$DIMSTYLE", "$TILEMODE", "$MAXACTVP", "$PINSBASE", "$PLIMCHECK", "$PEXTMIN", "$PEXTMAX",
    "$PLIMMIN",  "$PLIMMAX",  "$UNITMODE", "$VISRETAIN", "$PLINEGEN", "$PSLTSCALE",
    "$TREEDEPTH", "$PUCSNAME", "$PUCSORG", "$PUCSXDIR", "$PUCSYDIR", "$DWGCODEPAGE",
};
constexpr std::string_view kR13[] = {
    "$ACADMAINTVER", "$CELTSCALE", "$DISPSILH", "$DIMJUST", "$DIMSD1", "$DIMSD2",
    "$DIMTOLJ", "$DIMTZIN", "$DIMALTZ", "$DIMALTTZ", "$DIMFIT", "$DIMUPT", "$DIMUNIT",
    "$DIMDEC", "$DIMTDEC", "$DIMALTU", "$DIMALTTD", "$DIMTXSTY", "$DIMAUNIT", "$CHAMFERC",
    "$CHAMFERD", "$CMLSTYLE", "$CMLJUST", "$CMLSCALE", "$PROXYGRAPHICS", "$MEASUREMENT",
    "$TDUCREATE", "$TDUUPDATE", "$SHADOWPLANELOCATION", "$LASTSAVEDBY", "$DELOBJ",
    "$PICKSTYLE", "$SAVEIMAGES"};
constexpr std::string_view kR2000[] = {
    "$DIMADEC", "$DIMALTRND", "$DIMAZIN", "$DIMDSEP", "$DIMATFIT", "$DIMFRAC", "$DIMLDRBLK",
    "$DIMLUNIT", "$DIMLWD", "$DIMLWE", "$DIMTMOVE", "$UCSBASE", "$UCSORTHOREF",
    "$UCSORTHOVIEW", "$UCSORGTOP", "$UCSORGBOTTOM", "$UCSORGLEFT", "$UCSORGRIGHT",
    "$UCSORGFRONT", "$UCSORGBACK", "$PUCSBASE", "$PUCSORTHOREF", "$PUCSORTHOVIEW",
    "$PUCSORGTOP", "$PUCSORGBOTTOM", "$PUCSORGLEFT", "$PUCSORGRIGHT", "$PUCSORGFRONT",
    "$PUCSORGBACK", "$INSUNITS", "$CELWEIGHT", "$ENDCAPS", "$JOINSTYLE", "$LWDISPLAY",
    "$XEDIT", "$EXTNAMES", "$PSTYLEMODE", "$OLESTARTUP", "$CEPSNTYPE", "$CEPSNID",
    "$HYPERLINKBASE", "$STYLESHEET", "$FINGERPRINTGUID", "$VERSIONGUID", "$PSVPSCALE"};
constexpr std::string_view kR2004[] = {
    "$DIMFXL", "$DIMFXLON", "$DIMJOGANG", "$DIMTFILL", "$DIMTFILLCLR", "$DIMARCSYM",
    "$DIMLTYPE", "$DIMLTEX1", "$DIMLTEX2", "$SORTENTS", "$INDEXCTL", "$HIDETEXT",
    "$XCLIPFRAME", "$HALOGAP", "$OBSCOLOR", "$OBSLTYPE", "$INTERSECTIONDISPLAY",
    "$INTERSECTIONCOLOR", "$DIMASSOC", "$PROJECTNAME"};
constexpr std::string_view kR2007[] = {
    "$DIMTXTDIRECTION", "$CAMERADISPLAY", "$LENSLENGTH", "$CAMERAHEIGHT", "$STEPSPERSEC",
    "$STEPSIZE", "$3DDWFPREC", "$PSOLWIDTH", "$PSOLHEIGHT", "$LOFTANG1", "$LOFTANG2",
    "$LOFTMAG1", "$LOFTMAG2", "$LOFTPARAM", "$LOFTNORMALS", "$LATITUDE", "$LONGITUDE",
    "$NORTHDIRECTION", "$TIMEZONE", "$LIGHTGLYPHDISPLAY", "$TILEMODELIGHTSYNCH",
    "$CMATERIAL", "$SOLIDHIST", "$SHOWHIST", "$DWFFRAME", "$DGNFRAME", "$REALWORLDSCALE",
    "$INTERFERECOLOR", "$INTERFEREOBJVS", "$INTERFEREVPVS", "$CSHADOW", "$DRAGVS"};
// This is the newest list; a variable of a later release falls under ReleaseHoldsHeaderVar's rule
// for unknown names.
constexpr std::string_view kR2010[] = {"$REQUIREDVERSIONS", "$MLEADERSCALE"};

// emplace leaves an existing key untouched, so a name listed twice would keep the earlier release,
// because the lists are added oldest first.
std::unordered_map<std::string_view, HeaderVarSpec> Build() {
  std::unordered_map<std::string_view, HeaderVarSpec> m;
  auto add = [&m](auto& names, R first) {
    // Keys are views of string literals in static arrays, which live for the whole program, so the
    // map does not need to own them.
    for (std::string_view n : names) m.emplace(n, HeaderVarSpec{n, first});
  };
  add(kR9, R::R9);
  add(kR10, R::R10);
  add(kR12, R::R12);
  add(kR13, R::R13);
  add(kR2000, R::R2000);
  add(kR2004, R::R2004);
  add(kR2007, R::R2007);
  add(kR2010, R::R2010);
  // Handles of the drawing: R12 held $HANDLING/$HANDSEED optionally; from R13 handles always.
  m["$HANDLING"] = {"$HANDLING", R::R9, R::R12};
  // Assignment replaces the list entry outright, unlike emplace; an entry given only a first
  // release gets HeaderVarSpec's default for its last one.
  m["$DIMBLK1"] = {"$DIMBLK1", R::R12};
  m["$DIMBLK2"] = {"$DIMBLK2", R::R12};
  m["$DIMSAH"] = {"$DIMSAH", R::R12};
  m["$DIMSOXD"] = {"$DIMSOXD", R::R12};
  m["$DIMTIX"] = {"$DIMTIX", R::R12};
  m["$DIMTVP"] = {"$DIMTVP", R::R12};
  m["$DIMTOFL"] = {"$DIMTOFL", R::R12};
  m["$MENU"] = {"$MENU", R::R9};
  // $DIMFIT and $DIMUNIT end at R14: only R13 and R14 targets hold them.
  m["$DIMFIT"] = {"$DIMFIT", R::R13, R::R14};
  m["$DIMUNIT"] = {"$DIMUNIT", R::R13, R::R14};
  m["$WORLDVIEW"] = {"$WORLDVIEW", R::R10};
  m["$FLATLAND"] = {"$FLATLAND", R::R9, R::R12};
  m["$AXISMODE"] = {"$AXISMODE", R::R9, R::R12};
  m["$AXISUNIT"] = {"$AXISUNIT", R::R9, R::R12};
  // Settings R2000 keeps with the program rather than in the drawing.
  for (std::string_view v : {"$ATTDIA", "$ATTREQ", "$BLIPMODE", "$COORDS", "$DRAGMODE", "$OSMODE"})
    m[v] = {v, R::R9, R::R14};
  // R13 and R14 only.
  m["$DELOBJ"] = {"$DELOBJ", R::R13, R::R14};
  m["$PICKSTYLE"] = {"$PICKSTYLE", R::R13, R::R14};
  // Although its list starts it at R13, $SAVEIMAGES is held by R13 targets alone.
  m["$SAVEIMAGES"] = {"$SAVEIMAGES", R::R13, R::R13};
  // Kept in the active viewport from R11 on.
  for (std::string_view v : {"$FASTZOOM", "$GRIDMODE", "$GRIDUNIT", "$SNAPMODE", "$SNAPUNIT", "$SNAPBASE",
                             "$SNAPANG", "$SNAPSTYLE", "$SNAPISOPAIR", "$VIEWCTR", "$VIEWSIZE",
                             "$VIEWDIR", "$VPOINTX", "$VPOINTY", "$VPOINTZ"})
    m[v] = {v, R::R9, R::R10};
  return m;
}

}  // namespace

const HeaderVarSpec* FindHeaderVar(std::string_view name) {
  // The function-local static is built once, on the first call, with concurrent first calls
  // waiting for it. The map is never changed afterwards, so the pointers returned into it stay
  // valid.
  static const auto table = Build();
  auto it = table.find(name);
  // nullptr for a name that is in no list and no override.
  return it == table.end() ? nullptr : &it->second;
}

bool ReleaseHoldsHeaderVar(std::string_view name, Release source, Release target) {
  if (const HeaderVarSpec* s = FindHeaderVar(name))
    return target >= s->first && target <= s->last;
  // An unknown name is kept only for targets of R13 or later that are no older than the data. From
  // R2004 data it goes to an R2007 target, but not to R2000, and never to R12.
  return target >= source && target >= Release::R13;
}

}  // namespace vz::engine::model
