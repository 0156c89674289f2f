/*
 * Explains why the paths of a command line gave no file of the chosen input format, and which
 * other input format would have found files. NoFilesReason first counts the paths that do not
 * exist. It then asks HoldsFiles once each for DWG, DXF and DWF whether the existing paths hold
 * such files, and turns the kInputFormats rows whose kinds match into the suggestion.
 */
#include "cli/no_files_reason.h"

#include <array>
#include <filesystem>
#include <string_view>

#include "settings/conversion_settings.h"
#include "selection/extension_mask.h"
#include "selection/file_adder.h"
#include "selection/hashes.h"

namespace vz::cli {

namespace {

// The input formats by their option values; the kinds of file each one takes.
struct InputFormat {
  std::string_view option;
  std::string_view files;
  bool dwg, dxf, dwf;
};
// Indexed by the input format number: 0 dwg, 1 dxf, 2 dwg+dxf, 3 dwf, the numbers NoFilesReason
// indexes with and HoldsFiles is asked about.
constexpr std::array<InputFormat, 4> kInputFormats = {{
    {"dwg", "DWG", true, false, false},
    {"dxf", "DXF", false, true, false},
    {"dwg+dxf", "DWG or DXF", true, true, false},
    {"dwf", "DWF", false, false, true},
}};

// Whether the paths hold a file of one input format, by the same adding rules as the run.
bool HoldsFiles(const std::vector<std::string>& paths, int32_t format) {
  selection::TIntegerHash found;
  const selection::TIntegerHash icons =
      selection::MakeExtensionIcons([](std::string_view) { return 0; });
  selection::FileAdder adder(found, icons, settings::InputFileMask(format));
  // Stops after the first path that yields a file, so later paths are not searched once the answer
  // is known.
  for (const auto& path : paths) {
    adder.AddPath(path);
    if (found.KeyCount() > 0) return true;
  }
  return false;
}

}  // namespace

std::string NoFilesReason(const std::vector<std::string>& paths, int32_t input_format) {
  // Outside 0 to 3 there is no kInputFormats row to index.
  if (paths.empty() || input_format < 0 || input_format > 3) return {};
  std::vector<std::string> existing;
  for (const auto& path : paths) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) existing.push_back(path);
  }
  std::string text = std::to_string(paths.size()) + (paths.size() == 1 ? " path" : " paths") +
                     " given";
  const size_t missing = paths.size() - existing.size();
  if (missing == paths.size()) {
    return text + (paths.size() == 1 ? "; it does not exist" : "; none of them exists");
  }
  if (missing > 0) {
    text += " (" + std::to_string(missing) + (missing == 1 ? " of them does not exist)"
                                                           : " of them do not exist)");
  }
  text += "; none is a " + std::string(kInputFormats[input_format].files) +
          " file or a folder holding one";

  // dwg+dxf is not asked about on its own: its row matches through its dwg and dxf flags.
  const bool dwg = HoldsFiles(existing, 0);
  const bool dxf = HoldsFiles(existing, 1);
  const bool dwf = HoldsFiles(existing, 3);
  std::string better;
  for (int32_t format = 0; format < 4; ++format) {
    const InputFormat& f = kInputFormats[format];
    // Example: input dwg (0) and only DXF files found gives dxf true. Row 1 matches by its dxf
    // flag, and row 2 (dwg+dxf) matches too, giving "dxf or dwg+dxf".
    if (format == input_format || !((f.dwg && dwg) || (f.dxf && dxf) || (f.dwf && dwf))) continue;
    better += better.empty() ? "" : " or ";
    better += f.option;
  }
  if (better.empty()) return text + ", nor a DWG, DXF or DWF file";
  return text + ": use --input-format " + better;
}

}  // namespace vz::cli
