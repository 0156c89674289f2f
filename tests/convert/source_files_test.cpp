#include "convert/source_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace vz::convert {
namespace {

namespace fs = std::filesystem;

TEST(SourceFiles, KnowsASourceByAnySpellingButNotALinkToIt) {
  test::TempDir dir;
  const std::string source = dir.WriteFile("in/plan.dxf");
  const std::string other = dir.WriteFile("in/other.dxf");
  fs::create_directory_symlink(dir / "in", dir / "same");
  fs::create_hard_link(source, dir / "in/hard.dxf");
  fs::create_symlink(source, dir / "in/link.dxf");
  const std::string linked_source = dir / "in/named-link.dxf";
  fs::create_symlink(other, linked_source);
  const SourceFiles sources({source, linked_source, dir / "in/missing.dxf"});

  struct Case {
    std::string path;
    bool held;
  };
  const Case cases[] = {
      {source, true},
      {dir / "same/plan.dxf", true},   // the same file through a linked folder
      {dir / "in/hard.dxf", true},     // another name of the same file
      {dir / "in/link.dxf", false},    // replacing this link leaves the source as it is
      {linked_source, true},           // a source that is itself a link
      {other, true},                   // the file that source link reads
      {dir / "in/missing.dxf", true},  // named as a source, though not there (yet)
      {dir / "in/new.dxf", false},
      {dir / "in", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sources.Holds(c.path), c.held) << c.path;
}

}  // namespace
}  // namespace vz::convert
