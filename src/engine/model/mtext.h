// MTEXT content without its formatting codes, split into paragraphs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz::engine::model {

std::vector<std::string> MTextPlainLines(std::string_view content);

}  // namespace vz::engine::model
