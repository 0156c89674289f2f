// TEXT, ATTRIB and MTEXT: placement by alignment, width factor, oblique angle and the
// special codes; glyphs from stroke fonts as lines, outline fonts as text runs.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/aci_colors.h"
#include "engine/render/mtext_runs.h"
#include "engine/dxf/text_codec.h"
#include "engine/render/drawer.h"

#include "engine/model/kind_id.h"
#include "engine/model/views/mtext_view.h"
#include "engine/model/views/placed_views.h"
#include "engine/model/views/table_entry_views.h"

namespace vz::engine::render {
using dxf::AppendUtf8;

namespace {

// An empty string counts as ASCII. Every byte of a UTF-8 multi-byte sequence is 0x80 or above.
bool IsAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string DecodeSpecialCodes(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A "%%" needs a third character, so a "%%" at the very end is copied as it is. Letters match
    // in either case.
    if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      char k = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 2])));
      i += 2;
      // The underline and overline toggles become marker characters that SplitAtLineToggles later
      // turns into line flags.
      if (k == 'd') AppendUtf8(out, kDegree);
      else if (k == 'p') AppendUtf8(out, kPlusMinus);
      else if (k == 'c') AppendUtf8(out, kDiameter);
      else if (k == '%') out += '%';
      else if (k == 'u') AppendUtf8(out, kUnderlineToggle);
      else if (k == 'o') AppendUtf8(out, kOverlineToggle);
      else if (k == 'k') continue;  // strike-through toggle: not drawn
      else if (std::isdigit(static_cast<unsigned char>(k))) {
        uint32_t code = 0;
        size_t n = 0;
        // Up to three digits are read. "%%065" gives 'A', and in "%%1234" the 4 is copied as
        // ordinary text.
        while (n < 3 && i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
          code = code * 10 + static_cast<uint32_t>(s[i] - '0');
          ++i;
          ++n;
        }
        // Leaves i on the last digit, since the outer loop's increment moves past it.
        --i;
        // Shape fonts hold the degree, plus-minus and diameter signs at 127, 128 and 129.
        if (code == 127) code = kDegree;
        else if (code == 128) code = kPlusMinus;
        else if (code == 129) code = kDiameter;
        // Codes below 32 produce nothing.
        if (code >= 32) AppendUtf8(out, code);
      } else {
        // An unknown letter keeps all three characters; for example, "%%x" stays "%%x".
        out += "%%";
        out += s[i];
      }
      continue;
    }
    // "\U+XXXX" names a character by its code point.
    if (auto cp = dxf::UnicodeEscapeAt(s, i)) {
      AppendUtf8(out, *cp);
      // Together with the loop's increment, this moves past the seven characters of "\U+XXXX".
      i += 6;
      continue;
    }
    out += s[i];
  }
  return out;
}

namespace {

// The glyph of one character: the main font's, else the big font's under the character's
// two-byte code in the drawing's code page. nullptr when neither has it.
const StrokeGlyph* GlyphOf(const DrawingIndex& index, const FontChoice& f, uint32_t cp) {
  // The main font is asked first, even for ASCII characters.
  if (const StrokeGlyph* g = f.stroke ? f.stroke->Find(cp) : nullptr) return g;
  // The big font is tried only for characters from 0x80 up.
  if (!f.big || cp < 0x80) return nullptr;
  std::string utf8;
  AppendUtf8(utf8, cp);
  std::string bytes = index.Codec().Encode(utf8);
  // A character the code page cannot encode, or encodes in one byte, has no big font glyph.
  if (bytes.size() != 2) return nullptr;
  // The lead byte goes high: bytes 0x81, 0x40 look up 0x8140.
  return f.big->Find(static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) << 8 |
                     static_cast<uint8_t>(bytes[1]));
}

