// TOLERANCE: a feature control frame. Its text holds rows (separated by "^J") of cells
// (separated by "%%v"); pieces in the "gdt" font are geometric symbols, drawn here as strokes.
// Sizes come from the dimension style: text height and gap, times the dimension scale.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/model/views/table_entry_views.h"
#include "engine/render/drawer.h"

namespace vz::engine::render {
namespace {

using model::Object;

// One piece of a cell: text, or a symbol of the gdt font by its letter.
struct CellPiece {
  // Holds the text of a text piece; it stays empty when the piece is a symbol.
  std::string text;
  // Holds the lower-case letter of a gdt-font symbol, or 0 for text; the drawer tests this field
  // to tell the two kinds apart.
  char symbol = 0;
};
using Cell = std::vector<CellPiece>;
using Row = std::vector<Cell>;

// Joins the text to the last piece when that piece is text, so a run of characters becomes one
// piece. A symbol in between starts a new piece, and empty text adds nothing.
void AddText(Cell& cell, const std::string& text) {
  if (text.empty()) return;
  if (!cell.empty() && !cell.back().symbol) cell.back().text += text;
  else cell.push_back({text, 0});
}

// Splits the frame text in one pass. A row break starts a row holding one empty cell, "%%v" starts
// a cell, braces save and restore the font, and every other character goes into the current cell.
// For example, "A%%vB^JC" gives two rows: ["A"]["B"] and ["C"].
std::vector<Row> ParseFrame(const std::string& s) {
  // Starting with one row that holds one empty cell keeps rows.back().back() valid for every
  // character.
  std::vector<Row> rows(1, Row(1));
  std::string font;  // lower-case name of the font in force
  // Keeps the font in force before each open brace. A close brace without a matching open brace
  // leaves the font as it is.
  std::vector<std::string> saved;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '\n' || s[i] == '\r') {  // "^J" as the reader decodes it
      // Only '\n' starts a row and '\r' is skipped, so "\r\n" counts as one break.
      if (s[i] == '\n') rows.push_back(Row(1));
      ++i;
    } else if (s.compare(i, 2, "^J") == 0 || s.compare(i, 2, "\\P") == 0) {
      rows.push_back(Row(1));
      i += 2;
    } else if (s.compare(i, 3, "%%v") == 0 || s.compare(i, 3, "%%V") == 0) {
      rows.back().emplace_back();
      i += 3;
    } else if (s[i] == '{') {
      saved.push_back(font);
      ++i;
    } else if (s[i] == '}') {
      if (!saved.empty()) {
        font = saved.back();
        saved.pop_back();
      }
      ++i;
    } else if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'F' || s[i + 1] == 'f')) {
      // A font switch runs to the next ';'. Without one it takes the rest of the text, and i then
      // passes the end, which ends the loop.
      size_t end = s.find(';', i);
      if (end == std::string::npos) end = s.size();
      font = LowerName(s.substr(i + 2, end - i - 2));
      i = end + 1;
    } else {
      Cell& cell = rows.back().back();
      // Only letters become symbols, and only while a font whose name begins with "gdt" is in
      // force. Digits and punctuation stay text, and 'N' and 'n' give the same symbol.
      if (font.rfind("gdt", 0) == 0 && std::isalpha(static_cast<unsigned char>(s[i])))
        cell.push_back({{}, static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])))});
      else
        AddText(cell, std::string(1, s[i]));
      ++i;
    }
  }
  return rows;
}

// Makes 33 points from angle 0 to 2π in steps of π/16; the last point equals the first, so the
// outline closes.
std::vector<Pt> Circle(Pt c, double r) {
  std::vector<Pt> out;
  for (int k = 0; k <= 32; ++k)
    out.push_back({c.x + r * std::cos(k * kPi / 16), c.y + r * std::sin(k * kPi / 16)});
  return out;
}

// Makes 17 points from angle 0 to π: the upper half, running from the right end at c.x + r to the
// left end.
std::vector<Pt> HalfCircle(Pt c, double r) {
  std::vector<Pt> out;
  for (int k = 0; k <= 16; ++k)
    out.push_back({c.x + r * std::cos(k * kPi / 16), c.y + r * std::sin(k * kPi / 16)});
  return out;
}

