// A fresh folder for one test, removed with everything in it at the end.
#pragma once

#include <string>

namespace vz::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, without a trailing separator.
  const std::string& path() const { return path_; }
  // Path of a name inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file (making its folders) and returns its path.
  std::string WriteFile(const std::string& name, const std::string& content = "x") const;

 private:
  std::string path_;
};

}  // namespace vz::test
