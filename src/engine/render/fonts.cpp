/*
 * Turns a text style's font names into either single-stroke glyph tables or cairo outline faces,
 * and measures outline text. ResolveFont strips the folder and splits off the extension. Names
 * ending in .ttf, .ttc or .otf become a support-path file plus a fontconfig family; other names
 * are looked up as shape font files, which ShxStrokeFont reads into glyphs in cap-height units.
 * When no main shape font loads, StrokeFontNamed loads a bundled Hershey font picked from
 * kShapeTwins and adds the sign glyphs to it. Each of the three caches has its own static mutex
 * and also stores failed loads, so a failure is not retried; a shape font is read again only when
 * its file's size or time changes.
 */
#include "engine/render/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
extern "C" {
#include <hersheyfont.h>
}

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/render/search_path.h"
#include "engine/render/shx_font.h"

namespace vz::engine::render {
namespace {

// Shape fonts of drawings and the single-stroke font drawn in their place. Fonts not listed
// take "rowmans", the plain single-stroke roman closest to the common simplex/txt fonts.
struct ShapeTwin {
  std::string_view shape;
  std::string_view stroke;
};
constexpr ShapeTwin kShapeTwins[] = {
    {"txt", "futural"},       {"monotxt", "futural"},  {"simplex", "rowmans"},
    {"romans", "rowmans"},    {"romand", "rowmand"},   {"romanc", "rowmand"},
    {"romant", "rowmant"},    {"complex", "rowmand"},  {"italic", "timesi"},
    {"italicc", "timesi"},    {"italict", "timesib"},  {"scripts", "scripts"},
    {"scriptc", "scriptc"},   {"greeks", "greeks"},    {"greekc", "greekc"},
    {"gothice", "gothiceng"}, {"gothicg", "gothicger"}, {"gothici", "gothicita"},
    {"cyrillic", "cyrillic"}, {"cyriltlc", "cyrilc_1"}, {"isocp", "futural"},
    {"isocpeur", "futural"},  {"isoct", "futuram"},    {"gdt", "rowmans"},
};

// TrueType fonts of drawings and their metric twins; other names go to fontconfig as they
// are, which falls back to DejaVu Sans.
struct OutlineTwin {
  std::string_view file;
  std::string_view family;
};
constexpr OutlineTwin kOutlineTwins[] = {
    {"arial", "Liberation Sans"},       {"arialn", "Liberation Sans Narrow"},
    {"tahoma", "DejaVu Sans"},          {"verdana", "DejaVu Sans"},
    {"calibri", "Liberation Sans"},     {"times", "Liberation Serif"},
    {"timesnewroman", "Liberation Serif"}, {"cour", "Liberation Mono"},
    {"couriernew", "Liberation Mono"},  {"isocpeur", "DejaVu Sans"},
    {"simsun", "Noto Sans CJK SC"},     {"simhei", "Noto Sans CJK SC"},
    {"msgothic", "Noto Sans CJK JP"},   {"gulim", "Noto Sans CJK KR"},
};

// Each byte is cast to unsigned char before std::tolower, so bytes above 0x7F, such as parts of
// UTF-8 text, stay valid arguments.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A closed polygon of 25 points at 15-degree steps; the last point (k = 24) repeats the first, so
// the stroke closes by itself.
std::vector<Pt> Circle(Pt c, double r) {
  std::vector<Pt> out;
  for (int k = 0; k <= 24; ++k)
    out.push_back({c.x + r * std::cos(k * kPi / 12), c.y + r * std::sin(k * kPi / 12)});
  return out;
}

// The degree, plus-minus and diameter signs, which the single-stroke fonts lack (the shape
// fonts they stand in for hold them); in cap-height units like the other glyphs.
void AddSignGlyphs(StrokeFont& font) {
  // The degree ring has radius 0.15 around (0.25, 0.85), so it spans y 0.7 to 1.0 and sits at the
  // top of the cap height; its advance is 0.5.
  font.Set(0xB0, {0.5, {Circle({0.25, 0.85}, 0.15)}});
  font.Set(0xB1, {0.9,
                  {{{0.45, 0.3}, {0.45, 0.9}}, {{0.15, 0.6}, {0.75, 0.6}}, {{0.15, 0.1}, {0.75, 0.1}}}});
  // The diameter sign is a circle of radius 0.38 centred in the unit square, crossed by a slash
  // from (0.1, 0) to (0.9, 1).
  font.Set(0x2300, {1.0, {Circle({0.5, 0.5}, 0.38), {{0.1, 0.0}, {0.9, 1.0}}}});
}

// Loads the name through hersheyfont and rescales it; returns nullptr when the library cannot load
// the font.
std::unique_ptr<StrokeFont> LoadStrokeFont(const std::string& name) {
  hershey_font* hf = hershey_font_load(name.c_str());
  if (!hf) return nullptr;
  auto font = std::make_unique<StrokeFont>();
  // Every width and vertex is divided by 21, which puts glyphs in cap-height units: a glyph 21
  // units wide gets advance 1.0.
  constexpr double kCap = 21.0;  // cap height of the Hershey fonts in their units
  // Only printable ASCII, 32 to 126, is copied. Codes for which the font has no glyph are skipped,
  // so Glyph falls back to '?' for them.
  for (int c = 32; c < 127; ++c) {
    hershey_glyph* g = hershey_font_glyph(hf, static_cast<unsigned char>(c));
    if (!g) continue;
    StrokeGlyph out;
    out.advance = g->width / kCap;
    // Each linked path becomes a separate stroke, so the pen lifts between paths.
    for (hershey_path* p = g->paths; p; p = p->next) {
      std::vector<Pt> stroke;
      for (unsigned i = 0; i < p->nverts; ++i)
        stroke.push_back({p->verts[i].x / kCap, p->verts[i].y / kCap});
      out.strokes.push_back(std::move(stroke));
    }
    font->Set(static_cast<uint32_t>(c), std::move(out));
  }
  // The library font is freed once its glyphs are copied; the StrokeFont holds only its own
  // vectors.
  hershey_font_free(hf);
  // The sign codes all lie above 126, so adding them cannot overwrite a glyph copied from the
  // font.
  AddSignGlyphs(*font);
  return font;
}

// The cache is keyed by name and never erased, so returned pointers stay valid. The lock covers
// both the lookup and the load.
const StrokeFont* StrokeFontNamed(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<StrokeFont>> cache;
  std::lock_guard lock(mutex);
  auto it = cache.find(name);
  // A failed load is stored as nullptr as well, so each missing font name is tried only once.
  if (it == cache.end()) it = cache.emplace(name, LoadStrokeFont(name)).first;
  return it->second.get();
}

// Size and modification time tell a changed file from the one read before.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time;
  bool operator==(const FileStamp&) const = default;
};

// Errors go into ec instead of being thrown. On failure the standard calls return
// static_cast<uintmax_t>(-1) and file_time_type::min(), which still compare as an ordinary stamp.
FileStamp StampOf(const std::filesystem::path& p) {
  std::error_code ec;
  FileStamp s;
  s.size = std::filesystem::file_size(p, ec);
  s.time = std::filesystem::last_write_time(p, ec);
  return s;
}

// A shape font file read into glyphs, once per file version; nullptr for files that are
// no shape font (the reason goes to standard error once).
const StrokeFont* ShxStrokeFont(const std::string& path, bool want_big) {
  struct Entry {
    FileStamp stamp;
    std::unique_ptr<StrokeFont> font;
  };
  static std::mutex mutex;
  static std::map<std::string, Entry> cache;
  FileStamp stamp = StampOf(path);
  std::lock_guard lock(mutex);
  auto it = cache.find(path);
  // A cache hit needs both the same path and an equal stamp; a file edited at the same path misses
  // and is read again.
  if (it != cache.end() && it->second.stamp == stamp) return it->second.font.get();
  Entry e;
  e.stamp = stamp;
  try {
    ShxFont shx = LoadShxFont(path);
    bool big = shx.kind == ShxFont::Kind::kBigFont;
    // Each check throws into the catch below, which leaves e.font null. The checks reject a file
    // without font information, and a file whose big-font kind differs from want_big (false for a
    // main font, true for a big font).
    if (!shx.has_info)
      throw ShxError(path + ": a shape file without font information is no text font");
    if (big != want_big)
      throw ShxError(path + (big ? ": a big font named as a style's main font"
                                 : ": not a big font but named as one"));
    std::vector<std::string> problems;
    e.font = std::make_unique<StrokeFont>(StrokeFontFromShx(shx, &problems));
    // Broken glyphs do not fail the font: each one's message is printed and the remaining glyphs
    // are kept.
    for (const std::string& p : problems) std::fprintf(stderr, "warning: %s\n", p.c_str());
  } catch (const ShxError& err) {
    std::fprintf(stderr, "warning: %s; a bundled font is drawn instead\n", err.what());
  }
  // Failures are cached as well, with a null font, so the warning is printed once per file
  // version.
  return cache.insert_or_assign(path, std::move(e)).first->second.font.get();
}

// The file of a shape font name: "romans", "romans.shx", "c:\\fonts\\romans.shx".
std::string ShapeFontFile(std::string_view name, std::string_view support_path) {
  // Example: "c:\fonts\romans" keeps "romans" after the last slash or backslash, then gets ".shx".
  // A name ending in a separator leaves nothing and returns an empty string, which callers treat
  // as not found.
  std::string file(name);
  size_t slash = file.find_last_of("/\\");
  if (slash != std::string::npos) file = file.substr(slash + 1);
  if (file.empty()) return {};
  // Only a name with no dot at all gets the extension, so "romans.ttf" is searched for as it is.
  if (file.find('.') == std::string::npos) file += ".shx";
  return FindOnSupportPath(file, support_path);
}

}  // namespace