// Strokes of a symbol in a unit square (baseline y = 0, cap height y = 1); `letter` gets the
// letter drawn inside the circled modifiers.
std::vector<std::vector<Pt>> SymbolStrokes(char code, std::string& letter) {
  switch (code) {
    case 'a': return {{{0.9, 0}, {0.05, 0}, {0.8, 0.75}}};                       // angularity
    case 'b': return {{{0.05, 0}, {0.95, 0}}, {{0.5, 0}, {0.5, 1}}};             // perpendicular
    case 'c': return {{{0, 0.1}, {0.7, 0.1}, {1, 0.7}, {0.3, 0.7}, {0, 0.1}}};   // flatness
    case 'd': {                                                                    // surface profile
      auto arc = HalfCircle({0.5, 0.1}, 0.45);
      // Going back to the first point, the right end, closes the half circle with a straight base
      // at y = 0.1.
      arc.push_back(arc.front());
      return {arc};
    }
    case 'k': return {HalfCircle({0.5, 0.1}, 0.45)};                              // line profile
    case 'e': return {Circle({0.5, 0.5}, 0.45)};                                  // circularity
    case 'f': return {{{0.15, 0}, {0.5, 1}}, {{0.5, 0}, {0.85, 1}}};              // parallelism
    case 'g':                                                                      // cylindricity
      return {Circle({0.5, 0.5}, 0.33), {{0.02, 0}, {0.38, 1}}, {{0.62, 0}, {0.98, 1}}};
    case 'h':                                                                      // runout
      return {{{0.2, 0}, {0.8, 0.95}}, {{0.55, 0.85}, {0.8, 0.95}, {0.78, 0.68}}};
    case 't':                                                                      // total runout
      return {{{0, 0}, {1, 0}},
              {{0.05, 0}, {0.45, 0.95}}, {{0.25, 0.85}, {0.45, 0.95}, {0.45, 0.7}},
              {{0.5, 0}, {0.9, 0.95}}, {{0.7, 0.85}, {0.9, 0.95}, {0.9, 0.7}}};
    case 'i':                                                                      // symmetry
      return {{{0.25, 0.2}, {0.75, 0.2}}, {{0, 0.5}, {1, 0.5}}, {{0.25, 0.8}, {0.75, 0.8}}};
    case 'j':                                                                      // position
      return {Circle({0.5, 0.5}, 0.32), {{0, 0.5}, {1, 0.5}}, {{0.5, 0}, {0.5, 1}}};
    case 'r': return {Circle({0.5, 0.5}, 0.47), Circle({0.5, 0.5}, 0.25)};       // concentricity
    case 'u': return {{{0, 0.5}, {1, 0.5}}};                                      // straightness
    case 'n': return {Circle({0.5, 0.5}, 0.4), {{0.05, 0}, {0.95, 1}}};           // diameter
    // The circled modifiers use radius 0.55, which reaches 0.05 beyond the unit square on every
    // side; the caller draws the letter inside.
    case 'm': letter = "M"; return {Circle({0.5, 0.5}, 0.55)};
    case 'l': letter = "L"; return {Circle({0.5, 0.5}, 0.55)};
    case 's': letter = "S"; return {Circle({0.5, 0.5}, 0.55)};
    case 'p': letter = "P"; return {Circle({0.5, 0.5}, 0.55)};
    case 'q': return {{{0.6, 0.9}, {0.1, 0.9}, {0.1, 0.1}, {0.6, 0.1}}, {{0.4, 1}, {0.4, 0}, {1, 0}}};
    // An unknown letter draws nothing, but the caller still advances past it by one symbol width.
    default: return {};
  }
}

// Takes the style's own variable for the field's code first, then the first value of the named
// header variable, and the fallback when neither exists.
double DimValue(const model::DimStyleView& style, const model::Database& db,
                const model::FieldAt& at, const char* header, double fallback) {
  if (const model::Tag* v = style.Variable(at.code)) return v->AsReal();
  const auto* h = db.FindHeader(header);
  return h && !h->values.empty() ? h->values.front().AsReal() : fallback;
}

}  // namespace

