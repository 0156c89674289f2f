/*
 * Drives ConversionRun against a fake engine that logs each call, can be made to fail on chosen
 * calls and counts live hosts and open drawings. A recording view captures row states and causes,
 * status lines, progress, messages and update depth. The fixture makes input and output temp
 * folders, gives each selected file a real file on disk, and sets one file per worker so the
 * parallel cases really spread across workers. Each test sets up a selection and settings, arms
 * failures or cancel requests (often from the view's message-processing hook, whose count marks
 * the point in the run), runs the conversion, and checks rows, engine calls and cleanup. Several
 * tests compare a run on several jobs against a run on one job.
 */
#include "convert/conversion_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "convert/fpu_control.h"
#include "support/fake_engine.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

namespace vz::convert {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using test::FakeEngine;
using test::RecordingView;
using test::TempDir;

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A failed stat is reported against the path and yields 0 as the time.
time_t ModificationTime(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtim.tv_sec;
}

class ConversionRunTest : public ::testing::Test {
 protected:
  // run_ is built from engine_'s factory, so engine_ must stay declared before run_ for it to be
  // initialised first.
  ConversionRunTest() : engine_(test::MakeFakeEngine()), run_(engine_->Factory()) {
    // The parallel cases below check the workers' machinery on small batches: a worker per job.
    run_.SetFilesPerWorker(1);
    settings_.OutputDirectory = out_dir_.path();
    // TargetFormat 1 shows up in the engine log as SaveDrawingAs(..., 13, -) with a .dxf output
    // name.
    settings_.TargetFormat = 1;
    settings_.DwgDxfVersion = 8;  // DXF 2000
    // Off by default so that outputs carry their writing time; FileDatesAreCopiedToTwoSeconds
    // turns it on.
    settings_.PreserveFileDate = false;
  }

  // Adds source files (made on disk) to the selection set, in this order.
  std::vector<std::string> Select(std::initializer_list<std::string> names) {
    std::vector<std::string> paths;
    for (const auto& name : names) {
      // Each file's content names it, so outputs can be traced back to their source.
      const std::string path = in_dir_.WriteFile(name, "drawing " + name);
      // KeyCount gives each new key the next value, 0, 1, 2 and so on.
      selected_.SetValue(path, selected_.KeyCount());
      paths.push_back(path);
    }
    return paths;
  }

  // The paths in the order the selection set visits them.
  std::vector<std::string> VisitingOrder() {
    std::vector<std::string> order;
    // Restart must come before the Next loop, or iteration would go on from wherever it stopped
    // last.
    selected_.Restart();
    while (selected_.Next()) order.push_back(selected_.CurrentKey());
    return order;
  }

  // The output path a source of this file name gets when the structure is not kept.
  std::string Out(const std::string& name) const { return out_dir_ / name; }