const StrokeGlyph* StrokeFont::Find(uint32_t code) const {
  auto it = glyphs_.find(code);
  return it == glyphs_.end() ? nullptr : &it->second;
}

// Never fails: it returns the code's glyph, else the font's '?', else a shared empty glyph with
// advance 0 that draws nothing.
const StrokeGlyph& StrokeFont::Glyph(uint32_t code) const {
  static const StrokeGlyph kNone;
  if (const StrokeGlyph* g = Find(code)) return *g;
  if (const StrokeGlyph* q = Find('?')) return *q;
  return kNone;
}

StrokeFont StrokeFontFromShx(const ShxFont& font, std::vector<std::string>* problems) {
  StrokeFont out;
  // Dividing by the height above the baseline gives cap-height units. Example: above = 21 and a
  // shape whose pen ends at x = 21 give advance 1.0. A height of 0 or less leaves coordinates
  // unscaled.
  double unit = font.above > 0 ? 1.0 / font.above : 1.0;
  // Each shape is interpreted on its own; an ShxError drops only that glyph and records its
  // message when problems is given.
  auto glyph = [&](uint32_t number) -> std::optional<StrokeGlyph> {
    try {
      ShapeStrokes s = InterpretShape(font, number);
      StrokeGlyph g;
      g.advance = s.end.x * unit;
      for (auto& stroke : s.strokes) {
        for (Pt& p : stroke) p = {p.x * unit, p.y * unit};
        g.strokes.push_back(std::move(stroke));
      }
      return g;
    } catch (const ShxError& e) {
      if (problems) problems->push_back(e.what());
      return std::nullopt;
    }
  };
  for (const auto& [number, shape] : font.shapes)
    if (auto g = glyph(number)) out.Set(number, std::move(*g));
  // Only fonts of kind kShapes get the sign codes copied from their numbered shapes.
  if (font.kind == ShxFont::Kind::kShapes) {
    // Degree, plus-minus and diameter: shapes 256-258, in older fonts 127-129.
    constexpr uint32_t kSymbols[3] = {0xB0, 0xB1, 0x2300};
    for (uint32_t k = 0; k < 3; ++k) {
      const StrokeGlyph* g = out.Find(256 + k);
      // Shape 256+k is preferred over 127+k, and a glyph the font already has at the sign's code
      // is never overwritten.
      if (!g) g = out.Find(127 + k);
      if (g && !out.Find(kSymbols[k])) out.Set(kSymbols[k], *g);
    }
    // U+2205 borrows the diameter glyph when the font lacks it, so either code draws the same
    // sign.
    if (const StrokeGlyph* d = out.Find(0x2300); d && !out.Find(0x2205)) out.Set(0x2205, *d);
  }
  return out;
}

