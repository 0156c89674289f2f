// Writing a package's ZIP archive through libzip, in memory, with fixed entry times so that the
// same package gives the same bytes. The archive's offsets count from the start of the file it
// goes into, header included, as the packages of the common writers do.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vz::engine::dwf::detail {

class ZipWriter {
 public:
  explicit ZipWriter(bool deflate) : deflate_(deflate) {}

  // The entry's bytes are kept (by reference for Add, as a copy for AddOwned) until Finish.
  void Add(std::string name, std::string_view bytes);
  void AddOwned(std::string name, std::string bytes);

  // `header` followed by the archive.
  std::string Finish(std::string_view header) const;

 private:
  struct Entry {
    std::string name;
    std::string_view bytes;
  };
  bool deflate_;
  std::vector<Entry> entries_;
  std::deque<std::string> owned_;  // a deque keeps its strings in place as it grows
};

}  // namespace vz::engine::dwf::detail