  TempDir in_dir_;
  TempDir out_dir_;
  std::shared_ptr<FakeEngine> engine_;
  ConversionRun run_;
  selection::TIntegerHash selected_;
  settings::TConversionSettings settings_;
  RecordingView view_;
};

// Rows left from before are cleared even when nothing is selected; OutputDir still gets its
// trailing slash, but no engine is created and the status and progress are not touched.
TEST_F(ConversionRunTest, NothingSelectedStartsNoEngine) {
  view_.rows.push_back({"left over", " Done", ""});
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_TRUE(view_.rows.empty());
  EXPECT_EQ(run_.OutputDir(), out_dir_.path() + "/");
  EXPECT_TRUE(engine_->Calls().empty());
  EXPECT_TRUE(view_.status_lines.empty());
  EXPECT_EQ(view_.progress_position, -1) << "the progress bar is left as it was";
}

TEST_F(ConversionRunTest, OneFileEngineCallsInOrder) {
  const auto paths = Select({"a.dxf"});
  run_.RunConversion(selected_, settings_, view_);
  const std::string out = Out("a.dxf");
  // The full engine sequence for one file: host and application set-up, strict open, save with
  // thumbnail, skipped-object count, close, then the application and host are destroyed in that
  // order.
  EXPECT_THAT(engine_->Calls(),
              ElementsAre("CreateEngineHost", "SetNotifications(all)", "GetApplication",
                          "SetLimits(4294967296,50000000)", "SetCancelCheck(set)",
                          "GetDocuments", "OpenDrawing(" + paths[0] + ",false,false)",
                          "GetPreferences", "GetOpenSavePreferences",
                          "SetSavePreviewThumbnail(true)", "SaveDrawingAs(" + out + ",13,-)",
                          "GetSkippedObjectCount", "CloseDrawing(false,-)", "~Application",
                          "~EngineHost"));
  EXPECT_THAT(view_.States(), ElementsAre(" Done"));
  // A "Converted" line after each file, then one "Completed" line at the end.
  EXPECT_THAT(view_.status_lines, ElementsAre("Conversion Status: Converted 1 Files from 1",
                                              "Conversion Status: Completed 1 Files from 1"));
  EXPECT_EQ(view_.progress_min, 1);
  EXPECT_EQ(view_.progress_max, 1);
  // Progress runs from 1 to the file count and is reset to 0 when the run ends.
  EXPECT_EQ(view_.progress_position, 0);
  // A depth of 0 means every begin-update was matched by an end-update.
  EXPECT_EQ(view_.update_depth, 0);
  EXPECT_FALSE(view_.busy);
  EXPECT_EQ(engine_->HostsAlive(), 0);
  EXPECT_EQ(engine_->DrawingsOpen(), 0);
  EXPECT_EQ(ReadFile(out), "saved " + paths[0] + " as 13");
}

// Rows and opens both follow the selection set's iteration order, which the test reads back
// instead of assuming the order of adding.
TEST_F(ConversionRunTest, RowsFollowTheSelectionSetsVisitingOrder) {
  Select({"zeta.dxf", "alpha.dxf", "m.dxf", "b.dxf", "q.dxf"});
  const auto order = VisitingOrder();
  run_.RunConversion(selected_, settings_, view_);
  std::vector<std::string> sources;
  for (const auto& row : view_.rows) sources.push_back(row.source);
  EXPECT_EQ(sources, order);
  std::vector<std::string> opened;
  for (const auto& path : order) opened.push_back("OpenDrawing(" + path + ",false,false)");
  EXPECT_EQ(engine_->CallsNamed({"OpenDrawing"}), opened);
}

TEST_F(ConversionRunTest, UnopenableFileStaysWithItsRow) {
  Select({"a.dxf", "b.dxf", "c.dxf"});
  const auto order = VisitingOrder();
  // Both the strict open and the recovering load must fail for the file to fail opening.
  engine_->FailOn("OpenDrawing(" + order[1] + ",false,false)", "damaged");
  engine_->FailOn("LoadDrawing(" + order[1] + ",-)", "beyond repair");
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(view_.States(),
              ElementsAre(" Done", " ERROR: Problem with file opening", " Done"));
  // For three files with the second failing: 1 of 3, then 1 of 3 with 1 wrong, then 2 of 3, then
  // the Completed line keeps the wrong count.
  EXPECT_THAT(view_.status_lines,
              ElementsAre("Conversion Status: Converted 1 Files from 3",
                          "Conversion Status: Converted 1 Files from 3, 1 Wrong Files",
                          "Conversion Status: Converted 2 Files from 3, 1 Wrong Files",
                          "Conversion Status: Completed 2 Files from 3, 1 Wrong Files"));
  // The file that failed to open is neither written nor closed.
  EXPECT_EQ(engine_->CallsNamed({"SaveDrawingAs"}).size(), 2u);
  EXPECT_EQ(engine_->CallsNamed({"CloseDrawing"}).size(), 2u);
  EXPECT_EQ(run_.Summary().wrong, 1);
}

TEST_F(ConversionRunTest, FailedOpenFallsBackToRecoveringLoad) {
  const auto paths = Select({"a.dxf"});
  // The trailing "*" makes the fake fail every OpenDrawing call, whatever its path.
  engine_->FailOn("OpenDrawing*", "strict open failed");
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(engine_->CallsNamed({"OpenDrawing", "LoadDrawing", "SaveDrawingAs"}),
              ElementsAre("OpenDrawing(" + paths[0] + ",false,false)",
                          "LoadDrawing(" + paths[0] + ",-)",
                          "SaveDrawingAs(" + Out("a.dxf") + ",13,-)"));
  EXPECT_THAT(view_.States(), ElementsAre(" Done"));
}

TEST_F(ConversionRunTest, SaveFailureIsTheFilesError) {
  Select({"a.dxf", "b.dxf"});
  const auto order = VisitingOrder();
  // The failing save is named by its output path, which uses the first visited source's file name.
  engine_->FailOn("SaveDrawingAs(" + out_dir_ / std::filesystem::path(order[0]).filename().string() +
                  ",13,-)");
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(view_.States(), ElementsAre(" ERROR: Problem with file converting", " Done"));
  // A failed save still closes its drawing, so two closes happen for two files.
  EXPECT_EQ(engine_->CallsNamed({"CloseDrawing"}).size(), 2u) << "the drawing is still closed";
}

// The output folder concerns every file: when it cannot be made the run ends with the reason,
// for every job count.
TEST_F(ConversionRunTest, OutputFolderThatCannotBeMadeEndsTheRun) {
  Select({"a.dxf", "b.dxf", "c.dxf"});
  // A plain file sits where the output folder should be, so the folder cannot be created.
  const std::string blocked = out_dir_.WriteFile("not-a-folder");
  settings_.OutputDirectory = blocked;
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    // view_ is reused, but each run clears its rows, so the state checks see only this run.
    run_.SetJobs(jobs);
    try {
      run_.RunConversion(selected_, settings_, view_);
      ADD_FAILURE() << "expected the run to end";
    } catch (const RunError& error) {
      EXPECT_THAT(error.what(), ::testing::StartsWith("Unable to create directory " + blocked));
    }
    // The rows are listed but none gets a state, and no file is opened.
    EXPECT_THAT(view_.States(), ElementsAre("", "", ""));
    EXPECT_TRUE(engine_->CallsNamed({"OpenDrawing", "LoadDrawing"}).empty());
    EXPECT_EQ(engine_->HostsAlive(), 0);
  }
}

