// Start-up time of the program, headless, to the end of the first frame drawn
// by the title screen. Goals: at most 300 ms from a cold process spawn, and at
// most 2.0 times a bare program that opens the same window with a GL context,
// clears and swaps. Every asset is embedded; only the save slots are read from
// disk (an empty folder of the benchmark's own here).
//
// BM_ProcessStartToFirstTitleFrame measures from process start: it starts this
// program again as a child (exec, loading of the shared libraries, static
// initialisation, then the program's start-up as its main runs it) and stops the clock when the
// child reports, through a pipe, that the title's first frame (with its logo)
// was rendered and finished (glFinish). In each iteration the bare program (the
// same executable in its bare mode: SDL window and GL context as the program
// asks for them, one clear, one swap, glFinish) is spawned and timed the same
// way beside it, before it in one iteration and after it in the next, so both
// share the machine's load and neither always finds the other's files in the
// cache: bare_ms is its time and ratio_to_bare the program's time over it.
// BM_StartupToFirstTitleFrame measures the program's own start-up in this
// process (embedded assets, window, engine and pattern runtime, loading screen,
// settings, stage table, game object); the libraries are warm there.
//
// Each run checks that the title screen was reached and drew its logo, and
// reports the allocations made until then. The shut-down after each run is not
// timed.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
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
#include "hostkit/app/Application.h"
#include "main/ApplicationMain.h"
#include "save/SharedObject.h"
#include "scene/display/Application.h"

#include "CountingNew.h"
#include "Goals.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Set in the child's environment: the pipe to report on, and which program the child is.
constexpr const char* kChildPipe = "KESTRUNE_BENCH_STARTUP_PIPE";
constexpr const char* kChildBare = "KESTRUNE_BENCH_STARTUP_BARE";

// Calls `onTitle` once, when the first frame the title screen draws with its
// logo has been rendered and finished, then quits; set before ApplicationMain::main.
template <class OnTitle>
void quitAtFirstTitleFrame(bool& titleDrawn, OnTitle onTitle) {
  ApplicationMain::onStep = [&titleDrawn, onTitle](std::string_view step) {
    if (step != "game") return;
    auto drawn = std::make_shared<bool>(false);
    gx::GxG::signals->postDraw.add([drawn] {
      auto* title = dynamic_cast<game::TitleState*>(gx::GxG::game->_state);
      if (title != nullptr && title->logo != nullptr && title->logo->get_width() > 0) *drawn = true;
    });
    // After the stage's own render of the frame (listeners run in the order they were added).
    ApplicationMain::application()->host().onRender.add([&titleDrawn, onTitle, drawn] {
      if (titleDrawn || !*drawn) return;
      glFinish();
      titleDrawn = true;
      onTitle();
      ApplicationMain::application()->quit(0);
    });
  };
}

// The bare program: the window and GL context the program asks for (hidden, as
// the measured program's is), one clear, one swap.
int runBare(int pipe) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 2;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  const auto window = ApplicationMain::windowAttributes();
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, window.width,
                                   window.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  SDL_GLContext gl = w != nullptr ? SDL_GL_CreateContext(w) : nullptr;
  if (gl == nullptr) return 2;
  SDL_GL_MakeCurrent(w, gl);
  glClearColor(0.93f, 0.93f, 0.94f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(w);
  glFinish();
  const std::int64_t allocations = bench::allocations.load();
  const bool sent = ::write(pipe, &allocations, sizeof allocations) == sizeof allocations;
  ::close(pipe);
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return sent ? 0 : 2;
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

// Spawns this program as a child of the given kind and waits for its report;
// the milliseconds from the spawn to the report, or a negative number when the
// child failed. `allocations` receives the child's count.
double spawnChild(const std::string& program, const std::filesystem::path& storage, bool bare,
                  std::int64_t& allocations) {
  std::filesystem::remove_all(storage);
  std::filesystem::create_directories(storage);
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "XDG_DATA_HOME=" + storage.string(),
                               "HOME=" + storage.string(), std::string(kChildPipe) + "=" + std::to_string(fds[1])};
  if (bare) env.emplace_back(std::string(kChildBare) + "=1");
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "PATH=", 5) == 0 || std::strncmp(*e, "LD_", 3) == 0 || std::strncmp(*e, "ASAN_", 5) == 0 ||
        std::strncmp(*e, "LIBGL_", 6) == 0 || std::strncmp(*e, "LP_", 3) == 0 || std::strncmp(*e, "GALLIUM_", 8) == 0)
      env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program;
  std::vector<char*> argv{path.data(), nullptr};

  const Clock::time_point started = Clock::now();
  pid_t pid = 0;
  const bool spawned = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0;
  ::close(fds[1]);
  allocations = -1;
  bool reported = false;
  if (spawned) {
    pollfd wait{fds[0], POLLIN, 0};
    reported = ::poll(&wait, 1, 60000) == 1 && ::read(fds[0], &allocations, sizeof allocations) == sizeof allocations;
  }
  const Clock::time_point drawn = Clock::now();
  ::close(fds[0]);
  int status = 0;
  if (spawned) ::waitpid(pid, &status, 0);
  if (!spawned || !reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(drawn - started).count();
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
  const std::string program(self, size_t(length));
  double allocationsToTitle = 0, bareMs = 0, titleMs = 0;
  int titles = 0;
  for (auto _ : state) {
    std::int64_t allocations = 0, bareAllocations = 0;
    const bool bareFirst = titles % 2 == 0;
    double bare = bareFirst ? spawnChild(program, storage, true, bareAllocations) : 0;
    const double title = spawnChild(program, storage, false, allocations);
    if (!bareFirst) bare = spawnChild(program, storage, true, bareAllocations);
    if (bare < 0 || title < 0) {
      state.SkipWithError(bare < 0 ? "the bare program did not draw its frame"
                                   : "the child did not reach the title screen");
      break;
    }
    ++titles;
    allocationsToTitle += double(allocations);
    bareMs += bare;
    titleMs += title;
    state.SetIterationTime(title / 1000);
  }
  state.counters["allocs_to_title"] = allocationsToTitle / double(std::max(1, titles));
  state.counters["bare_ms"] = bareMs / double(std::max(1, titles));
  state.counters["ratio_to_bare"] = bareMs > 0 ? titleMs / bareMs : 0;
  std::filesystem::remove_all(storage);
  const double meanMs = titleMs / double(std::max(1, titles));
  bench::atMost("process_start_to_first_title_frame ms", titles > 0 ? meanMs : 1e9, 300, "ms",
                "mean of a repetition, best repetition");
  bench::atMost("process_start_to_first_title_frame ratio_to_bare", bareMs > 0 ? titleMs / bareMs : 1e9, 2.0, "x",
                bench::format("%.1f ms, bare %.1f ms", meanMs, bareMs / double(std::max(1, titles))));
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
  bench::check("startup_to_first_title_frame reaches_the_title", titles == state.iterations());
  save::SharedObject::reset();
  std::filesystem::remove_all(storage);
}

void minOfFive(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

// An even number of iterations: as many with the bare program first as with the game first.
BENCHMARK(BM_ProcessStartToFirstTitleFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Apply(minOfFive);
BENCHMARK(BM_StartupToFirstTitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(minOfFive);

// The benchmark's own main, so that the program started again as a child runs
// the start-up instead of the benchmarks.
int main(int argc, char** argv) {
  if (const char* pipe = std::getenv(kChildPipe)) {
    if (std::getenv(kChildBare) != nullptr) return runBare(std::atoi(pipe));
    return runChild(std::atoi(pipe));
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
