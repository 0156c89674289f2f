// Files made under a name nobody else can have chosen, removed again unless moved into place.
#pragma once

#include <string>
#include <string_view>

namespace vz::writers {

class TemporaryFile {
 public:
  // An empty file in $TMPDIR (or /tmp) named prefix + six random characters + suffix, made
  // with O_EXCL and mode 0600, so that no other user or conversion can take or read it.
  static TemporaryFile InTempFolder(std::string_view prefix, std::string_view suffix);
  // An empty file in the folder of `target` (".name-XXXXXX.part"), with the permissions a new
  // file gets there, to be written and then moved over `target` with ReplaceTarget.
  static TemporaryFile Beside(const std::string& target);

  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  TemporaryFile(const TemporaryFile&) = delete;
  ~TemporaryFile();

  const std::string& path() const { return path_; }
  // Renames the file over `target` in one step; afterwards nothing is left to remove.
  void ReplaceTarget(const std::string& target);

 private:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  std::string path_;  // empty once moved into place
};

}  // namespace vz::writers
