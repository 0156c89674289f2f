// The engine's save-as codes and the file type and release each one writes.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/model/release.h"

namespace vz::engine::host {

enum class FileType { Dwg, Dxf };

struct SaveAsCode {
  int32_t code;
  FileType type;
  model::Release release;
};

// The engine's own code for DWG release 13 (the release table leaves it to the engine).
inline constexpr int32_t kDwgR13SaveCode = 4;

inline constexpr SaveAsCode kSaveAsCodes[] = {
    {36, FileType::Dwg, model::Release::R2007}, {24, FileType::Dwg, model::Release::R2004},
    {12, FileType::Dwg, model::Release::R2000}, {8, FileType::Dwg, model::Release::R14},
    {kDwgR13SaveCode, FileType::Dwg, model::Release::R13},
    {-3, FileType::Dwg, model::Release::R12},   {37, FileType::Dxf, model::Release::R2007},
    {25, FileType::Dxf, model::Release::R2004}, {13, FileType::Dxf, model::Release::R2000},
    {9, FileType::Dxf, model::Release::R14},    {1, FileType::Dxf, model::Release::R12},
    {-4, FileType::Dxf, model::Release::R10},   {-5, FileType::Dxf, model::Release::R9},
};

inline std::optional<SaveAsCode> FindSaveAsCode(int32_t code) {
  for (const auto& c : kSaveAsCodes)
    if (c.code == code) return c;
  return std::nullopt;
}

}  // namespace vz::engine::host
