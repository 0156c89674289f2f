/*
 * Keeps a tree of folder and file nodes for the files panel, mirroring the folder parts of the
 * selected paths. AddDroppedFiles runs a FileAdder whose callback calls AddPathNode for each new
 * key, then sorts, expands and recounts. RemoveNodes takes keys out of the selection set and
 * deletes nodes, along with any folders left empty. node_count_ tracks every node added or
 * deleted; last_dir_ and last_node_ let a file in the same folder as the previous one skip the
 * path walk; deleted_ records the nodes freed during one removal.
 */
#include "selection/files_panel_model.h"

#include <algorithm>

#include "selection/file_adder.h"

namespace vz::selection {

namespace {

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Byte by byte with a-z folded to A-Z; a text that is a prefix of the other comes first.
int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The bytes are compared as unsigned, so bytes above 127 sort after ASCII.
    const auto x = static_cast<unsigned char>(FoldAscii(a[i]));
    const auto y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Counts the node itself plus all its descendants.
int CountNodes(const PanelNode& node) {
  int count = 1;
  for (const auto& child : node.children) count += CountNodes(*child);
  return count;
}

}  // namespace

// Counts ancestors below the root: a child of the root is level 0, its child is level 1, and the
// root itself is 0.
int PanelNode::Level() const {
  int level = 0;
  for (const PanelNode* p = parent; p != nullptr && p->parent != nullptr; p = p->parent) ++level;
  return level;
}

int PanelNode::Row() const {
  if (parent == nullptr) return 0;
  const auto& siblings = parent->children;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int>(i);
  }
  // Returns -1 only when the parent does not list this node.
  return -1;
}

FilesPanelModel::FilesPanelModel(TIntegerHash& selected, const TIntegerHash& extension_icons,
                                 int32_t folder_icon, const paths::PathStyle& style)
    : selected_(selected),
      extension_icons_(extension_icons),
      folder_icon_(folder_icon),
      style_(style) {}

void FilesPanelModel::AddDroppedFiles(const std::vector<std::string>& paths) {
  // Starts high and is lowered by AddPathNode to the fewest folder parts among the paths it walks,
  // so the tree opens down to the folder of the shallowest file.
  expand_depth_ = 100;
  FileAdder adder(selected_, extension_icons_, mask_, style_);
  adder.SetSkippedFolder(skipped_folder_);
  // The number is the node count before this file's node is added, and it is stored both in the
  // selection set and on the node.
  adder.SetOnFileAdded([this](const std::string& key) {
    const int32_t number = node_count_;
    AddPathNode(key, number);
    return number;
  });
  // What was added before an error stays, sorted and counted.
  struct Finish {
    FilesPanelModel& model;
    // Runs when the function exits, also when AddPath throws.
    ~Finish() {
      model.SortChildren(model.root_);
      model.ExpandAbove(model.root_, model.expand_depth_, -1);
      model.UpdateCountText();
    }
  } finish{*this};
  for (const std::string& path : paths) adder.AddPath(path);
}

void FilesPanelModel::PasteFiles(const std::vector<std::string>& paths) {
  AddDroppedFiles(paths);
  for (const PanelNode* node : AllNodes()) {
    // Opens every node that has children, beyond the depth AddDroppedFiles chose. The const_cast
    // is needed because AllNodes hands out const pointers.
    if (node->HasChildren()) const_cast<PanelNode*>(node)->expanded = true;
  }
}

// Used only for the top level, where roots such as drive names stand.
bool FilesPanelModel::SameRoot(std::string_view a, std::string_view b) const {
  // Drive letters fold case; on a case-sensitive file system two roots are two folders.
  return style_.case_insensitive_files ? paths::EqualsIgnoringCase(a, b) : a == b;
}