// A kept source folder below the output folder concerns one file only.
TEST_F(ConversionRunTest, SourceFolderThatCannotBeMadeFailsItsFile) {
  // Without Select; the source folders are made by WriteFile. Kept structure puts b under out/old.
  selected_.SetValue(in_dir_.WriteFile("plans/a.dxf"), 0);
  selected_.SetValue(in_dir_.WriteFile("plans/old/b.dxf"), 1);
  // A file named old blocks only b's folder; a still converts.
  out_dir_.WriteFile("old", "a file where the folder should be");
  settings_.PreserveDirectoryStructure = true;
  run_.RunConversion(selected_, settings_, view_);
  for (size_t row = 0; row < view_.rows.size(); ++row) {
    if (view_.rows[row].source.ends_with("/b.dxf")) {
      EXPECT_EQ(view_.rows[row].state, " ERROR: Problem with file converting");
      EXPECT_THAT(view_.rows[row].cause, ::testing::HasSubstr("cannot create the folder " + Out("old")));
    } else {
      EXPECT_EQ(view_.rows[row].state, " Done");
    }
  }
  EXPECT_EQ(view_.status_lines.back(), "Conversion Status: Completed 1 Files from 2, 1 Wrong Files");
}

TEST_F(ConversionRunTest, CancelBetweenFiles) {
  // Count 3 is the message pass before b. The cancel is acted on only after b's conversion, so a
  // and b are Done and c to e are left without a state.
  Select({"a.dxf", "b.dxf", "c.dxf", "d.dxf", "e.dxf"});
  // Message processing: #0 before the loop, then before and after each file; #3 comes just
  // before the second file is converted.
  view_.on_process_messages = [&](int count) {
    if (count == 3) run_.RequestCancel();
  };
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(view_.States(), ElementsAre(" Done", " Done", "", "", ""));
  EXPECT_THAT(view_.messages, ElementsAre("Conversion interrupt by user"));
  // A cancelled run still ends with a Completed line for the files done.
  EXPECT_EQ(view_.status_lines.back(), "Conversion Status: Completed 2 Files from 5");
  EXPECT_EQ(view_.progress_position, 0);
  EXPECT_EQ(engine_->HostsAlive(), 0);
}

// The flag is cleared at the start of the run, even when it is set again during pass #0 while the
// list is shown, so neither file is skipped and no interrupt message appears.
TEST_F(ConversionRunTest, CancelBeforeTheRunIsClearedSoTheFirstFileIsConverted) {
  Select({"a.dxf", "b.dxf"});
  run_.RequestCancel();
  view_.on_process_messages = [&](int count) {
    if (count == 0) run_.RequestCancel();  // while the list is shown
  };
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(view_.States(), ElementsAre(" Done", " Done"));
  EXPECT_TRUE(view_.messages.empty());
}

TEST_F(ConversionRunTest, SupportPathsReachTheEngineOnce) {
  Select({"a.dxf", "b.dxf"});
  settings_.SupportPaths = {"/fonts/", "/shx/"};
  run_.RunConversion(selected_, settings_, view_);
  // The paths are joined, each followed by ";", and set once for the run, not once per file.
  EXPECT_THAT(engine_->CallsNamed({"SetSupportPath"}), ElementsAre("SetSupportPath(/fonts/;/shx/;)"));

  engine_->ClearCalls();
  settings_.SupportPaths.clear();
  run_.RunConversion(selected_, settings_, view_);
  // With no paths, neither the setter nor the file preferences are asked for.
  EXPECT_TRUE(engine_->CallsNamed({"SetSupportPath", "GetFilePreferences"}).empty());
}

