// The files-to-convert panel without a window: the selection set and the tree of folder and
// file nodes that shows it, held in step by adding (drops, pastes, folder searches) and removal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "paths/path_style.h"
#include "selection/hashes.h"

namespace vz::selection {

struct PanelNode {
  std::string text;  // a drive, a folder name or a file name
  int32_t icon = 0;  // the folder icon, or the extension's icon for a file
  int32_t data = 0;  // a file's number: the node count just before its nodes were added
  // A file node's selection-set key. The node's joined path is not always the key (network
  // paths, a drive letter in another case than its root), so removal uses this instead.
  std::string key;
  bool expanded = false;
  PanelNode* parent = nullptr;
  std::vector<std::unique_ptr<PanelNode>> children;

  bool HasChildren() const { return !children.empty(); }
  bool IsFile() const { return !key.empty(); }
  int Level() const;  // roots are level 0
  int Row() const;    // index among its parent's children
};

class FilesPanelModel {
 public:
  // extension_icons maps ".DWG", ".DXF", ".DWF" (and their lower-case forms) to icon numbers.
  FilesPanelModel(TIntegerHash& selected, const TIntegerHash& extension_icons, int32_t folder_icon,
                  const paths::PathStyle& style = paths::PathStyle::Native());

  void SetFileMask(std::string_view mask) { mask_ = mask; }
  const std::string& FileMask() const { return mask_; }
  // The output folder, which folder searches do not enter (FileAdder::SetSkippedFolder).
  void SetSkippedFolder(std::string folder) { skipped_folder_ = std::move(folder); }

  // Adds dropped paths in order: a path whose extension is a dot and three more characters and
  // passes the mask is a file, anything else a folder searched for matching files. Then sorts
  // every level, expands the nodes above the shallowest new file and sets the count text.
  void AddDroppedFiles(const std::vector<std::string>& paths);
  // A paste adds like a drop and then leaves every node of the panel expanded.
  void PasteFiles(const std::vector<std::string>& paths);
  // Adds the file's folder chain (reusing nodes already there) and its file node.
  PanelNode& AddPathNode(const std::string& path, int32_t number);

  // Removes the given nodes (the view's selection, in selection order) with every file below
  // them from the panel and the set, then the folder nodes left without children.
  void RemoveNodes(const std::vector<const PanelNode*>& selected);

  // Ordering of two siblings: sub-folders before files, each ascending ignoring case; among
  // roots, drives descending (D: before C:) and a network root (empty text) after them.
  static int CompareFileNodes(const PanelNode& node1, const PanelNode& node2,
                              const paths::PathStyle& style);

  // "%d Files Selected" with the set's key count; empty until the first addition.
  const std::string& CountText() const { return count_text_; }

  // The invisible parent of the root nodes.
  const PanelNode& Root() const { return root_; }
  int NodeCount() const { return node_count_; }
  // The node texts from the root down, joined with the separator.
  std::string NodePath(const PanelNode& node) const;
  // The nodes in top-to-bottom order of the whole tree.
  std::vector<const PanelNode*> AllNodes() const;
  const TIntegerHash& Selected() const { return selected_; }
  const paths::PathStyle& Style() const { return style_; }

  // Lets a view keep the expansion state in step with the user's clicks.
  void SetExpanded(const PanelNode& node, bool expanded);

 private:
  PanelNode& AddChild(PanelNode& parent, std::string text, int32_t icon, bool first = false);
  void DeleteNode(PanelNode& node);
  void DeleteEmptyAncestors(PanelNode* node, const PanelNode* stop);
  void RemoveKeyOf(const PanelNode& file);
  void SortChildren(PanelNode& node);
  void ExpandAbove(PanelNode& node, int depth, int level);
  void UpdateCountText();
  bool SameRoot(std::string_view a, std::string_view b) const;

  TIntegerHash& selected_;
  const TIntegerHash& extension_icons_;
  int32_t folder_icon_;
  const paths::PathStyle& style_;
  std::string mask_;
  std::string skipped_folder_;
  PanelNode root_;
  int node_count_ = 0;
  std::string last_dir_;
  PanelNode* last_node_ = nullptr;
  int expand_depth_ = 100;
  std::string count_text_;
  std::unordered_set<const PanelNode*> deleted_;  // nodes deleted by the removal in progress
};

}  // namespace vz::selection
