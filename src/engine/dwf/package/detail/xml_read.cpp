/*
 * Looks up XML elements and attributes by local name, ignoring any namespace prefix, and parses
 * lists of numbers separated by blanks. Children and FirstChild scan only the direct child
 * elements of a parent, and both return nothing for a null parent. Attribute returns a view into
 * the parsed document's own storage, so the view is valid only while that document lives.
 */
#include "engine/dwf/package/detail/xml_read.h"

#include <charconv>
#include <cmath>

namespace vz::engine::dwf::detail {

std::string_view LocalName(const char* name) {
  // A null name reads as empty, and only the text after the first colon is kept: "dwf:href" gives
  // "href" and "a:b:c" gives "b:c".
  const std::string_view n(name ? name : "");
  const size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::vector<const tinyxml2::XMLElement*> Children(const tinyxml2::XMLElement* parent,
                                                  std::string_view local_name) {
  std::vector<const tinyxml2::XMLElement*> out;
  if (!parent) return out;
  for (auto* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (LocalName(e->Name()) == local_name) out.push_back(e);
  }
  return out;
}

const tinyxml2::XMLElement* FirstChild(const tinyxml2::XMLElement* parent,
                                       std::string_view local_name) {
  if (!parent) return nullptr;
  for (auto* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (LocalName(e->Name()) == local_name) return e;
  }
  return nullptr;
}

std::optional<std::string_view> Attribute(const tinyxml2::XMLElement* e,
                                          std::string_view local_name) {
  for (auto* a = e->FirstAttribute(); a; a = a->Next()) {
    if (LocalName(a->Name()) == local_name) return std::string_view(a->Value());
  }
  return std::nullopt;
}

std::optional<std::vector<double>> ParseNumbers(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  std::vector<double> out;
  size_t at = text.find_first_not_of(kSpace);
  while (at != std::string_view::npos) {
    size_t stop = text.find_first_of(kSpace, at);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view word = text.substr(at, stop - at);
    // std::from_chars refuses a leading '+', so one is dropped: "+2.5" becomes "2.5", while "+-1"
    // keeps both signs and fails.
    if (word.size() > 1 && word[0] == '+' && word[1] != '-') word.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // The whole word must be consumed, so "1,5" fails. "inf" and "nan" parse but are refused as
    // not finite. Blank or empty text yields an empty list, not nullopt.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) {
      return std::nullopt;
    }
    out.push_back(v);
    at = text.find_first_not_of(kSpace, stop);
  }
  return out;
}

}  // namespace vz::engine::dwf::detail