// Decodes UTF-8 by lead byte. more counts the continuation bytes; the value 4 marks a byte that
// cannot start a sequence, namely a stray continuation byte or 0xF8 and above.
std::vector<uint32_t> CodePoints(std::string_view s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2
                : (c & 0xF8) == 0xF0 ? 3 : 4;
    uint32_t cp = more == 0 ? c : more == 1 ? c & 0x1Fu : more == 2 ? c & 0x0Fu : c & 0x07u;
    // The sequence must fit in the rest of the string, and each following byte must match
    // 10xxxxxx. Example: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9, while a lone C3 at the end fails
    // the length test.
    bool ok = more < 4 && more < s.size() - i;
    for (size_t k = 1; ok && k <= more; ++k) {
      auto t = static_cast<unsigned char>(s[i + k]);
      ok = (t & 0xC0) == 0x80;
      cp = cp << 6 | (t & 0x3Fu);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // A bad sequence yields one U+FFFD and skips only its lead byte, so decoding picks up again at
    // the very next byte.
    i += ok ? more + 1 : 1;
  }
  return out;
}

FontChoice ResolveFont(std::string_view font_file, std::string_view support_path,
                       std::string_view bigfont_file) {
  // Example: "C:\Fonts\Arial.TTF" becomes name "arial.ttf", stem "arial" and ext ".ttf". Because
  // of this lowercasing, all table matching below ignores case.
  std::string name = Lower(font_file);
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string stem = name, ext;
  if (size_t dot = name.rfind('.'); dot != std::string::npos) {
    stem = name.substr(0, dot);
    ext = name.substr(dot);
  }
  FontChoice out;
  // Outline fonts never get stroke glyphs. The family is the twin from kOutlineTwins, or else the
  // stem; file is whatever FindOnSupportPath returns for the full name.
  if (ext == ".ttf" || ext == ".ttc" || ext == ".otf") {
    out.file = FindOnSupportPath(name, support_path);
    out.family = stem;
    for (const auto& twin : kOutlineTwins)
      if (stem == twin.file) out.family = twin.family;
    return out;
  }
  // The main font and the big font are looked up independently, so a big font that is found is
  // kept even when the main font falls back to a bundled one.
  if (std::string found = ShapeFontFile(name, support_path); !found.empty())
    out.stroke = ShxStrokeFont(found, false);
  if (!bigfont_file.empty())
    if (std::string found = ShapeFontFile(Lower(bigfont_file), support_path); !found.empty())
      out.big = ShxStrokeFont(found, true);
  if (out.stroke) return out;
  // Fallback by stem: "simplex.shx" takes rowmans, and so does any name not listed in kShapeTwins.
  std::string stroke = "rowmans";
  for (const auto& twin : kShapeTwins)
    if (stem == twin.shape) stroke = twin.stroke;
  out.stroke = StrokeFontNamed(stroke);
  // If even the bundled Hershey font cannot load, stroke stays null and the text goes to an
  // outline family instead.
  if (!out.stroke) out.family = "DejaVu Sans";
  return out;
}

