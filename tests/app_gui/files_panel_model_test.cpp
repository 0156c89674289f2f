/*
 * Tests FilesPanelModel, which turns dropped or pasted paths into a tree of root nodes, folder
 * chains and file nodes, and keeps a selection set keyed by file path in step with that tree. The
 * Panel helper owns the selection set, an extension-to-icon table and the model; it prints the
 * tree as indented text and finds nodes by the model's node path. Each test adds paths, removes
 * nodes or changes expansion, then compares the printed tree, the sorted keys and the count text,
 * under both Windows and native path styles.
 */
#include "selection/files_panel_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "selection/extension_mask.h"
#include "support/temp_dir.h"

namespace vz::selection {
namespace {

using paths::PathStyle;

// Icon values picked by the test only so that assertions can tell folders, DWG, DXF and other
// extensions apart.
constexpr int32_t kFolderIcon = 1;

int32_t IconOf(std::string_view upper_ext) {
  return upper_ext == ".DWG" ? 10 : upper_ext == ".DXF" ? 11 : 12;
}

// A panel over its own selection set, with the tree printed one node a line, indented by
// level; "+" marks an expanded folder.
class Panel {
 public:
  // selected and icons are declared before model, so they are built first and are ready when the
  // model's constructor takes them.
  explicit Panel(const PathStyle& style = PathStyle::Native(),
                 std::string_view mask = "*.DWG;*.DXF")
      : model(selected, icons, kFolderIcon, style) {
    model.SetFileMask(mask);
  }

