// A run with a report, and a later run resuming from it: only what is not done (or changed
// since) is converted again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "convert/conversion_run.h"
#include "convert/run_report.h"
#include "support/fake_engine.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

namespace vz::convert {
namespace {

namespace fs = std::filesystem;

// Writes four sources into in_ and selects them, and sets settings for DXF output into out_.
// order_ keeps the order in which the selection yields them, so tests name rows by index.
class ResumeRunTest : public ::testing::Test {
 public:  // the cases of a table change the fixture
  ResumeRunTest() {
    for (const char* name : {"s1.dxf", "s2.dxf", "s3.dxf", "s4.dxf"}) {
      const std::string path = in_.WriteFile(name, std::string("drawing ") + name);
      // Each path is stored with the key count before it is added, 0 to 3.
      selected_.SetValue(path, selected_.KeyCount());
    }
    // The keys are read back through Restart and Next, so order_ follows the selection's own order
    // rather than the order of writing.
    selected_.Restart();
    while (selected_.Next()) order_.push_back(selected_.CurrentKey());
    settings_.OutputDirectory = out_.path();
    settings_.InputFormat = 1;
    settings_.TargetFormat = 1;
    settings_.DwgDxfVersion = 8;
    settings_.PreserveFileDate = false;
  }

  // What one run leaves behind, for comparison between a first run and a resumed one.
  struct Result {
    std::set<std::string> opened;  // sources the engine opened
    std::vector<std::string> states;
    RunSummary summary;
  };

  // A run with jobs, a report and a file to resume from (empty: none); the third file of
  // the selection fails to open.
  Result Run(int jobs, const std::string& report, const std::string& resume) {
    auto engine = test::MakeFakeEngine();
    // Both ways of opening fail for the third row, so it ends in error on every run and a resumed
    // run opens it again.
    engine->FailOn("OpenDrawing(" + order_[2] + ",false,false)", "damaged");
    engine->FailOn("LoadDrawing(" + order_[2] + ",-)", "beyond repair");
    ConversionRun run(engine->Factory());
    run.SetJobs(jobs);
    run.SetFilesPerWorker(1);  // a worker per job on these small batches
    run.SetReport(report);
    run.SetResume(resume);
    test::RecordingView view;
    run.RunConversion(selected_, settings_, view);
    Result result;
    // Each call reads OpenDrawing(path,...), and the text between '(' and the first ',' is the
    // source. opened is a set, so a source opened twice counts once.
    for (const auto& call : engine->CallsNamed({"OpenDrawing"})) {
      result.opened.insert(call.substr(call.find('(') + 1, call.find(',') - call.find('(') - 1));
    }
    result.states = view.States();
    result.summary = run.Summary();
    return result;
  }

  // The output expected for a row: the source's file name with .dxf, directly in out_.
  std::string Output(size_t row) const {
    return out_ / fs::path(order_[row]).replace_extension(".dxf").filename().string();
  }

