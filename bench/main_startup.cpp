// Start-up time of the program, headless, to the end of the first frame drawn
// by the title screen. Goal: under 300 ms. Every asset is embedded; only the
// save slots are read from disk (an empty folder of the benchmark's own here).
//
// BM_ProcessStartToFirstTitleFrame measures from process start: it starts this
// program again as a child (exec, loading of the shared libraries, static
// initialisation, then the program's start-up) and stops the clock when the
// child reports, through a pipe, that the title drew its first frame.
// BM_StartupToFirstTitleFrame measures the program's own start-up in this
// process (embedded assets, window, engine and pattern runtime, loading screen,
// settings, stage table, game object).
//
// Each run checks that the title screen was reached and drew its logo, and
// reports the allocations made until then. The shut-down after each run is not
// timed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/TitleState.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxSprite.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"
#include "main/ApplicationMain.h"
#include "save/SharedObject.h"
#include "scene/display/Application.h"

#include "CountingNew.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Set in the child's environment: the pipe to report on.
constexpr const char* kChildPipe = "KESTRUNE_BENCH_STARTUP_PIPE";

// Calls `onTitle` once, at the end of the first frame the title screen draws
// with its logo, then quits; set before ApplicationMain::main.
template <class OnTitle>
void quitAtFirstTitleFrame(bool& titleDrawn, OnTitle onTitle) {
  ApplicationMain::onStep = [&titleDrawn, onTitle](std::string_view step) {
    if (step != "game") return;
    gx::GxG::signals->postDraw.add([&titleDrawn, onTitle] {
      auto* title = dynamic_cast<game::TitleState*>(gx::GxG::game->_state);
      if (titleDrawn || title == nullptr || title->logo == nullptr || title->logo->get_width() <= 0) return;
      titleDrawn = true;
      onTitle();
      ApplicationMain::application()->quit(0);
    });
  };
}

// The child: the program's start-up up to the title's first frame, then the
// allocations made so far written to the pipe.
int runChild(int pipe) {
  bool titleDrawn = false;
  quitAtFirstTitleFrame(titleDrawn, [pipe] {
    const std::int64_t allocations = bench::allocations.load();
    // A failed write leaves the parent without a report: it counts the run as failed.
    const bool sent = ::write(pipe, &allocations, sizeof allocations) == sizeof allocations;
    (void)sent;
  });
  const int code = ApplicationMain::main({"--window-hidden=true"});
  ApplicationMain::onStep = nullptr;
  ::close(pipe);
  return code == 0 && titleDrawn ? 0 : 2;
}

void BM_ProcessStartToFirstTitleFrame(benchmark::State& state) {
  const std::filesystem::path storage =
      std::filesystem::temp_directory_path() / ("kestrune_bench_process_" + std::to_string(::getpid()));
  char self[4096] = {};
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    state.SkipWithError("cannot find this program");
    return;
  }
  double allocationsToTitle = 0;
  int titles = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(storage);
    std::filesystem::create_directories(storage);
    int fds[2];
    if (::pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
                                 "XDG_DATA_HOME=" + storage.string(), "HOME=" + storage.string(),
                                 std::string(kChildPipe) + "=" + std::to_string(fds[1])};
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "PATH=", 5) == 0 || std::strncmp(*e, "LD_", 3) == 0 || std::strncmp(*e, "ASAN_", 5) == 0)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program(self, size_t(length));
    std::vector<char*> argv{program.data(), nullptr};

    const Clock::time_point started = Clock::now();
    pid_t pid = 0;
    const bool spawned = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0;
    ::close(fds[1]);
    std::int64_t allocations = -1;
    bool reported = false;
    if (spawned) {
      pollfd wait{fds[0], POLLIN, 0};
      reported = ::poll(&wait, 1, 60000) == 1 && ::read(fds[0], &allocations, sizeof allocations) == sizeof allocations;
    }
    const Clock::time_point drawn = Clock::now();
    ::close(fds[0]);
    int status = 0;
    if (spawned) ::waitpid(pid, &status, 0);
    if (!spawned || !reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the child did not reach the title screen");
      break;
    }
    ++titles;
    allocationsToTitle += double(allocations);
    state.SetIterationTime(std::chrono::duration<double>(drawn - started).count());
  }
  state.counters["allocs_to_title"] = allocationsToTitle / double(std::max(1, titles));
  std::filesystem::remove_all(storage);
}

void BM_StartupToFirstTitleFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  const std::filesystem::path storage =
      std::filesystem::temp_directory_path() / ("kestrune_bench_startup_" + std::to_string(::getpid()));
  long allocationsToTitle = 0;
  int titles = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(storage);
    std::filesystem::create_directories(storage);
    save::SharedObject::reset();
    save::SharedObject::setStorageDirectory(storage.string() + "/");

    Clock::time_point started = Clock::now(), drawn = started;
    long allocationsBefore = bench::allocations.load();
    bool titleDrawn = false;
    quitAtFirstTitleFrame(titleDrawn, [&] {
      drawn = Clock::now();
      allocationsToTitle += bench::allocations.load() - allocationsBefore;
    });
    started = Clock::now();
    int code = ApplicationMain::main({"--window-hidden=true"});
    ApplicationMain::onStep = nullptr;
    if (code != 0 || !titleDrawn) {
      state.SkipWithError("the title screen was not reached");
      break;
    }
    ++titles;
    state.SetIterationTime(std::chrono::duration<double>(drawn - started).count());
  }
  state.counters["allocs_to_title"] = double(allocationsToTitle) / double(std::max(1, titles));
  if (titles != state.iterations()) state.SkipWithError("a run missed the title screen");
  save::SharedObject::reset();
  std::filesystem::remove_all(storage);
}

void minOfFive(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(BM_ProcessStartToFirstTitleFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Apply(minOfFive);
BENCHMARK(BM_StartupToFirstTitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(minOfFive);

// The benchmark's own main, so that the program started again as a child runs
// the start-up instead of the benchmarks.
int main(int argc, char** argv) {
  if (const char* pipe = std::getenv(kChildPipe)) return runChild(std::atoi(pipe));
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
