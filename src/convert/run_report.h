// The run's report: one JSON line per file, written and flushed as each file ends, so that
// the report of a killed run holds a true record of every file it finished. A later run can
// resume from it, skipping what it lists as done.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vz::convert {

inline constexpr std::string_view kReportDone = "done";
inline constexpr std::string_view kReportError = "error";

// A source file as it was when it was converted.
struct SourceStamp {
  int64_t bytes = 0;
  std::string modified;  // UTC, to the nanosecond: "2026-12-17T22:10:00.123456789Z"
  bool operator==(const SourceStamp&) const = default;
};

// The stamp of a file (links followed); nullopt when it cannot be read.
std::optional<SourceStamp> StampOf(const std::string& path);

struct ReportRecord {
  std::string source;
  std::string output;
  std::string state;  // kReportDone or kReportError
  std::string row;    // the row's state as shown: "Done", "ERROR: Problem with file opening"
  std::string cause;  // the message behind an error
  int64_t left_out = 0;
  int64_t ms = 0;  // wall time of the file
  SourceStamp source_stamp;
  int64_t bytes_out = 0;
  bool operator==(const ReportRecord&) const = default;
};

std::string RecordLine(const ReportRecord& record);
// nullopt when the line is not a record (cut short, or another program's line).
std::optional<ReportRecord> ParseRecordLine(std::string_view line);

// The files a report lists, by source path; the last record of a source counts. A missing
// report lists none (the first run of a command line that resumes from its own report). Lines
// that are not records are passed over. Throws std::runtime_error when the file cannot be read.
std::map<std::string, ReportRecord> ReadReport(const std::string& path);

// Whether an earlier record lets a run skip a file: it was done, into the output this run
// would write, the output is still there, and the source has not changed since.
bool StillDone(const ReportRecord& earlier, const std::string& output,
               const std::optional<SourceStamp>& source_now);

class ReportWriter {
 public:
  // Opens the report; `append` keeps the lines already in it. Throws std::runtime_error
  // naming the file when it cannot be opened.
  ReportWriter(const std::string& path, bool append);
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // Writes the line and flushes it; safe to call from several threads. Throws
  // std::runtime_error when the report cannot be written (a full disk): the run depends on
  // the record being true.
  void Write(const ReportRecord& record);

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::mutex mutex_;
};

}  // namespace vz::convert