TEST_F(ConversionRunTest, DwfInputIsImportedIntoANewDrawing) {
  const auto paths = Select({"a.dwf"});
  // Input format 3 makes a new drawing and imports the DWF into its database instead of opening
  // the file.
  settings_.InputFormat = 3;
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(
      engine_->Calls(),
      ElementsAre("CreateEngineHost", "SetNotifications(all)", "GetApplication",
                  "SetLimits(4294967296,50000000)", "SetCancelCheck(set)", "GetDocuments",
                  "NewDrawing(-)", "CreateDwfImporter", "GetDatabase",
                  "DwfImportSetup(db," + paths[0] + ",0,1188,480)", "DwfImportRun",
                  "GetPreferences", "GetOpenSavePreferences", "SetSavePreviewThumbnail(true)",
                  "SaveDrawingAs(" + Out("a.dxf") + ",13,-)", "GetSkippedObjectCount",
                  "CloseDrawing(false,-)",
                  "~Application", "~EngineHost"));
}

TEST_F(ConversionRunTest, InputFormatDecidesHowEveryFileIsOpened) {
  const auto paths = Select({"a.dwf"});
  // The file extension is ignored; only the chosen input format decides.
  settings_.InputFormat = 0;  // DWG chosen: even a .dwf file is opened as a drawing
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(engine_->CallsNamed({"OpenDrawing", "DwfImportRun"}),
              ElementsAre("OpenDrawing(" + paths[0] + ",false,false)"));
}

// Each case uses its own engine, run, view and selection, so armed failures do not carry over from
// one case to the next.
TEST_F(ConversionRunTest, ErrorsThatEndTheRun) {
  struct Case {
    std::string name;
    std::string failing_call;
    int input_format;
    int target;
  };
  const Case cases[] = {
      {"engine missing", "CreateEngineHost", 0, 1},
      {"application", "GetApplication", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = test::MakeFakeEngine();
    ConversionRun run(engine->Factory());
    RecordingView view;
    selection::TIntegerHash selected;
    TempDir in;
    for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) {
      selected.SetValue(in.WriteFile(name), 0);
    }
    // The second file is the one that fails (the first host is fine for the file before it).
    int opened = 0;
    if (c.failing_call == "CreateEngineHost" || c.failing_call == "GetApplication") {
      engine->FailOn(c.failing_call, "the engine is not installed");
    } else {
      view.on_process_messages = [&](int count) {
        if (count == 3 && opened++ == 0) engine->FailOn(c.failing_call, "the engine is not installed");
      };
    }
    // A copy of the fixture settings, so the output goes to out_dir_.
    auto settings = settings_;
    settings.InputFormat = c.input_format;
    settings.TargetFormat = c.target;
    // Compared after the run to show that the FPU word is put back even when the run ends with an
    // error.
    const uint16_t before = GetFpuControlWord();
    EXPECT_THROW(
        {
          try {
            run.RunConversion(selected, settings, view);
          } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "the engine is not installed");
            throw;
          }
        },
        engine::EngineError);
    // The rows exist before the failing host creation, but none gets a state.
    EXPECT_EQ(view.rows.size(), 3u) << "the list is filled before the engine starts";
    EXPECT_EQ(engine->HostsAlive(), 0) << "the engine is shut down";
    EXPECT_EQ(GetFpuControlWord(), before) << "the control word is restored";
    EXPECT_EQ(view.update_depth, 0);
    for (const auto& line : view.status_lines) {
      EXPECT_EQ(line.find("Completed"), std::string::npos) << "no Completed line: " << line;
    }
    if (c.failing_call != "CreateEngineHost" && c.failing_call != "GetApplication") {
      EXPECT_EQ(view.rows[0].state, " Done") << "rows already handled keep their states";
      EXPECT_EQ(view.rows[1].state, "");
    } else {
      EXPECT_THAT(view.States(), ElementsAre("", "", ""));
    }
  }
}

