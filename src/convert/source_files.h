// The files a run reads, known by name and by file identity (device and inode), so that no
// output replaces one of them, however its path is spelt (another folder name, a hard link).
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vz::convert {

class SourceFiles {
 public:
  explicit SourceFiles(const std::vector<std::string>& sources);

  // Whether writing at `path` would replace a source: the path names one, or the entry at the
  // path is one. A link at the path is not followed: moving an output over the link replaces
  // the link, not the file it points to.
  bool Holds(const std::string& path) const;

 private:
  std::set<std::string> names_;
  std::set<std::pair<dev_t, ino_t>> identities_;
};

}  // namespace vz::convert
