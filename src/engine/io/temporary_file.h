// Files made under a name nobody else can have chosen, removed again unless moved into place.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vz::engine::io {

// A file could not be created, written, flushed or moved into place. The message names the
// file and the system's reason.
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The prefix of the private temporary files made in $TMPDIR (the rendered bitmaps).
inline constexpr std::string_view kTempFolderPrefix = "vuzuzavarid-";

// The folder for private temporary files: $TMPDIR, or /tmp.
std::string TempFolder();

// A file named by path, removed again unless moved into place.
class TemporaryFile {
 public:
  // An empty file in the temporary folder named prefix + process id + "-" + six random
  // characters + suffix, made with O_EXCL and mode 0600, so that no other user or conversion
  // can take or read it; the process id tells a later run whether it is left over.
  static TemporaryFile InTempFolder(std::string_view prefix, std::string_view suffix);
  // An empty file in the folder of `target` (".NAME.PID.XXXXXX.part"), with the permissions
  // a new file gets there, to be written and then moved over `target` with ReplaceTarget.
  static TemporaryFile Beside(const std::string& target);

  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  TemporaryFile(const TemporaryFile&) = delete;
  ~TemporaryFile();

  const std::string& path() const { return path_; }
  // Flushes the file to disk and renames it over `target` in one step (a link at `target` is
  // replaced, not followed); afterwards nothing is left to remove.
  void ReplaceTarget(const std::string& target);

 private:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  std::string path_;  // empty once moved into place
};

}  // namespace vz::engine::io
