/*
 * Checks ParseCommandLine: how option values map to settings indexes, letter case and short
 * spellings, one option per settings field, and the exact text of each usage error. It also covers
 * the size and budget limits, the -- separator, list files, and how a --settings file and options
 * combine. UsageMessage turns a rejected command line into its error text and an accepted one into
 * "(accepted)".
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace vz::cli {
namespace {

CliOptions Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

// Only UsageError is caught, so any other exception fails the test.
std::string UsageMessage(std::vector<std::string> args) {
  try {
    Parse(std::move(args));
  } catch (const UsageError& error) {
    return error.what();
  }
  return "(accepted)";
}

// Target names map to indexes (dwg 0, dxf 1, pdf 3, tiff 7). --release picks the version and,
// without --target, also the target of its family: dxf9 gives target 1 and dwg13 target 0. With no
// --release, dwg keeps version 2 while dxf gets 8. The order of --target and --release does not
// matter, and --target=dxf equals the two-word form.
TEST(CliOptions, TargetAndReleaseRows) {
  struct Case {
    std::vector<std::string> args;
    int target;
    int release;
  };
  const Case cases[] = {
      {{}, 0, 2},
      {{"--target", "dwg"}, 0, 2},
      {{"--target", "dxf"}, 1, 8},
      {{"--target=dxf"}, 1, 8},
      {{"--release", "dxf9"}, 1, 12},
      {{"--release", "dwg13"}, 0, 4},
      {{"--target", "dxf", "--release", "dxf12"}, 1, 10},
      {{"--release", "dwg2007", "--target", "dwg"}, 0, 0},
      {{"--target", "pdf"}, 3, 2},
      {{"--target", "tiff"}, 7, 2},
  };
  for (const auto& c : cases) {
    const auto options = Parse(c.args);
    // Labels a failure by its first argument, or "(none)" for the empty command line.
    const std::string where = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(options.settings.TargetFormat, c.target) << where;
    EXPECT_EQ(options.settings.DwgDxfVersion, c.release) << where;
  }
}

// Values match in any letter case and accept short spellings: jpg gives target 4, tif 7 and Png 6.
// DXF, DWG+DXF and Dwf give inputs 1, 2 and 3. DXF12 gives target 1 with version 10. A paper name
// in lower case finds row 66, and NONE gives -1.
TEST(CliOptions, ValuesIgnoreLetterCaseAndTakeShortSpellings) {
  struct Case {
    std::vector<std::string> args;
    int input;
    int target;
    int release;
    int pdf_paper;
  };
  const Case cases[] = {
      {{"--target", "jpg"}, 0, 4, 2, 0},
      {{"--target", "JPG"}, 0, 4, 2, 0},
      {{"--target=tif"}, 0, 7, 2, 0},
      {{"--target", "Png"}, 0, 6, 2, 0},
      {{"--input-format", "DXF"}, 1, 0, 2, 0},
      {{"--input-format", "DWG+DXF", "--target", "PDF"}, 2, 3, 2, 0},
      {{"--input-format", "Dwf"}, 3, 0, 2, 0},
      {{"--release", "DXF12"}, 0, 1, 10, 0},
      {{"--pdf-paper", "NONE"}, 0, 0, 2, -1},
      {{"--pdf-paper", "iso_a4_(210.00_x_297.00_mm)"}, 0, 0, 2, 66},
  };
  for (const auto& c : cases) {
    const auto o = Parse(c.args);
    const std::string where = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(o.settings.InputFormat, c.input) << where;
    EXPECT_EQ(o.settings.TargetFormat, c.target) << where;
    EXPECT_EQ(o.settings.DwgDxfVersion, c.release) << where;
    EXPECT_EQ(o.settings.PdfPaperSize, c.pdf_paper) << where;
  }
  // Mixed-case values for other options parse too, and ASCII as the DWF format gives 2.
  EXPECT_EQ(Parse({"--background", "BLACK", "--layout", "Paper", "--dwf-format", "ASCII"})
                .settings.DwfFormat,
            2);
  // -h sets the help flag instead of failing, while an unknown short option is a usage error that
  // quotes it.
  EXPECT_TRUE(Parse({"-h"}).help);
  EXPECT_EQ(UsageMessage({"-x"}), "unknown option '-x'");
}

// Gives one option for every settings field. Support paths gain a trailing slash unless they
// already have one. --dwf-paper takes a paper name (row 66) and --pdf-paper a row number (95).
// --bpp 8 becomes index 1 of 4, 8, 16, 24, 32. Width and height stay text, and arguments no option
// takes become paths in order.
TEST(CliOptions, EveryFieldHasAnOption) {
  const auto o = Parse({"--input-format", "dwg+dxf", "--output", "/out", "--preserve-structure",
                        "--no-preserve-date", "--support-path", "/fonts", "--support-path",
                        "/shx/", "--background", "black", "--layout", "paper",
                        "--layout-number", "3", "--dwf-version", "4.2", "--dwf-format", "ascii",
                        "--dwf-paper", "ISO_A4_(210.00_x_297.00_MM)", "--pdf-paper", "95",
                        "--bpp", "8", "--width", "1024", "--height", "768", "--jobs", "4",
                        "a.dwg", "folder"});
  const auto& s = o.settings;
  EXPECT_EQ(s.InputFormat, 2);
  EXPECT_EQ(s.OutputDirectory, "/out");
  EXPECT_TRUE(s.PreserveDirectoryStructure);
  EXPECT_FALSE(s.PreserveFileDate);
  EXPECT_EQ(s.SupportPaths, (std::vector<std::string>{"/fonts/", "/shx/"}));
  EXPECT_EQ(s.BackgroundColor, 1);
  EXPECT_EQ(s.SourceLayout, 2);
  EXPECT_EQ(s.LayoutNumber, 3);
  EXPECT_EQ(s.DwfVersion, 0);
  EXPECT_EQ(s.DwfFormat, 2);
  EXPECT_EQ(s.DwfPaperSize, 66);
  EXPECT_EQ(s.PdfPaperSize, 95);
  EXPECT_EQ(s.BitsPerPixel, 1);
  EXPECT_EQ(s.ImageWidth, "1024");
  EXPECT_EQ(s.ImageHeight, "768");
  EXPECT_EQ(o.jobs, 4);
  EXPECT_EQ(o.paths, (std::vector<std::string>{"a.dwg", "folder"}));
}

// Each bad command line must fail with exactly this text, which quotes the value as typed (GIF and
// DXF11 keep their case). A release of the other family is rejected for dwg or dxf, and any
// release for other targets. The accepted ranges are layout number 1 to 100, jobs 1 to 256, paper
// rows 0 to 95, input size 1 byte to 1T, and plot budget 1 to 10^12 with no suffixes.
TEST(CliOptions, UsageErrorsNameWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--target", "dwg", "--release", "dxf2000"}, "--release dxf2000 is not a release of --target dwg"},
      {{"--target", "dxf", "--release", "dwg14"}, "--release dwg14 is not a release of --target dxf"},
      {{"--target", "pdf", "--release", "dxf14"}, "--release applies to the dwg and dxf targets only"},
      {{"--release", "dxf11"}, "--release: 'dxf11' is not one of dwg2007, dwg2004, dwg2000, dwg14, dwg13, dwg12, dxf2007, dxf2004, dxf2000, dxf14, dxf12, dxf10, dxf9"},
      {{"--target", "gif"}, "--target: 'gif' is not one of dwg, dxf, dwf, pdf, jpeg, bmp, png, tiff"},
      {{"--target", "GIF"}, "--target: 'GIF' is not one of dwg, dxf, dwf, pdf, jpeg, bmp, png, tiff"},
      {{"--release", "DXF11"}, "--release: 'DXF11' is not one of dwg2007, dwg2004, dwg2000, dwg14, dwg13, dwg12, dxf2007, dxf2004, dxf2000, dxf14, dxf12, dxf10, dxf9"},
      {{"--output"}, "--output needs a value"},
      {{"--layout-number", "0"}, "--layout-number: '0' is not a whole number from 1 to 100"},
      {{"--layout-number", "101"}, "--layout-number: '101' is not a whole number from 1 to 100"},
      {{"--jobs", "x"}, "--jobs: 'x' is not a whole number from 1 to 256"},
      {{"--pdf-paper", "96"}, "--pdf-paper: '96' is neither a paper row (0 to 95) nor a paper name (see --help)"},
      {{"--bpp", "12"}, "--bpp: '12' is not one of 4, 8, 16, 24, 32"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--settings", "/nonexistent/Vuzuzavarid.ini"}, "--settings: cannot read '/nonexistent/Vuzuzavarid.ini'"},
      {{"--list", "/nonexistent/list.txt"}, "--list: cannot read '/nonexistent/list.txt'"},
      {{"--max-input-size", "0"}, "--max-input-size: '0' is not a size from 1 byte to 1T (a number, or with K, M, G or T)"},
      {{"--max-input-size", "2X"}, "--max-input-size: '2X' is not a size from 1 byte to 1T (a number, or with K, M, G or T)"},
      {{"--max-input-size", "2048G"}, "--max-input-size: '2048G' is not a size from 1 byte to 1T (a number, or with K, M, G or T)"},
      {{"--plot-budget", "10K"}, "--plot-budget: '10K' is not a whole number from 1 to 1000000000000"},
      {{"--plot-budget", "-5"}, "--plot-budget: '-5' is not a whole number from 1 to 1000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(UsageMessage(c.args), c.message) << c.args[0];
}

// The defaults are a 4 << 30 byte input limit and a 50,000,000 plot budget. Size suffixes are
// binary multiples in either case and may carry iB: 3MiB is 3 << 20 = 3,145,728 bytes and 1t is 1
// << 40.
TEST(CliOptions, Limits) {
  const struct {
    std::vector<std::string> args;
    uint64_t max_input_bytes;
    uint64_t plot_budget;
  } cases[] = {
      {{}, uint64_t{4} << 30, 50'000'000},
      {{"--max-input-size", "700"}, 700, 50'000'000},
      {{"--max-input-size", "8G"}, uint64_t{8} << 30, 50'000'000},
      {{"--max-input-size=3MiB"}, uint64_t{3} << 20, 50'000'000},
      {{"--max-input-size", "1t"}, uint64_t{1} << 40, 50'000'000},
      {{"--plot-budget", "1000"}, uint64_t{4} << 30, 1000},
  };
  for (const auto& c : cases) {
    const auto o = Parse(c.args);
    EXPECT_EQ(o.limits.max_input_bytes, c.max_input_bytes) << testing::PrintToString(c.args);
    EXPECT_EQ(o.limits.plot_budget, c.plot_budget) << testing::PrintToString(c.args);
  }
}

// After --, every argument is a path, even one that looks like an option or a lone -. The paper
// name none gives -1.
TEST(CliOptions, PaperNoneAndDashDash) {
  const auto o = Parse({"--dwf-paper", "none", "--", "--target", "-"});
  EXPECT_EQ(o.settings.DwfPaperSize, -1);
  EXPECT_EQ(o.paths, (std::vector<std::string>{"--target", "-"}));
}

// The list file's lines are inserted where --list stands, between the paths before and after it.
// CRLF and LF endings both work, and the empty line adds nothing.
TEST(CliOptions, ListFileAddsPathsInOrder) {
  test::TempDir dir;
  const std::string list = dir.WriteFile("list.txt", "/a/x.dwg\r\n\n/b/folder\n");
  const auto o = Parse({"first.dwg", "--list", list, "last.dwg"});
  EXPECT_EQ(o.paths, (std::vector<std::string>{"first.dwg", "/a/x.dwg", "/b/folder", "last.dwg"}));
}

// The --settings file fills the fields the command line leaves alone, and an option wins even when
// it stands before --settings. Here --output replaces JamPathEdit1_Path, while target, input, file
// date and font paths come from the file.
TEST(CliOptions, OptionsOverrideTheSettingsFileWhereverThey_Stand) {
  test::TempDir dir;
  const std::string ini = dir.WriteFile(
      "Vuzuzavarid.ini",
      "[Form2]\r\nJamPathEdit1_Path=/from/file\r\nrxformat_ItemIndex=3\r\nrxin_ItemIndex=1\r\n"
      "cbxFD_Checked=FALSE\r\n\r\n[Form2\\lstFontPath_Items]\r\nItem0=/fonts/\r\nCount=1\r\n\r\n");
  const auto o = Parse({"--output", "/from/option", "--settings", ini});
  EXPECT_EQ(o.settings.OutputDirectory, "/from/option");
  EXPECT_EQ(o.settings.TargetFormat, 3);
  EXPECT_EQ(o.settings.InputFormat, 1);
  EXPECT_FALSE(o.settings.PreserveFileDate);
  EXPECT_EQ(o.settings.SupportPaths, (std::vector<std::string>{"/fonts/"}));

  // --support-path replaces the file's whole list rather than adding to it, and still gains the
  // trailing slash.
  const auto replaced = Parse({"--settings", ini, "--support-path", "/other"});
  EXPECT_EQ(replaced.settings.SupportPaths, (std::vector<std::string>{"/other/"}))
      << "support paths given on the command line replace the file's list";
}

}  // namespace
}  // namespace vz::cli
