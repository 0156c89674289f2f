/*
 * Tests TemporaryFile. InTempFolder makes an empty owner-only file under TMPDIR, named with a
 * prefix, the process id, six random characters and a suffix, and removes it when it goes out of
 * scope. Beside makes a hidden .part file next to the target. That file is removed when dropped,
 * unless ReplaceTarget moves it over the target.
 */
#include "engine/io/temporary_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace vz::engine::io {
namespace {

using ::testing::MatchesRegex;

mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Keeps only the permission bits, so 0600 compares without the file-type bits.
  return st.st_mode & 0777;
}

TEST(TemporaryFile, InTheTemporaryFolderPrivateUniqueAndRemoved) {
  test::TempDir dir;
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", dir.path().c_str(), 1);
  std::string first_path;
  {
    const TemporaryFile first = TemporaryFile::InTempFolder("vz-", ".bmp");
    const TemporaryFile second = TemporaryFile::InTempFolder("vz-", ".bmp");
    first_path = first.path();
    EXPECT_THAT(first.path(), MatchesRegex(dir.path() + "/vz-" + std::to_string(::getpid()) +
                                           "-[A-Za-z0-9]{6}\\.bmp"));
    EXPECT_NE(first.path(), second.path());
    // Only the owner may read and write the file.
    EXPECT_EQ(Mode(first.path()), 0600u);
    EXPECT_EQ(std::filesystem::file_size(first.path()), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(first_path));
  if (old) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

TEST(TemporaryFile, BesideTheTargetReplacesItOnlyWhenAskedTo) {
  test::TempDir dir;
  const std::string target = dir.WriteFile("plan.png", "old");
  // umask 022 fixes the expected mode; the old mask is restored after both blocks.
  const mode_t mask = ::umask(022);
  {
    const TemporaryFile dropped = TemporaryFile::Beside(target);
    EXPECT_THAT(dropped.path(), MatchesRegex(dir.path() + "/\\.plan\\.png\\." +
                                             std::to_string(::getpid()) + "\\.[A-Za-z0-9]{6}\\.part"));
    EXPECT_EQ(Mode(dropped.path()), 0644u);  // as any new file: 0666 less the umask
  }
  // The dropped .part file is gone, leaving plan.png.
  EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "plan.png");
  {
    TemporaryFile kept = TemporaryFile::Beside(target);
    std::ofstream(kept.path()) << "new";
    // The .part file takes the target's name, so afterwards a single file holds the new content.
    kept.ReplaceTarget(target);
  }
  ::umask(mask);
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace vz::engine::io
