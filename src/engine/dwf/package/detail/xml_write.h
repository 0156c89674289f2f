// A small XML writer for the manifest and the descriptors. Attribute values keep every
// character a text may hold and XML can carry: tabs, line breaks and carriage returns go out as
// character references (a parser would turn them into blanks otherwise), leading and trailing
// blanks stay. Characters XML 1.0 cannot carry (other control characters, broken UTF-8) become
// U+FFFD.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz::engine::dwf::detail {

class XmlWriter {
 public:
  XmlWriter();  // starts with the XML declaration

  void Open(std::string_view name);
  void Attribute(std::string_view name, std::string_view value);
  void Attribute(std::string_view name, double value);  // shortest text that reads back exact
  void Close();

  // The document; every element must be closed.
  std::string Finish();

 private:
  std::string out_;
  std::vector<std::string> open_;
  bool in_start_tag_ = false;
};

// Attribute value escaping, as above.
void AppendEscaped(std::string& out, std::string_view text);

// Numbers separated by blanks, each the shortest text that reads back exact.
std::string FormatNumbers(const double* values, size_t count);

}  // namespace vz::engine::dwf::detail