// Whatever fails while a file is in hand fails that file only: its row gives the row text of
// where it failed, the engine's message goes along as the row's cause, and the run goes on.
TEST_F(ConversionRunTest, FailuresOfOneFileStayWithItsRow) {
  // File-specific patterns have their "*" replaced by the folder. For example,
  // "LoadDrawing(*b.dxf,-)" becomes "LoadDrawing(<in>/b.dxf,-)", while save patterns get the
  // output folder.
  struct Case {
    std::string name;
    std::string failing_call;  // fails for the second file only (its name is b)
    int input_format;
    int target;
    std::string state;
    bool closed;  // the failing file's drawing is closed
  };
  const Case cases[] = {
      {"strict and recovering open", "LoadDrawing(*b.dxf,-)", 0, 1,
       " ERROR: Problem with file opening", false},
      {"DWF import", "DwfImportRun", 3, 1, " ERROR: Problem with file opening", true},
      {"DWG/DXF save", "SaveDrawingAs(*b.dxf,13,-)", 0, 1,
       " ERROR: Problem with file converting", true},
      {"closing", "CloseDrawing*", 0, 1, " ERROR: Problem with file converting", true},
      {"rendering setup", "ZoomExtents", 0, 3, " ERROR: Problem with writing to PDF", true},
      {"DWF export", "ExportDwf*", 0, 2, " ERROR: Problem with writing to DWF", true},
      {"PDF export", "ExportPdf*", 0, 3, " ERROR: Problem with writing to PDF", true},
      {"rendering a PNG", "RenderBitmap*", 0, 6, " ERROR: Problem with writing to PNG", true},
      {"rendering a BMP", "RenderBitmap*", 0, 5, " ERROR: Problem with writing to BMP", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = test::MakeFakeEngine();
    ConversionRun run(engine->Factory());
    RecordingView view;
    selection::TIntegerHash selected;
    TempDir in;
    TempDir out;
    for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) selected.SetValue(in.WriteFile(name), 0);
    if (c.failing_call.find("b.dxf") != std::string::npos) {
      const size_t star = c.failing_call.find('*');
      const std::string folder = c.failing_call.starts_with("Load") ? in.path() : out.path();
      engine->FailOn(c.failing_call.substr(0, star) + folder + "/" + c.failing_call.substr(star + 1),
                     "the engine's own words");
      // The strict open of b also fails, so the failing recovering load is reached.
      engine->FailOn("OpenDrawing(" + in.path() + "/b.dxf,false,false)", "strict");
    } else {
      // The second file only: message processing #3 comes just before it, #4 just after.
      view.on_process_messages = [&](int count) {
        if (count == 3) engine->FailOn(c.failing_call, "the engine's own words");
        if (count == 4) engine->ClearFailures();
      };
    }
    auto settings = settings_;
    settings.OutputDirectory = out.path();
    settings.InputFormat = c.input_format;
    settings.TargetFormat = c.target;
    run.RunConversion(selected, settings, view);
    ASSERT_EQ(view.rows.size(), 3u);
    size_t b = 0;
    while (b < 3 && !view.rows[b].source.ends_with("/b.dxf")) ++b;
    for (size_t row = 0; row < 3; ++row) {
      // Only b's row carries the error state and the engine's message as its cause; the others are
      // plain Done.
      EXPECT_EQ(view.rows[row].state, row == b ? c.state : " Done") << row;
      EXPECT_EQ(view.rows[row].cause, row == b ? "the engine's own words" : "") << row;
    }
    EXPECT_EQ(view.status_lines.back(), "Conversion Status: Completed 2 Files from 3, 1 Wrong Files");
    EXPECT_EQ(run.Summary().wrong, 1);
  }
}

// A file beyond a limit of the engine says which limit in its row.
TEST_F(ConversionRunTest, LimitOfTheEngineIsNamedInTheRow) {
  Select({"a.dxf"});
  settings_.TargetFormat = 3;
  // The LimitError carries the cause text and the limit text; the row state is " ERROR: " followed
  // by the limit text.
  engine_->FailOnWith("ExportPdf*", std::make_exception_ptr(engine::LimitError(
                                        "/out/a.pdf: PDF export failed: the drawing needs more",
                                        "More than the plot budget of 5 steps to draw")));
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(view_.States(), ElementsAre(" ERROR: More than the plot budget of 5 steps to draw"));
  EXPECT_THAT(view_.Causes(), ElementsAre("/out/a.pdf: PDF export failed: the drawing needs more"));
}

TEST_F(ConversionRunTest, LimitsReachEveryEngine) {
  Select({"a.dxf", "b.dxf", "c.dxf"});
  for (int jobs : {1, 2}) {
    SCOPED_TRACE(jobs);
    auto engine = test::MakeFakeEngine();
    ConversionRun run(engine->Factory());
    run.SetJobs(jobs);
    run.SetFilesPerWorker(1);
    // SetLimits is called once per host: one host for one job, and two hosts for two jobs with one
    // file per worker.
    run.SetLimits({12345, 678});
    run.RunConversion(selected_, settings_, view_);
    EXPECT_EQ(engine->CallsNamed({"SetLimits"}),
              std::vector<std::string>(static_cast<size_t>(jobs), "SetLimits(12345,678)"));
  }
}

// An error that is no std::exception is not one file's failure: the run ends with it.
TEST_F(ConversionRunTest, UnknownErrorEndsTheRun) {
  Select({"a.dxf", "b.dxf"});
  // Throwing an int, which is no std::exception, ends the whole run at the first save; no row gets
  // a state, and hosts are still released.
  engine_->FailOnWith("SaveDrawingAs*", std::make_exception_ptr(42));
  EXPECT_THROW(run_.RunConversion(selected_, settings_, view_), int);
  EXPECT_EQ(engine_->HostsAlive(), 0);
  EXPECT_THAT(view_.States(), ElementsAre("", ""));
}

