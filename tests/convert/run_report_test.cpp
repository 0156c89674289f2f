/*
 * Checks the report file. RecordLine writes one record per line. ReadReport keeps the last
 * readable record of each source and passes over lines it cannot use. ReportWriter in append mode
 * first ends a line that was left unfinished.
 */
#include "convert/run_report.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace vz::convert {
namespace {

// A line that is not JSON and one lacking fields are skipped without error. The later record for
// a.dwg replaces the earlier one, and the quotes in b's name exercise escaping.
TEST(RunReport, ReadsTheLastRecordOfEachSourceAndPassesOverOtherLines) {
  test::TempDir dir;
  ReportRecord a{"/in/a.dwg", "/out/a.dxf", "error", "ERROR: x", "bad", 0, 5, {10, "t1"}, 0};
  ReportRecord a_again = a;
  a_again.state = "done";
  a_again.row = "Done (1 object left out)";
  a_again.left_out = 1;
  a_again.bytes_out = 99;
  const ReportRecord b{"/in/b \"q\".dwg", "/out/b.dxf", "done", "Done", "", 0, 7, {3, "t2"}, 4};
  {
    std::ofstream out(dir / "r.jsonl");
    out << RecordLine(a) << "\n"
        << "not json\n"
        << R"({"source":"/in/c.dwg"})" << "\n"  // fields missing
        << RecordLine(b) << "\n"
        << RecordLine(a_again) << "\n";
  }
  const auto records = ReadReport(dir / "r.jsonl");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records.at(a.source), a_again);
  EXPECT_EQ(records.at(b.source), b);
}

// A missing file reads as an empty report, while a folder given as the path throws runtime_error.
TEST(RunReport, AMissingReportListsNothingAndAFolderIsAnError) {
  test::TempDir dir;
  EXPECT_TRUE(ReadReport(dir / "none.jsonl").empty());
  EXPECT_THROW(ReadReport(dir.path()), std::runtime_error);
}

// The file ends inside a record. Appending must first end that line, or b's record would join it
// and both would be lost.
TEST(RunReport, AppendingEndsALineAKilledWriterLeftHalfWritten) {
  test::TempDir dir;
  const ReportRecord a{"/in/a.dwg", "/out/a.dxf", "done", "Done", "", 0, 5, {10, "t1"}, 3};
  const std::string path = dir.WriteFile("r.jsonl", RecordLine(a) + "\n{\"source\":\"/in/b");
  {
    ReportWriter writer(path, true);
    ReportRecord b = a;
    b.source = "/in/b.dwg";
    writer.Write(b);
  }
  const auto records = ReadReport(path);
  EXPECT_EQ(records.size(), 2u);
  EXPECT_TRUE(records.count("/in/b.dwg"));
}

}  // namespace
}  // namespace vz::convert
