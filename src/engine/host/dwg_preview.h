// The preview image a DWG file stores: the drawing's active layout plotted on white into a
// small 24-bit BMP.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/engine.h"
#include "engine/host/drawing_impl.h"

namespace vz::engine::host {

inline constexpr int kPreviewWidth = 256, kPreviewHeight = 192;

// The BMP file bytes; throws EngineError naming `what` when the drawing cannot be plotted.
// The fonts come from the settings' support paths.
std::vector<uint8_t> DwgPreviewBmp(const EngineSettings& settings,
                                   const std::shared_ptr<Database>& database,
                                   const std::string& what);

}  // namespace vz::engine::host
