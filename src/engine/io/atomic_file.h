// Files written under a hidden temporary name beside them and moved into place only when
// complete, so that a full disk, an error or a killed process never leaves a broken file under
// a real name, and a link standing at that name is replaced instead of followed.
#pragma once

#include <string>
#include <string_view>

#include "engine/io/temporary_file.h"

namespace vz::engine::io {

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
