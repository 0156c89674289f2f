// What the command line leaves on disk when outputs meet sources, links, a full disk or a kill.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kSample = std::string(VZ_SOURCE_DIR) + "/samples/floor-plan-r12.dxf";

struct Result {
  bool signalled;  // the program was ended by a signal
  int status;      // its exit status otherwise
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program under bash with `limits` (shell commands) before it, with its own TMPDIR.
Result RunCli(const std::string& args, const vz::test::TempDir& dir, const std::string& limits) {
  const std::string out_file = dir / "stdout.txt";
  const std::string err_file = dir / "stderr.txt";
  fs::create_directories(dir / "tmp");
  const std::string command = "TMPDIR=" + (dir / "tmp") + " bash -c '" + limits + " exec " +
                              VZ_CLI_PATH + " " + args + "' >" + out_file + " 2>" + err_file +
                              " </dev/null";
  const int raw = std::system(command.c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // The shell reports a program ended by a signal as 128 + the signal's number.
  return {status > 128, status, Slurp(out_file), Slurp(err_file)};
}

// Whether a file is complete by what its format puts at its end (or its header's length).
bool Complete(const std::string& ext, const std::string& bytes) {
  auto ends_with = [&](std::string_view tail) {
    return bytes.size() >= tail.size() && bytes.compare(bytes.size() - tail.size(), tail.size(),
                                                        tail) == 0;
  };
  if (ext == "dxf") return bytes.starts_with("  0\r\nSECTION") && ends_with("EOF\r\n");
  if (ext == "pdf") return bytes.starts_with("%PDF-") && ends_with("%%EOF\n");
  // A DWF 6 file is a package: its zip directory's end record closes it.
  if (ext == "dwf") {
    return bytes.starts_with("(DWF V06.00)") && bytes.size() > 22 &&
           bytes.compare(bytes.size() - 22, 4, "PK\x05\x06") == 0;
  }
  if (ext == "png") return bytes.starts_with("\x89PNG") && ends_with(std::string("IEND\xae\x42\x60\x82", 8));
  if (ext == "bmp") {
    if (bytes.size() < 6 || !bytes.starts_with("BM")) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 2;
    return bytes.size() == (p[0] | p[1] << 8 | p[2] << 16 | static_cast<size_t>(p[3]) << 24);
  }
  return false;
}

// Every file in the folder and in the run's TMPDIR that is not a finished output.
std::set<std::string> Leftovers(const vz::test::TempDir& dir, const std::string& out) {
  std::set<std::string> names;
  for (const std::string& folder : {out, dir / "tmp"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".") || name.starts_with("vuzuzavarid-")) names.insert(name);
    }
  }
  return names;
}

const char* const kTargets[] = {"dxf", "pdf", "dwf", "bmp", "png"};

std::string TargetArgs(const std::string& ext) {
  return "--input-format dxf --target " + ext + (ext == "dxf" ? " --release dxf2000" : "");
}

TEST(CliOutputSafety, AnOutputNeverReplacesASourceOfTheRun) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> sources;  // name, file it is a copy of
    std::string args;
    std::string renamed_output;
  };
  const std::string dwg =
      std::string(VZ_SHARED_DIR) + "/corpus/cad-format-dwg-ac1009/dwg/entity/line/LINE1.DWG";
  const Case cases[] = {
      {"a DXF file converted to DXF in its own folder",
       {{"entities.dxf", kSample}},
       "--input-format dxf --target dxf --release dxf2000 --output same same/entities.dxf",
       "same/entities (2).dxf"},
      {"DWG and DXF input converted to DXF in their folder",
       {{"line.dxf", kSample}, {"line.dwg", dwg}},
       "--input-format dwg+dxf --target dxf --release dxf12 --output same same",
       "same/line (2).dxf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!fs::exists(c.sources.back().second)) GTEST_SKIP() << "no " << c.sources.back().second;
    vz::test::TempDir dir;
    std::map<std::string, std::string> before;
    for (const auto& [name, copy_of] : c.sources) {
      before[name] = Slurp(copy_of);
      dir.WriteFile("same/" + name, before[name]);
    }
    const Result result = RunCli(c.args, dir, "cd " + dir.path() + ";");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    for (const auto& [name, bytes] : before) {
      EXPECT_TRUE(Slurp(dir / ("same/" + name)) == bytes) << name << " changed";
    }
    EXPECT_TRUE(Complete("dxf", Slurp(dir / c.renamed_output))) << c.renamed_output;
    EXPECT_THAT(result.out, HasSubstr("saved as " + c.renamed_output +
                                      ": the first name is a source of this run"));
  }
}

