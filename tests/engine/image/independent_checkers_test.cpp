// Our encoded files checked by the command-line tools of other projects, where installed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "encoder_samples.h"
#include "engine/image/jpeg_encoder.h"
#include "engine/image/png_encoder.h"
#include "engine/image/tiff_encoder.h"
#include "support/temp_dir.h"

namespace vz::image {
namespace {

// True when the shell's command -v finds the tool. Its output is discarded, so only the exit
// status counts.
bool Installed(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a command; its exit status and everything it printed.
std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string output;
  // Sends stderr into the pipe too, so warnings and errors printed there are captured.
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::array<char, 512> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  const int status = ::pclose(pipe);
  // A command ended by a signal reports -1 instead of an exit code.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

struct Check {
  const char* tool;
  const char* file;
  // Writes the sample file to the path it is given.
  std::function<void(const std::string&)> write;
  std::string command;   // the file's path is appended
  const char* expected;  // in the tool's output; "" for none
};

TEST(IndependentCheckers, AcceptOurFiles) {
  // The PNG and TIFF samples are 33 x 17. At 4 bits that width takes 16.5 bytes per row, so each
  // row ends in the middle of a byte.
  const Check checks[] = {
      {"pngcheck", "p4.png",
       [](const std::string& p) { WritePng(test::SampleImage(4, 33, 17), p); }, "pngcheck -v",
       "No errors detected"},
      {"pngcheck", "p8.png",
       [](const std::string& p) { WritePng(test::SampleImage(8, 33, 17), p); }, "pngcheck -v",
       "No errors detected"},
      {"pngcheck", "rgb.png",
       [](const std::string& p) { WritePng(test::SampleImage(24, 33, 17), p); }, "pngcheck -v",
       "No errors detected"},
      {"tiffinfo", "p4.tif",
       [](const std::string& p) { WriteTiff(test::SampleImage(4, 33, 17), p); }, "tiffinfo -D",
       "PackBits"},
      {"tiffinfo", "p8.tif",
       [](const std::string& p) { WriteTiff(test::SampleImage(8, 33, 17), p); }, "tiffinfo -D",
       "palette color"},
      {"tiffinfo", "rgb.tif",
       [](const std::string& p) { WriteTiff(test::SampleImage(24, 33, 17), p); }, "tiffinfo -D",
       "RGB color"},
      {"djpeg", "rgb.jpg",
       [](const std::string& p) { WriteJpeg(test::SampleImage(24, 64, 48), p); },
       "djpeg -outfile /dev/null", ""},
  };
  test::TempDir dir;
  int ran = 0;
  for (const Check& c : checks) {
    // A missing tool skips only its own checks; the test as a whole is skipped only when none ran.
    if (!Installed(c.tool)) continue;
    SCOPED_TRACE(c.file);
    c.write(dir / c.file);
    // The path is wrapped in single quotes for the shell.
    const auto [status, output] = RunCommand(c.command + " '" + (dir / c.file) + "'");
    EXPECT_EQ(status, 0) << output;
    EXPECT_THAT(output, ::testing::HasSubstr(c.expected));
    // Searching for "arning" and "rror:" matches the word whether or not it starts with a capital.
    EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr("arning"))) << output;
    EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr("rror:"))) << output;
    ++ran;
  }
  if (ran == 0) GTEST_SKIP() << "none of pngcheck, tiffinfo and djpeg is installed";
}

}  // namespace
}  // namespace vz::image
