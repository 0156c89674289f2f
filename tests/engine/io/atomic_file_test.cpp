/*
 * Tests AtomicFile and WriteFileAtomically: the target name changes only when a write succeeds.
 * Links standing at the target are replaced rather than followed, and a failure keeps the earlier
 * content and leaves no temporary file. FileSizeLimit lowers the file-size limit to fake a full
 * disk. A forked child killed mid-write leaves a leftover that LeftoverOwner recognises and
 * RemoveStaleLeftovers clears.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "engine/io/leftover_files.h"
#include "engine/io/temporary_file.h"
#include "support/temp_dir.h"

namespace vz::engine::io {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a missing file gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists only the entries directly in the folder; it is used to show that no temporary file is
// left.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Writes beyond `limit` bytes fail with EFBIG as they would on a full disk, without root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process; ignoring it makes an oversized write fail with EFBIG
    // instead.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    // Only the soft limit is lowered, so the destructor can set the saved limits back.
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int);
};

TEST(WriteFileAtomically, ReplacesWhateverStandsAtTheNameAndFollowsNoLink) {
  struct Case {
    const char* what;
    void (*prepare)(const test::TempDir& outside, const std::string& target);
  };
  const Case cases[] = {
      {"nothing", [](const test::TempDir&, const std::string&) {}},
      {"an earlier output",
       [](const test::TempDir&, const std::string& target) { std::ofstream(target) << "old"; }},
      {"a link to a file elsewhere",
       [](const test::TempDir& outside, const std::string& target) {
         // The link points at a file in another folder, so writing through the link would change
         // victim.txt.
         fs::create_symlink(outside.WriteFile("victim.txt", "keep me"), target);
       }},
      {"a dangling link",
       [](const test::TempDir& outside, const std::string& target) {
         // The link's target does not exist, so following the link would create that file outside
         // the output folder.
         fs::create_symlink(outside / "created-through-link.txt", target);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir, outside;
    const std::string target = dir / "plan.dxf";
    c.prepare(outside, target);
    WriteFileAtomically(target, "new drawing");
    // The name now holds a regular file, which means the link itself was replaced.
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(Slurp(target), "new drawing");
    // Only the target remains, so no temporary file was left beside it.
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"plan.dxf"});
    // Nothing outside the output folder was written or created.
    if (fs::exists(outside / "victim.txt")) {
      EXPECT_EQ(Slurp(outside / "victim.txt"), "keep me");
    }
    EXPECT_FALSE(fs::exists(outside / "created-through-link.txt"));
  }
}

TEST(WriteFileAtomically, AFailedWriteKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
  struct Case {
    const char* what;
    std::string (*target)(const test::TempDir& dir);
    rlim_t size_limit;  // 0: none
    const char* reason;
  };
  const Case cases[] = {
      {"disk full while writing", [](const test::TempDir& d) { return d / "plan.dxf"; }, 1000,
       "File too large"},
      {"folder missing", [](const test::TempDir& d) { return d / "gone/plan.dxf"; }, 0,
       "No such file or directory"},
      {"folder is a file", [](const test::TempDir& d) { return d / "plan.dxf/inner.dxf"; }, 0,
       "Not a directory"},
  };
  // 5000 bytes exceed the 1000-byte limit of the first case.
  const std::string big(5000, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    dir.WriteFile("plan.dxf", "good old output");
    const std::string target = c.target(dir);
    try {
      // Declared inside the try, so the limit is lifted as the exception leaves the block, before
      // the checks below read the folder.
      std::optional<FileSizeLimit> limit;
      if (c.size_limit > 0) limit.emplace(c.size_limit);
      WriteFileAtomically(target, big);
      ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
      EXPECT_THAT(e.what(), HasSubstr(target));
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
    }
    // Every failure leaves the earlier plan.dxf untouched; in the last case it is the very file
    // standing where a folder was expected.
    EXPECT_EQ(Slurp(dir / "plan.dxf"), "good old output");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"plan.dxf"});
  }
}

TEST(AtomicFile, TheTargetKeepsItsOldContentUntilCommit) {
  test::TempDir dir;
  const std::string target = dir.WriteFile("plan.pdf", "previous");
  {
    AtomicFile file(target);
    // Write reports whether the bytes went out; until Commit they sit under another name.
    ASSERT_TRUE(file.Write("%PDF-1.5\n", 9));
    EXPECT_EQ(Slurp(target), "previous");
    ASSERT_TRUE(file.Write("%%EOF\n", 6));
    file.Commit();
  }
  EXPECT_EQ(Slurp(target), "%PDF-1.5\n%%EOF\n");
  {
    // Dropped without Commit, as when an exception passes: nothing changes.
    AtomicFile file(target);
    // Without Commit the destructor removes the temporary file.
    file.Write("half", 4);
  }
  EXPECT_EQ(Slurp(target), "%PDF-1.5\n%%EOF\n");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"plan.pdf"});
}

TEST(AtomicFile, AFailedWriteIsKeptAndReportedAtCommit) {
  test::TempDir dir;
  const std::string target = dir / "plan.pdf";
  const std::string chunk(800, 'x');
  {
    AtomicFile file(target);
    {
      FileSizeLimit limit(1000);
      // 800 bytes fit under the 1000-byte limit; the next 800 would pass it.
      EXPECT_TRUE(file.Write(chunk.data(), chunk.size()));
      EXPECT_FALSE(file.Write(chunk.data(), chunk.size()));
    }
    // Room again, but the file already has a hole: later writes are dropped.
    EXPECT_FALSE(file.Write(chunk.data(), chunk.size()));
    EXPECT_TRUE(file.Failed());
    EXPECT_THROW(file.Commit(), FileWriteError);
  }
  // The target never existed and the failed temporary file is gone, so the folder is empty.
  EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(AtomicFile, AProcessKilledWhileWritingLeavesOnlyARecognisableLeftover) {
  test::TempDir dir;
  const std::string target = dir.WriteFile("plan.dwf", "previous");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child writes, then kills itself with SIGKILL, so no destructor or cleanup runs and its
  // temporary file stays.
  if (child == 0) {
    AtomicFile file(target);
    file.Write("(DWF V06.00)", 12);
    ::raise(SIGKILL);
  }
  int status = 0;
  // waitpid reaps the child, so its id no longer belongs to a running process.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(Slurp(target), "previous");
  std::set<std::string> names = Names(dir.path());
  ASSERT_EQ(names.size(), 2u);
  names.erase("plan.dwf");
  // The only other name must carry the child's id for LeftoverOwner to report.
  EXPECT_EQ(LeftoverOwner(*names.begin()), child) << *names.begin();
  // The leftover is removed because its owner has ended, while the target keeps its old content.
  EXPECT_EQ(RemoveStaleLeftovers(dir.path()), 1);
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"plan.dwf"});
}

}  // namespace
}  // namespace vz::engine::io