// Back (or Ctrl-C) while a file is drawn: the engine asks the run's check, which lets the
// window handle its messages, and stops the file; its row is left unhandled like the rest.
TEST_F(ConversionRunTest, CancelWhileAFileIsDrawnStopsThatFile) {
  Select({"a.dxf", "b.dxf", "c.dxf"});
  const auto order = VisitingOrder();
  const std::string second_save =
      "SaveDrawingAs(" + Out(std::filesystem::path(order[1]).filename()) + ",13,-)";
  // CheckCancelOn makes the fake call the run's cancel check during that save. The check processes
  // messages, and the hook sees that save as the last call and requests the cancel.
  engine_->CheckCancelOn(second_save);
  view_.on_process_messages = [&](int) {
    const auto calls = engine_->Calls();
    if (!calls.empty() && calls.back() == second_save) run_.RequestCancel();  // Back clicked now
  };
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(view_.States(), ElementsAre(" Done", "", ""));
  EXPECT_THAT(view_.messages, ElementsAre("Conversion interrupt by user"));
  EXPECT_EQ(view_.status_lines.back(), "Conversion Status: Completed 1 Files from 3");
  EXPECT_EQ(engine_->CallsNamed({"CloseDrawing"}).size(), 2u) << "the stopped drawing is closed";
  EXPECT_EQ(engine_->DrawingsOpen(), 0);
  // The stopped file is closed but leaves no output, and the third file is never opened.
  EXPECT_FALSE(std::filesystem::exists(Out(std::filesystem::path(order[1]).filename())));
  EXPECT_EQ(engine_->CallsNamed({"OpenDrawing"}).size(), 2u) << "the third file is not opened";
}

// With several jobs, a file stopped while drawn stays unhandled, and the files the other
// workers finished still get their rows.
TEST_F(ConversionRunTest, ParallelFileStoppedWhileDrawnLeavesOnlyItsRowEmpty) {
  for (int i = 0; i < 6; ++i) selected_.SetValue(in_dir_.WriteFile("f" + std::to_string(i) + ".dxf"), 0);
  const auto order = VisitingOrder();
  // A CancelledError from the third file's save stops only that file; with three jobs the other
  // five still finish and get their rows.
  engine_->FailOnWith("SaveDrawingAs(" + Out(std::filesystem::path(order[2]).filename()) + ",13,-)",
                      std::make_exception_ptr(engine::CancelledError("stopped on request")));
  run_.SetJobs(3);
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(view_.States(), ElementsAre(" Done", " Done", "", " Done", " Done", " Done"));
  EXPECT_THAT(view_.messages, ElementsAre("Conversion interrupt by user"));
  EXPECT_EQ(view_.status_lines.back(), "Conversion Status: Completed 5 Files from 6");
  EXPECT_EQ(engine_->HostsAlive(), 0);
}

TEST_F(ConversionRunTest, FailedDwfExportFailsTheFileAndTheRunGoesOn) {
  Select({"a.dxf", "b.dxf"});
  // Target format 2 exports DWF; each failure stays with its own file, so both exports are tried.
  settings_.TargetFormat = 2;
  engine_->FailOn("ExportDwf*", "disk full");
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(view_.States(), ElementsAre(" ERROR: Problem with writing to DWF",
                                          " ERROR: Problem with writing to DWF"));
  EXPECT_EQ(engine_->CallsNamed({"ExportDwf"}).size(), 2u);
  EXPECT_EQ(engine_->HostsAlive(), 0);
}

TEST_F(ConversionRunTest, EmptyOutputFolderEndsTheRun) {
  Select({"a.dxf"});
  settings_.OutputDirectory.clear();
  try {
    run_.RunConversion(selected_, settings_, view_);
    FAIL() << "expected the run to end";
  } catch (const RunError& error) {
    // The whole message is checked here: it quotes the empty folder, names the first file, and
    // tells where to choose a folder.
    EXPECT_STREQ(error.what(),
                 "Unable to create directory \"\" for a.dxf: the Output Directory is empty; "
                 "choose an output folder on the first page");
  }
  // When the folder is empty, OutputDir stays empty, with no trailing slash added.
  EXPECT_EQ(run_.OutputDir(), "");
  EXPECT_THAT(view_.States(), ElementsAre(""));
}

