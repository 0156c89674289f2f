// Proxy graphics data read into paths and text lines. Anything escaping, or any sanitizer
// report, is a finding.
#include <cstdint>
#include <span>

#include "engine/model/proxy_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)vz::engine::model::ParseProxyGraphics(std::span(data, size));
  return 0;
}
