/*
 * Turns report records into JSON lines and back, reads a whole report into the latest record per
 * source, and judges whether an earlier record still covers a file. Records are appended through a
 * writer that flushes each line under a mutex. A source's stamp pairs its size with its
 * modification time in UTC to the nanosecond. StillDone compares that stamp, the output path and
 * the output's presence. ReadReport drops any line ParseRecordLine rejects, so a torn last line
 * costs only that record.
 */
#include "convert/run_report.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "convert/json_line.h"

namespace vz::convert {

namespace {

std::string Utc(const timespec& time) {
  std::tm parts{};
  gmtime_r(&time.tv_sec, &parts);
  char text[48];
  // tv_sec 0 with tv_nsec 5 gives "1970-01-01T00:00:00.000000005Z".
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%09ldZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<long>(time.tv_nsec));
  return text;
}

const std::string* Text(const std::map<std::string, JsonValue>& fields, const char* name) {
  const auto found = fields.find(name);
  // A missing field and a field of the other type both give null, so a number where a string is
  // expected counts as absent.
  return found == fields.end() ? nullptr : std::get_if<std::string>(&found->second);
}

const int64_t* Number(const std::map<std::string, JsonValue>& fields, const char* name) {
  const auto found = fields.find(name);
  return found == fields.end() ? nullptr : std::get_if<int64_t>(&found->second);
}

}  // namespace

std::optional<SourceStamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return SourceStamp{static_cast<int64_t>(st.st_size), Utc(st.st_mtim)};
}

std::string RecordLine(const ReportRecord& r) {
  return EncodeJsonLine({{"source", r.source},
                         {"output", r.output},
                         {"state", r.state},
                         {"row", r.row},
                         {"cause", r.cause},
                         {"left_out", r.left_out},
                         {"ms", r.ms},
                         {"bytes_in", r.source_stamp.bytes},
                         {"modified", r.source_stamp.modified},
                         {"bytes_out", r.bytes_out}});
}

std::optional<ReportRecord> ParseRecordLine(std::string_view line) {
  const auto fields = ParseJsonLine(line);
  if (!fields) return std::nullopt;
  ReportRecord r;
  const std::string* source = Text(*fields, "source");
  const std::string* output = Text(*fields, "output");
  const std::string* state = Text(*fields, "state");
  const std::string* modified = Text(*fields, "modified");
  const int64_t* bytes_in = Number(*fields, "bytes_in");
  // These five fields are required; the others keep ReportRecord's defaults when absent.
  if (!source || !output || !state || !modified || !bytes_in) return std::nullopt;
  r.source = *source;
  r.output = *output;
  r.state = *state;
  r.source_stamp = {*bytes_in, *modified};
  if (const auto* row = Text(*fields, "row")) r.row = *row;
  if (const auto* cause = Text(*fields, "cause")) r.cause = *cause;
  if (const auto* left_out = Number(*fields, "left_out")) r.left_out = *left_out;
  if (const auto* ms = Number(*fields, "ms")) r.ms = *ms;
  if (const auto* bytes_out = Number(*fields, "bytes_out")) r.bytes_out = *bytes_out;
  return r;
}

std::map<std::string, ReportRecord> ReadReport(const std::string& path) {
  std::map<std::string, ReportRecord> records;
  struct stat st {};
  // Only a missing file counts as an empty report; other stat failures go on to the open, which
  // reports its own error.
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return records;
  std::ifstream in(path, std::ios::binary);
  // Opening a folder as a stream can succeed, so the stat result is checked to name that case.
  if (!in || S_ISDIR(st.st_mode)) {
    throw std::runtime_error("cannot read the report " + path + ": " +
                             (S_ISDIR(st.st_mode) ? "it is a folder" : std::strerror(errno)));
  }
  std::string line;
  while (std::getline(in, line)) {
    // The file is read in order, so a later record of a source replaces an earlier one.
    if (auto record = ParseRecordLine(line)) records[record->source] = std::move(*record);
  }
  // Reaching the end sets only eofbit and failbit; badbit marks a real read error.
  if (in.bad()) throw std::runtime_error("cannot read the report " + path + ": read error");
  return records;
}

bool StillDone(const ReportRecord& earlier, const std::string& output,
               const std::optional<SourceStamp>& source_now) {
  // State and output path must match exactly before the stamp and the output file are checked.
  if (earlier.state != kReportDone || earlier.output != output) return false;
  if (!source_now || *source_now != earlier.source_stamp) return false;
  struct stat st {};
  return ::stat(output.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

ReportWriter::ReportWriter(const std::string& path, bool append) : path_(path) {
  // The folder of the report is made as the output folder is (a fresh volume of a cluster).
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ignored;  // a folder that cannot be made shows as the file's error below
  // A folder that cannot be made leaves fopen to fail and report the error.
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
  file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (file_ == nullptr) {
    throw std::runtime_error("cannot write the report " + path + ": " + std::strerror(errno));
  }
  // A run killed while it wrote leaves half a line: end it, so that the next record is not
  // taken into it.
  if (append && std::fseek(file_, 0, SEEK_END) == 0 && std::ftell(file_) > 0) {
    // A second handle reads the last byte, since file_ is open only for writing.
    std::FILE* tail = std::fopen(path.c_str(), "rb");
    bool ended = true;
    if (tail != nullptr && std::fseek(tail, -1, SEEK_END) == 0) ended = std::fgetc(tail) == '\n';
    if (tail != nullptr) std::fclose(tail);
    // When the tail cannot be read, ended stays true and no newline is added.
    if (!ended) std::fputc('\n', file_);
  }
}

ReportWriter::~ReportWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

void ReportWriter::Write(const ReportRecord& record) {
  // The line is built before the lock is taken, so threads wait only for the write and flush.
  const std::string line = RecordLine(record) + "\n";
  std::lock_guard lock(mutex_);
  // Flushing each line hands it to the system before Write returns, so a later kill cannot lose it
  // with the buffer.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    throw std::runtime_error("cannot write the report " + path_ + ": " + std::strerror(errno));
  }
}

}  // namespace vz::convert