FontChoice FontFor(const DrawingIndex& index, const std::string& style, const std::string& text,
                   const std::string& family = {}, const std::string& font_file = {}) {
  // Without a style, or with a style that names no font, "txt" is used.
  std::string file = "txt", bigfont;
  auto it = index.styles.find(LowerName(style));
  if (it != index.styles.end()) {
    const auto view = model::StyleView::Of(*it->second);
    file = view.font;
    if (file.empty()) file = "txt";
    bigfont = view.bigfont;
  }
  // A font file from the text's own format overrides the style's font.
  if (!font_file.empty()) file = font_file;
  FontChoice f;
  if (!family.empty()) {
    // A family goes through the same twin table as a font file of that name.
    f = ResolveFont(family + ".ttf", index.support_path);
  } else {
    f = ResolveFont(file, index.support_path, bigfont);
  }
  // Text with characters the stroke fonts lack goes to an outline font.
  if (f.stroke && !IsAscii(text)) {
    for (uint32_t cp : CodePoints(text))
      if (cp != ' ' && !GlyphOf(index, f, cp)) return FallbackOutlineFont(text);
    return f;
  }
  if (!f.stroke && !IsAscii(text)) {
    FontChoice cjk = FallbackOutlineFont(text);
    // For non-ASCII text in an outline font, the fallback is used when its family is anything
    // other than DejaVu Sans; otherwise the resolved font stays.
    if (cjk.family != "DejaVu Sans") return cjk;
  }
  return f;
}

const StrokeGlyph& StrokeGlyphOf(const DrawingIndex& index, const FontChoice& f, uint32_t cp) {
  // Requires f.stroke. When neither font has the character, the main stroke font's Glyph supplies
  // what it holds for it.
  if (const StrokeGlyph* g = GlyphOf(index, f, cp)) return *g;
  return f.stroke->Glyph(cp);
}

}  // namespace

namespace {

// A piece of a line of text between under/overline toggles.
struct LinedPiece {
  std::string text;
  bool under = false, over = false;
};

std::vector<LinedPiece> SplitAtLineToggles(const std::string& text) {
  // Starts with one plain piece, so text without toggles yields exactly one piece.
  std::vector<LinedPiece> out(1);
  bool under = false, over = false;
  for (uint32_t cp : CodePoints(text)) {
    if (cp == kUnderlineToggle || cp == kOverlineToggle) {
      (cp == kUnderlineToggle ? under : over) ^= true;
      // A toggle at the start, or right after another toggle, only updates the flags of the empty
      // current piece. For example, "a", underline, "b", underline, "c" gives "a", an underlined
      // "b", then "c". A toggle at the end leaves an empty last piece.
      if (!out.back().text.empty()) out.emplace_back();
      out.back().under = under;
      out.back().over = over;
      continue;
    }
    AppendUtf8(out.back().text, cp);
  }
  return out;
}

bool HasLineToggles(const std::string& text) {
  // Both marks are encoded as EE 80 80 / EE 80 81.
  return text.find("\xEE\x80") != std::string::npos;
}

std::string WithoutLineToggles(const std::string& text) {
  if (!HasLineToggles(text)) return text;
  std::string out;
  for (const LinedPiece& piece : SplitAtLineToggles(text)) out += piece.text;
  return out;
}

}  // namespace

double Drawer::TextWidth(const TextLine& line) const {
  // Toggles are dropped from the copy because they are not drawn and take no width.
  TextLine t = line;
  t.text = WithoutLineToggles(line.text);
  // The font is chosen the same way DrawTextLine chooses it, from the same toggle-free text, so
  // the width matches what is drawn.
  FontChoice f = FontFor(index_, t.style, t.text, t.font_family, t.font_file);
  if (f.stroke) {
    double w = 0;
    for (uint32_t cp : CodePoints(t.text)) w += StrokeGlyphOf(index_, f, cp).advance;
    // Advances are in text heights. For example, advances summing to 4 at height 2.5 and width
    // factor 0.8 give 8.
    return w * t.height * t.width_factor;
  }
  OutlineMetrics m = MeasureOutline(f.family, f.file, t.text);
  // Scaled so that the outline's cap height equals the text height.
  return m.advance / m.cap_height * t.height * t.width_factor;
}

