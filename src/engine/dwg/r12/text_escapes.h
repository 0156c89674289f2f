// Text of R11/R12 files: bytes in the drawing's code page, with characters outside it kept as
// \U+XXXX escapes (as the writer keeps them, and DXF files of these releases do).
#pragma once

#include <string>
#include <string_view>

namespace vz::engine::dwg::r12 {

// Code page bytes -> UTF-8 with every \U+XXXX escape replaced by its character.
std::string DecodeR12Text(std::string_view bytes, int code_page);

}  // namespace vz::engine::dwg::r12
