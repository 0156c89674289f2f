/*
 * Parses INI text into an ordered list of sections, each an ordered list of key and value entries,
 * and writes it back out as CR LF text. Load reads a file of at most kMaxFileSize bytes and hands
 * the bytes to FromText, while Save serialises through ToText. Every lookup goes through
 * FindSection and SameName, so section and key names match ignoring ASCII case. SectionForWriting
 * creates missing sections at the end. The typed readers and writers, and the Item<n> and Count
 * lists, all sit on ReadText and WriteText.
 */
#include "settings/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "settings/conversion_settings.h"

namespace vz::settings {

namespace {

// Every byte up to and including space counts as blank, so tab, CR and other control bytes are
// trimmed. The unsigned cast keeps UTF-8 bytes of 0x80 and above from reading as negative and
// being trimmed too.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Only A to Z are folded, so names holding non-ASCII UTF-8 bytes must match byte for byte.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string ItemKey(size_t index) { return "Item" + std::to_string(index); }

// The index of an "Item<n>" key, nullopt for any other key.
std::optional<size_t> ItemIndexOf(std::string_view key) {
  // A bare "Item" has no index, and the prefix matches in any case, so "ITEM3" gives 3.
  if (key.size() <= 4 || !SameName(key.substr(0, 4), "Item")) return std::nullopt;
  const std::string_view digits = key.substr(4);
  size_t index = 0;
  // from_chars into an unsigned type accepts only digits. "Item-1", "Item3x" and a number too
  // large for size_t all give nullopt, while "Item007" gives 7.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return index;
}

std::string ErrnoText(int err) { return std::strerror(err); }

}  // namespace

IniValueError::IniValueError(std::string section, std::string key, std::string value,
                             std::string_view problem)
    : std::runtime_error("value \"" + value + "\" of key \"" + key + "\" in section [" + section +
                         "] " + std::string(problem)),
      section_(std::move(section)),
      key_(std::move(key)),
      value_(std::move(value)) {}

std::optional<int32_t> DecodeInteger(std::string_view value) {
  // A blank value reads as 0 rather than failing; anything else goes to ParseInteger unchanged.
  if (Trim(value).empty()) return 0;
  return ParseInteger(value);
}

std::optional<bool> DecodeBoolean(std::string_view value) {
  value = Trim(value);
  for (std::string_view word : {"TRUE", "YES", "Y"}) {
    if (SameName(value, word)) return true;
  }
  for (std::string_view word : {"FALSE", "NO", "N"}) {
    if (SameName(value, word)) return false;
  }
  // Falls back to a number, so "2" is true and "0" is false. An empty or blank value is false,
  // through DecodeInteger's 0.
  if (auto number = DecodeInteger(value)) return *number != 0;
  return std::nullopt;
}

std::string EncodeInteger(int32_t value) { return std::to_string(value); }
std::string EncodeBoolean(bool value) { return value ? "TRUE" : "FALSE"; }

IniFile IniFile::FromText(std::string_view text) {
  IniFile ini;
  // A byte order mark some editors put in front of UTF-8 text would hide the first section.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // current points into sections_. It is only used until the next section header reassigns it,
  // after SectionForWriting may have grown the vector and moved the sections.
  Section* current = nullptr;
  while (!text.empty()) {
    // A CR LF ending is consumed in two passes: the CR ends this line, and the LF then yields an
    // empty line that the next pass skips.
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    // The name between the brackets is not trimmed, so "[ Main ]" names section " Main ", and "[]"
    // names the empty section.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = &ini.SectionForWriting(line.substr(1, line.size() - 2));
      continue;
    }
    const size_t eq = line.find('=');
    // Key lines before any section header have no section to go into and are dropped.
    if (current == nullptr || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    // Only the first value of a repeated key is kept, which matches ReadText returning the first
    // match.
    const bool seen = std::any_of(current->entries.begin(), current->entries.end(),
                                  [&](const Entry& e) { return SameName(e.key, key); });
    if (!seen)
      current->entries.push_back({std::string(key), std::string(Trim(line.substr(eq + 1)))});
  }
  return ini;
}

IniFile IniFile::Load(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // A missing file is not an error: the caller gets an empty IniFile, which lets
    // SaveSettingsFile create the file.
    if (errno == ENOENT) return {};
    throw IniFileError("cannot read INI file " + path.string() + ": " + ErrnoText(errno));
  }
  if (!S_ISREG(st.st_mode)) {
    throw IniFileError("cannot read INI file " + path.string() + ": not a regular file");
  }
  // Checked before reading, so an oversized file is refused without allocating; the read loop
  // checks again.
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileSize) {
    throw IniFileError("cannot read INI file " + path.string() + ": " + std::to_string(st.st_size) +
                       " bytes, more than the limit of " + std::to_string(kMaxFileSize));
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // The file may vanish between stat and open; that case is handled like a missing file.
    if (errno == ENOENT) return {};
    throw IniFileError("cannot read INI file " + path.string() + ": " + ErrnoText(errno));
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried rather than reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which may overwrite it.
      const int err = errno;
      ::close(fd);
      throw IniFileError("cannot read INI file " + path.string() + ": " + ErrnoText(err));
    }
    if (n == 0) break;
    // The file may have grown since it was measured.
    if (text.size() + static_cast<size_t>(n) > kMaxFileSize) {
      ::close(fd);
      throw IniFileError("cannot read INI file " + path.string() + ": more than " +
                         std::to_string(kMaxFileSize) + " bytes");
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return FromText(text);
}

