// Start-up time of the program, headless: from the start of the program's own
// start-up (embedded assets, window, engine and pattern runtime, loading screen,
// settings, stage table, game object) to the end of the first frame drawn by the
// title screen. Goal: under 300 ms. Every asset is embedded; only the save slots
// are read from disk (an empty folder of the benchmark's own here).
//
// Each run checks that the title screen was reached and drew its logo, and
// reports the allocations made until then. The shut-down after each run is not
// timed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

namespace {

using Clock = std::chrono::steady_clock;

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
    ApplicationMain::onStep = [&](std::string_view step) {
      if (step != "game") return;
      gx::GxG::signals->postDraw.add([&] {
        auto* title = dynamic_cast<game::TitleState*>(gx::GxG::game->_state);
        if (titleDrawn || title == nullptr || title->logo == nullptr || title->logo->get_width() <= 0) return;
        titleDrawn = true;
        drawn = Clock::now();
        allocationsToTitle += bench::allocations.load() - allocationsBefore;
        ApplicationMain::application()->quit(0);
      });
    };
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

BENCHMARK(BM_StartupToFirstTitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(minOfFive);