PanelNode& FilesPanelModel::AddChild(PanelNode& parent, std::string text, int32_t icon,
                                     bool first) {
  auto node = std::make_unique<PanelNode>();
  node->text = std::move(text);
  node->icon = icon;
  node->parent = &parent;
  // The reference is taken before the move; moving the unique_ptr leaves the node's address
  // unchanged.
  PanelNode& added = *node;
  if (first) {
    parent.children.insert(parent.children.begin(), std::move(node));
  } else {
    parent.children.push_back(std::move(node));
  }
  ++node_count_;
  return added;
}

PanelNode& FilesPanelModel::AddPathNode(const std::string& path, int32_t number) {
  const std::string dir(style_.FolderPart(path));
  const std::string name(style_.FileName(path));
  // Looked up first, so that a type without an icon adds no node.
  const int32_t icon = extension_icons_.GetValue(paths::UpperAscii(style_.Extension(name)));

  PanelNode* node = nullptr;
  // When the file shares the previous file's folder, its node goes first among that file's
  // siblings, and the final sort puts them in order.
  if (last_node_ != nullptr && dir == last_dir_) {
    node = &AddChild(*last_node_->parent, name, icon, /*first=*/true);
  } else {
    std::string_view rest(dir);
    // Drops the trailing separator, splits on the separator and removes the empty part before a
    // leading one. "/a/b/" gives ["a", "b"], Windows "C:\a\" gives ["C:", "a"], and an empty
    // folder gives no parts, which puts the file directly under the root.
    if (!rest.empty() && rest.back() == style_.separator) rest.remove_suffix(1);
    std::vector<std::string_view> parts;
    for (;;) {
      const size_t cut = rest.find(style_.separator);
      parts.push_back(rest.substr(0, cut));
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
    if (parts.front().empty()) parts.erase(parts.begin());
    expand_depth_ = std::min(expand_depth_, static_cast<int>(parts.size()));

    PanelNode* parent = &root_;
    for (size_t i = 0; i < parts.size(); ++i) {
      PanelNode* found = nullptr;
      for (const auto& child : parent->children) {
        // A file node never takes children (a folder dropped as a file keeps its own node).
        if (child->IsFile()) continue;
        // Only the first part is compared through SameRoot; deeper folder names must match byte
        // for byte.
        const bool same = i == 0 ? SameRoot(child->text, parts[i]) : child->text == parts[i];
        if (same) {
          found = child.get();
          break;
        }
      }
      // A missing folder is created with the folder icon and becomes the parent searched for the
      // next part.
      parent = found != nullptr ? found : &AddChild(*parent, std::string(parts[i]), folder_icon_);
    }
    node = &AddChild(*parent, name, icon);
  }
  node->key = path;
  node->data = number;
  // Remembered for the same-folder shortcut on the next call.
  last_dir_ = dir;
  last_node_ = node;
  return *node;
}

int FilesPanelModel::CompareFileNodes(const PanelNode& node1, const PanelNode& node2,
                                      const paths::PathStyle& style) {
  // Only drive roots have a folder part, so this reverses the order of the drives.
  if (style.FolderPart(node1.text) != style.FolderPart(node2.text)) {
    return -CompareText(node1.text, node2.text);
  }
  // Within the same folder part, nodes with children come first, and the rest follow in
  // CompareText order.
  if (node1.HasChildren() != node2.HasChildren()) return node1.HasChildren() ? -1 : 1;
  return CompareText(node1.text, node2.text);
}

void FilesPanelModel::SortChildren(PanelNode& node) {
  // stable_sort keeps the insertion order of nodes that compare equal.
  std::stable_sort(node.children.begin(), node.children.end(),
                   [this](const auto& a, const auto& b) {
                     return CompareFileNodes(*a, *b, style_) < 0;
                   });
  for (const auto& child : node.children) SortChildren(*child);
}

void FilesPanelModel::ExpandAbove(PanelNode& node, int depth, int level) {
  // The root is visited with level -1 and is never flagged. With depth 2, its children and
  // grandchildren that have children are opened. Nodes that are already open stay open.
  if (level >= 0 && level < depth && node.HasChildren()) node.expanded = true;
  for (const auto& child : node.children) ExpandAbove(*child, depth, level + 1);
}

void FilesPanelModel::UpdateCountText() {
  // Counts keys in the selection set, not panel nodes.
  count_text_ = std::to_string(selected_.KeyCount()) + " Files Selected";
}

void FilesPanelModel::RemoveKeyOf(const PanelNode& file) {
  if (file.IsFile() && selected_.HasKey(file.key)) selected_.Remove(file.key);
}

void FilesPanelModel::DeleteNode(PanelNode& node) {
  // Every node of the subtree goes into deleted_ before the erase frees it. A later pointer to any
  // of them is then recognised by its value alone, without being dereferenced.
  std::vector<const PanelNode*> stack{&node};
  while (!stack.empty()) {
    const PanelNode* n = stack.back();
    stack.pop_back();
    deleted_.insert(n);
    for (const auto& child : n->children) stack.push_back(child.get());
  }
  node_count_ -= CountNodes(node);
  if (last_node_ == &node) last_node_ = nullptr;
  auto& siblings = node.parent->children;
  // The erase destroys the node and its subtree, so node must not be used afterwards.
  siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                              [&](const auto& child) { return child.get() == &node; }));
}

