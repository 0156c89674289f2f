// An INI text file held in memory: sections of "key=value" lines, read and written with CR LF
// line ends. Section and key names compare without regard to ASCII case; texts are UTF-8 bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vz::settings {

// A stored value that is not of the kind asked for (an integer that does not parse, ...).
class IniValueError : public std::runtime_error {
 public:
  IniValueError(std::string section, std::string key, std::string value, std::string_view problem);
  const std::string& section() const { return section_; }
  const std::string& key() const { return key_; }
  const std::string& value() const { return value_; }

 private:
  std::string section_;
  std::string key_;
  std::string value_;
};

// A file that exists but cannot be read as an INI file (no permission, not a regular file, too
// large).
class IniFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes an integer value: decimal, "-" when negative; an empty value is 0. nullopt when the
// text is not an integer.
std::optional<int32_t> DecodeInteger(std::string_view value);
// Decodes a boolean value: TRUE/YES/Y and FALSE/NO/N in any case, else an integer where
// non-zero is true. nullopt when it is none of these.
std::optional<bool> DecodeBoolean(std::string_view value);
std::string EncodeInteger(int32_t value);
std::string EncodeBoolean(bool value);  // "TRUE" or "FALSE"

class IniFile {
 public:
  // Larger files are refused rather than read into memory.
  static constexpr std::uintmax_t kMaxFileSize = 16u << 20;
  // A stored list count above this is refused rather than allocated.
  static constexpr int32_t kMaxListCount = 100000;

  // Parses INI text. Lines may end in CR LF, LF or CR; each line is trimmed; empty lines, lines
  // starting with ";", lines before the first section and lines without "=" are dropped. A
  // section that appears again continues the first one; a repeated key keeps its first value.
  static IniFile FromText(std::string_view text);
  // Reads a file; a missing file gives an empty one. Throws IniFileError when the file exists
  // but cannot be read.
  static IniFile Load(const std::filesystem::path& path);

  // The whole file: per section "[name]", its "key=value" lines in order, one empty line.
  std::string ToText() const;
  // Writes the file; false (and nothing written) when it is marked read-only (no write
  // permission bit at all), is not a regular file, or cannot be opened or written.
  bool Save(const std::filesystem::path& path) const noexcept;

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;

  // The value of a key; nullopt when the key is missing.
  std::optional<std::string> ReadText(std::string_view section, std::string_view key) const;
  // Replaces the key's line in place, or appends it to its section (a new section goes at the
  // end). A value holding a line break cannot be kept on one line: the key is removed instead
  // and false returned, so the text can never inject lines into the file.
  bool WriteText(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key; false when it was not there.
  bool DeleteKey(std::string_view section, std::string_view key);

  // nullopt when the key is missing; throws IniValueError when its value is not an integer.
  std::optional<int32_t> ReadInteger(std::string_view section, std::string_view key) const;
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  // nullopt when the key is missing; throws IniValueError when its value is not a boolean.
  std::optional<bool> ReadBoolean(std::string_view section, std::string_view key) const;
  void WriteBoolean(std::string_view section, std::string_view key, bool value);

  // A list of texts is a section of its own with keys Item0, Item1, ... and Count.
  // nullopt when the section is missing; a missing ItemN reads as empty text. Throws
  // IniValueError when Count is not an integer or above kMaxListCount.
  std::optional<std::vector<std::string>> ReadTextList(std::string_view section) const;
  // Writes the items, removes items of a longer earlier list, then writes Count. False when
  // an item held a line break (that item then reads back empty).
  bool WriteTextList(std::string_view section, const std::vector<std::string>& items);

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  Section& SectionForWriting(std::string_view name);

  std::vector<Section> sections_;
};

}  // namespace vz::settings
