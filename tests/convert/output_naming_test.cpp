/*
 * Tests how each source path becomes an output path. AddFolderSeparator and GetOutputExtension
 * supply the pieces. NameAll seeds a common root from the first source's folder, lets
 * UpdateCommonRoot narrow it over every source, and only then calls MakeOutputPath, so every
 * output is made against the final root. MakeOutputPathsUnique then renames clashing outputs and
 * reports which row or source each renamed one gave way to. A PathStyle object carries the Windows
 * or POSIX rules into every call.
 */
#include "convert/output_naming.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vz::convert {
namespace {

// Shared style objects; each test chooses its rules by passing one of them.
const PathStyle& kWin = PathStyle::Windows();
const PathStyle& kPosix = PathStyle::Posix();

// Targets 0 and 1 choose by release: releases 0, 2 and 5 give .dwg and 6, 8 and 12 give .dxf.
// Targets 2 to 7 each map to one extension in these cases.
TEST(OutputExtension, ByTargetAndRelease) {
  struct Case {
    int target, release;
    std::string_view extension;
  };
  const Case cases[] = {
      {0, 2, ".dwg"}, {1, 2, ".dwg"}, {0, 6, ".dxf"}, {1, 6, ".dxf"}, {0, 5, ".dwg"},
      {1, 0, ".dwg"}, {0, 8, ".dxf"}, {0, 12, ".dxf"}, {2, 8, ".dwf"}, {3, 0, ".pdf"},
      {4, 0, ".jpg"}, {5, 0, ".bmp"}, {6, 0, ".png"}, {7, 0, ".tif"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetOutputExtension(c.target, c.release), c.extension)
        << "target " << c.target << " release " << c.release;
  }
}

TEST(AddFolderSeparator, WindowsAndPosixStyles) {
  struct Case {
    const PathStyle* style;
    std::string in, out;
  };
  const Case cases[] = {
      {&kWin, "D:\\out", "D:\\out\\"},  {&kWin, "D:\\out\\", "D:\\out\\"},
      {&kWin, "E", "E:\\"},             {&kWin, "e", "e:\\"},
      {&kWin, "E:", "E:"},              {&kWin, "", ""},
      {&kWin, "1", "1\\"},              {&kPosix, "/out", "/out/"},
      {&kPosix, "/out/", "/out/"},      {&kPosix, "E", "E/"},
      {&kPosix, "", ""},                {&kPosix, "out:", "out:/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddFolderSeparator(c.in, *c.style), c.out) << c.in;
    EXPECT_EQ(AddFolderSeparator(AddFolderSeparator(c.in, *c.style), *c.style), c.out)
        << "a second application changes nothing: " << c.in;
  }
}

// Runs the naming of one run: the root from the first path, narrowed by every path when the
// structure is kept, then one output per source.
std::vector<std::string> NameAll(const std::vector<std::string>& sources, bool preserve,
                                 const std::string& out_dir, const PathStyle& style,
                                 std::string* root_out = nullptr) {
  // sources must not be empty. In the flat cases the root keeps this first folder, but the
  // expected outputs hold only the file name under the output folder.
  std::string root(style.FolderPart(sources.front()));
  if (preserve) {
    // The first source is passed again, and its folder already equals the seed.
    for (const auto& s : sources) root = UpdateCommonRoot(root, s, style);
  }
  if (root_out) *root_out = root;
  std::vector<std::string> outputs;
  for (const auto& s : sources) {
    // The extension is fixed to .pdf, so the cases differ only in how folders and base names are
    // formed.
    outputs.push_back(MakeOutputPath(s, root, out_dir, ".pdf", preserve, style));
  }
  return outputs;
}

// One naming scenario; root is checked only when preserve is set, because flat runs keep the first
// folder, which the outputs do not use.
struct NamingCase {
  std::string name;
  std::vector<std::string> sources;
  bool preserve;
  std::string root;
  std::vector<std::string> outputs;
};

void CheckNaming(const NamingCase& c, const std::string& out_dir, const PathStyle& style) {
  std::string root;
  EXPECT_EQ(NameAll(c.sources, c.preserve, out_dir, style, &root), c.outputs) << c.name;
  if (c.preserve) {
    EXPECT_EQ(root, c.root) << c.name;
  }
}

// With preserve set, the part of each folder below the common root is repeated under the output
// folder. When no root is shared, as across drives or with a network share, the whole folder minus
// its drive mark is kept, so the server and share names appear as folders. Folders that differ
// only in case count as one, and the root keeps the first spelling while each output keeps its
// own. Flat runs may produce the same path twice; MakeOutputPathsUnique separates those.
TEST(MakeOutputPath, WindowsExamples) {
  const std::vector<NamingCase> cases = {
      {"flat", {"C:\\dwg\\plans\\a.dwg", "C:\\x\\b.dwg"}, false, "",
       {"D:\\out\\a.pdf", "D:\\out\\b.pdf"}},
      {"flat, same name twice", {"C:\\dwg\\a.dwg", "C:\\other\\a.dwg"}, false, "",
       {"D:\\out\\a.pdf", "D:\\out\\a.pdf"}},
      {"one folder below another", {"C:\\dwg\\plans\\a.dwg", "C:\\dwg\\plans\\old\\b.dwg"}, true,
       "C:\\dwg\\plans\\", {"D:\\out\\a.pdf", "D:\\out\\old\\b.pdf"}},
      {"siblings beginning alike", {"C:\\dwg\\b\\x.dwg", "C:\\dwg\\bc\\y.dwg"}, true, "C:\\dwg\\",
       {"D:\\out\\b\\x.pdf", "D:\\out\\bc\\y.pdf"}},
      {"across drives", {"C:\\a\\x.dwg", "D:\\b\\y.dwg"}, true, "",
       {"D:\\out\\a\\x.pdf", "D:\\out\\b\\y.pdf"}},
      {"network and drive", {"\\\\server\\share\\p\\x.dwg", "C:\\q\\y.dwg"}, true, "",
       {"D:\\out\\server\\share\\p\\x.pdf", "D:\\out\\q\\y.pdf"}},
      {"single file", {"C:\\dwg\\plans\\a.dwg"}, true, "C:\\dwg\\plans\\", {"D:\\out\\a.pdf"}},
      {"folders equal but for case", {"C:\\Plans\\a.dwg", "C:\\plans\\b.dwg"}, true,
       "C:\\Plans\\", {"D:\\out\\a.pdf", "D:\\out\\b.pdf"}},
      {"case differs inside a longer path", {"C:\\Plans\\a.dwg", "C:\\plans\\x\\b.dwg"}, true,
       "C:\\", {"D:\\out\\Plans\\a.pdf", "D:\\out\\plans\\x\\b.pdf"}},
      {"no extension", {"C:\\dwg\\plan"}, false, "", {"D:\\out\\plan.pdf"}},
      {"several dots", {"C:\\dwg\\site.rev.dwg"}, false, "", {"D:\\out\\site.rev.pdf"}},
      {"dot in a folder name only", {"C:\\v1.2\\plan"}, false, "", {"D:\\out\\plan.pdf"}},
  };
  // The output folder already ends with its separator, as AddFolderSeparator would leave it.
  for (const auto& c : cases) CheckNaming(c, "D:\\out\\", kWin);
}

// Under POSIX the root also ignores case, as the case-only pair shows. A relative and an absolute
// path share nothing, so each keeps its whole folder below the output folder.
TEST(MakeOutputPath, PosixTwins) {
  const std::vector<NamingCase> cases = {
      {"flat", {"/dwg/plans/a.dwg", "/x/b.dwg"}, false, "", {"/out/a.pdf", "/out/b.pdf"}},
      {"one folder below another", {"/dwg/plans/a.dwg", "/dwg/plans/old/b.dwg"}, true,
       "/dwg/plans/", {"/out/a.pdf", "/out/old/b.pdf"}},
      {"siblings beginning alike", {"/dwg/b/x.dwg", "/dwg/bc/y.dwg"}, true, "/dwg/",
       {"/out/b/x.pdf", "/out/bc/y.pdf"}},
      // Every absolute path shares "/", so different top folders keep their names below it.
      {"different top folders", {"/a/x.dwg", "/b/y.dwg"}, true, "/",
       {"/out/a/x.pdf", "/out/b/y.pdf"}},
      {"relative and absolute", {"rel/x.dwg", "/abs/y.dwg"}, true, "",
       {"/out/rel/x.pdf", "/out/abs/y.pdf"}},
      {"single file", {"/dwg/plans/a.dwg"}, true, "/dwg/plans/", {"/out/a.pdf"}},
      {"folders equal but for case", {"/Plans/a.dwg", "/plans/b.dwg"}, true, "/Plans/",
       {"/out/a.pdf", "/out/b.pdf"}},
      {"no extension", {"/dwg/plan"}, false, "", {"/out/plan.pdf"}},
      {"several dots", {"/dwg/site.rev.dwg"}, false, "", {"/out/site.rev.pdf"}},
      {"colon is no folder mark", {"/dwg/a:b.dwg"}, false, "", {"/out/a:b.pdf"}},
  };
  for (const auto& c : cases) CheckNaming(c, "/out/", kPosix);
}

TEST(UpdateCommonRoot, StepByStep) {
  struct Case {
    std::string root, path, expected;
  };
  const Case cases[] = {
      {"", "C:\\a\\x.dwg", ""},
      {"C:\\a\\", "c:\\A\\x.dwg", "C:\\a\\"},      // equal ignoring case: kept
      {"C:\\a\\b\\", "C:\\a\\x.dwg", "C:\\a\\"},   // shorter folder
      {"C:\\a\\", "C:\\a\\b\\x.dwg", "C:\\a\\"},   // deeper folder
      {"C:\\ab\\", "C:\\ac\\x.dwg", "C:\\"},       // differs inside a name
      {"C:\\a\\", "D:\\a\\x.dwg", ""},             // differs at the first character
      {"C:\\a\\", "x.dwg", ""},                    // no folder part at all
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateCommonRoot(c.root, c.path, kWin), c.expected) << c.root << " + " << c.path;
  }
}

// A later duplicate takes the lowest free " (n)" suffix, starting at 2, before the extension. The
// suffix must clash neither with earlier outputs nor with an output still to come. The returned
// entries are empty for rows left unchanged.
TEST(MakeOutputPathsUnique, RenamesLaterRowsOnly) {
  std::vector<std::string> outputs = {"/out/a.pdf", "/out/b.pdf", "/out/a.pdf", "/out/a (2).pdf",
                                      "/out/a.pdf"};
  const auto taken = MakeOutputPathsUnique(outputs, kPosix);
  // Row 3 is itself named "a (2).pdf", so row 2 must skip that name too.
  EXPECT_EQ(outputs, (std::vector<std::string>{"/out/a.pdf", "/out/b.pdf", "/out/a (3).pdf",
                                               "/out/a (2).pdf", "/out/a (4).pdf"}));
  ASSERT_EQ(taken.size(), 5u);
  EXPECT_FALSE(taken[0]);
  EXPECT_FALSE(taken[1]);
  // Both renamed rows point at row 0, the first holder of a.pdf, not at the row renamed before
  // them.
  const GaveWay to_row_0{GaveWay::Reason::kEarlierRow, 0};
  EXPECT_EQ(taken[2], to_row_0);
  EXPECT_FALSE(taken[3]);
  EXPECT_EQ(taken[4], to_row_0);
}

// Once is_source is given, a source's path outranks even the first row, so rows 0 and 1 both move.
// The suffix is added to the whole base name, so line (2).dxf becomes line (2) (2).dxf. Row 0
// skips (2), which is both a source and row 2's name, and takes (3).
TEST(MakeOutputPathsUnique, NoOutputTakesTheNameOfASource) {
  // DWG and DXF input converted to DXF into the input folder itself.
  const std::set<std::string> sources = {"/d/line.dwg", "/d/line.dxf", "/d/line (2).dxf"};
  const auto is_source = [&](const std::string& path) { return sources.count(path) > 0; };
  std::vector<std::string> outputs = {"/d/line.dxf", "/d/line.dxf", "/d/line (2).dxf",
                                      "/d/other.dxf"};
  const auto gave_way = MakeOutputPathsUnique(outputs, kPosix, is_source);
  EXPECT_EQ(outputs, (std::vector<std::string>{"/d/line (3).dxf", "/d/line (4).dxf",
                                               "/d/line (2) (2).dxf", "/d/other.dxf"}));
  const GaveWay source{GaveWay::Reason::kSource, 0};
  EXPECT_EQ(gave_way[0], source);
  EXPECT_EQ(gave_way[1], (GaveWay{GaveWay::Reason::kSource, 1}));
  EXPECT_EQ(gave_way[2], (GaveWay{GaveWay::Reason::kSource, 2}));
  EXPECT_FALSE(gave_way[3]);
}

// Names are compared without regard to case only under the Windows style. A unique name without an
// extension is left unchanged.
TEST(MakeOutputPathsUnique, LetterCaseFollowsTheFileSystem) {
  std::vector<std::string> posix = {"/out/A.pdf", "/out/a.pdf"};
  MakeOutputPathsUnique(posix, kPosix);
  EXPECT_EQ(posix[1], "/out/a.pdf") << "two names on a case-sensitive file system";

  std::vector<std::string> win = {"D:\\out\\A.pdf", "D:\\out\\a.pdf", "D:\\out\\plan"};
  MakeOutputPathsUnique(win, kWin);
  EXPECT_EQ(win[1], "D:\\out\\a (2).pdf");
  EXPECT_EQ(win[2], "D:\\out\\plan");
}

}  // namespace
}  // namespace vz::convert