void Drawer::DrawTextLine(const TextLine& t, Pt origin, const Props& p, const Affine& local) {
  // The negated comparison also rejects NaN heights.
  if (t.text.empty() || !(t.height > 0) || !std::isfinite(t.height)) return;
  std::vector<LinedPiece> pieces;
  if (HasLineToggles(t.text)) pieces = SplitAtLineToggles(t.text);
  else pieces.push_back({t.text});
  // One font for the whole line, chosen from all of its characters.
  std::string plain;
  for (const LinedPiece& piece : pieces) plain += piece.text;
  FontChoice f = FontFor(index_, t.style, plain, t.font_family, t.font_file);
  // place maps text units (baseline at y = 0, x along the line) into the caller's space: mirroring
  // first, then rotation, then the move to the origin.
  Affine place = local * Affine::Translate(origin.x, origin.y) * Affine::Rotation(t.rotation) *
                 Affine::Scaling(t.mirror_x ? -1 : 1, t.mirror_y ? -1 : 1);
  double slant = std::tan(t.oblique);
  Props solid = p;
  // Text is drawn solid, whatever dashes the props carry.
  solid.dashes = nullptr;
  // full adds xf_ to place. Outline runs take their origin, angle, size and mirroring from full,
  // whereas strokes are given transforms built on place.
  Affine full = xf_ * place;
  Pt o = full.Apply({0, 0}), ex = full.Apply({1, 0});
  double x = 0;
  for (const LinedPiece& piece : pieces) {
    double x0 = x;
    if (piece.text.empty()) continue;
    if (f.stroke) {
      // Scales glyph units by the height, widened by the width factor, and slants by tan(oblique)
      // in proportion to the height above the baseline.
      Affine glyph{t.height * t.width_factor, 0, t.height * slant, t.height, 0, 0};
      for (uint32_t cp : CodePoints(piece.text)) {
        const StrokeGlyph& g = StrokeGlyphOf(index_, f, cp);
        Affine at = place * Affine::Translate(x, 0) * glyph;
        for (const auto& s : g.strokes) Stroke(s, false, solid, at);
        // x advances in text units, so the next piece and the under/overlines start where this
        // glyph ended.
        x += g.advance * t.height * t.width_factor;
      }
    } else {
      OutlineMetrics m = MeasureOutline(f.family, f.file, piece.text);
      Pt at = full.Apply({x, 0});
      TextRun run;
      run.text = piece.text;
      run.family = f.family;
      run.file = f.file;
      run.origin = at;
      // The run's angle is that of the transformed x axis, so both the entity's rotation and the
      // drawer's transform count.
      run.rotation = std::atan2(ex.y - o.y, ex.x - o.x);
      // Sized so the cap height matches the text height after the transform's scale.
      run.em_mm = t.height / m.cap_height * full.Scale();
      run.width_factor = t.width_factor;
      run.oblique = t.oblique;
      // A negative determinant means the transform mirrors, so the run is flipped.
      run.mirror_x = full.Determinant() < 0;
      run.color = p.color;
      canvas_.Text(run);
      x += m.advance / m.cap_height * t.height * t.width_factor;
    }
    // Underline below the baseline, overline above the cap height.
    if (piece.under) Stroke({{x0, -0.2 * t.height}, {x, -0.2 * t.height}}, false, solid, place);
    if (piece.over) Stroke({{x0, 1.2 * t.height}, {x, 1.2 * t.height}}, false, solid, place);
  }
}

