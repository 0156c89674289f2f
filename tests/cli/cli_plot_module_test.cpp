// The command line links none of the plotting libraries: its start and its DWG/DXF conversions
// load none of them; the plot module comes in for drawn outputs (and DWG previews), and a
// missing module fails those files with its paths named while other conversions go on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

const std::string kSample = std::string(VZ_SOURCE_DIR) + "/samples/floor-plan-2000.dxf";

std::string Slurp(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) text.append(buf.data(), n);
    std::fclose(f);
  }
  return text;
}

struct Result {
  int status;
  std::string out;
  std::string err;
};

// Runs `program` with `args`; `env` goes before the program (VAR=value ...).
Result RunProgram(const std::string& program, const std::string& args, const vz::test::TempDir& dir,
           const std::string& env = "") {
  const std::string out_file = dir / "stdout.txt", err_file = dir / "stderr.txt";
  const std::string command = (env.empty() ? "" : "env " + env + " ") + program + " " + args +
                              " >" + out_file + " 2>" + err_file + " </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out_file), Slurp(err_file)};
}

// The libraries the dynamic loader reported loading (LD_DEBUG=files), by file name.
std::set<std::string> LoadedLibraries(const std::string& loader_log) {
  std::set<std::string> names;
  std::istringstream lines(loader_log);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("file=");
    if (at == std::string::npos) continue;
    const size_t end = line.find_first_of(" \t[", at + 5);
    names.insert(std::filesystem::path(line.substr(at + 5, end - at - 5)).filename().string());
  }
  return names;
}

// Libraries that belong to plotting (or to the desktop program), by the start of their names.
bool IsPlottingLibrary(const std::string& name) {
  for (const char* prefix : {"vuzuzavarid-plot", "libcairo", "libfontconfig", "libfreetype",
                             "libpng", "libjpeg", "libtiff", "libdeflate", "libz.", "libzip",
                             "libhersheyfont", "libtinyxml2", "libQt"}) {
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

TEST(CliPlotModule, ProgramNeedsOnlyTheSystemLibraries) {
  vz::test::TempDir dir;
  const Result elf = RunProgram("readelf", std::string("-d --wide ") + VZ_CLI_PATH, dir);
  ASSERT_EQ(elf.status, 0) << elf.err;
  const std::set<std::string> allowed = {"libc.so.6", "libm.so.6", "libstdc++.so.6",
                                         "libgcc_s.so.1", "ld-linux-x86-64.so.2",
                                         // the sanitizer runtimes of a checking build
                                         "libasan.so.8", "libubsan.so.1"};
  std::istringstream lines(elf.out);
  int needed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    const size_t open = line.find('['), close = line.find(']');
    ASSERT_NE(open, std::string::npos) << line;
    const std::string name = line.substr(open + 1, close - open - 1);
    EXPECT_TRUE(allowed.count(name)) << "the command line links " << name;
    ++needed;
  }
  EXPECT_GT(needed, 0) << "no NEEDED entries read from:\n" << elf.out;
}

// Which runs load the plot module: read through the dynamic loader's own report.
TEST(CliPlotModule, OnlyDrawnOutputsLoadThePlotModule) {
  vz::test::TempDir dir;
  // A DWG made from the sample (writing DWG draws its preview image).
  const Result made = RunProgram(VZ_CLI_PATH,
                          "--input-format dxf --target dwg --no-sync --output " + (dir / "dwg") +
                              " " + kSample,
                          dir);
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  const std::string dwg = dir / "dwg/floor-plan-2000.dwg";
  ASSERT_TRUE(std::filesystem::exists(dwg));

  const struct {
    const char* what;
    std::string args;
    bool plots;
  } cases[] = {
      {"--version", "--version", false},
      {"--help", "--help", false},
      {"DXF to DXF", "--input-format dxf --target dxf --no-sync --output " + (dir / "a") + " " + kSample, false},
      {"DWG to DXF", "--input-format dwg --target dxf --no-sync --output " + (dir / "b") + " " + dwg, false},
      {"DXF to DWG (its preview is drawn)", "--input-format dxf --target dwg --no-sync --output " + (dir / "c") + " " + kSample, true},
      {"DXF to PNG", "--input-format dxf --target png --no-sync --output " + (dir / "d") + " " + kSample, true},
      {"DWG to PDF", "--input-format dwg --target pdf --no-sync --output " + (dir / "e") + " " + dwg, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = RunProgram(VZ_CLI_PATH, c.args, dir, "LD_DEBUG=files");
    EXPECT_EQ(r.status, 0) << r.out;
    std::set<std::string> plotting;
    for (const std::string& name : LoadedLibraries(r.err)) {
      if (IsPlottingLibrary(name)) plotting.insert(name);
    }
    if (c.plots) {
      EXPECT_TRUE(plotting.count("vuzuzavarid-plot.so")) << r.err.substr(0, 2000);
      EXPECT_TRUE(plotting.count("libcairo.so.2")) << r.err.substr(0, 2000);
    } else {
      for (const std::string& name : plotting) ADD_FAILURE() << "loaded " << name;
    }
  }
}

// A program moved away from its module: drawn outputs fail naming where the module was looked
// for; DXF output still converts.
TEST(CliPlotModule, MissingModuleFailsDrawnOutputsNamingItsPaths) {
  vz::test::TempDir dir;
  const std::string program = dir / "bin/vuzuzavarid-cli";
  std::filesystem::create_directories(dir / "bin");
  std::filesystem::copy_file(VZ_CLI_PATH, program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);

  const Result png = RunProgram(program, "--input-format dxf --target png --no-sync --output " + (dir / "png") + " " + kSample, dir);
  EXPECT_EQ(png.status, 1) << png.out << png.err;
  EXPECT_NE(png.out.find("ERROR"), std::string::npos) << png.out;
  EXPECT_NE((png.out + png.err).find(dir / "bin/vuzuzavarid-plot.so"), std::string::npos)
      << png.out << png.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "png/floor-plan-2000.png"));

  const Result dxf = RunProgram(program, "--input-format dxf --target dxf --no-sync --output " + (dir / "dxf") + " " + kSample, dir);
  EXPECT_EQ(dxf.status, 0) << dxf.out << dxf.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "dxf/floor-plan-2000.dxf"));
}

}  // namespace
