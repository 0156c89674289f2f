// The command line split into parts (--shard) with reports (--report): the parts together
// give the files, names, rows and report records of one run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "convert/run_report.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vz::convert::ReadReport;
using vz::convert::ReportRecord;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Result {
  int status;
  std::string out;
  std::string err;
};

// Runs the program with `env` ("NAME=value ...") in front of it.
Result RunCli(const std::string& env, const std::string& args, const vz::test::TempDir& dir) {
  const std::string command = "env -u SLURM_ARRAY_TASK_ID -u JOB_COMPLETION_INDEX " + env + " " +
                              VZ_CLI_PATH + " " + args + " >" + (dir / "stdout.txt") + " 2>" +
                              (dir / "stderr.txt") + " </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "stdout.txt"),
          Slurp(dir / "stderr.txt")};
}

// `text` with every `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The rows of a run's output ("PATH: state" lines), without the status lines; the output
// folder the states name shows as OUT.
std::vector<std::string> Rows(const std::string& out, const std::string& out_dir) {
  std::vector<std::string> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("Conversion Status:") && !line.starts_with("Output folder:")) {
      rows.push_back(Replaced(line, out_dir, "OUT"));
    }
  }
  return rows;
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).string()] = Slurp(entry.path().string());
    }
  }
  return files;
}

const char* const kLineDxf =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n0\n"
    "0\nENDSEC\n0\nEOF\n";

class CliShardRun : public ::testing::Test {
 protected:
  CliShardRun() {
    // Three drawings named plan.dxf in three folders (renamed in a flat output), one that
    // is not a drawing, and a few more.
    for (const char* name : {"a/plan.dxf", "b/plan.dxf", "c/plan.dxf", "a/site.dxf", "d/road.dxf"}) {
      in_.WriteFile(name, kLineDxf);
    }
    in_.WriteFile("b/broken.dxf", "not a drawing");
  }

  std::string Args(const std::string& out, const std::string& more) const {
    return "--input-format dxf --target dxf --no-preserve-date --output " + out + " " + more +
           " " + in_.path();
  }

  // Report records without their times, by source.
  static std::map<std::string, ReportRecord> Records(const std::vector<std::string>& reports) {
    std::map<std::string, ReportRecord> all;
    for (const auto& report : reports) {
      for (auto [source, record] : ReadReport(report)) {
        record.ms = 0;
        EXPECT_TRUE(all.emplace(source, record).second) << source << " in two reports";
      }
    }
    return all;
  }

  vz::test::TempDir in_;
  vz::test::TempDir work_;
};

TEST_F(CliShardRun, PartsGiveTheFilesRowsAndRecordsOfOneRun) {
  const std::string whole_out = work_ / "whole";
  const Result whole = RunCli("", Args(whole_out, "--report " + (work_ / "whole.jsonl")), work_);
  ASSERT_EQ(whole.status, 1) << whole.err;  // the broken file
  std::vector<std::string> whole_rows = Rows(whole.out, whole_out);
  ASSERT_EQ(whole_rows.size(), 6u) << whole.out;
  std::sort(whole_rows.begin(), whole_rows.end());
  const auto whole_files = Files(whole_out);
  ASSERT_TRUE(whole_files.count("plan (3).dxf")) << whole.out;
  const auto whole_records = Records({work_ / "whole.jsonl"});
  ASSERT_EQ(whole_records.size(), 6u);

  // How each part is told which it is.
  const struct {
    const char* what;
    int parts;
    std::function<std::string(int index)> env;      // per 0-based part
    std::function<std::string(int index)> option;  // per 0-based part
  } cases[] = {
      {"--shard K/N", 3, [](int) { return std::string(); },
       [](int i) { return "--shard " + std::to_string(i + 1) + "/3"; }},
      {"a Slurm job array", 4,
       [](int i) {
         return "SLURM_ARRAY_TASK_ID=" + std::to_string(i) +
                " SLURM_ARRAY_TASK_COUNT=4 SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_MAX=3";
       },
       [](int) { return std::string("--shard auto"); }},
      {"a Kubernetes indexed Job", 2,
       [](int i) {
         return "JOB_COMPLETION_INDEX=" + std::to_string(i) + " VUZUZAVARID_SHARD_COUNT=2";
       },
       [](int) { return std::string("--shard auto"); }},
      {"more parts than files", 8, [](int) { return std::string(); },
       [](int i) { return "--shard " + std::to_string(i + 1) + "/8 --jobs 2"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string slug = "case" + std::to_string(&c - cases);
    const std::string out = work_ / (slug + "/out");
    std::vector<std::string> rows;
    std::vector<std::string> reports;
    for (int i = 0; i < c.parts; ++i) {
      fs::create_directories(work_ / slug);
      reports.push_back(work_ / (slug + "/part" + std::to_string(i) + ".jsonl"));
      const Result part = RunCli(c.env(i), Args(out, c.option(i) + " --report " + reports.back()),
                                 work_);
      const auto part_rows = Rows(part.out, out);
      const bool has_broken = part.out.find("broken.dxf: ERROR") != std::string::npos;
      EXPECT_EQ(part.status, has_broken ? 1 : 0) << part.out << part.err;
      EXPECT_NE(part.out.find("Files from " + std::to_string(part_rows.size())), std::string::npos)
          << part.out;
      rows.insert(rows.end(), part_rows.begin(), part_rows.end());
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, whole_rows);
    EXPECT_EQ(Files(out), whole_files);
    // Records name their outputs by full path: compare them below the two output folders.
    auto records = Records(reports);
    ASSERT_EQ(records.size(), whole_records.size());
    for (auto& [source, record] : records) {
      const ReportRecord& expected = whole_records.at(source);
      EXPECT_EQ(fs::relative(record.output, out), fs::relative(expected.output, whole_out));
      record.output = expected.output;
      record.row = Replaced(record.row, out, whole_out);
      EXPECT_EQ(record, expected) << source;
    }
  }
}

TEST_F(CliShardRun, ResumingSkipsWhatTheReportListsAsDone) {
  const std::string out = work_ / "out";
  const std::string report = work_ / "report.jsonl";
  const Result first = RunCli("", Args(out, "--report " + report), work_);
  ASSERT_EQ(first.status, 1) << first.err;
  const std::string changed = in_ / "a/site.dxf";
  fs::last_write_time(changed, fs::last_write_time(changed) - std::chrono::minutes(5));

  const Result second = RunCli("", Args(out, "--report " + report + " --resume " + report), work_);
  EXPECT_EQ(second.status, 1) << second.err;
  EXPECT_EQ(Rows(second.out, out), Rows(first.out, out));
  // The broken file and the changed one are converted again; the other four are skipped.
  EXPECT_NE(second.err.find("4 of 6 files skipped: " + report + " lists them as done"),
            std::string::npos)
      << second.err;
  std::ifstream lines(report);
  int count = 0;
  for (std::string line; std::getline(lines, line);) ++count;
  EXPECT_EQ(count, 6 + 2);
}

}  // namespace