void Drawer::DrawText(const model::Object& e, const Props& p) {
  TextLine t;
  const auto view = model::TextView::Of(e);
  // An attribute definition outside a block shows its tag.
  t.text = DecodeSpecialCodes(
      std::string(model::KindOf(e) == model::Kind::kAttdef ? view.tag : view.text));
  t.style = model::TextOr(view.style, "Standard");
  auto st = index_.styles.find(LowerName(t.style));
  std::optional<model::StyleView> style;
  if (st != index_.styles.end()) style = model::StyleView::Of(*st->second);
  t.height = model::RealOr(view.height, 0);
  // Height comes from the text itself, else the style, else 2.5; non-positive values count as
  // missing.
  if (!(t.height > 0) && style) t.height = style->height;
  if (!(t.height > 0)) t.height = 2.5;
  // The width factor comes from the text, else the style; a non-positive result becomes 1.
  t.width_factor = model::RealOr(view.width_factor, style ? style->width : 1);
  if (!(t.width_factor > 0)) t.width_factor = 1;
  t.oblique = view.oblique * kPi / 180;
  t.rotation = view.rotation * kPi / 180;
  int64_t gen = view.generation;
  // Generation bit 2 mirrors the text left to right, and bit 4 mirrors it upside down.
  t.mirror_x = gen & 2;
  t.mirror_y = gen & 4;
  int64_t h = view.halign, v = view.valign;
  Pt p1{view.insert.x, view.insert.y};
  // The second point defaults to the insertion point when absent.
  Pt p2{model::RealOr(view.align_x, p1.x), model::RealOr(view.align_y, p1.y)};
  double w = TextWidth(t);
  Pt origin = p1;
  // Horizontal codes 3 and 5 fit the text between the two points along their direction. Code 3
  // scales the height, and the width with it; code 5 scales only the width factor. For example, a
  // width of 10 with points 20 apart doubles the height or the width factor. With zero width these
  // codes fall to the branch below, where dx is 0.
  if ((h == 3 || h == 5) && w > 0) {
    double len = std::hypot(p2.x - p1.x, p2.y - p1.y);
    if (len > 0) {
      t.rotation = std::atan2(p2.y - p1.y, p2.x - p1.x);
      if (h == 3) t.height *= len / w;
      else t.width_factor *= len / w;
    }
  } else if (h != 0 || v != 0) {
    // dx: codes 1 and 4 centre the text on the second point, and 2 ends it there. dy: code 4 and
    // vertical 2 centre the height, vertical 3 puts the top there, and vertical 1 places the
    // baseline 0.3 heights above it.
    double dx = h == 1 || h == 4 ? -w / 2 : h == 2 ? -w : 0;
    double dy = h == 4 || v == 2 ? -t.height / 2 : v == 3 ? -t.height : v == 1 ? t.height * 0.3 : 0;
    // Mirrored text runs the other way, so the horizontal offset flips with it.
    if (t.mirror_x) dx = -dx;
    double cs = std::cos(t.rotation), sn = std::sin(t.rotation);
    // The offset is rotated with the text before it is added to the second point.
    origin = {p2.x + dx * cs - dy * sn, p2.y + dx * sn + dy * cs};
  }
  // The entity's own coordinate system maps the whole line through local.
  DrawTextLine(t, origin, p, OcsToWorld(e));
}

void Drawer::DrawMTextBackground(const model::MTextBackground& bg, const Props& p,
                                 const Affine& frame, double width, int64_t column, double top,
                                 double bottom, double height) {
  // Flags 1 fill with the background's colour, 2 with the drawing's background, 16 draw a
  // frame. The box grows by (scale - 1) text heights on every side.
  const int64_t flags = bg.flags;
  if (!(flags & (1 | 2 | 16)) || !(width > 0)) return;
  // For example, scale 1.5 at height 2.5 gives a margin of 1.25. Scales below 1 give no margin,
  // and margins are held at 5 heights.
  double margin = std::clamp(bg.scale - 1, 0.0, 5.0) * height;
  // A framed box hugs the text with no margin.
  if (flags & 16) margin = 0;
  // left follows the attachment column: 0 is left, 1 centred and 2 right of the insertion point.
  double left = column == 0 ? 0 : column == 1 ? -width / 2 : -width;
  std::vector<Pt> box = {{left - margin, bottom - margin}, {left + width + margin, bottom - margin},
                         {left + width + margin, top + margin}, {left - margin, top + margin}};
  if (flags & (1 | 2)) {
    Rgb color = paper_;
    // Flag 2 keeps the paper colour. Otherwise a true colour wins over the colour index, which
    // defaults to 7 and is held to 1..255.
    if (!(flags & 2)) {
      if (bg.true_color) color = TrueColor(bg.true_color->AsInt());
      else color = AciColor(static_cast<int>(std::clamp<int64_t>(model::IntOr(bg.color, 7), 1, 255)));
    }
    // Filled before the frame, so the frame is drawn on top.
    FillLoops({box}, color, frame);
  }
  if (flags & 16) {
    Props solid = p;
    solid.dashes = nullptr;
    Stroke(box, true, solid, frame);
  }
}

