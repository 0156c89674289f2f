// The error every reader and encoder of this folder throws.
#pragma once

#include <stdexcept>

namespace vz::image {

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vz::image
