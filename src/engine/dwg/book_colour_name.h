// A colour from a colour book by name. Files keep the colour's name and its book's name
// apart (in a CMC colour, after its name flags: 1 the colour name, 2 the book name); DXF
// gives both in one text (430), the book first: "RAL CLASSIC$RAL 1006".
#pragma once

#include <string>
#include <string_view>

namespace vz::engine::dwg {

struct BookColourName {
  std::string name;  // "RAL 1006"
  std::string book;  // "RAL CLASSIC"
  bool empty() const { return name.empty() && book.empty(); }
  // The CMC name flags for these names.
  int flags() const { return (name.empty() ? 0 : 1) | (book.empty() ? 0 : 2); }
};

// The DXF text; a name without a book is given alone.
inline std::string JoinBookColour(const BookColourName& c) {
  return c.book.empty() ? c.name : c.book + "$" + c.name;
}

// The book ends at the first '$'; a text without one is a colour name only.
inline BookColourName SplitBookColour(std::string_view dxf) {
  const size_t at = dxf.find('$');
  if (at == std::string_view::npos) return {std::string(dxf), {}};
  return {std::string(dxf.substr(at + 1)), std::string(dxf.substr(0, at))};
}

}  // namespace vz::engine::dwg
