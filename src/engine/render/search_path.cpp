/*
 * Finds files named by drawings in the folders of a ";"-separated search path. Folders splits the
 * path into folder strings. FindInFolder matches a lower-cased file name against a listing of one
 * folder; the listings sit in a process-wide cache guarded by a mutex and are rebuilt when a
 * folder's write time differs from the cached one. FindOnSupportPath tries the folders in order.
 * FindReferencedFile first tries the stored path as it is and then relative to each folder, and
 * after that falls back to FindOnSupportPath with the bare file name.
 */
#include "engine/render/search_path.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace vz::engine::render {
namespace {

// Lower-cases byte by byte with std::tolower. The cast to unsigned char keeps bytes above 0x7F
// from being passed as negative values.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Files of a folder by lower-case name, read again when the folder changes.
std::string FindInFolder(const std::string& dir, const std::string& lower_name) {
  struct Listing {
    std::filesystem::file_time_type time;
    std::map<std::string, std::string> files;
  };
  static std::mutex mutex;
  static std::map<std::string, Listing> cache;
  std::error_code ec;
  // A folder whose write time cannot be read gives no match, and the cache is not touched.
  auto time = std::filesystem::last_write_time(dir, ec);
  if (ec) return {};
  std::lock_guard lock(mutex);
  auto it = cache.find(dir);
  // The listing is built on first use and rebuilt whenever the folder's write time differs from
  // the cached one. When two entries differ only in letter case, emplace keeps the one the
  // iteration yields first.
  if (it == cache.end() || it->second.time != time) {
    Listing l;
    l.time = time;
    // If iteration fails, ec ends the loop and an empty listing is cached for this write time.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      l.files.emplace(Lower(entry.path().filename().string()), entry.path().string());
    it = cache.insert_or_assign(dir, std::move(l)).first;
  }
  auto f = it->second.files.find(lower_name);
  return f == it->second.files.end() ? std::string() : f->second;
}

std::vector<std::string> Folders(std::string_view support_path) {
  std::vector<std::string> out;
  size_t start = 0;
  // The test is <= so the piece after the last ";" is still read. For example, "a; b;" gives "a"
  // and "b", and the final empty piece is dropped. Only leading spaces are stripped.
  while (start <= support_path.size()) {
    size_t end = support_path.find(';', start);
    if (end == std::string_view::npos) end = support_path.size();
    std::string dir(support_path.substr(start, end - start));
    dir.erase(0, dir.find_first_not_of(' '));
    if (!dir.empty()) out.push_back(std::move(dir));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string FindOnSupportPath(const std::string& file, std::string_view support_path) {
  std::string lower = Lower(file);
  for (const std::string& dir : Folders(support_path))
    if (std::string found = FindInFolder(dir, lower); !found.empty()) return found;
  return {};
}

std::string FindReferencedFile(std::string_view stored, std::string_view support_path) {
  std::string path(stored);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty()) return {};
  std::error_code ec;
  // A ':' as the second character marks a drive-letter path such as "C:/pictures/site.tif". Such a
  // path is not tried as it stands or under a folder; only its file name is searched.
  bool drive = path.size() > 1 && path[1] == ':';
  if (!drive && std::filesystem::is_regular_file(path, ec)) return path;
  // A path starting with '/' is not joined to the folders, because operator/ with an absolute
  // right-hand side discards the folder.
  if (!drive && path[0] != '/')
    for (const std::string& dir : Folders(support_path))
      if (std::filesystem::is_regular_file(std::filesystem::path(dir) / path, ec))
        return (std::filesystem::path(dir) / path).string();
  // As a last resort the bare file name is looked up, compared without letter case. For example,
  // "site.tif" is taken from "../site.tif".
  return FindOnSupportPath(std::filesystem::path(path).filename().string(), support_path);
}

}  // namespace vz::engine::render