// Draws each row as a chain of boxed cells along the direction vector from the insertion point.
// Rows stack downward, and each cell is as wide as its contents plus a gap on both sides.
void Drawer::DrawTolerance(const Object& e, const Props& p) {
  std::vector<Row> rows = ParseFrame(e.Text(1));
  // Takes the DIMSTYLE entry whose lower-cased name matches e.Text(3, "Standard"). The last match
  // wins; with no match the view stays default-constructed.
  model::DimStyleView dimstyle;
  if (const auto* t = index_.db.FindTable("DIMSTYLE"))
    for (const Object& s : t->entries)
      if (auto v = model::DimStyleView::Of(s); LowerName(v.name) == LowerName(e.Text(3, "Standard")))
        dimstyle = v;
  using model::DimStyleView;
  double scale = DimValue(dimstyle, index_.db, DimStyleView::kScale, "$DIMSCALE", 1);
  // Written as !(scale > 0) so that NaN falls back to 1, along with zero and negative scales.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  double h = DimValue(dimstyle, index_.db, DimStyleView::kTextHeight, "$DIMTXT", 0.18) * scale;
  double gap =
      std::fabs(DimValue(dimstyle, index_.db, DimStyleView::kGap, "$DIMGAP", 0.09)) * scale;
  // Nothing is drawn without a positive, finite text height.
  if (!(h > 0) || !std::isfinite(h) || !std::isfinite(gap)) return;
  // A row is the text height plus padding above and below of at least half that height. With h =
  // 0.18 and gap = 0.09 both paddings are 0.09 and the row is 0.36; with gap = 0.2 the row is
  // 0.58.
  double row_height = h + 2 * std::max(gap, h / 2);

  Props solid = p;
  // The frame is drawn without the entity's dash pattern.
  solid.dashes = nullptr;
  // Reads the direction from fields 11 and 21, with (1, 0) as their defaults. Only its angle is
  // used, so its length does not matter.
  Pt dir{e.Real(11, 1), e.Real(21, 0)};
  // Rotates frame coordinates (x along the direction) by the direction's angle, then moves them to
  // the insertion point.
  Affine frame = Affine::Translate(e.Real(10), e.Real(20)) * Affine::Rotation(std::atan2(dir.y, dir.x));
  TextLine text;
  text.style = "Standard";
  text.height = h;
  // The insertion point is the middle of the first row's left side.
  double top = row_height / 2;
  // top starts at half a row height, so the first row is centred on the insertion point: a 0.36
  // row spans y = 0.18 down to -0.18.
  for (const Row& row : rows) {
    // base centres the text in the row; with the numbers above, base = -0.18 + 0.09 = -0.09.
    double x = 0, bottom = top - row_height, base = bottom + (row_height - h) / 2;
    bool any = false;
    for (const Cell& cell : row) {
      // An empty cell draws no box and takes no width.
      if (cell.empty()) continue;
      any = true;
      double cx = x + gap;
      for (const CellPiece& piece : cell) {
        if (piece.symbol) {
          std::string letter;
          // Scales the unit square of SymbolStrokes to h by h, with its baseline on the text
          // baseline at cx.
          Affine at = frame * Affine::Translate(cx, base) * Affine::Scaling(h, h);
          for (const auto& s : SymbolStrokes(piece.symbol, letter)) Stroke(s, false, solid, at);
          if (!letter.empty()) {
            TextLine l = text;
            l.text = letter;
            // The letter is 0.7 h high, centred on the symbol's middle at cx + 0.5 h and raised
            // 0.15 h, which keeps it inside the circle of radius 0.55 h.
            l.height = h * 0.7;
            DrawTextLine(l, {cx + h * 0.5 - TextWidth(l) / 2, base + h * 0.15}, solid, frame);
          }
          // Each symbol takes h of width plus 0.2 h of space.
          cx += h * 1.2;
        } else {
          TextLine l = text;
          l.text = DecodeSpecialCodes(piece.text);
          DrawTextLine(l, {cx, base}, solid, frame);
          cx += TextWidth(l);
        }
      }
      double right = cx + gap;
      // The box starts at the previous cell's right side, so neighbouring cells share an edge.
      Stroke({{x, bottom}, {right, bottom}, {right, top}, {x, top}}, true, solid, frame);
      x = right;
    }
    // A row with no non-empty cell takes no height, so the next row starts at the same top.
    if (any) top = bottom;
  }
}

}  // namespace vz::engine::render
