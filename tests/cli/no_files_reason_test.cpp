/*
 * Checks the sentence NoFilesReason builds when a run finds nothing to convert. It counts the
 * paths given, says which kind of file none of them is, and names the input formats that would
 * accept what the paths do hold. Missing paths are counted on their own, and an empty list gives
 * an empty sentence.
 */
#include "cli/no_files_reason.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vz::cli {
namespace {

TEST(NoFilesReason, SaysWhatThePathsHoldAndWhichInputFormatTakesIt) {
  test::TempDir dir;
  const std::string dxf_file = dir.WriteFile("plans/a.dxf");
  dir.WriteFile("plans/deep/b.DXF");
  const std::string dwg_file = dir.WriteFile("old/c.dwg");
  const std::string dwf_file = dir.WriteFile("sheets/d.dwf");
  const std::string text_file = dir.WriteFile("notes/readme.txt");
  const std::string missing = dir / "gone.dwg";
  struct Case {
    std::vector<std::string> paths;
    // As the expected sentences show, 0 asks for DWG, 1 for DXF, 2 for DWG or DXF, and 3 for DWF.
    int32_t input_format;
    std::string reason;
  };
  // The suggested formats follow what the paths hold: "sheets" (a DWF) plus "old" (a DWG) under
  // DXF input suggests dwg, dwg+dxf and dwf. The text file adds no suggestion.
  const Case cases[] = {
      {{dir / "plans", dxf_file, text_file}, 0,
       "3 paths given; none is a DWG file or a folder holding one: use --input-format dxf or "
       "dwg+dxf"},
      {{dir / "old"}, 1,
       "1 path given; none is a DXF file or a folder holding one: use --input-format dwg or "
       "dwg+dxf"},
      {{dir / "sheets", dir / "old"}, 1,
       "2 paths given; none is a DXF file or a folder holding one: use --input-format dwg or "
       "dwg+dxf or dwf"},
      {{dwf_file}, 2,
       "1 path given; none is a DWG or DXF file or a folder holding one: use --input-format dwf"},
      {{dwg_file, dxf_file}, 3,
       "2 paths given; none is a DWF file or a folder holding one: use --input-format dwg or "
       "dxf or dwg+dxf"},
      {{dir / "notes", missing}, 0,
       "2 paths given (1 of them does not exist); none is a DWG file or a folder holding one, nor "
       "a DWG, DXF or DWF file"},
      {{missing}, 0, "1 path given; it does not exist"},
      {{missing, dir / "gone"}, 0, "2 paths given; none of them exists"},
      {{}, 0, ""},
  };
  // The failure message names the first path, or "(none)" for the empty case, to show which case
  // broke.
  for (const auto& c : cases) {
    EXPECT_EQ(NoFilesReason(c.paths, c.input_format), c.reason)
        << (c.paths.empty() ? "(none)" : c.paths[0]);
  }
}

}  // namespace
}  // namespace vz::cli
