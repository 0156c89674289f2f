// Start-up time of the desktop wizard to its first shown page: the window alone (building the
// five pages, reading the settings file, the first paint) and the whole program as a process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "app/gui/error_box_application.h"
#include "app/gui/main_window.h"

extern char** environ;

namespace {

void BM_WindowToFirstPage(benchmark::State& state) {
  QTemporaryDir dir;
  for (auto _ : state) {
    vz::gui::MainWindowOptions options;
    options.settings_file = QDir(dir.path()).filePath("Vuzuzavarid.ini").toStdString();
    vz::gui::MainWindow window(std::move(options));
    window.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.Wizard()->ActivePage());
    state.PauseTiming();  // closing and writing the settings is not start-up
    window.close();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowToFirstPage)->Unit(benchmark::kMillisecond);

// The program started with --startup-time shows its first page and quits.
void BM_ProcessToFirstPage(benchmark::State& state) {
  char program[] = VZ_WIZARD_PROGRAM;
  char flag[] = "--startup-time";
  char* argv[] = {program, flag, nullptr};
  posix_spawn_file_actions_t quiet;
  ::posix_spawn_file_actions_init(&quiet);
  ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (::posix_spawn(&pid, program, &quiet, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the program");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program failed");
      break;
    }
  }
  ::posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_ProcessToFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vz::gui::ErrorBoxApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