// The run sets the x87 control word for the engine's time of use and restores the caller's.
// On x86-64 doubles are computed in SSE registers, which this word does not govern, so the
// setting changes no result there; this checks only that the word is set and put back.
TEST_F(ConversionRunTest, EngineControlWordHoldsWhileTheEngineRuns) {
#if defined(__i386__) || defined(__x86_64__)
  Select({"a.dxf"});
  const uint16_t before = GetFpuControlWord();
  // If the caller's word already equalled the engine's word, the test could not tell setting from
  // restoring.
  ASSERT_NE(before, kEngineControlWord);
  run_.RunConversion(selected_, settings_, view_);
  // Bit 6 of the x87 control word is reserved and always reads as set.
  constexpr uint16_t kReserved = 0x40;
  // The fake records the control word when each host is created; one job makes exactly one host.
  const auto words = engine_->ControlWordsAtHostCreation();
  ASSERT_EQ(words.size(), 1u);
  // OR-ing in the reserved bit on both sides ignores how that bit reads back.
  EXPECT_EQ(words[0] | kReserved, kEngineControlWord | kReserved);
  EXPECT_EQ(GetFpuControlWord(), before);
#else
  GTEST_SKIP() << "no x87 unit";
#endif
}

TEST_F(ConversionRunTest, FileDatesAreCopiedToTwoSeconds) {
  const auto paths = Select({"a.dxf", "b.dxf"});
  const auto order = VisitingOrder();
  // Example: 1,000,000,001 is expected back as 1,000,000,000 on the output.
  const time_t old_time = 1'000'000'001;  // an odd second: copied as the even one below it
  for (const auto& path : paths) {
    struct timespec times[2] = {{old_time, 0}, {old_time, 0}};
    // Sets both access and modification times of the source.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  // The second file's save fails, so only the first file's output is checked.
  engine_->FailOn("SaveDrawingAs(" + Out(std::filesystem::path(order[1]).filename()) + ",13,-)");
  settings_.PreserveFileDate = true;
  run_.RunConversion(selected_, settings_, view_);
  const std::string done = Out(std::filesystem::path(order[0]).filename());
  EXPECT_EQ(ModificationTime(done), old_time - 1);

  settings_.PreserveFileDate = false;
  engine_ = nullptr;
  RecordingView view;
  auto engine = test::MakeFakeEngine();
  ConversionRun run(engine->Factory());
  // A second run without date preserving overwrites the same output, which must then carry a
  // current time.
  run.RunConversion(selected_, settings_, view);
  EXPECT_GT(ModificationTime(done), old_time + 1000) << "the output keeps its writing time";
}

TEST_F(ConversionRunTest, SecondRunClearsTheFirstRunsRows) {
  Select({"a.dxf"});
  run_.RunConversion(selected_, settings_, view_);
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(view_.States(), ElementsAre(" Done"));
  EXPECT_EQ(view_.status_lines.back(), "Conversion Status: Completed 1 Files from 1");
}

// Two sources named plan.dxf in different folders: the second visited gets "plan (2).dxf", and its
// row names the clash and which source owns plan.dxf.
TEST_F(ConversionRunTest, SameOutputNameNeverOverwritesAnotherRowsOutput) {
  const std::string first = in_dir_.WriteFile("one/plan.dxf");
  const std::string second = in_dir_.WriteFile("two/plan.dxf");
  selected_.SetValue(first, 0);
  selected_.SetValue(second, 1);
  const auto order = VisitingOrder();
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_EQ(view_.rows[0].state, " Done");
  EXPECT_EQ(view_.rows[1].state, " Done (saved as " + Out("plan (2).dxf") + ": " +
                                     Out("plan.dxf") + " is the output of " + order[0] + ")");
  EXPECT_EQ(ReadFile(Out("plan.dxf")), "saved " + order[0] + " as 13");
  EXPECT_EQ(ReadFile(Out("plan (2).dxf")), "saved " + order[1] + " as 13");
  EXPECT_EQ(view_.status_lines.back(), "Conversion Status: Completed 2 Files from 2");
}

TEST_F(ConversionRunTest, PreservedStructureCreatesTheSourceFolders) {
  const std::string a = in_dir_.WriteFile("plans/a.dxf");
  const std::string b = in_dir_.WriteFile("plans/old/b.dxf");
  selected_.SetValue(a, 0);
  selected_.SetValue(b, 1);
  settings_.PreserveDirectoryStructure = true;
  run_.RunConversion(selected_, settings_, view_);
  // The sources' shared folder plans is the root, so b keeps only its old sub-folder.
  EXPECT_TRUE(std::filesystem::exists(Out("a.dxf")));
  EXPECT_TRUE(std::filesystem::exists(Out("old/b.dxf")));
}

TEST_F(ConversionRunTest, ParallelJobsReportInRowOrderWithTheSameResults) {
  std::vector<std::string> names;
  for (int i = 0; i < 24; ++i) names.push_back("f" + std::to_string(i) + ".dxf");
  for (const auto& name : names) {
    selected_.SetValue(in_dir_.WriteFile(name), 0);
  }
  const auto order = VisitingOrder();
  auto failing = [&](FakeEngine& engine) {
    // Files 3 and 17 in visiting order fail both opens, in the single-job run and in the parallel
    // run alike.
    for (size_t i : {3u, 17u}) {
      engine.FailOn("OpenDrawing(" + order[i] + ",false,false)");
      engine.FailOn("LoadDrawing(" + order[i] + ",-)");
    }
  };
  failing(*engine_);
  run_.RunConversion(selected_, settings_, view_);

  auto engine = test::MakeFakeEngine();
  failing(*engine);
  ConversionRun parallel(engine->Factory());
  parallel.SetJobs(4);
  parallel.SetFilesPerWorker(1);
  RecordingView view;
  parallel.RunConversion(selected_, settings_, view);

  // With 4 jobs, the states and status lines must match the single-job run exactly.
  EXPECT_EQ(view.States(), view_.States());
  EXPECT_EQ(view.status_lines, view_.status_lines);
  EXPECT_EQ(view.progress_position, 0);
  EXPECT_EQ(engine->CallsNamed({"CreateEngineHost"}).size(), 4u) << "one host per worker";
  EXPECT_EQ(engine->HostsAlive(), 0);
  std::vector<std::string> state_events;
  for (const auto& event : view.events) {
    // Takes the two characters after "State "; stoi reads the row number from them. The i-th state
    // event must be row i, so rows end in row order even when workers finish out of order.
    if (event.starts_with("State ")) state_events.push_back(event.substr(6, 2));
  }
  for (size_t i = 0; i < state_events.size(); ++i) {
    EXPECT_EQ(std::stoi(state_events[i]), static_cast<int>(i)) << "rows end in row order";
  }
}

TEST_F(ConversionRunTest, ParallelRunEndsOnAnErrorThatConcernsEveryFile) {
  for (int i = 0; i < 8; ++i) selected_.SetValue(in_dir_.WriteFile("f" + std::to_string(i) + ".dxf"), 0);
  // Every close throws an int, which ends the parallel run; no row keeps a state, not even for
  // files already saved.
  engine_->FailOnWith("CloseDrawing*", std::make_exception_ptr(42));  // every close: at once
  run_.SetJobs(3);
  EXPECT_THROW(run_.RunConversion(selected_, settings_, view_), int);
  EXPECT_EQ(engine_->HostsAlive(), 0);
  for (const auto& row : view_.rows) EXPECT_EQ(row.state, "") << row.source;
}

}  // namespace
}  // namespace vz::convert