TEST(CliOutputSafety, ALinkAtTheOutputNameIsReplacedNotFollowed) {
  for (const std::string ext : kTargets) {
    SCOPED_TRACE(ext);
    vz::test::TempDir dir;
    const std::string victim = dir.WriteFile("elsewhere/victim.txt", "not yours");
    fs::create_directories(dir / "out");
    const std::string output = dir / ("out/floor-plan-r12." + ext);
    fs::create_symlink(victim, output);
    const Result result =
        RunCli(TargetArgs(ext) + " --output " + (dir / "out") + " " + kSample, dir, "");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(Slurp(victim), "not yours");
    EXPECT_FALSE(fs::is_symlink(output));
    EXPECT_TRUE(Complete(ext, Slurp(output)));
  }
}

// A program ended while it writes (here by the file-size signal, whose default action ends it
// at once as a second Ctrl-C does) leaves the earlier output as it was and only hidden
// temporary files, which the next run into that folder removes.
TEST(CliOutputSafety, AKilledRunLeavesNoBrokenFileAndTheNextRunTidiesUp) {
  for (const std::string ext : kTargets) {
    SCOPED_TRACE(ext);
    vz::test::TempDir dir;
    const std::string args = TargetArgs(ext) + " --output " + (dir / "out") + " " + kSample;
    const std::string output = dir / ("out/floor-plan-r12." + ext);
    ASSERT_EQ(RunCli(args, dir, "").status, 0);
    const std::string good = Slurp(output);
    ASSERT_TRUE(Complete(ext, good));

    const Result killed = RunCli(args, dir, "ulimit -f 2;");
    EXPECT_TRUE(killed.signalled) << killed.status << killed.out << killed.err;
    EXPECT_TRUE(Slurp(output) == good) << "the earlier output changed";
    EXPECT_FALSE(Leftovers(dir, dir / "out").empty()) << "the kill came before any writing";

    const Result next = RunCli(args, dir, "");
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_TRUE(Complete(ext, Slurp(output)));
    EXPECT_THAT(Leftovers(dir, dir / "out"), ::testing::IsEmpty());
  }
}

// Writes beyond the size limit fail (the file-size signal ignored) as on a full disk.
TEST(CliOutputSafety, AFullDiskFailsCleanlyAndKeepsTheEarlierOutput) {
  for (const std::string ext : kTargets) {
    SCOPED_TRACE(ext);
    vz::test::TempDir dir;
    const std::string args = TargetArgs(ext) + " --output " + (dir / "out") + " " + kSample;
    const std::string output = dir / ("out/floor-plan-r12." + ext);
    ASSERT_EQ(RunCli(args, dir, "").status, 0);
    const std::string good = Slurp(output);

    const Result full = RunCli(args, dir, "trap \"\" XFSZ; ulimit -f 2;");
    EXPECT_FALSE(full.signalled) << full.status << full.out << full.err;
    EXPECT_NE(full.status, 0) << full.out << full.err;
    // Messages name the output, never the hidden name it was written under.
    EXPECT_THAT(full.out + full.err, ::testing::Not(HasSubstr(".part")));
    EXPECT_TRUE(Slurp(output) == good) << "the earlier output changed";
    EXPECT_THAT(Leftovers(dir, dir / "out"), ::testing::IsEmpty());

    fs::remove(output);
    const Result fresh = RunCli(args, dir, "trap \"\" XFSZ; ulimit -f 2;");
    EXPECT_FALSE(fresh.signalled);
    EXPECT_FALSE(fs::exists(output)) << "a file under the output's name after a failed write";
  }
}

}  // namespace