  test::TempDir in_;
  test::TempDir out_;
  test::TempDir reports_;
  selection::TIntegerHash selected_;
  std::vector<std::string> order_;
  settings::TConversionSettings settings_;
};

// Each case runs from scratch with a report, makes its change, then resumes from that same report
// and appends to it, once with one job and once with three.
TEST_F(ResumeRunTest, OnlyWhatIsNotDoneOrHasChangedIsConvertedAgain) {
  // Each case changes something after the first run and says which rows (besides the failed
  // third one) must be converted again.
  using Change = std::function<std::set<size_t>(ResumeRunTest&, const std::string& report)>;
  const struct Case {
    const char* what;
    Change change;
  } cases[] = {
      {"nothing changed", [](ResumeRunTest&, const std::string&) { return std::set<size_t>{}; }},
      {"a source rewritten",
       [](ResumeRunTest& t, const std::string&) {
         // Appending changes the source's size and time, so its stamp in the report no longer
         // matches.
         std::ofstream(t.order_[0], std::ios::app) << " and more";
         return std::set<size_t>{0};
       }},
      {"a source touched, same size",
       [](ResumeRunTest& t, const std::string&) {
         // Moving the write time back an hour keeps the size, so a changed time alone must bring
         // reconversion.
         fs::last_write_time(t.order_[1], fs::last_write_time(t.order_[1]) - std::chrono::hours(1));
         return std::set<size_t>{1};
       }},
      {"an output removed",
       [](ResumeRunTest& t, const std::string&) {
         // A done record is not taken as done once its output is gone.
         fs::remove(t.Output(3));
         return std::set<size_t>{3};
       }},
      {"the report's last line cut short by a kill",
       [](ResumeRunTest& t, const std::string& report) {
         std::ifstream in(report);
         std::string line, last;
         while (std::getline(in, line)) last = line;
         const auto record = ParseRecordLine(last);
         // Cutting 20 bytes breaks the last line, so its source has no valid latest record and is
         // converted again. The failing row is left out of the returned rows because it is
         // reconverted in every case.
         fs::resize_file(report, fs::file_size(report) - 20);
         std::set<size_t> rows;
         for (size_t row = 0; row < 4; ++row) {
           if (record && row != 2 && record->source == t.order_[row]) rows.insert(row);
         }
         return rows;
       }},
      {"another target",
       [](ResumeRunTest& t, const std::string&) {
         t.settings_.TargetFormat = 3;
         return std::set<size_t>{0, 1, 3};
       }},
  };
  for (const auto& c : cases) {
    for (int jobs : {1, 3}) {
      SCOPED_TRACE(std::string(c.what) + ", jobs " + std::to_string(jobs));
      settings_.TargetFormat = 1;
      // An empty output folder makes the first run convert all four sources.
      fs::remove_all(out_.path());
      // One report per case and job count, so no run reads a report written by another case.
      const std::string report = reports_ / (std::string(c.what) + std::to_string(jobs));
      const Result first = Run(jobs, report, "");
      ASSERT_EQ(first.opened.size(), 4u);
      ASSERT_EQ(ReadReport(report).size(), 4u);
      const std::set<size_t> reconverted = c.change(*this, report);

      const Result second = Run(jobs, report, report);
      std::set<std::string> expected = {order_[2]};
      for (size_t row : reconverted) expected.insert(order_[row]);
      EXPECT_EQ(second.opened, expected);
      // resumed counts the sources that the report let the run skip: 4 minus those opened again.
      EXPECT_EQ(second.summary.resumed, static_cast<int>(4 - expected.size()));
      if (reconverted.empty()) {
        // With nothing reconverted, skipped rows show the same states as their first conversion
        // did.
        EXPECT_EQ(second.states, first.states);
      }
      // The same report, added to: every source's last record is its latest outcome.
      const auto records = ReadReport(report);
      ASSERT_EQ(records.size(), 4u);
      for (size_t row = 0; row < 4; ++row) {
        EXPECT_EQ(records.at(order_[row]).state, row == 2 ? "error" : "done") << row;
      }
    }
  }
}

// Resuming from one report while writing a new one copies each skipped source's record unchanged.
// The failed source is run again and records the same cause.
TEST_F(ResumeRunTest, ANewReportCarriesTheRecordsOfSkippedFiles) {
  const std::string first = reports_ / "first.jsonl";
  const std::string second = reports_ / "second.jsonl";
  Run(1, first, "");
  const Result resumed = Run(2, second, first);
  EXPECT_EQ(resumed.opened, (std::set<std::string>{order_[2]}));
  const auto earlier = ReadReport(first);
  const auto now = ReadReport(second);
  ASSERT_EQ(now.size(), 4u);
  for (size_t row : {0, 1, 3}) EXPECT_EQ(now.at(order_[row]), earlier.at(order_[row])) << row;
  EXPECT_EQ(now.at(order_[2]).cause, earlier.at(order_[2]).cause);
}

// row is the text shown in the view and state the short outcome. source_stamp must equal StampOf
// for the source, and bytes_out the output's size, which is 0 for a failure.
TEST_F(ResumeRunTest, RecordsSayWhatBecameOfEachFile) {
  const std::string report = reports_ / "report.jsonl";
  Run(1, report, "");
  const auto records = ReadReport(report);
  const ReportRecord& done = records.at(order_[0]);
  EXPECT_EQ(done.output, Output(0));
  EXPECT_EQ(done.state, "done");
  EXPECT_EQ(done.row, "Done");
  EXPECT_EQ(done.source_stamp, *StampOf(order_[0]));
  EXPECT_EQ(done.bytes_out, static_cast<int64_t>(fs::file_size(Output(0))));
  EXPECT_GT(done.bytes_out, 0);
  const ReportRecord& failed = records.at(order_[2]);
  EXPECT_EQ(failed.state, "error");
  EXPECT_EQ(failed.row, "ERROR: Problem with file opening");
  // The cause includes the message of the LoadDrawing failure, not only the row's short text.
  EXPECT_NE(failed.cause.find("beyond repair"), std::string::npos) << failed.cause;
  EXPECT_EQ(failed.bytes_out, 0);
}

// A report path under a regular file cannot be created, so RunConversion throws a RunError naming
// that path before any drawing is opened.
TEST_F(ResumeRunTest, AReportThatCannotBeWrittenEndsTheRun) {
  auto engine = test::MakeFakeEngine();
  ConversionRun run(engine->Factory());
  run.SetReport(order_[0] + "/report.jsonl");  // below a file: no folder can be made
  test::RecordingView view;
  try {
    run.RunConversion(selected_, settings_, view);
    FAIL() << "the run went on without its report";
  } catch (const RunError& error) {
    EXPECT_NE(std::string(error.what()).find(order_[0] + "/report.jsonl"), std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(engine->CallsNamed({"OpenDrawing"}).empty());
}

}  // namespace
}  // namespace vz::convert
