/*
 * Maps each source path to an output path: an extension from the target format, the source's
 * folders kept below the output folder or dropped, and a renaming pass. UpdateCommonRoot narrows a
 * common root one path at a time. MakeOutputPath uses that root to place each file.
 * MakeOutputPathsUnique takes the finished paths in row order so that no two rows share a name and
 * no output stands on a source. PathStyle supplies the separator, drive-letter and case rules
 * throughout.
 */
#include "convert/output_naming.h"

#include <unordered_map>
#include <unordered_set>

namespace vz::convert {

using paths::EqualsIgnoringCase;
using paths::StartsWithIgnoringCase;

std::string_view GetOutputExtension(int32_t target_format, int32_t dwg_dxf_version) {
  switch (target_format) {
    case 0:
    // A version above 5 picks ".dxf": 6 gives ".dxf" and 5 gives ".dwg". Unknown targets get an
    // empty extension, so the old one is only stripped.
    case 1: return dwg_dxf_version > 5 ? ".dxf" : ".dwg";
    case 2: return ".dwf";
    case 3: return ".pdf";
    case 4: return ".jpg";
    case 5: return ".bmp";
    case 6: return ".png";
    case 7: return ".tif";
    default: return "";
  }
}

namespace {
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

std::string AddFolderSeparator(std::string_view path, const PathStyle& style) {
  std::string out(path);
  if (out.empty()) return out;
  // A trailing separator or ':' cannot be part of a multi-byte UTF-8 character, so the last
  // byte is the last character here.
  if (style.IsDelimiter(out.back())) return out;
  // On drive-letter styles, "C" becomes the root "C:" plus separator rather than a folder named C.
  if (style.drive_letters && out.size() == 1 && IsAsciiLetter(out[0])) {
    out += ':';
    out += style.separator;
    return out;
  }
  out += style.separator;
  return out;
}

std::string UpdateCommonRoot(std::string_view root, std::string_view path,
                             const PathStyle& style) {
  // An empty root stays empty, so narrowing has to start from a non-empty root.
  if (root.empty()) return {};
  const std::string_view dir = style.FolderPart(path);
  // Only this whole-folder test ignores case; the byte scan below compares exactly.
  if (EqualsIgnoringCase(dir, root)) return std::string(root);
  size_t k = 0;  // 0-based position of the first difference
  while (k < root.size() && k < dir.size() && root[k] == dir[k]) ++k;
  if (k == root.size()) return std::string(root);
  if (k == 0) return {};
  std::string_view kept = dir.substr(0, k);
  // With root "/a/bc/" and folder "/a/bd/x/", k is 4, kept is "/a/b", and cutting after the last
  // separator leaves "/a/".
  if (kept.back() != style.separator) {
    const size_t last = kept.rfind(style.separator);
    kept = last == std::string_view::npos ? std::string_view{} : kept.substr(0, last + 1);
  }
  return std::string(kept);
}

std::string ReplaceExtension(std::string_view path, std::string_view extension,
                             const PathStyle& style) {
  const std::string_view old = style.Extension(path);
  // The old extension is removed by its length, so it has to be a suffix of the path as Extension
  // returns it.
  std::string out(path.substr(0, path.size() - old.size()));
  out += extension;
  return out;
}

std::string MakeOutputPath(std::string_view source, std::string_view common_root,
                           std::string_view output_dir, std::string_view output_extension,
                           bool preserve_structure, const PathStyle& style) {
  std::string out(output_dir);
  // Flat output, or a source outside the common root, keeps only the file name.
  if (!preserve_structure || (!common_root.empty() &&
                              !StartsWithIgnoringCase(source, common_root))) {
    out += style.FileName(source);
  } else if (!common_root.empty()) {
    out += source.substr(common_root.size());
  } else if (style.drive_letters && source.size() >= 2 && source[1] == ':') {
    // "C:\dir\a.dwg" gives "dir\a.dwg"; the min keeps a bare "C:" from asking past its end.
    out += source.substr(std::min<size_t>(3, source.size()));
  } else if (source.starts_with(style.network_prefix)) {
    // What follows the network prefix goes below the output folder as it stands.
    out += source.substr(style.network_prefix.size());
  } else {
    // Any other form: keep it below the output folder, without leading separators.
    const size_t first = source.find_first_not_of(style.separator);
    out += first == std::string_view::npos ? std::string_view{} : source.substr(first);
  }
  return ReplaceExtension(out, output_extension, style);
}

namespace {
std::string NameKey(std::string_view path, const PathStyle& style) {
  // On case-insensitive file systems, names compare in upper case, so "A.pdf" and "a.pdf" clash.
  return style.case_insensitive_files ? paths::UpperAscii(path) : std::string(path);
}
}  // namespace

std::vector<std::optional<GaveWay>> MakeOutputPathsUnique(std::vector<std::string>& outputs,
                                                          const PathStyle& style,
                                                          const IsSourcePath& is_source) {
  std::vector<std::optional<GaveWay>> gave_way(outputs.size());
  // Every name the run will use, so that a new name never lands on a later row's output.
  std::unordered_set<std::string> used;
  // Every first name goes in up front, so a renamed row never takes the name a later row still
  // holds.
  for (const auto& out : outputs) used.insert(NameKey(out, style));
  std::unordered_map<std::string, size_t> owner;  // name -> the row writing it
  for (size_t row = 0; row < outputs.size(); ++row) {
    const std::string key = NameKey(outputs[row], style);
    const auto it = owner.find(key);
    if (it != owner.end()) {
      // The row recorded is the first one that took the name.
      gave_way[row] = GaveWay{GaveWay::Reason::kEarlierRow, it->second};
    } else if (is_source && is_source(outputs[row])) {
      gave_way[row] = GaveWay{GaveWay::Reason::kSource, row};
    } else {
      // The first row to reach a free name owns it and keeps it unchanged.
      owner.emplace(key, row);
      continue;
    }
    const std::string_view ext = style.Extension(outputs[row]);
    const std::string stem = outputs[row].substr(0, outputs[row].size() - ext.size());
    // Three rows named "a.pdf" give "a.pdf", "a (2).pdf" and "a (3).pdf", since the second rename
    // finds "a (2).pdf" already used.
    for (int n = 2;; ++n) {
      std::string candidate = stem + " (" + std::to_string(n) + ")" + std::string(ext);
      std::string candidate_key = NameKey(candidate, style);
      if (used.count(candidate_key) || (is_source && is_source(candidate))) continue;
      used.insert(candidate_key);
      owner.emplace(std::move(candidate_key), row);
      outputs[row] = std::move(candidate);
      break;
    }
  }
  return gave_way;
}

}  // namespace vz::convert
