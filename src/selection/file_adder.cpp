/*
 * Turns dropped or named paths into keys of the selection set. AddPath treats a path as a file or
 * a folder according to its extension, and folders are walked recursively with POSIX directory
 * calls. Each file whose extension passes the mask and has an icon goes through AddFile, which
 * ignores keys already present and asks the optional callback for the number to store.
 * SetSkippedFolder must run before paths are added if its folder is to be left out.
 */
#include "selection/file_adder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "selection/extension_mask.h"

namespace vz::selection {

FileAdder::FileAdder(TIntegerHash& selected, const TIntegerHash& extension_icons,
                     std::string_view mask, const paths::PathStyle& style)
    : selected_(selected), extension_icons_(extension_icons), mask_(mask), style_(style) {}

// The mask test is a substring search, so ".dwg;" passes "*.DWG;*.DXF". Only extensions that
// name a drawing type are taken: anything else would have no icon in the files panel.
bool FileAdder::IsDrawingExtension(std::string_view extension) const {
  return ExtensionInMask(extension, mask_) && extension_icons_.HasKey(paths::UpperAscii(extension));
}

void FileAdder::AddFile(const std::string& key) {
  // A file reached twice keeps its first number and does not trigger the callback a second time.
  if (selected_.HasKey(key)) return;
  // Without a callback the number is the key count before the addition: 0 for the first key, 1 for
  // the second.
  const int32_t number = on_file_added_ ? on_file_added_(key) : selected_.KeyCount();
  selected_.SetValue(key, number);
}

void FileAdder::AddPath(const std::string& path) {
  const std::string_view extension = style_.Extension(path);
  // Every other path goes to ScanFolder, including a file with another extension; a path that
  // cannot be listed as a folder then adds nothing.
  if (extension.size() == 4 && IsDrawingExtension(extension)) {
    AddFile(path);
  } else {
    ScanFolder(path);
  }
}

namespace {
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
}  // namespace

void FileAdder::SetSkippedFolder(const std::string& folder) {
  struct stat st {};
  // A missing path, an empty one, or one that is not a folder turns skipping off.
  has_skipped_ = !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  skipped_device_ = st.st_dev;
  skipped_inode_ = st.st_ino;
}

bool FileAdder::IsSkipped(const std::string& folder) const {
  if (!has_skipped_) return false;
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && st.st_dev == skipped_device_ &&
         st.st_ino == skipped_inode_;
}

void FileAdder::ScanFolder(std::string_view folder) { Search(std::string(folder)); }

void FileAdder::Search(const std::string& folder) {
  std::string dir(folder);
  // A separator is appended unless the folder already ends with a delimiter, so dir + name is the
  // entry's path: "/data" gives "/data/x.dwg". An empty folder lists "." and yields bare names.
  if (!dir.empty() && !style_.IsDelimiter(dir.back())) dir += style_.separator;
  // The unique_ptr closes the listing on every exit from this call, including the early return and
  // the end of the loop.
  std::unique_ptr<DIR, DirCloser> listing(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string name = entry->d_name;
    // Skipping "." and ".." keeps the search from entering the folder itself or its parent.
    if (name == "." || name == "..") continue;
    const std::string path = dir + name;
    unsigned char type = entry->d_type;
    // When d_type is unset, lstat classifies the entry without following links.
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG
                                          : S_ISLNK(st.st_mode) ? DT_LNK
                                                                : DT_UNKNOWN;
    }
    // Links to folders arrive as DT_LNK and are not entered, so a link cycle cannot make the
    // search recurse without end.
    if (type == DT_DIR) {
      // Hidden folders are not searched, as folders with further attributes are not.
      if (name[0] != '.' && !IsSkipped(path)) Search(path);
      continue;
    }
    if (type != DT_REG && type != DT_LNK) continue;  // devices, pipes and sockets
    const std::string_view extension = style_.Extension(name);
    // A link is taken as a file when its name carries a drawing extension.
    if (extension.size() >= 4 && IsDrawingExtension(extension)) AddFile(path);
  }
}

}  // namespace vz::selection
