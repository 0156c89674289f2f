/*
 * Reads a regular file's modification time as local time, checks that its year fits a packed
 * stamp, clears the odd second and converts it back with mktime. It sets a modification time
 * through utimensat and leaves the access time as it is.
 */
#include "convert/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace vz::convert {

std::optional<std::time_t> ReadPackedModificationTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::tm local{};
  if (::localtime_r(&st.st_mtim.tv_sec, &local) == nullptr) return std::nullopt;
  const int year = local.tm_year + 1900;
  if (year < 1980 || year > 2107) return std::nullopt;
  // Clearing bit 0 rounds down to an even second, so 37 becomes 36.
  local.tm_sec &= ~1;
  // With -1, mktime works out for itself whether daylight saving applies to that date.
  local.tm_isdst = -1;
  const std::time_t packed = std::mktime(&local);
  if (packed == static_cast<std::time_t>(-1)) return std::nullopt;
  return packed;
}

bool SetModificationTime(const std::string& path, std::time_t time) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays as it is
  times[1].tv_sec = time;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace vz::convert
