/*
 * Turns the command-line words into CliOptions, throwing UsageError on the first mistake. A first
 * pass sorts words into paths and options, checks option names and whether each takes a value, and
 * expands --list files in place among the paths. Next every --settings file is loaded as the base
 * settings, whatever its position; then the remaining options are applied in command-line order
 * over that base. Last, --shard is resolved and --release and --target are reconciled into the
 * target format and release row.
 */
#include "cli/cli_options.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <utility>

#include "app/settings_file.h"
#include "paths/path_style.h"

namespace vz::cli {

namespace {

// A value comes after '=' in the same word or from the next word.
struct OptionSpec {
  std::string_view name;
  bool takes_value;
};

// Looked up by a linear scan, so the order here does not matter.
constexpr OptionSpec kOptions[] = {
    {"--input-format", true}, {"--target", true},         {"--release", true},
    {"--output", true},       {"--preserve-structure", false},
    {"--preserve-date", false}, {"--no-preserve-date", false},
    {"--support-path", true}, {"--background", true},     {"--layout", true},
    {"--layout-number", true}, {"--dwf-version", true},   {"--dwf-format", true},
    {"--dwf-paper", true},    {"--pdf-paper", true},      {"--bpp", true},
    {"--width", true},        {"--height", true},         {"--settings", true},
    {"--list", true},         {"--jobs", true},           {"--help", false},
    {"--version", false},     {"--max-input-size", true}, {"--plot-budget", true},
    {"--shard", true},        {"--shard-count", true},    {"--report", true},
    {"--resume", true},       {"--no-sync", false},
};

// Short spellings of long options.
constexpr std::pair<std::string_view, std::string_view> kShortOptions[] = {{"-h", "--help"}};

// Option values are words a user types in any case ("DXF", "Png").
std::string Lower(std::string_view value) {
  // Only ASCII letters change; other bytes pass through.
  std::string lower(value);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Exact matches only: an abbreviated option is unknown.
const OptionSpec* FindOption(std::string_view name) {
  for (const auto& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// The item of a value among choices, letter case ignored. Aliases are accepted but not listed
// in the error message.
int32_t Choose(std::string_view option, std::string_view value,
               std::initializer_list<std::pair<std::string_view, int32_t>> choices,
               std::initializer_list<std::pair<std::string_view, int32_t>> aliases = {}) {
  // Aliases are tried first; "JPG" becomes "jpg" and matches the alias for 4.
  const std::string lower = Lower(value);
  for (const auto& [name, item] : aliases) {
    if (name == lower) return item;
  }
  // The list is only complete when nothing matched, e.g. "--background: 'grey' is not one of
  // white, black".
  std::string allowed;
  for (const auto& [name, item] : choices) {
    if (name == lower) return item;
    allowed += allowed.empty() ? "" : ", ";
    allowed += name;
  }
  throw UsageError(std::string(option) + ": '" + std::string(value) + "' is not one of " +
                   allowed);
}

int32_t IntegerIn(std::string_view option, std::string_view value, int32_t low, int32_t high) {
  // Both bounds are inclusive; text that does not parse as an integer fails the same way.
  const auto number = app::ParseInteger(value);
  if (!number || *number < low || *number > high) {
    throw UsageError(std::string(option) + ": '" + std::string(value) +
                     "' is not a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high));
  }
  return *number;
}

int32_t PaperRow(std::string_view option, std::string_view value) {
  // "none" gives -1.
  if (Lower(value) == "none") return -1;
  // A number outside the table goes straight to the error, without a lookup by name.
  if (auto row = app::ParseInteger(value)) {
    if (*row >= 0 && *row < app::kPaperSizeCount) return *row;
  } else if (auto named = app::PaperRowOf(value)) {
    return *named;
  } else {
    for (int32_t row = 0; row < app::kPaperSizeCount; ++row) {
      if (Lower(*app::PaperName(row)) == Lower(value)) return row;
    }
  }
  throw UsageError(std::string(option) + ": '" + std::string(value) +
                   "' is neither a paper row (0 to 95) nor a paper name (see --help)");
}

// A whole number of 1 to `high`, with an optional binary unit when `units` (K, M, G, T, with
// or without "iB"/"B": 8G is 8 GiB).
uint64_t CountIn(std::string_view option, std::string_view value, uint64_t high, bool units) {
  // Digits are counted from the start, so a sign or a leading space leaves none and fails.
  size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
  std::string_view unit = value.substr(digits);
  int shift = -1;
  // Without a unit no shift is applied; an unrecognised unit keeps shift at -1 and fails.
  if (unit.empty()) shift = 0;
  if (units) {
    for (const auto& [letter, bits] : {std::pair{'K', 10}, {'M', 20}, {'G', 30}, {'T', 40}}) {
      // The letter may be either case, but the suffix must be exactly "iB" or "B": "8g", "8GiB"
      // and "8gB" pass, "8gib" does not.
      if (!unit.empty() && (unit[0] == letter || unit[0] == letter + ('a' - 'A')) &&
          (unit.size() == 1 || unit.substr(1) == "iB" || unit.substr(1) == "B")) {
        shift = bits;
      }
    }
  }
  uint64_t number = 0;
  // At most 15 digits keeps the number below 10^15, so the loop cannot overflow.
  bool fits = digits > 0 && digits <= 15 && shift >= 0;
  for (size_t i = 0; fits && i < digits; ++i) number = number * 10 + uint64_t(value[i] - '0');
  if (fits && shift > 0) {
    // Checked before the shift so it cannot overflow. Example: "8G" with a 1<<40 cap: 8 is at most
    // 1024, giving 8589934592.
    fits = number <= (high >> shift);
    number <<= shift;
  }
  // Zero, such as "0" or "0K", is rejected.
  if (!fits || number < 1 || number > high) {
    throw UsageError(std::string(option) + ": '" + std::string(value) + "' is not " +
                     (units ? "a size from 1 byte to 1T (a number, or with K, M, G or T)"
                            : "a whole number from 1 to " + std::to_string(high)));
  }
  return number;
}

// Release rows 0..12 of the release table.
constexpr std::pair<std::string_view, int32_t> kReleases[] = {
    {"dwg2007", 0}, {"dwg2004", 1}, {"dwg2000", 2}, {"dwg14", 3},   {"dwg13", 4},
    {"dwg12", 5},   {"dxf2007", 6}, {"dxf2004", 7}, {"dxf2000", 8}, {"dxf14", 9},
    {"dxf12", 10},  {"dxf10", 11},  {"dxf9", 12},
};
// Release rows used when a dwg or dxf target has no --release.
constexpr int32_t kDwg2000Row = 2;
constexpr int32_t kDxf2000Row = 8;

int32_t ReleaseRow(std::string_view value) {
  const std::string lower = Lower(value);
  for (const auto& [name, row] : kReleases) {
    if (name == lower) return row;
  }
  std::string allowed;
  // The error lists every release name.
  for (const auto& [name, row] : kReleases) allowed += (allowed.empty() ? "" : ", ") + std::string(name);
  throw UsageError("--release: '" + std::string(value) + "' is not one of " + allowed);
}

void ReadListFile(const std::string& file, std::vector<std::string>& paths) {
  std::ifstream stream;
  // "-" reads the list from standard input.
  std::istream* in = &std::cin;
  if (file != "-") {
    stream.open(file);
    if (!stream) throw UsageError("--list: cannot read '" + file + "'");
    in = &stream;
  }
  std::string line;
  while (std::getline(*in, line)) {
    // A trailing CR is removed so lists with CRLF line ends work; blank lines are skipped, other
    // spacing is kept.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(line);
  }
}

}  // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args, const EnvLookup& env) {
  CliOptions result;
  // Collected now and applied after parsing, so --settings can be applied before the rest.
  std::vector<std::pair<std::string, std::string>> given;  // in order, --settings applied first
  bool only_paths = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A word not starting with '-', one of a single character, "-" itself and every word after
    // "--" are paths.
    if (only_paths || arg.size() < 2 || arg[0] != '-' || arg == "-") {
      result.paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_paths = true;
      continue;
    }
    std::string name = arg;
    // Only "-h" has a short form.
    for (const auto& [short_name, long_name] : kShortOptions) {
      if (arg == short_name) name = long_name;
    }
    std::optional<std::string> value;
    // "=" splits only words starting "--"; "--output=" gives an empty value.
    if (const size_t eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const OptionSpec* spec = FindOption(name);
    if (spec == nullptr) throw UsageError("unknown option '" + name + "'");
    if (spec->takes_value && !value) {
      // The next word is taken even if it starts with '-', so "--output -x" sets the output to
      // "-x".
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
    } else if (!spec->takes_value && value) {
      throw UsageError(name + " takes no value");
    }
    if (name == "--list") {
      // The list's paths are added now, between the paths given before and after it.
      ReadListFile(*value, result.paths);  // its paths stand where the option stands
      continue;
    }
    // Options without a value are stored with an empty string.
    given.emplace_back(name, value.value_or(""));
  }

  app::TConversionSettings& s = result.settings;
  for (const auto& [name, value] : given) {
    // Each --settings replaces the settings wholly, so the last file wins; the read check gives a
    // plain message before parsing is tried.
    if (name != "--settings") continue;
    if (!std::ifstream(value)) throw UsageError("--settings: cannot read '" + value + "'");
    try {
      s = app::LoadSettingsFile(value);
    } catch (const std::exception& error) {
      throw UsageError("--settings '" + value + "': " + error.what());
    }
  }

  std::optional<int32_t> target;
  std::optional<int32_t> release;
  bool support_paths_given = false;
  std::optional<std::string> shard;
  std::optional<int> shard_count;
  // Command-line order: a later option wins, so --preserve-date then --no-preserve-date leaves it
  // false.
  for (const auto& [name, value] : given) {
    if (name == "--input-format") {
      s.InputFormat = Choose(name, value, {{"dwg", 0}, {"dxf", 1}, {"dwg+dxf", 2}, {"dwf", 3}});
    } else if (name == "--target") {
      target = Choose(name, value,
                      {{"dwg", 0}, {"dxf", 1}, {"dwf", 2}, {"pdf", 3}, {"jpeg", 4}, {"bmp", 5},
                       {"png", 6}, {"tiff", 7}},
                      {{"jpg", 4}, {"tif", 7}});
    } else if (name == "--release") {
      release = ReleaseRow(value);
    } else if (name == "--output") {
      s.OutputDirectory = value;
    } else if (name == "--preserve-structure") {
      s.PreserveDirectoryStructure = true;
    } else if (name == "--preserve-date") {
      s.PreserveFileDate = true;
    } else if (name == "--no-preserve-date") {
      s.PreserveFileDate = false;
    } else if (name == "--support-path") {
      // The first --support-path drops the paths from a settings file; later ones add to it.
      if (!support_paths_given) s.SupportPaths.clear();
      support_paths_given = true;
      std::string folder = value;
      if (folder.empty()) throw UsageError("--support-path needs a folder");
      // Example: "/opt/fonts" becomes "/opt/fonts/" where the native separator is '/'.
      if (folder.back() != paths::PathStyle::Native().separator) {
        folder += paths::PathStyle::Native().separator;
      }
      s.SupportPaths.push_back(folder);
    } else if (name == "--background") {
      s.BackgroundColor = Choose(name, value, {{"white", 0}, {"black", 1}});
    } else if (name == "--layout") {
      s.SourceLayout = Choose(name, value, {{"current", 0}, {"model", 1}, {"paper", 2}});
    } else if (name == "--layout-number") {
      s.LayoutNumber = IntegerIn(name, value, app::kMinLayoutNumber, app::kMaxLayoutNumber);
    } else if (name == "--dwf-version") {
      s.DwfVersion = Choose(name, value, {{"4.2", 0}, {"5.5", 1}, {"6.0", 2}});
    } else if (name == "--dwf-format") {
      s.DwfFormat = Choose(name, value, {{"binary", 0}, {"compressed", 1}, {"ascii", 2}});
    } else if (name == "--dwf-paper") {
      s.DwfPaperSize = PaperRow(name, value);
    } else if (name == "--pdf-paper") {
      s.PdfPaperSize = PaperRow(name, value);
    } else if (name == "--bpp") {
      s.BitsPerPixel = Choose(name, value, {{"4", 0}, {"8", 1}, {"16", 2}, {"24", 3}, {"32", 4}});
    } else if (name == "--width") {
      // Width and height are kept as text in the settings.
      s.ImageWidth = std::to_string(IntegerIn(name, value, 1, 100000));
    } else if (name == "--height") {
      s.ImageHeight = std::to_string(IntegerIn(name, value, 1, 100000));
    } else if (name == "--jobs") {
      result.jobs = IntegerIn(name, value, 1, 256);
    } else if (name == "--max-input-size") {
      // The cap is 1<<40 bytes, which CountIn names 1T.
      result.limits.max_input_bytes = CountIn(name, value, uint64_t{1} << 40, true);
    } else if (name == "--plot-budget") {
      result.limits.plot_budget = CountIn(name, value, uint64_t{1'000'000'000'000}, false);
    } else if (name == "--shard") {
      shard = value;
    } else if (name == "--shard-count") {
      shard_count = IntegerIn(name, value, 1, 1'000'000);
    } else if (name == "--report" || name == "--resume") {
      // "--report=" and "--resume=" are rejected rather than taken as no file.
      if (value.empty()) throw UsageError(name + " needs a file");
      (name == "--report" ? result.report : result.resume) = value;
    } else if (name == "--no-sync") {
      result.flush_outputs = false;
    } else if (name == "--help") {
      result.help = true;
    } else if (name == "--version") {
      result.version = true;
    }
  }

  if (shard) {
    // Without a caller lookup, environment variables come from getenv.
    result.shard = ResolveShard(*shard, shard_count, env ? env : [](const char* variable) {
      return static_cast<const char*>(std::getenv(variable));
    });
  } else if (shard_count) {
    throw UsageError("--shard-count applies to --shard auto only");
  }

  // The release decides DWG or DXF. Without --target it picks the target too; a release of
  // the other kind than an explicit target is a mistake, not a choice.
  if (release) {
    // 0 for a DWG release and 1 for DXF, the same numbers --target gives dwg and dxf.
    const int32_t kind = app::IsDxfRelease(*release) ? 1 : 0;
    // Targets above 1 are dwf, pdf and the image formats.
    if (target && *target > 1) {
      throw UsageError("--release applies to the dwg and dxf targets only");
    }
    if (target && *target != kind) {
      // The release row doubles as an index into kReleases, since each row's value equals its
      // position.
      throw UsageError("--release " + std::string(kReleases[*release].first) +
                       " is not a release of --target " + (*target == 0 ? "dwg" : "dxf"));
    }
    s.TargetFormat = kind;
    s.DwgDxfVersion = *release;
  } else {
    if (target) s.TargetFormat = *target;
    // Without --release, a dwg or dxf target, from the command line or a settings file, gets the
    // 2000 release row, replacing any release the settings file held.
    if (s.TargetFormat == 0) s.DwgDxfVersion = kDwg2000Row;
    if (s.TargetFormat == 1) s.DwgDxfVersion = kDxf2000Row;
  }
  return result;
}

}  // namespace vz::cli
