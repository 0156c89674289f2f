/*
 * Creates files under temporary names and renames them over their targets once they are complete.
 * TemporaryFile owns a path and unlinks it on destruction unless MoveOver renamed it. AtomicFile
 * holds a file made Beside its target, writes through its own descriptor and hands the file to
 * MoveOver from Commit. A process-wide flag decides whether bytes are fsynced before the rename. A
 * target that is one of this process's own temporary files is never flushed.
 */
#include "engine/io/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/io/leftover_files.h"

namespace vz::engine::io {

namespace {

// Read at every rename; being atomic, it may be changed from any thread without a data race.
std::atomic<bool> g_flush_before_rename{true};

FileWriteError ErrorOf(const std::string& path, const std::string& what, int error) {
  return FileWriteError(path + ": " + what + ": " + std::strerror(error));
}

// Makes the file's bytes durable before its name points at them: after a crash the final name
// holds either the old file or the complete new one.
int SyncFile(const std::string& path) {
  // The file is opened again by path because a TemporaryFile keeps no descriptor; the result is 0
  // on success or the errno of the open or fsync that failed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

// Whether `path` names a private temporary file of this process, made by InTempFolder.
bool IsOwnTemporaryFile(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  // Only the last path component is looked at, and a name with no dot cannot be such a file.
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  // Passes the name and its last extension, dot included, and compares the owner TempFileOwner
  // yields with this process's id.
  return TempFileOwner(name, name.substr(dot)) == ::getpid();
}

}  // namespace

void SetFlushBeforeRename(bool flush) { g_flush_before_rename = flush; }

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp, so the result is never empty and back() in
  // InTempFolder always has a character to read.
  return folder && *folder ? folder : "/tmp";
}

TemporaryFile TemporaryFile::InTempFolder(std::string_view prefix, std::string_view suffix) {
  std::string pattern = TempFolder();
  if (pattern.back() != '/') pattern += '/';
  pattern.append(prefix).append(std::to_string(::getpid())).append("-XXXXXX").append(suffix);
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkostemps replaces the six X characters just before the suffix, whose length it is given, and
  // creates the file exclusively with mode 0600. The descriptor is closed at once because only the
  // name is kept.
  const int fd = ::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) throw ErrorOf(pattern, "cannot create a temporary file", errno);
  ::close(fd);
  return TemporaryFile(buffer.data());
}

TemporaryFile TemporaryFile::Beside(const std::string& target) {
  const std::filesystem::path target_path(target);
  const std::filesystem::path folder = target_path.parent_path();
  const std::string name = target_path.filename().string();
  // Up to 100 names are tried. O_EXCL makes an existing name fail with EEXIST, the only error that
  // moves on to the next attempt; any other error throws at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = (folder / LeftoverName(name, ::getpid())).string();
    // 0666 before the umask: the finished file gets the permissions of any new file here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return TemporaryFile(path);
    }
    if (errno != EEXIST) throw ErrorOf(target, "cannot create the file to write into", errno);
  }
  throw FileWriteError(target + ": no free temporary name beside it after 100 attempts");
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept : path_(std::move(other.path_)) {
  // Clearing the source's path leaves exactly one object that will unlink the file.
  other.path_.clear();
}

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

void TemporaryFile::ReplaceTarget(const std::string& target) { MoveOver(target, false); }

void TemporaryFile::MoveOver(const std::string& target, bool flushed) {
  // A target that is this process's own temporary file is never flushed, whatever the flag says.
  const bool durable = g_flush_before_rename && !IsOwnTemporaryFile(target);
  if (durable && !flushed) {
    if (const int error = SyncFile(path_)) throw ErrorOf(target, "cannot flush the file", error);
  }
  // rename replaces the target in one step, so a reader sees the old file or the new one, never a
  // partial one; on success the temporary name no longer exists.
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    throw ErrorOf(target, "cannot replace it with the finished file", errno);
  }
  // The folder is not flushed: after a crash the name holds the old file or the complete new
  // one, and which of the two is not worth a second flush per output.
  path_.clear();
}

AtomicFile::AtomicFile(std::string target)
    : target_(std::move(target)), file_(TemporaryFile::Beside(target_)) {
  // O_NOFOLLOW refuses to write through a link put at the temporary name after the file was
  // created.
  fd_ = ::open(file_.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) throw ErrorOf(file_.path(), "cannot open the file to write into", errno);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool AtomicFile::Write(const void* data, size_t size) {
  // After the first failure every write is dropped, so error_ keeps the first errno for Commit to
  // report.
  if (error_ != 0) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void AtomicFile::Commit() {
  // This is the same test MoveOver makes, so the file is flushed here through the open descriptor,
  // and MoveOver, told it is flushed, does not reopen it.
  if (error_ == 0 && g_flush_before_rename && !IsOwnTemporaryFile(target_) && ::fsync(fd_) != 0) {
    error_ = errno;
  }
  // close runs even after an error, and its failure is kept only when nothing failed before.
  // Setting fd_ to -1 keeps the destructor from closing the descriptor again.
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  // Throwing leaves file_ still named, so its destructor unlinks the temporary file and the target
  // stays as it was.
  if (error_ != 0) throw ErrorOf(target_, "cannot write the file", error_);
  file_.MoveOver(target_, true);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicFile file(path);
  // The result is not checked here, because a failed write makes Commit throw.
  file.Write(bytes.data(), bytes.size());
  file.Commit();
}

}  // namespace vz::engine::io