// Empty sections still get their header, and an IniFile with no sections gives an empty string.
// Comments and the lines FromText dropped are not reproduced.
std::string IniFile::ToText() const {
  std::string text;
  for (const Section& section : sections_) {
    text += '[';
    text += section.name;
    text += "]\r\n";
    for (const Entry& entry : section.entries) {
      text += entry.key;
      text += '=';
      text += entry.value;
      text += "\r\n";
    }
    // Each section, the last included, ends with an empty line.
    text += "\r\n";
  }
  return text;
}

bool IniFile::Save(const std::filesystem::path& path) const noexcept {
  // The try block turns an allocation failure in ToText into false, as the noexcept signature
  // requires.
  try {
    const std::string text = ToText();
    struct stat st {};
    // A missing path skips these checks, and the file is created with mode 0666 as filtered by the
    // umask.
    if (::stat(path.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) return false;
      // Checked by the mode bits as well, since root may open a read-only file for writing.
      if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
      // write may take fewer bytes than asked, so the loop resumes from done until the whole text
      // is out, retrying on EINTR.
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // A zero-byte write would loop forever, so it is treated as a failure.
      if (n <= 0) {
        ::close(fd);
        return false;
      }
      done += static_cast<size_t>(n);
    }
    // close can report a delayed write error, so its result decides success.
    return ::close(fd) == 0;
  } catch (...) {
    return false;
  }
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const Section& section : sections_) {
    if (SameName(section.name, name)) return &section;
  }
  return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  // The non-const overload reuses the const search. Casting away const is sound here because this
  // object is itself non-const.
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

IniFile::Section& IniFile::SectionForWriting(std::string_view name) {
  if (Section* section = FindSection(name)) return *section;
  // Appends at the end. The returned reference, and any earlier Section pointer, may be
  // invalidated by the next section added.
  sections_.push_back({std::string(name), {}});
  return sections_.back();
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  // Goes through ReadText, which copies the value only to test whether it is present.
  return ReadText(section, key).has_value();
}

std::optional<std::string> IniFile::ReadText(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return std::nullopt;
  for (const Entry& entry : s->entries) {
    if (SameName(entry.key, key)) return entry.value;
  }
  return std::nullopt;
}

bool IniFile::WriteText(std::string_view section, std::string_view key, std::string_view value) {
  // Checked before the section is created, so a rejected value never adds an empty section, and
  // any earlier value of the key is removed.
  if (HasLineBreak(value)) {
    DeleteKey(section, key);
    return false;
  }
  Section& s = SectionForWriting(section);
  // Updating in place keeps the key at its position in the file.
  for (Entry& entry : s.entries) {
    if (SameName(entry.key, key)) {
      entry.value = value;
      return true;
    }
  }
  s.entries.push_back({std::string(key), std::string(value)});
  return true;
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  if (s == nullptr) return false;
  // Removes every case-insensitive match, though FromText and WriteText keep at most one per
  // section.
  const auto removed =
      std::erase_if(s->entries, [&](const Entry& e) { return SameName(e.key, key); });
  return removed != 0;
}

std::optional<int32_t> IniFile::ReadInteger(std::string_view section, std::string_view key) const {
  const auto text = ReadText(section, key);
  if (!text) return std::nullopt;
  const auto value = DecodeInteger(*text);
  // A present but unparsable value throws instead of reading as missing, so callers can tell a bad
  // file from an absent key.
  if (!value)
    throw IniValueError(std::string(section), std::string(key), *text, "is not an integer");
  return value;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteText(section, key, EncodeInteger(value));
}

std::optional<bool> IniFile::ReadBoolean(std::string_view section, std::string_view key) const {
  const auto text = ReadText(section, key);
  if (!text) return std::nullopt;
  const auto value = DecodeBoolean(*text);
  if (!value)
    throw IniValueError(std::string(section), std::string(key), *text, "is not a boolean");
  return value;
}

void IniFile::WriteBoolean(std::string_view section, std::string_view key, bool value) {
  WriteText(section, key, EncodeBoolean(value));
}

std::optional<std::vector<std::string>> IniFile::ReadTextList(std::string_view section) const {
  if (!HasSection(section)) return std::nullopt;
  // A missing Count gives an empty list. A negative one does too, since the loop then does not
  // run.
  const int32_t count = ReadInteger(section, "Count").value_or(0);
  // Checked before any item is read, so a huge stored count cannot make the vector grow.
  if (count > kMaxListCount) {
    throw IniValueError(std::string(section), "Count", EncodeInteger(count),
                        "is above the limit of " + EncodeInteger(kMaxListCount) + " items");
  }
  std::vector<std::string> items;
  for (int32_t i = 0; i < count; ++i) {
    // Gaps read as empty text, so Count=3 with only Item0 and Item2 gives Item0's value, "", and
    // Item2's value.
    items.push_back(ReadText(section, ItemKey(static_cast<size_t>(i))).value_or(std::string()));
  }
  return items;
}

bool IniFile::WriteTextList(std::string_view section, const std::vector<std::string>& items) {
  bool all_written = true;
  for (size_t i = 0; i < items.size(); ++i) {
    // WriteText is called first, so every item is attempted even after one fails.
    all_written = WriteText(section, ItemKey(i), items[i]) && all_written;
  }
  if (Section* s = FindSection(section)) {
    // With an earlier list of five and three new items, Item3 and Item4 are removed. Keys such as
    // "Item07" count by their number.
    std::erase_if(s->entries, [&](const Entry& e) {
      const auto index = ItemIndexOf(e.key);
      return index && *index >= items.size();
    });
  }
  // Count is written last, after the items it describes.
  WriteInteger(section, "Count", static_cast<int32_t>(items.size()));
  return all_written;
}

}  // namespace vz::settings