void Drawer::DrawMText(const model::Object& e, const Props& p) {
  const auto view = model::MTextView::Of(e);
  const std::string& content = view.text;
  TextLine t;
  t.style = model::TextOr(view.style, "Standard");
  // Missing or non-positive heights become 2.5.
  t.height = model::RealOr(view.height, 2.5);
  if (!(t.height > 0)) t.height = 2.5;
  auto st = index_.styles.find(LowerName(t.style));
  if (st != index_.styles.end()) {
    const auto style = model::StyleView::Of(*st->second);
    // Width factor and oblique come only from the style; without a style they keep TextLine's
    // initial values.
    t.width_factor = style.width;
    if (!(t.width_factor > 0)) t.width_factor = 1;
    t.oblique = style.oblique * kPi / 180;
  }
  t.rotation = view.Rotation();
  double box_width = view.width;

  // Pieces of text with their format: words (with the spaces after them) and stacks.
  struct Piece {
    // Points into paragraphs, which stays unchanged until drawing ends, so the pointer stays
    // valid.
    const MTextRun* run;
    std::string text;  // decoded; empty for stacks
    TextLine line;     // format of the piece
    double width = 0;
    double ink_width = 0;  // without the spaces after the word
  };
  auto format_line = [&](const MTextFormat& f) {
    TextLine l = t;
    // An absolute height is scaled by its factor; otherwise the base height is. For example, no
    // height and factor 0.5 on 2.5 gives 1.25.
    l.height = f.height > 0 ? f.height * f.height_factor : t.height * f.height_factor;
    if (f.width_factor > 0) l.width_factor = f.width_factor;
    l.font_family = f.font_family;
    l.font_file = f.font_file;
    // Rotation is carried by frame, so pieces are drawn unrotated within it.
    l.rotation = 0;
    return l;
  };
  const double small = 0.7;  // height of the two lines of a stack
  auto stack_width = [&](const MTextRun& r, const TextLine& base) {
    TextLine probe = base;
    // A '#' stack is drawn as one "upper/lower" text at full height.
    if (r.separator == '#') {
      probe.text = DecodeSpecialCodes(r.upper + "/" + r.lower);
      return TextWidth(probe);
    }
    probe.height = base.height * small;
    probe.text = DecodeSpecialCodes(r.upper);
    double up = TextWidth(probe);
    probe.text = DecodeSpecialCodes(r.lower);
    // Other stacks set the two parts at 0.7 height, one above the other, with 0.1 height of extra
    // room.
    return std::max(up, TextWidth(probe)) + base.height * 0.1;
  };

  std::vector<MTextParagraph> paragraphs = ParseMText(content);
  std::vector<std::vector<Piece>> lines;
  for (const MTextParagraph& para : paragraphs) {
    std::vector<Piece> pieces;
    for (const MTextRun& r : para) {
      TextLine l = format_line(r.format);
      if (r.stacked) {
        double w = stack_width(r, l);
        pieces.push_back({&r, {}, l, w, w});
        continue;
      }
      std::string text = DecodeSpecialCodes(r.text);
      size_t pos = 0;
      while (pos < text.size()) {
        size_t sp = text.find(' ', pos);
        // Each word keeps the spaces after it: "ab  cd" gives "ab  " and "cd". Leading spaces form
        // a piece of their own.
        size_t next = sp == std::string::npos ? text.size() : text.find_first_not_of(' ', sp);
        if (next == std::string::npos) next = text.size();
        Piece piece{&r, text.substr(pos, next - pos), l, 0, 0};
        piece.line.text = piece.text;
        piece.width = TextWidth(piece.line);
        TextLine word = piece.line;
        word.text = word.text.substr(0, word.text.find_last_not_of(' ') + 1);
        // Measured again only when the piece ends in spaces.
        piece.ink_width = word.text.size() == piece.text.size() ? piece.width : TextWidth(word);
        pieces.push_back(std::move(piece));
        pos = next;
      }
    }
    // Greedy wrap at the reference width.
    lines.emplace_back();
    // w restarts with each paragraph, which always begins on a new line.
    double w = 0;
    for (Piece& piece : pieces) {
      // A new line starts when the word's ink would pass the width by more than 0.1%. A word on an
      // empty line stays even if it is wider, and without a positive width nothing wraps. A word's
      // trailing spaces are not counted against the box.
      if (box_width > 0 && !lines.back().empty() && w + piece.ink_width > box_width * 1.001) {
        lines.emplace_back();
        w = 0;
      }
      w += piece.width;
      lines.back().push_back(std::move(piece));
    }
  }
  // Empty only when the text parses to no paragraphs.
  if (lines.empty()) return;

  // Baselines from the top of the block down; each line steps by its own height.
  double spacing = std::clamp(view.spacing, 0.25, 4.0);
  std::vector<double> baselines, widths;
  double y = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    double h = 0, w = 0;
    for (const Piece& piece : lines[k]) {
      h = std::max(h, piece.line.height);
      w += piece.width;
    }
    // A line with no pieces takes the base text height.
    if (h <= 0) h = t.height;
    // The first baseline is one line height below the top, and later ones are 5/3 × spacing
    // heights apart. For example, heights of 2.5 and spacing 1 give -2.5, then about -6.67.
    y -= k == 0 ? h : h * 5.0 / 3.0 * spacing;
    baselines.push_back(y);
    widths.push_back(w);
  }
  // The depth of the last baseline; descenders are not counted.
  double total = -baselines.back();
  int64_t attach = std::clamp<int64_t>(view.attachment, 1, 9);
  // Attachments 1..9 are read row by row; for example, 5 is row 1, column 1, the middle centre.
  int64_t row = (attach - 1) / 3, col = (attach - 1) % 3;
  // shift raises the block so its top, middle or last baseline sits on the insertion point. For
  // example, total 10 with attachment 5 gives 5.
  double shift = row == 0 ? 0 : row == 1 ? total / 2 : total;
  Affine frame = Affine::Translate(view.insert.x, view.insert.y) * Affine::Rotation(t.rotation);
  // The box spans the wrap width, or the widest line when there is no wrap width, from shift down
  // to the last baseline.
  DrawMTextBackground(view.background, p, frame, box_width > 0 ? box_width : *std::max_element(widths.begin(), widths.end()),
                      col, shift, shift - total, t.height);
  for (size_t k = 0; k < lines.size(); ++k) {
    // Each line is aligned by its own width.
    double x = col == 0 ? 0 : col == 1 ? -widths[k] / 2 : -widths[k];
    double base = baselines[k] + shift;
    for (const Piece& piece : lines[k]) {
      Props pp = p;
      int ci = piece.run->format.color_index;
      // A colour index of 1..255 in the format overrides the props; 7 takes the foreground colour
      // rather than a fixed one.
      if (ci >= 1 && ci <= 255) pp.color = ci == 7 ? fg_ : AciColor(ci);
      pp.dashes = nullptr;
      const MTextRun& r = *piece.run;
      TextLine part = piece.line;
      if (!r.stacked) {
        DrawTextLine(part, {x, base}, pp, frame);
      } else if (r.separator == '#') {
        part.text = DecodeSpecialCodes(r.upper + "/" + r.lower);
        DrawTextLine(part, {x, base}, pp, frame);
      } else {
        double h = part.height;
        part.height = h * small;
        part.text = DecodeSpecialCodes(r.upper);
        // The upper part is raised 0.55 heights and the lower part dropped 0.35, both indented by
        // 0.05.
        DrawTextLine(part, {x + h * 0.05, base + h * 0.55}, pp, frame);
        part.text = DecodeSpecialCodes(r.lower);
        DrawTextLine(part, {x + h * 0.05, base - h * 0.35}, pp, frame);
        // Only '/' draws a bar, at 0.45 heights, across the stack's width.
        if (r.separator == '/')
          Stroke({{x, base + h * 0.45}, {x + piece.width, base + h * 0.45}}, false, pp, frame);
      }
      x += piece.width;
    }
  }
}

}  // namespace vz::engine::render