  std::string Tree(bool marks = false) const {
    std::string out;
    for (const PanelNode* n : model.AllNodes()) {
      // Two spaces per level, with a "+" before an expanded node when marks is on. A network root
      // prints as an empty line because its text is empty.
      out += std::string(2 * n->Level(), ' ') + (marks && n->expanded ? "+" : "") + n->text + "\n";
    }
    return out;
  }
  const PanelNode* Find(const std::string& node_path) const {
    for (const PanelNode* n : model.AllNodes()) {
      // A linear search over every node; a missing path records a test failure and returns
      // nullptr.
      if (model.NodePath(*n) == node_path) return n;
    }
    ADD_FAILURE() << "no node " << node_path;
    return nullptr;
  }
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    selected.Restart();
    while (selected.Next()) keys.push_back(selected.CurrentKey());
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  TIntegerHash selected;
  TIntegerHash icons = MakeExtensionIcons(IconOf);
  FilesPanelModel model;
};

TEST(FilesPanelModel, FilesGoUnderTheirFolderChainFoldersFirst) {
  Panel p(PathStyle::Windows());
  EXPECT_EQ(p.model.CountText(), "");
  p.model.AddDroppedFiles({R"(C:\A\B\x.dwg)"});
  p.model.AddDroppedFiles({R"(C:\A\y.dxf)"});
  EXPECT_EQ(p.Tree(), "C:\n  A\n    B\n      x.dwg\n    y.dxf\n");
  EXPECT_EQ(p.model.CountText(), "2 Files Selected");
  EXPECT_EQ(p.model.NodeCount(), 5);

  // Each file keeps the node count from just before its nodes were added, in set and node.
  EXPECT_EQ(p.selected.GetValue(R"(C:\A\B\x.dwg)"), 0);
  EXPECT_EQ(p.selected.GetValue(R"(C:\A\y.dxf)"), 4);
  EXPECT_EQ(p.Find(R"(C:\A\y.dxf)")->data, 4);
  EXPECT_EQ(p.Find(R"(C:\A\y.dxf)")->icon, 11);
  EXPECT_EQ(p.Find(R"(C:\A)")->icon, kFolderIcon);
}

TEST(FilesPanelModel, SortsFoldersBeforeFilesIgnoringCaseAndDrivesDescending) {
  Panel p(PathStyle::Windows());
  p.model.AddDroppedFiles({R"(C:\W\b.dwg)", R"(C:\W\Z\q.dwg)", R"(C:\W\A.dwg)", R"(D:\k.dxf)",
                           R"(\\server\share\n.dwg)", R"(C:\W\c\r.dwg)", R"(E:\e.dwg)"});
  // Drives come in descending order, E before D before C, and the network root with its empty text
  // comes last. Under W the folders c and Z come before the files A.dwg and b.dwg, each group
  // ascending without regard to case.
  EXPECT_EQ(p.Tree(),
            "E:\n  e.dwg\n"
            "D:\n  k.dxf\n"
            "C:\n  W\n    c\n      r.dwg\n    Z\n      q.dwg\n    A.dwg\n    b.dwg\n"
            "\n  server\n    share\n      n.dwg\n");
  EXPECT_EQ(p.model.CountText(), "7 Files Selected");
}

TEST(FilesPanelModel, CompareFileNodes) {
  auto node = [](const char* text) {
    PanelNode n;
    n.text = text;
    return n;
  };
  PanelNode folder = node("Zeta");
  // A node with a child counts as a folder for the comparison, whatever the child holds.
  folder.children.push_back(std::make_unique<PanelNode>());
  const PanelNode file = node("alpha.dwg");
  const PanelNode file_b = node("Beta.dwg");
  const PanelNode drive_c = node("C:");
  const PanelNode drive_d = node("D:");
  const PanelNode network = node("");
  struct Case {
    const PanelNode& a;
    const PanelNode& b;
    int sign;
  };
  const Case cases[] = {
      {folder, file, -1},     // sub-folders before files, whatever their names
      {file, folder, 1},
      {file, file_b, -1},     // files ascending ignoring case
      {file_b, file, 1},
      {drive_d, drive_c, -1},  // drives descending
      {drive_c, network, -1},  // the network root after the drives
      {network, drive_c, 1},
      {file, file, 0},
  };
  for (const auto& c : cases) {
    const int result = FilesPanelModel::CompareFileNodes(c.a, c.b, PathStyle::Windows());
    // Only the sign of the result is checked.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a.text << " vs " << c.b.text;
  }
}

TEST(FilesPanelModel, LetterCaseMakesTwoEntriesBelowOneDriveRoot) {
  Panel p(PathStyle::Windows());
  p.model.AddDroppedFiles({R"(C:\A\x.dwg)", R"(c:\a\x.dwg)"});
  // With the Windows style, the drive letters C: and c: share one root shown as C:, while A and a
  // stay separate folders and each key keeps its own case.
  EXPECT_EQ(p.Tree(), "C:\n  A\n    x.dwg\n  a\n    x.dwg\n");
  EXPECT_EQ(p.Keys(), (std::vector<std::string>{R"(C:\A\x.dwg)", R"(c:\a\x.dwg)"}));

  // The lower-case file sits under the root "C:", so its node path is not its key.
  p.model.RemoveNodes({p.Find(R"(C:\a\x.dwg)")});
  EXPECT_EQ(p.Keys(), std::vector<std::string>{R"(C:\A\x.dwg)"});
  EXPECT_EQ(p.Tree(), "C:\n  A\n    x.dwg\n");
  p.model.RemoveNodes({p.Find(R"(C:\A\x.dwg)")});
  EXPECT_TRUE(p.Keys().empty());
  // Removing the last file also removes its empty folders and the drive root. The count text then
  // reads "0 Files Selected", not the empty text of a panel that never had a file.
  EXPECT_EQ(p.Tree(), "");
  EXPECT_EQ(p.model.CountText(), "0 Files Selected");
}

TEST(FilesPanelModel, NativeRootsKeepLetterCase) {
  Panel p;
  p.model.AddDroppedFiles({"/Data/x.dwg", "/data/x.dwg"});
  // With the native style, the first path component is the top node, and two components that
  // differ only in case make two nodes.
  EXPECT_EQ(p.Tree(), "Data\n  x.dwg\ndata\n  x.dwg\n");
}

TEST(FilesPanelModel, NetworkPathRemovesItsOwnKey) {
  Panel p(PathStyle::Windows());
  p.model.AddDroppedFiles({R"(\\server\share\x.dwg)", R"(C:\y.dwg)"});
  EXPECT_EQ(p.Tree(), "C:\n  y.dwg\n\n  server\n    share\n      x.dwg\n");
  // The node path of a network file starts with a single backslash (the empty root text plus one
  // separator), while its key starts with two; removal still finds the key.
  const PanelNode* file = p.Find(R"(\server\share\x.dwg)");
  ASSERT_NE(file, nullptr);
  p.model.RemoveNodes({file});
  EXPECT_EQ(p.Keys(), std::vector<std::string>{R"(C:\y.dwg)"});
  EXPECT_EQ(p.Tree(), "C:\n  y.dwg\n");
}

TEST(FilesPanelModel, RemovingFoldersAndFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> selected;  // node paths, in selection order
    std::vector<std::string> keys_left;
    std::string tree_left;
  };
  const std::vector<std::string> all = {R"(C:\A\B\x.dwg)", R"(C:\A\B\y.dwg)", R"(C:\A\z.dwg)",
                                        R"(D:\q.dwg)"};
  // Selections may overlap in either order, a folder together with a file inside it, with the same
  // result as removing the folder alone. A folder left with no files is removed too, as the last
  // case shows for B.
  const Case cases[] = {
      {"folder node", {R"(C:\A\B)"}, {R"(C:\A\z.dwg)", R"(D:\q.dwg)"},
       "D:\n  q.dwg\nC:\n  A\n    z.dwg\n"},
      {"drive node", {R"(C:)"}, {R"(D:\q.dwg)"}, "D:\n  q.dwg\n"},
      {"last file of a folder chain", {R"(D:\q.dwg)"}, {all[0], all[1], all[2]},
       "C:\n  A\n    B\n      x.dwg\n      y.dwg\n    z.dwg\n"},
      {"folder then a file inside it", {R"(C:\A)", R"(C:\A\B\x.dwg)"}, {R"(D:\q.dwg)"},
       "D:\n  q.dwg\n"},
      {"file then its folder", {R"(C:\A\B\x.dwg)", R"(C:\A)"}, {R"(D:\q.dwg)"},
       "D:\n  q.dwg\n"},
      {"every file of a folder", {R"(C:\A\B\x.dwg)", R"(C:\A\B\y.dwg)"}, {all[2], all[3]},
       "D:\n  q.dwg\nC:\n  A\n    z.dwg\n"},
  };
  for (const auto& c : cases) {
    Panel p(PathStyle::Windows());
    p.model.AddDroppedFiles(all);
    std::vector<const PanelNode*> nodes;
    for (const auto& path : c.selected) nodes.push_back(p.Find(path));
    p.model.RemoveNodes(nodes);
    EXPECT_EQ(p.Keys(), c.keys_left) << c.name;
    EXPECT_EQ(p.Tree(), c.tree_left) << c.name;
    // After every removal, the model's node count still equals the number of nodes actually in the
    // tree.
    EXPECT_EQ(p.model.NodeCount(), static_cast<int>(p.model.AllNodes().size())) << c.name;
    EXPECT_EQ(p.model.CountText(), std::to_string(c.keys_left.size()) + " Files Selected")
        << c.name;
  }
}

TEST(FilesPanelModel, AFileAfterARemovalGoesUnderItsFolderAgain) {
  Panel p(PathStyle::Windows());
  p.model.AddDroppedFiles({R"(C:\A\x.dwg)"});
  p.model.RemoveNodes({p.Find(R"(C:\A\x.dwg)")});
  // The folder of the last file added is gone with it; the next file in it builds it anew.
  p.model.AddDroppedFiles({R"(C:\A\y.dwg)"});
  EXPECT_EQ(p.Tree(), "C:\n  A\n    y.dwg\n");
}

TEST(FilesPanelModel, ExpandsAboveTheNewFilesAndEverythingAfterAPaste) {
  Panel p(PathStyle::Windows());
  p.model.AddDroppedFiles({R"(C:\A\B\x.dwg)"});
  // Adding a file expands every folder above it.
  EXPECT_EQ(p.Tree(true), "+C:\n  +A\n    +B\n      x.dwg\n");
  p.model.SetExpanded(*p.Find(R"(C:\A\B)"), false);
  p.model.SetExpanded(*p.Find(R"(C:\A)"), false);
  // The new file lies two folders deep: nodes on levels 0 and 1 open, B stays as it was.
  p.model.AddDroppedFiles({R"(C:\A\q.dwg)"});
  EXPECT_EQ(p.Tree(true), "+C:\n  +A\n    B\n      x.dwg\n    q.dwg\n");
  // Pasting what is there already adds nothing and opens every folder.
  p.model.PasteFiles({R"(C:\A\q.dwg)"});
  EXPECT_EQ(p.Tree(true), "+C:\n  +A\n    +B\n      x.dwg\n    q.dwg\n");
  EXPECT_EQ(p.model.CountText(), "2 Files Selected");
}

TEST(FilesPanelModel, DroppedFoldersAndDuplicates) {
  test::TempDir dir;
  dir.WriteFile("plans/a.dwg");
  dir.WriteFile("plans/sub/b.DXF");
  dir.WriteFile("plans/sub/c.dwf");
  dir.WriteFile("plans/report.txt");
  dir.WriteFile("plans/odd.dwg;");  // passes the mask as a substring, has no icon
  dir.WriteFile("plans/.hidden/d.dwg");
  std::filesystem::create_directories(dir / "folder.dwg");

  Panel p;
  // dir/report.txt does not exist. The plans folder is dropped again in the second call, together
  // with a file it already holds, and no key is added twice. c.dwf, report.txt, odd.dwg; and the
  // file under the hidden folder all stay out.
  p.model.AddDroppedFiles({dir / "plans", dir / "plans/a.dwg", dir / "report.txt"});
  p.model.AddDroppedFiles({dir / "plans/sub/b.DXF", dir / "plans"});
  EXPECT_EQ(p.Keys(), (std::vector<std::string>{dir / "plans/a.dwg", dir / "plans/sub/b.DXF"}));
  EXPECT_EQ(p.model.CountText(), "2 Files Selected");
  // Native node paths have no leading slash, so the temp directory's path is taken from its second
  // character. The round trip through NodePath checks that Find and NodePath agree.
  const PanelNode* plans = p.Find(p.model.NodePath(*p.Find(dir.path().substr(1) + "/plans")));
  ASSERT_NE(plans, nullptr);
  ASSERT_EQ(plans->children.size(), 2u);
  // sub comes before a.dwg because folders sort before files.
  EXPECT_EQ(plans->children[0]->text, "sub");
  EXPECT_EQ(plans->children[1]->text, "a.dwg");

  // A folder whose name has a matching extension of four characters is taken as a file.
  p.model.AddDroppedFiles({dir / "folder.dwg"});
  EXPECT_TRUE(p.selected.HasKey(dir / "folder.dwg"));
  EXPECT_EQ(p.model.CountText(), "3 Files Selected");
}

TEST(FilesPanelModel, ShorterExtensionAndOtherMaskAddNothing) {
  Panel p(PathStyle::Windows(), "*.DWG");
  // x.dw has an extension shorter than four characters, and y.dxf and report.txt do not match
  // "*.DWG", so none is added. The count text still reads "0 Files Selected" afterwards.
  p.model.AddDroppedFiles({R"(C:\x.dw)", R"(C:\y.dxf)", R"(C:\report.txt)"});
  EXPECT_TRUE(p.Keys().empty());
  EXPECT_EQ(p.Tree(), "");
  EXPECT_EQ(p.model.CountText(), "0 Files Selected");
}

}  // namespace
}  // namespace vz::selection