void FilesPanelModel::DeleteEmptyAncestors(PanelNode* node, const PanelNode* stop) {
  // Climbs while nodes are left without children, stopping before stop or the root.
  while (node != nullptr && node != stop && node != &root_ && !node->HasChildren()) {
    PanelNode* parent = node->parent;
    DeleteNode(*node);
    node = parent;
  }
}

void FilesPanelModel::RemoveNodes(const std::vector<const PanelNode*>& selected) {
  if (selected.empty()) return;
  // The same-folder shortcut is dropped, since the nodes it refers to may be deleted.
  last_dir_.clear();
  last_node_ = nullptr;
  deleted_.clear();
  // Works through the given list from its last entry to its first.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    // A node that an earlier step of this removal deleted is skipped.
    if (*it == nullptr || *it == &root_ || deleted_.count(*it) != 0) continue;
    PanelNode& node = const_cast<PanelNode&>(**it);
    if (!node.HasChildren()) {
      RemoveKeyOf(node);
    } else {
      // Every file below the folder leaves the set, in top-to-bottom order.
      while (node.HasChildren()) {
        PanelNode* leaf = &node;
        while (leaf->HasChildren()) leaf = leaf->children.front().get();
        RemoveKeyOf(*leaf);
        PanelNode* parent = leaf->parent;
        DeleteNode(*leaf);
        DeleteEmptyAncestors(parent, &node);
      }
    }
    // Then the node itself is deleted, along with any folders above it that are left empty, up to
    // the root.
    PanelNode* parent = node.parent;
    DeleteNode(node);
    DeleteEmptyAncestors(parent, &root_);
  }
  deleted_.clear();
  UpdateCountText();
}

// Joins the node texts from the top-level node down with the separator, leaving out the root. In
// the Posix style, nodes "a", "b", "x.dwg" give "a/b/x.dwg".
std::string FilesPanelModel::NodePath(const PanelNode& node) const {
  std::vector<const PanelNode*> chain;
  for (const PanelNode* p = &node; p != nullptr && p != &root_; p = p->parent) chain.push_back(p);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it != chain.rbegin()) path += style_.separator;
    path += (*it)->text;
  }
  return path;
}

std::vector<const PanelNode*> FilesPanelModel::AllNodes() const {
  std::vector<const PanelNode*> nodes;
  std::vector<const PanelNode*> stack;
  // Children are pushed in reverse so that they pop in order. The result is a depth-first
  // pre-order list of every node except the root.
  for (auto it = root_.children.rbegin(); it != root_.children.rend(); ++it) {
    stack.push_back(it->get());
  }
  while (!stack.empty()) {
    const PanelNode* n = stack.back();
    stack.pop_back();
    nodes.push_back(n);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
  }
  return nodes;
}

void FilesPanelModel::SetExpanded(const PanelNode& node, bool expanded) {
  const_cast<PanelNode&>(node).expanded = expanded;
}

}  // namespace vz::selection
