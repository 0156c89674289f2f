/*
 * Checks FileAdder, which turns dropped paths into keys of a selected-files TIntegerHash. A path
 * can be added as a drawing file, or searched as a folder for matching files at any depth. The
 * fixture shares one selection, an icon table whose callback answers 7 for every extension, and a
 * temporary folder. Keys walks the selection with Restart, Next and CurrentKey. The tests cover
 * the file-or-folder decision, recursive search with duplicates, hidden folders, links and pipes,
 * letter case, the number stored per key and the skipped output folder.
 */
#include "selection/file_adder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "selection/extension_mask.h"
#include "support/temp_dir.h"

namespace vz::selection {
namespace {

using ::testing::UnorderedElementsAreArray;

class FileAdderTest : public ::testing::Test {
 protected:
  // Restart has to come before Next, or the table's iteration throws.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    selected_.Restart();
    while (selected_.Next()) keys.push_back(selected_.CurrentKey());
    return keys;
  }
  // Every adder built here writes into the fixture's selected_, so Keys sees what all of them
  // added.
  FileAdder Adder(std::string_view mask) { return FileAdder(selected_, icons_, mask); }

  test::TempDir dir_;
  TIntegerHash selected_;
  TIntegerHash icons_ = MakeExtensionIcons([](std::string_view) { return 7; });
};

TEST_F(FileAdderTest, DroppedPathsAreFilesOrFoldersByTheirExtension) {
  struct Case {
    std::string mask;
    std::string dropped;  // relative to the test folder
    bool added;
  };
  // A path judged to be a file is added without checking that it exists. The rejected names exist
  // neither as files nor as folders, so they add nothing.
  const Case cases[] = {
      {"*.DWG;*.DXF", "a.dwg", true},
      {"*.DWG;*.DXF", "b.Dxf", true},
      {"*.DWG;*.DXF", "missing.dwg", true},  // a dropped file is taken by its name alone
      {"*.DWG", "c.dxf", false},
      {"*.DWF", "d.dwf", true},
      {"*.DWG", "x.dw", false},      // shorter extension: searched as a folder, finds nothing
      {"*.DWG", "report.txt", false},
      {"*.DWG", "e.dwgx", false},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh selection, so KeyCount shows only that case's addition.
    TIntegerHash selected;
    FileAdder adder(selected, icons_, c.mask);
    const std::string path = dir_ / c.dropped;
    adder.AddPath(path);
    EXPECT_EQ(selected.HasKey(path), c.added) << c.mask << " " << c.dropped;
    EXPECT_EQ(selected.KeyCount(), c.added ? 1 : 0) << c.mask << " " << c.dropped;
  }
}

TEST_F(FileAdderTest, FolderSearchFindsMatchingFilesAtAnyDepthOnce) {
  const std::string a = dir_.WriteFile("in/a.dwg");
  const std::string b = dir_.WriteFile("in/sub/deeper/b.DWG");
  const std::string c = dir_.WriteFile("in/sub/c.dxf");
  dir_.WriteFile("in/readme.txt");
  dir_.WriteFile("in/.hidden/h.dwg");
  dir_.WriteFile("in/x.dw");
  dir_.WriteFile("in/odd.dwg;");  // passes the substring mask test but is no drawing
  std::filesystem::create_directory_symlink(dir_ / "in/sub", dir_ / "in/link-to-sub");
  // The pipe has a drawing extension but is not a regular file, and it is expected to be left out.
  ASSERT_EQ(::mkfifo((dir_ / "in/pipe.dwg").c_str(), 0600), 0);

  // Only a, b and c are expected. The hidden folder, the pipe, the odd name and the copies reached
  // through the symlink add nothing. Adding the folder twice and one of its files again still
  // leaves three keys.
  auto adder = Adder("*.DWG;*.DXF");
  adder.AddPath(dir_ / "in");
  adder.AddPath(dir_ / "in/");  // the same folder again
  adder.AddPath(a);             // and a file inside it
  EXPECT_THAT(Keys(), UnorderedElementsAreArray({a, b, c}));
}

TEST_F(FileAdderTest, FolderWithADrawingExtensionIsAFileWhenDropped) {
  const std::string folder = dir_ / "plans.dwg";
  dir_.WriteFile("plans.dwg/inside.dwg");
  // Dropped directly, a folder named like a drawing becomes one key itself, and its contents are
  // not searched.
  Adder("*.DWG").AddPath(folder);
  EXPECT_THAT(Keys(), UnorderedElementsAreArray({folder}));
}

TEST_F(FileAdderTest, LetterCaseMakesTwoKeys) {
  // Both files are expected to exist side by side, and the selection keeps them as two keys.
  const std::string upper = dir_.WriteFile("A.DWG");
  const std::string lower = dir_.WriteFile("a.dwg");
  auto adder = Adder("*.DWG");
  adder.AddPath(upper);
  adder.AddPath(lower);
  EXPECT_EQ(selected_.KeyCount(), 2);
}

TEST_F(FileAdderTest, StoredNumberComesFromTheCallback) {
  auto adder = Adder("*.DWG");
  adder.AddPath(dir_ / "one.dwg");
  adder.AddPath(dir_ / "two.dwg");
  EXPECT_EQ(selected_.GetValue(dir_ / "one.dwg"), 0);
  // Without a callback, the stored number is the key count before the add: 0 for the first file
  // and 1 for the second.
  EXPECT_EQ(selected_.GetValue(dir_ / "two.dwg"), 1) << "without a panel: the key count before";

  int nodes = 10;
  // The callback's return value is what gets stored: nodes goes from 10 to 13, and 13 is stored
  // for three.dwg.
  adder.SetOnFileAdded([&](const std::string&) { return nodes += 3; });
  adder.AddPath(dir_ / "three.dwg");
  EXPECT_EQ(selected_.GetValue(dir_ / "three.dwg"), 13);
}

TEST_F(FileAdderTest, UnreadableOrMissingFolderAddsNothing) {
  auto adder = Adder("*.DWG");
  // A missing folder neither throws nor adds anything.
  EXPECT_NO_THROW(adder.AddPath(dir_ / "no-such-folder"));
  EXPECT_EQ(selected_.KeyCount(), 0);
}

TEST_F(FileAdderTest, TheOutputFolderIsNotSearchedForSources) {
  dir_.WriteFile("in/a.dxf");
  dir_.WriteFile("in/out/a.dxf");       // the output of an earlier run
  dir_.WriteFile("in/out/sub/b.dxf");
  dir_.WriteFile("in/other/c.dxf");
  std::filesystem::create_directory_symlink(dir_ / "in/out", dir_ / "out-link");

  struct Case {
    const char* what;
    std::string skipped;
    std::string added;
    std::vector<std::string> keys;
  };
  // The skipped folder is matched even when named through the symlink. It is left out only when it
  // lies below the added folder, not when it is the added folder itself.
  const Case cases[] = {
      {"output below the searched folder", dir_ / "in/out", dir_ / "in",
       {dir_ / "in/a.dxf", dir_ / "in/other/c.dxf"}},
      {"the output folder named another way", dir_ / "out-link", dir_ / "in",
       {dir_ / "in/a.dxf", dir_ / "in/other/c.dxf"}},
      {"the output folder is the searched folder", dir_ / "in", dir_ / "in",
       {dir_ / "in/a.dxf", dir_ / "in/out/a.dxf", dir_ / "in/out/sub/b.dxf",
        dir_ / "in/other/c.dxf"}},
      {"the output folder named itself", dir_ / "in/out", dir_ / "in/out",
       {dir_ / "in/out/a.dxf", dir_ / "in/out/sub/b.dxf"}},
      {"no output folder", "", dir_ / "in",
       {dir_ / "in/a.dxf", dir_ / "in/out/a.dxf", dir_ / "in/out/sub/b.dxf",
        dir_ / "in/other/c.dxf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TIntegerHash selected;
    FileAdder adder(selected, icons_, "*.DXF");
    // An empty path means no folder is skipped.
    adder.SetSkippedFolder(c.skipped);
    adder.AddPath(c.added);
    std::vector<std::string> keys;
    selected.Restart();
    while (selected.Next()) keys.push_back(selected.CurrentKey());
    EXPECT_THAT(keys, UnorderedElementsAreArray(c.keys));
  }
}

}  // namespace
}  // namespace vz::selection