namespace vz::convert {
namespace {

// The cause is shown only when the file was not renamed, and the word "object" takes a plural from
// 2 upwards. For example, renamed with 1 left out gives " Done (saved as x; 1 object left out)".
TEST(DoneState, NotesOnRenamingAndObjectsLeftOut) {
  const struct {
    std::string renamed;
    int32_t left_out;
    std::string cause;
    std::string state;
  } cases[] = {
      {"", 0, "", " Done"},
      {"", 1, "damaged", " Done (1 object left out: damaged)"},
      {"", 2, "of kinds not readable yet", " Done (2 objects left out: of kinds not readable yet)"},
      {"saved as x", 1, "", " Done (saved as x; 1 object left out)"},
      {"saved as x", 0, "damaged", " Done (saved as x)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DoneState(c.renamed, c.left_out, c.cause), c.state);
  }
}

TEST_F(ConversionRunTest, RowSaysWhenObjectsWereLeftOut) {
  const std::string first = in_dir_.WriteFile("one/plan.dxf");
  const std::string second = in_dir_.WriteFile("two/plan.dxf");
  selected_.SetValue(first, 0);
  selected_.SetValue(second, 1);
  // The fake reports 3 skipped objects for every file; the default cause text then reads "damaged
  // or not readable yet".
  engine_->SetObjectsLeftOut(3);
  const auto order = VisitingOrder();
  run_.RunConversion(selected_, settings_, view_);
  EXPECT_THAT(view_.States(),
              ElementsAre(" Done (3 objects left out: damaged or not readable yet)",
                          " Done (saved as " + Out("plan (2).dxf") + ": " + Out("plan.dxf") +
                              " is the output of " + order[0] +
                              "; 3 objects left out: damaged or not readable yet)"));
  EXPECT_EQ(view_.status_lines.back(), "Conversion Status: Completed 2 Files from 2");

  // The same notes when the files are converted on several workers.
  auto engine = test::MakeFakeEngine();
  engine->SetObjectsLeftOut(3);
  ConversionRun parallel(engine->Factory());
  parallel.SetJobs(2);
  parallel.SetFilesPerWorker(1);
  RecordingView view;
  parallel.RunConversion(selected_, settings_, view);
  // Two workers must give the same notes as the single-job run.
  EXPECT_EQ(view.States(), view_.States());
}

}  // namespace
}  // namespace vz::convert
