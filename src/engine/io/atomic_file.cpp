/*
 * Writes a file through a temporary file beside its target. Write appends while recording the
 * first errno, and Commit syncs and closes the file, then has TemporaryFile replace the target.
 */
#include "engine/io/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vz::engine::io {

namespace {

FileWriteError ErrorOf(const std::string& path, const std::string& what, int error) {
  return FileWriteError(path + ": " + what + ": " + std::strerror(error));
}

}  // namespace

AtomicFile::AtomicFile(std::string target)
    : target_(std::move(target)), file_(TemporaryFile::Beside(target_)) {
  // O_NOFOLLOW makes the open fail if a symbolic link stands at the temporary name.
  fd_ = ::open(file_.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) throw ErrorOf(file_.path(), "cannot open the file to write into", errno);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool AtomicFile::Write(const void* data, size_t size) {
  if (error_ != 0) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    // Short writes are continued from where they stopped.
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void AtomicFile::Commit() {
  if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  // fd_ is set to -1 even on failure, so the destructor does not close it a second time.
  fd_ = -1;
  if (error_ != 0) throw ErrorOf(target_, "cannot write the file", error_);
  file_.ReplaceTarget(target_);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicFile file(path);
  file.Write(bytes.data(), bytes.size());
  file.Commit();
}

}  // namespace vz::engine::io
