/*
 * Builds XML text in a single string, writing each part as the calls arrive. AppendEscaped makes
 * attribute values carriable, and FormatNumbers renders doubles. Calls must nest: Attribute may
 * follow only while the last start tag is still open, and Close ends the innermost element,
 * writing "/>" when nothing was opened inside it. For example, Open("a"), Attribute("x", "1"),
 * Open("b"), Close(), Close() give <a x="1"><b/></a>.
 */
#include "engine/dwf/package/detail/xml_write.h"

#include <cassert>
#include <charconv>
#include <cstdint>

namespace vz::engine::dwf::detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at `at` that XML may carry, or 0.
size_t XmlCharLength(std::string_view s, size_t at) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = b(at);
  // XML 1.0 allows no ASCII control characters other than tab, line feed and carriage return.
  if (lead < 0x80) return (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r') ? 1 : 0;
  size_t len;
  uint32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, cp = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is rejected rather than read past.
  if (s.size() - at < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((b(at + i) & 0xC0) != 0x80) return 0;
    // For example, C3 A9 gives len 2 and cp = 0x03 << 6 | 0x29 = 0xE9.
    cp = cp << 6 | (b(at + i) & 0x3F);
  }
  // Two-byte overlong forms are already excluded by the 0xC2 lower bound on the lead byte.
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  const bool not_xml = (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF;
  return overlong || not_xml ? 0 : len;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t len = XmlCharLength(text, at);
    // Only the byte at `at` is replaced and scanning resumes at the next byte, so each stray byte
    // becomes its own U+FFFD.
    if (len == 0) {
      out += kReplacement;
      ++at;
      continue;
    }
    switch (text[at]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out.append(text.substr(at, len));
    }
    at += len;
  }
}

std::string FormatNumbers(const double* values, size_t count) {
  std::string out;
  // 32 bytes hold the shortest round-trip text of any double.
  char buf[32];
  for (size_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    const auto r = std::to_chars(buf, buf + sizeof buf, values[i]);
    out.append(buf, r.ptr);
  }
  return out;
}

XmlWriter::XmlWriter() : out_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {}

void XmlWriter::Open(std::string_view name) {
  if (in_start_tag_) out_ += '>';
  out_ += '<';
  out_ += name;
  open_.emplace_back(name);
  in_start_tag_ = true;
}

void XmlWriter::Attribute(std::string_view name, std::string_view value) {
  assert(in_start_tag_);
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  AppendEscaped(out_, value);
  out_ += '"';
}

void XmlWriter::Attribute(std::string_view name, double value) {
  Attribute(name, FormatNumbers(&value, 1));
}

void XmlWriter::Close() {
  assert(!open_.empty());
  if (in_start_tag_) {
    out_ += "/>";
  } else {
    out_ += "</" + open_.back() + '>';
  }
  open_.pop_back();
  in_start_tag_ = false;
}

std::string XmlWriter::Finish() {
  assert(open_.empty());
  out_ += '\n';
  return std::move(out_);
}

}  // namespace vz::engine::dwf::detail
