// Runs the built vuzuzavarid-cli program as a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace {

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result RunCli(const std::string& args, const vz::test::TempDir& dir) {
  const std::string out_file = dir / "stdout.txt";
  const std::string err_file = dir / "stderr.txt";
  const std::string command = std::string(VZ_CLI_PATH) + " " + args + " >" + out_file + " 2>" +
                              err_file + " </dev/null";
  const int raw = std::system(command.c_str());
  auto slurp = [](const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      std::array<char, 4096> buf{};
      size_t n;
      while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) text.append(buf.data(), n);
      std::fclose(f);
    }
    return text;
  };
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out_file), slurp(err_file)};
}

TEST(CliRun, HelpAndUsageErrors) {
  vz::test::TempDir dir;
  const auto help = RunCli("--help", dir);
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--input-format", "--target", "--release", "--output", "--jobs",
                             "--settings", "--list", "--dwf-paper", "--bpp", "Exit status"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }

  const auto unknown = RunCli("--colour blue x.dwg", dir);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown option '--colour'"), std::string::npos) << unknown.err;

  // No arguments at all: the usage, not the first thing missing.
  const auto bare = RunCli("", dir);
  EXPECT_EQ(bare.status, 2);
  EXPECT_NE(bare.err.find("Usage: vuzuzavarid-cli"), std::string::npos) << bare.err;
  EXPECT_EQ(bare.err.find("no output folder"), std::string::npos) << bare.err;

  const auto short_help = RunCli("-h", dir);
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, help.out);

  const auto no_output = RunCli(dir.path(), dir);
  EXPECT_EQ(no_output.status, 2);
  EXPECT_NE(no_output.err.find("--output"), std::string::npos) << no_output.err;
}

TEST(CliRun, NoMatchingFilesIsReportedAndFails) {
  vz::test::TempDir dir;
  dir.WriteFile("in/readme.txt");
  const auto result = RunCli("--output " + (dir / "out") + " " + (dir / "in"), dir);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Conversion Status: No Files to Convert"), std::string::npos);
  EXPECT_NE(result.err.find("1 path given; none is a DWG file or a folder holding one, nor a "
                            "DWG, DXF or DWF file"),
            std::string::npos)
      << result.err;
}

TEST(CliRun, RowsPrintInOrderWithStatesAndTheSummary) {
  vz::test::TempDir dir;
  // Not drawings: every row fails to open, each with its own row, and the run goes on.
  dir.WriteFile("in/a.dxf", "not a drawing");
  dir.WriteFile("in/sub/b.dxf", "not a drawing");
  const auto result =
      RunCli("--input-format dxf --target dxf --output " + (dir / "out") + " " + (dir / "in"), dir);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.out.find(dir / "in/a.dxf" + ": ERROR: Problem with file opening\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(dir / "in/sub/b.dxf" + ": ERROR: Problem with file opening\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Conversion Status: Completed 0 Files from 2, 2 Wrong Files\n"),
            std::string::npos)
      << result.out;
}

}  // namespace
