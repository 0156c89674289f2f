/*
 * Reads and rewrites the multi-line form of ATTRIB and ATTDEF records. FindParts locates where the
 * multi-line fields and the embedded MTEXT fields begin. EmbeddedMText builds a separate MTEXT
 * from the embedded fields plus the attribute's common fields, style and extrusion.
 * ToSingleLineAttribute flattens that text into group 1 and deletes the multi-line fields.
 */
#include "engine/model/multiline_attribute.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/model/kinds.h"
#include "engine/model/mtext.h"

namespace vz::engine::model {

namespace {

// Where the multi-line fields begin (the 71 after the attribute's marker) and where the
// embedded MTEXT begins (its 101); npos for each when missing.
struct Parts {
  size_t form = std::string_view::npos, embedded = std::string_view::npos;
};

Parts FindParts(const Object& a) {
  Parts p;
  if (a.type != "ATTRIB" && a.type != "ATTDEF") return p;
  const size_t end = a.XDataBegin();
  bool in_attribute = false;
  for (size_t i = 0; i < end; ++i) {
    const Tag& t = a.tags[i];
    // Only a 71 under the attribute's own marker marks the form, so a 71 in another subclass is
    // passed over.
    if (t.code == 100)
      in_attribute = t.text == "AcDbAttribute" || t.text == "AcDbAttributeDefinition";
    if (t.code == 101) {
      p.embedded = i;
      // Without such a 71, the form is taken to start at the 101 itself.
      if (p.form == std::string_view::npos) p.form = i;
      return p;
    }
    if (in_attribute && t.code == 71 && p.form == std::string_view::npos) p.form = i;
  }
  // A 71 without a following 101 is not the multi-line form, so both positions come back npos.
  return {};
}

// The MTEXT's text: its 3 pieces, then its 1.
std::string EmbeddedText(const Object& a, size_t from) {
  std::string head, tail;
  for (size_t i = from; i < a.XDataBegin(); ++i) {
    // For example, 3 "ab", 3 "cd" and 1 "ef" give "abcdef"; of several 1 tags the last counts.
    if (a.tags[i].code == 3) head += a.tags[i].text;
    if (a.tags[i].code == 1) tail = a.tags[i].text;
  }
  return head + tail;
}

}  // namespace

bool IsMultiLineAttribute(const Object& a) {
  return FindParts(a).embedded != std::string_view::npos;
}

Object EmbeddedMText(const Object& a) {
  Object m;
  m.type = "MTEXT";
  m.handle = a.handle;
  m.owner = a.owner;
  const Parts p = FindParts(a);
  if (p.embedded == std::string_view::npos) return m;
  // The entity's own fields (layer, colour, ...), which come before its subclass fields.
  int markers = 0;
  for (size_t i = 0; i < p.form; ++i) {
    const Tag& t = a.tags[i];
    // Copying stops at the second subclass marker or at the form, and only tags that
    // IsCommonEntityCode accepts are copied.
    if (t.code == 100 && ++markers == 2) break;
    if (t.code != 100 && IsCommonEntityCode(t.code)) m.tags.push_back(t);
  }
  m.tags.push_back(Tag::Text(100, "AcDbMText"));
  const size_t end = a.XDataBegin();
  for (size_t k = p.embedded + 1; k < end; ++k) m.tags.push_back(a.tags[k]);
  // The text style and extrusion are the attribute's.
  if (const Tag* style = a.FindIn(7, "AcDbText")) m.tags.push_back(*style);
  if (!m.FindIn(210, "AcDbMText"))
    if (const Tag* x = a.FindIn(210, "AcDbText")) {
      m.tags.push_back(Tag::Real(210, x->AsReal()));
      m.tags.push_back(Tag::Real(220, a.Real(220)));
      m.tags.push_back(Tag::Real(230, a.Real(230, 1.0)));
    }
  return m;
}

bool ToSingleLineAttribute(Object& a) {
  const Parts p = FindParts(a);
  if (p.embedded == std::string_view::npos) return false;
  const std::string raw = EmbeddedText(a, p.embedded + 1);
  const std::vector<std::string> lines = MTextPlainLines(raw);
  std::string text;
  for (const std::string& l : lines) {
    if (l.empty()) continue;
    if (!text.empty()) text += ' ';
    text += l;
  }
  // Removes everything from the form through the embedded MTEXT up to the extended data, so the
  // attribute keeps only its single-line fields.
  a.tags.erase(a.tags.begin() + static_cast<std::ptrdiff_t>(p.form),
               a.tags.begin() + static_cast<std::ptrdiff_t>(a.XDataBegin()));
  // The value is group 1 of AcDbText (it follows the height there).
  bool placed = false;
  for (size_t i = 0; i < a.tags.size() && !placed; ++i) {
    if (a.tags[i].code == 100 && a.tags[i].text != "AcDbText" && a.tags[i].text != "AcDbEntity")
      break;
    if (a.tags[i].code == 1) {
      a.tags[i].text = text;
      placed = true;
    }
  }
  // With no group 1 found, the value goes right after the first 40, or at the front when there is
  // no 40.
  if (!placed) {
    size_t at = 0;
    for (size_t i = 0; i < a.tags.size(); ++i)
      if (a.tags[i].code == 40) {
        at = i + 1;
        break;
      }
    a.tags.insert(a.tags.begin() + static_cast<std::ptrdiff_t>(at), Tag::Text(1, text));
  }
  // For example, raw "A\PB" splits into "A" and "B", is stored as "A B" and reports a loss, while
  // plain "AB" reports none.
  return lines.size() > 1 || text != raw;
}

}  // namespace vz::engine::model
