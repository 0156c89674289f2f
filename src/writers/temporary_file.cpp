/*
 * Creates uniquely named empty files with exclusive creation and keeps only their path. The
 * destructor deletes the file unless ReplaceTarget has renamed it over a target. A move hands the
 * path to the new object and clears the old one, so only one destructor can unlink it.
 */
#include "writers/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

namespace vz::writers {

namespace {

std::runtime_error FileError(const std::string& path, const std::string& what, int error) {
  return std::runtime_error(path + ": " + what + ": " + std::strerror(error));
}

std::string RandomName(std::size_t length) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device source;
  // sizeof counts the closing NUL, so the range is 0..61, covering the 62 letters and digits.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  std::string name(length, '0');
  for (char& c : name) c = kChars[pick(source)];
  return name;
}

}  // namespace

TemporaryFile TemporaryFile::InTempFolder(std::string_view prefix, std::string_view suffix) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp");
  if (pattern.back() != '/') pattern += '/';
  pattern.append(prefix).append("XXXXXX").append(suffix);
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkostemps rewrites the six X's in place in the writable, NUL-terminated copy, skipping the
  // suffix length at the end. Only the descriptor is closed; the file itself stays.
  const int fd = ::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) throw FileError(pattern, "cannot create a temporary file", errno);
  ::close(fd);
  return TemporaryFile(buffer.data());
}

TemporaryFile TemporaryFile::Beside(const std::string& target) {
  const std::filesystem::path target_path(target);
  const std::filesystem::path folder = target_path.parent_path();
  const std::string name = target_path.filename().string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For target "out/plan.png" this tries names like "out/.plan.png-aB3x9Z.part". A bare file
    // name gives an empty folder, so the name is relative, as the target is.
    const std::string path = (folder / ("." + name + "-" + RandomName(6) + ".part")).string();
    // 0666 before the umask: the finished file gets the permissions of any new file here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return TemporaryFile(path);
    }
    // EEXIST means the name clashed with an existing one, so another random name is tried; any
    // other error ends the search at once.
    if (errno != EEXIST) throw FileError(path, "cannot create the file to write into", errno);
  }
  throw std::runtime_error(target + ": no free temporary name beside it after 100 attempts");
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

void TemporaryFile::ReplaceTarget(const std::string& target) {
  // On failure path_ is kept, so the destructor still removes the finished file.
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    throw FileError(target, "cannot replace it with the finished file", errno);
  }
  path_.clear();
}

}  // namespace vz::writers
