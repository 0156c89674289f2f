// The bytes W2D compression preloads its history with (and offers zlib as a dictionary).
#pragma once

#include <string_view>

namespace vz::engine::dwf {

std::string_view W2dPreload();

}  // namespace vz::engine::dwf
