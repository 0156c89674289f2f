/*
 * Tests how leftover temporary files are named and cleared. LeftoverName and LeftoverOwner
 * round-trip a process id through a hidden name, and TempFileOwner does the same for temporary
 * bitmaps. A leftover counts as stale when its owner has ended or it is a day old; with
 * kAnyMachine only its age counts. EndedProcess supplies the id of a process that has ended, and
 * MakeOld ages a file.
 */
#include "engine/io/leftover_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace vz::engine::io {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended (reaped, so it no longer exists).
pid_t EndedProcess() {
  const pid_t child = ::fork();
  // _exit ends the child at once, without running exit handlers or test teardown inside it.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

void MakeOld(const std::string& path) {
  struct timespec times[2];
  // Sets the access and modification times two days back; AT_SYMLINK_NOFOLLOW ages a link itself
  // rather than its target.
  times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - 2 * 24 * 60 * 60;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

TEST(LeftoverNames, MadeNamesAreRecognisedAndOthersAreNot) {
  EXPECT_EQ(LeftoverOwner(LeftoverName("plan.pdf", 4242)), 4242);
  EXPECT_EQ(LeftoverOwner(LeftoverName("site.rev 2 (3).dxf", 7)), 7);
  EXPECT_EQ(LeftoverOwner(LeftoverName("noext", 123456)), 123456);
  // A 255-byte name with the largest id must still give a name within 255 bytes that keeps its
  // owner, so the name part has to be shortened to fit.
  const std::string longest = LeftoverName(std::string(255, 'n'), 2147483647);
  EXPECT_LE(longest.size(), 255u);
  EXPECT_EQ(LeftoverOwner(longest), 2147483647);

  struct Case {
    const char* name;
    std::optional<pid_t> owner;
  };
  // The accepted form is a dot, the name, the process id, six letters or digits and .part. Each
  // other row breaks one of these rules; a zero id or an id with a leading zero is refused too.
  const Case cases[] = {
      {".plan.pdf.4242.aB3dE9.part", 4242},
      {"plan.pdf.4242.aB3dE9.part", std::nullopt},    // not hidden
      {".plan.pdf.4242.aB3dE9", std::nullopt},        // no .part
      {".plan.pdf.42x2.aB3dE9.part", std::nullopt},   // not a number
      {".plan.pdf.4242.aB3d.part", std::nullopt},     // random part too short
      {".plan.pdf.4242.aB-dE9.part", std::nullopt},   // not letters and digits
      {"..4242.aB3dE9.part", std::nullopt},           // no name
      {".4242.aB3dE9.part", std::nullopt},
      {".plan.pdf.0.aB3dE9.part", std::nullopt},
      {".plan.pdf.0042.aB3dE9.part", std::nullopt},
      {".part", std::nullopt},
      {".plan.pdf-aB3dE9.part", std::nullopt},        // the older form, without a process id
  };
  for (const Case& c : cases) EXPECT_EQ(LeftoverOwner(c.name), c.owner) << c.name;

  // The id comes back only when both the prefix and the given suffix match and an id is present.
  EXPECT_EQ(TempFileOwner("vuzuzavarid-4242-aB3dE9.bmp", ".bmp"), 4242);
  EXPECT_EQ(TempFileOwner("vuzuzavarid-4242-aB3dE9.png", ".bmp"), std::nullopt);
  EXPECT_EQ(TempFileOwner("vuzuzavarid-aB3dE9.bmp", ".bmp"), std::nullopt);
  EXPECT_EQ(TempFileOwner("other-4242-aB3dE9.bmp", ".bmp"), std::nullopt);
}

TEST(RemoveStaleLeftovers, OnlyLeftoversOfEndedOrDayOldRunsGo) {
  test::TempDir dir;
  const pid_t ended = EndedProcess();
  // The parent outlives this test, so its id stands for a running owner.
  const pid_t running = ::getppid();  // the test's parent runs while the test does
  const std::string ours_dead = dir.WriteFile(LeftoverName("a.pdf", ended));
  const std::string ours_running = dir.WriteFile(LeftoverName("b.pdf", running));
  const std::string ours_running_old = dir.WriteFile(LeftoverName("c.pdf", running));
  MakeOld(ours_running_old);
  const std::string this_process = dir.WriteFile(LeftoverName("d.pdf", ::getpid()));
  const std::string output = dir.WriteFile("a.pdf");
  const std::string user_file = dir.WriteFile(".notes.txt");
  // A folder and a link carrying an ended owner's leftover names are not plain files, and both
  // stay.
  fs::create_directory(dir / LeftoverName("folder", ended));
  fs::create_symlink(output, dir / LeftoverName("link", ended));
  // The leftover inside a subfolder stays, because only the folder's own entries are looked at.
  const std::string below = dir.WriteFile("sub/" + LeftoverName("e.pdf", ended));

  // Two files go: the ended owner's a.pdf leftover and the two-day-old c.pdf leftover. Age removes
  // a file even while its owner runs.
  EXPECT_EQ(RemoveStaleLeftovers(dir.path()), 2);
  std::set<std::string> left = Names(dir.path());
  EXPECT_FALSE(left.count(fs::path(ours_dead).filename()));
  EXPECT_FALSE(left.count(fs::path(ours_running_old).filename()));
  for (const std::string& kept : {ours_running, this_process, output, user_file, below}) {
    EXPECT_TRUE(fs::exists(kept)) << kept;
  }
  // The seven are the b.pdf and d.pdf leftovers, a.pdf, .notes.txt, the folder, the link and sub.
  EXPECT_EQ(left.size(), 7u);  // the folder and the link stay as well
}

// Parts of one run on several machines share the output folders: an id of a process that
// does not run here may be a process of another machine, still writing.
TEST(RemoveStaleLeftovers, WithMakersOnAnyMachineOnlyAgeCounts) {
  test::TempDir dir;
  const pid_t ended = EndedProcess();
  const std::string young = dir.WriteFile(LeftoverName("a.pdf", ended));
  const std::string old = dir.WriteFile(LeftoverName("b.pdf", ended));
  MakeOld(old);
  // An ended owner is not enough here: only the two-day-old file goes.
  EXPECT_EQ(RemoveStaleLeftovers(dir.path(), LeftoverMakers::kAnyMachine), 1);
  EXPECT_TRUE(fs::exists(young));
  EXPECT_FALSE(fs::exists(old));
}

TEST(RemoveStaleTemporaryBitmaps, TakesOurBitmapsAndTheirPartsFromTheTemporaryFolder) {
  test::TempDir dir;
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  const pid_t ended = EndedProcess();
  const std::string bitmap = "vuzuzavarid-" + std::to_string(ended) + "-aB3dE9.bmp";
  dir.WriteFile(bitmap);
  dir.WriteFile(LeftoverName(bitmap, ended));
  const std::string live = "vuzuzavarid-" + std::to_string(::getppid()) + "-aB3dE9.bmp";
  dir.WriteFile(live);
  const std::string foreign = LeftoverName("report.pdf", ended);  // another program's
  dir.WriteFile(foreign);
  dir.WriteFile("vuzuzavarid-notes.bmp");

  // Two files go: the ended run's bitmap and its leftover part. The live run's bitmap, the other
  // program's leftover and the bitmap name without an id all stay.
  EXPECT_EQ(RemoveStaleTemporaryBitmaps(), 2);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{live, foreign, "vuzuzavarid-notes.bmp"}));
  if (old) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace vz::engine::io
