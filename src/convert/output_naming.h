// Turning each selected source path into the path of its output file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paths/path_style.h"

namespace vz::convert {

using paths::PathStyle;

// ".dwg" or ".dxf" by the release row for the DWG and DXF targets, else the target's own.
std::string_view GetOutputExtension(int32_t target_format, int32_t dwg_dxf_version);

// Makes a folder path end in a separator; a lone drive letter becomes that drive's root.
std::string AddFolderSeparator(std::string_view path, const PathStyle& style);

// The common root narrowed by one more selected path: the longest run of whole leading
// folders that all selected folders share (empty when they share none).
std::string UpdateCommonRoot(std::string_view root, std::string_view path,
                             const PathStyle& style);

// Replaces the path's extension (or appends one when it has none).
std::string ReplaceExtension(std::string_view path, std::string_view extension,
                             const PathStyle& style);

// The output path of one file: flat in the output folder, or below it with the source's
// folders under the common root kept.
std::string MakeOutputPath(std::string_view source, std::string_view common_root,
                           std::string_view output_dir, std::string_view output_extension,
                           bool preserve_structure, const PathStyle& style);

// Why a row's output did not get its first name.
struct GaveWay {
  enum class Reason { kEarlierRow, kSource };
  Reason reason;
  size_t row;  // kEarlierRow: the 0-based row whose output has that name
  bool operator==(const GaveWay&) const = default;
};

// Whether writing at a path would replace a file the run reads.
using IsSourcePath = std::function<bool(const std::string& path)>;

// Two rows of one run must never write the same output, and no output may replace a source of
// the run. Given the output paths in row order, renames every path already taken by an earlier
// row or standing on a source ("a.pdf" -> "a (2).pdf", avoiding every other path of the run and
// every source) and returns, per row, why it gave way (nullopt when the name was free).
std::vector<std::optional<GaveWay>> MakeOutputPathsUnique(std::vector<std::string>& outputs,
                                                          const PathStyle& style,
                                                          const IsSourcePath& is_source = {});

}  // namespace vz::convert
