/*
 * Names temporary files so that their maker's process id can be read back, and removes the stale
 * ones. Both kinds of name end in a process id and six random letters or digits, which
 * PidAndRandom parses once LeftoverOwner or TempFileOwner has removed the surrounding parts.
 * RemoveStale lists one folder and unlinks the entries whose name yields an owner and which
 * IsStale accepts.
 */
#include "engine/io/leftover_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <memory>
#include <random>

#include "engine/io/temporary_file.h"

namespace vz::engine::io {

namespace {

constexpr std::string_view kPartSuffix = ".part";
constexpr std::string_view kBitmapSuffix = ".bmp";
constexpr size_t kRandomLength = 6;
constexpr std::time_t kStaleAge = 24 * 60 * 60;
constexpr size_t kMaxNameBytes = 200;

std::string RandomName() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 source{std::random_device{}()};
  // sizeof kChars counts the terminating zero, so the last index is 61 and only the 62 letters and
  // digits are picked.
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  std::string name(kRandomLength, '0');
  for (char& c : name) c = kChars[pick(source)];
  return name;
}

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "PID<separator>XXXXXX" exactly, giving PID.
std::optional<pid_t> PidAndRandom(std::string_view text, char separator) {
  // At least one digit, the separator and the six random characters.
  if (text.size() < kRandomLength + 2) return std::nullopt;
  const std::string_view random = text.substr(text.size() - kRandomLength);
  for (char c : random) {
    if (!IsAlnum(c)) return std::nullopt;
  }
  if (text[text.size() - kRandomLength - 1] != separator) return std::nullopt;
  const std::string_view digits = text.substr(0, text.size() - kRandomLength - 1);
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // Negative numbers, a leading zero and trailing characters are refused, so each PID has one
  // spelling; "1234.aB3xY9" with '.' gives 1234.
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0 ||
      digits[0] == '0') {
    return std::nullopt;
  }
  return pid;
}

// ESRCH alone means there is no such process; EPERM means one exists under another user, so it
// counts as running.
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

template <typename Owner>
int RemoveStale(const std::string& folder, Owner owner_of, LeftoverMakers makers) {
  std::unique_ptr<DIR, DirCloser> listing(::opendir(folder.c_str()));
  if (!listing) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    const std::optional<pid_t> owner = owner_of(name);
    if (!owner) continue;
    const std::string path = folder + "/" + std::string(name);
    // Only successful unlinks are counted; a file removed meanwhile by another process simply
    // fails to unlink.
    if (IsStale(path, *owner, makers) && ::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

std::string LeftoverName(std::string_view target_name, pid_t pid) {
  // Cut so that the whole name stays within the 255 bytes a file name may have.
  return "." + std::string(target_name.substr(0, kMaxNameBytes)) + "." + std::to_string(pid) + "." + RandomName() +
         std::string(kPartSuffix);
}

std::optional<pid_t> LeftoverOwner(std::string_view name) {
  if (name.size() <= 1 + kPartSuffix.size() || name[0] != '.' || !name.ends_with(kPartSuffix)) {
    return std::nullopt;
  }
  name.remove_suffix(kPartSuffix.size());
  // ".NAME.PID.XXXXXX": the PID starts after the dot that ends NAME (NAME is not empty).
  const size_t random_dot = name.size() > kRandomLength ? name.size() - kRandomLength - 1 : 0;
  const size_t name_end = random_dot > 0 ? name.rfind('.', random_dot - 1) : std::string_view::npos;
  // A dot at index 0 or 1 would leave NAME empty.
  if (name_end == std::string_view::npos || name_end < 2) return std::nullopt;
  return PidAndRandom(name.substr(name_end + 1), '.');
}

std::optional<pid_t> TempFileOwner(std::string_view name, std::string_view suffix) {
  if (!name.starts_with(kTempFolderPrefix) || !name.ends_with(suffix)) return std::nullopt;
  name.remove_prefix(kTempFolderPrefix.size());
  if (name.size() < suffix.size()) return std::nullopt;
  name.remove_suffix(suffix.size());
  return PidAndRandom(name, '-');
}

bool IsStale(const std::string& path, pid_t owner, LeftoverMakers makers) {
  struct stat st {};
  // lstat does not follow links, so a link is never treated as a leftover.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    return false;
  }
  const bool old = std::time(nullptr) - st.st_mtime > kStaleAge;
  if (makers == LeftoverMakers::kAnyMachine) return old;
  // This process's own files are never removed here, however old.
  if (owner == ::getpid()) return false;
  return !ProcessRuns(owner) || old;
}

int RemoveStaleLeftovers(const std::string& folder, LeftoverMakers makers) {
  return RemoveStale(folder.empty() ? std::string(".") : folder, LeftoverOwner, makers);
}

int RemoveStaleTemporaryBitmaps() {
  return RemoveStale(TempFolder(), [](std::string_view name) -> std::optional<pid_t> {
    if (auto owner = TempFileOwner(name, kBitmapSuffix)) return owner;
    // The hidden file a bitmap is rendered into before it takes the bitmap's name.
    if (name.size() > 1 && name.substr(1).starts_with(kTempFolderPrefix)) {
      return LeftoverOwner(name);
    }
    return std::nullopt;
  }, LeftoverMakers::kThisMachine);
}

}  // namespace vz::engine::io
