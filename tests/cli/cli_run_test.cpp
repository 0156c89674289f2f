// Runs the built vuzuzavarid-cli program as a user would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "cli/terminal_view.h"
#include "support/temp_dir.h"

namespace {

// status is the program's exit code, or -1 when std::system's wait status shows it did not exit
// normally, for example when it was killed by a signal.
struct Result {
  int status;
  std::string out;
  std::string err;
};

// args goes through the shell as it stands, so paths in it are split at whitespace. Standard input
// comes from /dev/null so the program can never wait on the terminal. Both capture files in dir
// are overwritten by every call.
Result RunCli(const std::string& args, const vz::test::TempDir& dir) {
  const std::string out_file = dir / "stdout.txt";
  const std::string err_file = dir / "stderr.txt";
  const std::string command = std::string(VZ_CLI_PATH) + " " + args + " >" + out_file + " 2>" +
                              err_file + " </dev/null";
  const int raw = std::system(command.c_str());
  // Reads in 4096-byte chunks until fread returns 0. A file that cannot be opened gives an empty
  // string.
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

// Usage errors exit with 2, while conversion failures elsewhere exit with 1. -h must print exactly
// what --help prints.
TEST(CliRun, HelpAndUsageErrors) {
  vz::test::TempDir dir;
  const auto help = RunCli("--help", dir);
  EXPECT_EQ(help.status, 0);
  // Each option, and the "Exit status" section, must appear somewhere in the help text.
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
  // With no arguments the full usage is shown instead of the complaint about a missing output
  // folder.
  EXPECT_EQ(bare.err.find("no output folder"), std::string::npos) << bare.err;

  const auto short_help = RunCli("-h", dir);
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, help.out);

  // A real folder as the only argument, with no --output, is still a usage error (2), and the
  // message must name --output.
  const auto no_output = RunCli(dir.path(), dir);
  EXPECT_EQ(no_output.status, 2);
  EXPECT_NE(no_output.err.find("--output"), std::string::npos) << no_output.err;
}

// The folder holds only a .txt file. The run prints the "No Files" status, exits with 1, and
// explains on standard error why nothing matched.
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
  // A file in a subfolder shows the input folder is walked recursively. Its row carries its full
  // path.
  dir.WriteFile("in/sub/b.dxf", "not a drawing");
  const auto result =
      RunCli("--input-format dxf --target dxf --output " + (dir / "out") + " " + (dir / "in"), dir);
  EXPECT_EQ(result.status, 1) << result.err;
  // This works because / binds tighter than +, so dir / "in/a.dxf" becomes a string before the row
  // suffix is appended.
  EXPECT_NE(result.out.find(dir / "in/a.dxf" + ": ERROR: Problem with file opening\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(dir / "in/sub/b.dxf" + ": ERROR: Problem with file opening\n"),
            std::string::npos)
      << result.out;
  // Two files found, none converted, two wrong: the counts go into one summary line.
  EXPECT_NE(result.out.find("Conversion Status: Completed 0 Files from 2, 2 Wrong Files\n"),
            std::string::npos)
      << result.out;
}

// A drawing of nested blocks: each level inserts the one below `fan_out` times, so the
// plotter meets fan_out^levels lines.
std::string NestedInsertsDxf(int levels, int fan_out) {
  // Worked example: NestedInsertsDxf(4, 10) makes L0 with one line and L1 to L4 with ten inserts
  // each of the level below. The single top insert of L4 then yields 10^4 = 10000 lines.
  std::string dxf = "0\nSECTION\n2\nBLOCKS\n";
  // Each block gets its name in both groups 2 and 3, a base point at the origin, its entities, and
  // an ENDBLK.
  auto block = [&](const std::string& name, const std::string& entities) {
    dxf += "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name +
           "\n" + entities + "0\nENDBLK\n8\n0\n";
  };
  // The innermost block holds a single line from (0,0) to (1,1).
  block("L0", "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n");
  for (int level = 1; level <= levels; ++level) {
    std::string inserts;
    for (int i = 0; i < fan_out; ++i) {
      // Copies are placed at x = 0, 2, 4, ..., one for each i.
      inserts += "0\nINSERT\n8\n0\n2\nL" + std::to_string(level - 1) + "\n10\n" +
                 std::to_string(i * 2) + "\n20\n0\n30\n0\n";
    }
    block("L" + std::to_string(level), inserts);
  }
  // ENTITIES holds one INSERT of the top block, so everything drawn comes through the nesting.
  dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nL" +
         std::to_string(levels) + "\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n";
  return dxf;
}

// A minimal drawing with only an ENTITIES section and one line from (0,0) to (10,5). It is the
// good file that must still convert after a bad one.
constexpr const char* kOneLineDxf =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n"
    "0\nENDSEC\n0\nEOF\n";

// Every file that cannot be converted gets its own ERROR row with the cause on standard error,
// and the run goes on to the file after it: nothing ends the run or hangs it.
TEST(CliRun, EachBadFileIsOneRowAndTheRunGoesOn) {
  // make builds the bad source inside the given folder and returns its path. row is the state
  // expected on standard output; cause is the text expected on standard error after "PATH: ".
  struct Case {
    std::string name;
    std::function<std::string(const vz::test::TempDir&)> make;  // returns the bad source
    std::string options;
    std::string row;
    std::string cause;
  };
  const Case cases[] = {
      {"a FIFO named on the command line",
       [](const vz::test::TempDir& d) {
         const std::string fifo = d / "in/pipe.dxf";
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
       },
       "--target dxf", "ERROR: Problem with file opening", "cause: a FIFO (named pipe), not a regular file"},
      {"a link to a FIFO",
       [](const vz::test::TempDir& d) {
         // The FIFO lies outside in/ and is reached only through a link named .dxf, so the check
         // must look at what the link points to.
         const std::string fifo = d / "elsewhere.fifo";
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         EXPECT_EQ(::symlink(fifo.c_str(), (d / "in/linked.dxf").c_str()), 0);
         return d / "in/linked.dxf";
       },
       "--target dxf", "ERROR: Problem with file opening", "cause: a FIFO (named pipe), not a regular file"},
      {"a link to /dev/zero",
       [](const vz::test::TempDir& d) {
         // Reading /dev/zero never reaches an end of file, so this source must be refused as a
         // device before it is read.
         EXPECT_EQ(::symlink("/dev/zero", (d / "in/zero.dxf").c_str()), 0);
         return d / "in/zero.dxf";
       },
       "--target pdf", "ERROR: Problem with file opening", "cause: a character device, not a regular file"},
      {"a source above the input limit",
       [](const vz::test::TempDir& d) { return d.WriteFile("in/big.dxf", std::string(3000, ' ')); },
       "--target dxf --max-input-size 2K", "ERROR: The file is larger than the input limit of 2 KiB",
       "cause: the file is 2.9 KiB, above the input limit of 2 KiB"},
      {"a drawing beyond the plot budget",
       [](const vz::test::TempDir& d) { return d.WriteFile("in/nested.dxf", NestedInsertsDxf(4, 10)); },
       "--target png --plot-budget 5000", "ERROR: More than the plot budget of 5000 steps to draw",
       "cause: zoom to extents: the drawing needs more than the plot budget of 5000 steps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case keeps FIFOs, links and outputs from carrying into the next
    // case.
    vz::test::TempDir dir;
    const std::string good = dir.WriteFile("in/z-good.dxf", kOneLineDxf);
    // make runs after the good file is written, so in/ already exists for mkfifo and symlink,
    // which create no folders.
    const std::string bad = c.make(dir);
    // The bad source is listed before the good one, so the good row only appears if the run
    // carries on past the failure.
    const auto result = RunCli("--input-format dxf " + c.options + " --output " + (dir / "out") +
                                   " " + bad + " " + good,
                               dir);
    // One failure among two files makes the exit status 1 even though the other converts.
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.out.find(bad + ": " + c.row + "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(bad + ": " + c.cause), std::string::npos) << result.err;
    EXPECT_NE(result.out.find(good + ": Done\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Conversion Status: Completed 1 Files from 2, 1 Wrong Files\n"),
              std::string::npos)
        << result.out;
  }
}

// The name of the source becomes the PDF's title; a name that is not UTF-8 must not fail it.
TEST(CliRun, PdfOfASourceWhoseNameIsNotUtf8) {
  vz::test::TempDir dir;
  // The bytes 0xff and 0xfe are never valid in UTF-8.
  const std::string source = dir.WriteFile("in/plan-\xff\xfe.dxf", kOneLineDxf);
  const auto result =
      RunCli("--input-format dxf --target pdf --output " + (dir / "out") + " " + source, dir);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find(source + ": Done\n"), std::string::npos) << result.out;
  // The output name must keep the same raw bytes, with only .dxf changed to .pdf.
  struct stat st {};
  EXPECT_EQ(::stat((dir / "out/plan-\xff\xfe.pdf").c_str(), &st), 0);
}

// A row reaches a file as soon as it is set, not when the program ends: the log of a run
// that is killed holds every finished row.
TEST(TerminalView, RowsAndCausesAreWrittenThroughAtOnce) {
  vz::test::TempDir dir;
  const std::string out_path = dir / "rows.txt";
  const std::string err_path = dir / "causes.txt";
  // No fflush is ever called on these streams, so anything read back before the view is gone must
  // have been written through by the view itself.
  std::FILE* out = std::fopen(out_path.c_str(), "w");
  std::FILE* err = std::fopen(err_path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  {
    vz::cli::TerminalView view(out, err, false);
    view.AddRow("/in/a.dxf");
    view.AddRow("/in/b.dxf");
    // A state carries its own leading space: the view writes the path, a colon, then the state, so
    // " Done" gives "/in/a.dxf: Done".
    view.SetRowState(0, " Done");
    view.SetRowState(1, " ERROR: Problem with file opening");
    // As the expected text shows, a cause that already starts with the row's path does not repeat
    // it: "cause: " is placed between the path and the rest.
    view.SetRowCause(1, "/in/b.dxf: offset 7: damaged");
    auto read = [](const std::string& path) {
      std::string text;
      if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
      }
      return text;
    };
    // Read while the view is still alive and both files are still open, so these rows can only be
    // there if they were written through at once.
    EXPECT_EQ(read(out_path), "/in/a.dxf: Done\n/in/b.dxf: ERROR: Problem with file opening\n");
    EXPECT_EQ(read(err_path), "/in/b.dxf: cause: offset 7: damaged\n");
  }
  std::fclose(out);
  std::fclose(err);
}

TEST(CliRun, PlottedRowsSayWhenTheLayoutShowsNothing) {
  struct Case {
    const char* name;
    const char* entities;  // the ENTITIES section's records
    const char* row_end;   // what follows the path in the row
  };
  // A plain line gives a bare Done. A 3DSOLID with no readable edges plus an undrawn SHAPE kind is
  // counted and named. An empty ENTITIES section gives its own reason.
  const Case cases[] = {
      {"line", "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n", ": Done\n"},
      {"modeler", "0\n3DSOLID\n8\n0\n70\n1\n0\nSHAPE\n8\n0\n10\n0\n20\n0\n40\n1\n2\nBOX\n",
       ": Done (nothing drawable in the layout: only entities that cannot be drawn: 1 with "
       "solid-modeler data but no readable edges, 1 of kinds not drawn (SHAPE))\n"},
      {"empty", "", ": Done (nothing drawable in the layout: no entities in the plotted layout)\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    vz::test::TempDir dir;
    const std::string file = "in/" + std::string(k.name) + ".dxf";
    dir.WriteFile(file, std::string("0\nSECTION\n2\nENTITIES\n") + k.entities +
                            "0\nENDSEC\n0\nEOF\n");
    // PNG and PDF must end the row the same way; the same output folder serves both targets.
    for (const char* target : {"png", "pdf"}) {
      const auto result = RunCli(std::string("--input-format dxf --target ") + target +
                                     " --output " + (dir / "out") + " " + (dir / file),
                                 dir);
      // A layout with nothing drawable is still a success (0); only the row text says so.
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_NE(result.out.find(dir / file + k.row_end), std::string::npos) << result.out;
    }
  }
}

}  // namespace
