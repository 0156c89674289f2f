// Files written under a name nobody else can have chosen and moved into place only when
// complete, so that a full disk, an error or a killed process never leaves a broken file
// under a real name, and a link standing at that name is replaced instead of followed.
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

// Whether finished files are flushed to disk before they take their names (the default):
// after a system crash a name then holds the old file or the complete new one. Without it a
// batch does not wait for the disk once per output, which on a busy disk is most of the time
// a small file takes; a crash may then leave an output empty or cut short. A killed process
// still never leaves a broken file under a real name either way. For the whole process.
void SetFlushBeforeRename(bool flush);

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
  // replaced, not followed); afterwards nothing is left to remove. A private temporary file of
  // this process (InTempFolder) as target is not flushed: it is read back and removed within
  // the run, and a crash loses nothing with it.
  void ReplaceTarget(const std::string& target);

 private:
  friend class AtomicFile;
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  // `flushed`: the file's bytes are already on disk.
  void MoveOver(const std::string& target, bool flushed);
  std::string path_;  // empty once moved into place
};

// The streaming form: bytes are appended to a hidden temporary file beside the target, and
// Commit moves it over the target once everything is written. Without Commit (an error, an
// exception) the temporary file is removed and the target is left as it was.
class AtomicFile {
 public:
  explicit AtomicFile(std::string target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends bytes. Returns false when this or an earlier write failed; the first failure is
  // kept and reported by Commit, and later writes are dropped.
  bool Write(const void* data, size_t size);
  bool Failed() const { return error_ != 0; }
  // Flushes to disk, closes and renames over the target; throws FileWriteError (after removing
  // the temporary file) when anything failed on the way.
  void Commit();

  const std::string& target() const { return target_; }
  const std::string& temporary_path() const { return file_.path(); }

 private:
  std::string target_;
  TemporaryFile file_;
  int fd_ = -1;
  int error_ = 0;
};

// Writes the whole file under a temporary name beside `path` and renames it over `path`.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace vz::engine::io
