#include "convert/source_files.h"

#include <sys/stat.h>

namespace vz::convert {

SourceFiles::SourceFiles(const std::vector<std::string>& sources) {
  for (const std::string& source : sources) {
    names_.insert(source);
    struct stat st {};
    // The file the source names, and the entry itself when that is a link.
    if (::stat(source.c_str(), &st) == 0) identities_.emplace(st.st_dev, st.st_ino);
    if (::lstat(source.c_str(), &st) == 0) identities_.emplace(st.st_dev, st.st_ino);
  }
}

bool SourceFiles::Holds(const std::string& path) const {
  if (names_.count(path)) return true;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && identities_.count({st.st_dev, st.st_ino}) > 0;
}

}  // namespace vz::convert
