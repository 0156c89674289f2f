#include "engine/render/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
extern "C" {
#include <hersheyfont.h>
}

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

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

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::unique_ptr<StrokeFont> LoadStrokeFont(const std::string& name) {
  hershey_font* hf = hershey_font_load(name.c_str());
  if (!hf) return nullptr;
  std::vector<StrokeGlyph> glyphs(256);
  constexpr double kCap = 21.0;  // cap height of the Hershey fonts in their units
  for (int c = 32; c < 127; ++c) {
    hershey_glyph* g = hershey_font_glyph(hf, static_cast<unsigned char>(c));
    if (!g) continue;
    StrokeGlyph& out = glyphs[static_cast<size_t>(c)];
    out.advance = g->width / kCap;
    for (hershey_path* p = g->paths; p; p = p->next) {
      std::vector<Pt> stroke;
      for (unsigned i = 0; i < p->nverts; ++i)
        stroke.push_back({p->verts[i].x / kCap, p->verts[i].y / kCap});
      out.strokes.push_back(std::move(stroke));
    }
  }
  hershey_font_free(hf);
  return std::make_unique<StrokeFont>(std::move(glyphs));
}

const StrokeFont* StrokeFontNamed(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<StrokeFont>> cache;
  std::lock_guard lock(mutex);
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, LoadStrokeFont(name)).first;
  return it->second.get();
}

std::string FindOnSupportPath(const std::string& file, std::string_view support_path) {
  size_t start = 0;
  while (start <= support_path.size()) {
    size_t end = support_path.find(';', start);
    if (end == std::string_view::npos) end = support_path.size();
    std::string dir(support_path.substr(start, end - start));
    dir.erase(0, dir.find_first_not_of(' '));
    if (!dir.empty()) {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (Lower(entry.path().filename().string()) == Lower(file)) return entry.path().string();
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

const StrokeGlyph& StrokeFont::Glyph(unsigned char c) const {
  const StrokeGlyph& g = glyphs_[c];
  return g.advance > 0 || c == ' ' ? g : glyphs_['?'];
}

FontChoice ResolveFont(std::string_view font_file, std::string_view support_path) {
  std::string name = Lower(font_file);
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string stem = name, ext;
  if (size_t dot = name.rfind('.'); dot != std::string::npos) {
    stem = name.substr(0, dot);
    ext = name.substr(dot);
  }
  FontChoice out;
  if (ext == ".ttf" || ext == ".ttc" || ext == ".otf") {
    out.file = FindOnSupportPath(name, support_path);
    out.family = stem;
    for (const auto& twin : kOutlineTwins)
      if (stem == twin.file) out.family = twin.family;
    return out;
  }
  std::string stroke = "rowmans";
  for (const auto& twin : kShapeTwins)
    if (stem == twin.shape) stroke = twin.stroke;
  out.stroke = StrokeFontNamed(stroke);
  if (!out.stroke) out.family = "DejaVu Sans";
  return out;
}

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

cairo_font_face_t* OutlineFontFace(const std::string& family, const std::string& file) {
  static std::mutex mutex;
  static std::map<std::string, cairo_font_face_t*> cache;  // lives as long as the program
  std::lock_guard lock(mutex);
  std::string key = family + "\n" + file;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  FcPattern* pattern = FcPatternCreate();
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
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    face = nullptr;
  }
  cache[key] = face;
  return face;
}

OutlineMetrics MeasureOutline(const std::string& family, const std::string& file,
                              const std::string& text) {
  OutlineMetrics m;
  cairo_font_face_t* face = OutlineFontFace(family, file);
  if (!face) {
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
  cairo_scaled_font_text_extents(font, "H", &e);
  if (e.height > 0) m.cap_height = e.height / 100.0;
  cairo_scaled_font_destroy(font);
  return m;
}

}  // namespace vz::engine::render
