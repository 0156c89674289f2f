/*
 * Reads a whole input file only when it is a regular file within a byte limit. ReadRegularFile
 * opens the file without blocking and checks its kind and size with fstat on the same descriptor.
 * It then reads in 64 KiB chunks and checks the limit again, so a file that grows while it is read
 * is still stopped. Descriptor closes the descriptor on every exit, throws included. DescribeSize
 * formats sizes for the messages, and TooLarge switches to exact byte counts when both sizes would
 * read alike.
 */
#include "engine/io/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/io/huge_pages.h"

namespace vz::engine::io {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

InputTooLargeError TooLarge(const std::string& path, uint64_t size, uint64_t max_bytes,
                            bool at_least) {
  // Sizes that round to the same text are given in bytes.
  const bool exact = DescribeSize(size) == DescribeSize(max_bytes);
  auto text = [&](uint64_t bytes) {
    return exact ? std::to_string(bytes) + " bytes" : DescribeSize(bytes);
  };
  return InputTooLargeError(path + ": the file is " + (at_least ? "more than " : "") +
                            text(size) + ", above the input limit of " + text(max_bytes));
}

}  // namespace

std::string DescribeSize(uint64_t bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // Stops at TiB, so larger sizes stay in TiB, e.g. "2048 TiB". 1536 bytes divides once to 1.5 and
  // gives "1.5 KiB".
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  // Whole values print without a decimal, so 5 GiB (5368709120 bytes, divided three times to 5)
  // reads "5 GiB" and not "5.0 GiB".
  if (value == static_cast<double>(static_cast<uint64_t>(value))) {
    std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(value),
                  kUnits[unit]);
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  }
  return text;
}

std::string ReadRegularFile(const std::string& path, uint64_t max_bytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    throw InputFileError(path + ": cannot open the file: " + std::strerror(errno));
  }
  // fstat works on the open descriptor rather than on the path, so the file checked is the one
  // that is read, even if the name is changed meanwhile.
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) {
    throw InputFileError(path + ": cannot read the file's status: " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) {
    throw InputFileError(path + ": " + KindOf(st.st_mode) + ", not a regular file");
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > max_bytes) throw TooLarge(path, size, max_bytes, false);

  std::string data;
  data.reserve(static_cast<size_t>(size));
  AdviseHugePages(data.data(), data.capacity());
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw InputFileError(path + ": cannot read the file: " + std::strerror(errno));
    }
    if (n == 0) break;
    // The check is against the limit, not the stat size: a file that grew but stays within the
    // limit is read whole, and past it the message reports only that it exceeds the limit.
    if (data.size() + static_cast<uint64_t>(n) > max_bytes) {
      throw TooLarge(path, max_bytes, max_bytes, true);
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  return data;
}

}  // namespace vz::engine::io
