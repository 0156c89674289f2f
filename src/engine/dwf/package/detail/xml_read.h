// Reading the package's XML (tinyxml2) by local names: writers differ in the namespace
// prefixes they put on elements and attributes ("dwf:Resource", "dwf:href" or "href").
#pragma once

#include <tinyxml2.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz::engine::dwf::detail {

// The name without its namespace prefix.
std::string_view LocalName(const char* name);

// Child elements of `parent` with that local name, in document order.
std::vector<const tinyxml2::XMLElement*> Children(const tinyxml2::XMLElement* parent,
                                                  std::string_view local_name);
const tinyxml2::XMLElement* FirstChild(const tinyxml2::XMLElement* parent,
                                       std::string_view local_name);

// The attribute's value, matched by local name.
std::optional<std::string_view> Attribute(const tinyxml2::XMLElement* e,
                                          std::string_view local_name);

// Whitespace-separated finite numbers; nullopt if any is not one.
std::optional<std::vector<double>> ParseNumbers(std::string_view text);

}  // namespace vz::engine::dwf::detail
