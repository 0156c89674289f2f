// Error of the DXF reader or writer; the message names the file, the place and what was
// expected.
#pragma once

#include <stdexcept>
#include <string>

namespace vz::engine::dxf {

class DxfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vz::engine::dxf