// A byte at or above 0xE2 counts as CJK, except 0xE2 followed by a byte below 0xBA. Continuation
// bytes are below 0xC0 and never match. Example: "°" is C2 B0, so that text stays in DejaVu Sans.
FontChoice FallbackOutlineFont(std::string_view text) {
  FontChoice out;
  out.family = "DejaVu Sans";
  // Text with CJK characters (UTF-8 lead bytes of U+2E80 and above) takes the CJK font.
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xE2 && !(c == 0xE2 && i + 1 < text.size() &&
                       static_cast<unsigned char>(text[i + 1]) < 0xBA)) {
      out.family = "Noto Sans CJK SC";
      break;
    }
  }
  return out;
}

// Faces are cached under family and file joined by a newline, failures included as nullptr.
// Entries are never destroyed, so callers must not destroy a returned face.
cairo_font_face_t* OutlineFontFace(const std::string& family, const std::string& file) {
  static std::mutex mutex;
  static std::map<std::string, cairo_font_face_t*> cache;  // lives as long as the program
  std::lock_guard lock(mutex);
  std::string key = family + "\n" + file;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  FcPattern* pattern = FcPatternCreate();
  // A known file is put straight into the pattern by path. Without a file, FcFontMatch picks an
  // installed font for the family after fontconfig's config and default substitutions.
  if (!file.empty())
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = file.empty() ? FcFontMatch(nullptr, pattern, &result) : nullptr;
  cairo_font_face_t* face =
      cairo_ft_font_face_create_for_pattern(match ? match : pattern);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  // A face in an error state is destroyed and cached as nullptr, so callers test for null and the
  // match is not attempted again.
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    face = nullptr;
  }
  cache[key] = face;
  return face;
}

// Measures at a 100-unit em with metric hinting off, then divides by 100, which gives unhinted
// sizes for an em of 1.
OutlineMetrics MeasureOutline(const std::string& family, const std::string& file,
                              const std::string& text) {
  OutlineMetrics m;
  cairo_font_face_t* face = OutlineFontFace(family, file);
  if (!face) {
    // Without a face, the advance is guessed as 0.6 em per byte, so "abc" gives 1.8; the cap
    // height keeps its 0.7 default.
    m.advance = 0.6 * static_cast<double>(text.size());
    return m;
  }
  cairo_matrix_t size, ctm;
  cairo_matrix_init_scale(&size, 100, 100);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &ctm, options);
  cairo_font_options_destroy(options);
  cairo_text_extents_t e;
  cairo_scaled_font_text_extents(font, text.c_str(), &e);
  m.advance = e.x_advance / 100.0;
  // The cap height is taken as the ink height of "H"; a height of zero keeps the 0.7 default.
  cairo_scaled_font_text_extents(font, "H", &e);
  if (e.height > 0) m.cap_height = e.height / 100.0;
  cairo_scaled_font_destroy(font);
  return m;
}

}  // namespace vz::engine::render
