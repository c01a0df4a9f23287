// The sound's share of a frame of play on the main thread: the audio device's update, then what
// every playing sound's owner asks of its channel each frame (position, both peaks, its
// transform), with 32 short sounds started again as they end and music streaming, on OpenAL's
// real output (its null driver where ALSOFT_DRIVERS=null). Measured twice: with OpenAL's mixer
// free, and with OpenAL's threads and the device's own OpenAL thread made to share one core with
// a busy thread of this program in the idle scheduling class, so that a mix is often cut off in
// its middle for milliseconds, as on a loaded machine. Each frame's wall time and the main
// thread's processor time are taken; the starts of sounds are timed apart: what the main thread
// waits for in `play`, which posts the start to the device's OpenAL thread (that thread takes the
// lock OpenAL's mixer holds while it mixes; the main thread does not wait for it).
// Checks that the music's position went on with the clock and that the short sounds completed.
// Goals, with the mixer busy: the slowest frame's processor time and wall time, and the slowest
// start of a sound on the main thread, at most 1 ms each (the best of the repetitions).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CountingNew.h"
#include "Goals.h"
#include "scene/media/AudioDevice.h"
#include "scene/media/Sound.h"
#include "scene/media/SoundChannel.h"
#include "scene/sound_test_support.h"

namespace {

using scene::media::AudioDevice;
using scene::media::Sound;
using scene::media::SoundChannel;
using scene::media::SoundTransform;

constexpr int kShortSounds = 32;
constexpr int kFrames = 400;

double wallUs() {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double threadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

std::set<pid_t> threadsOfThisProcess() {
  std::set<pid_t> ids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ids.insert(pid_t(std::atoi(entry->d_name)));
    closedir(dir);
  }
  return ids;
}

// The cores the program was given, as at its start.
const cpu_set_t& givenCores() {
  static const cpu_set_t given = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) CPU_SET(0, &set);
    return set;
  }();
  return given;
}

std::vector<int> allowedCores() {
  std::vector<int> cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &givenCores())) cores.push_back(c);
  return cores;
}

bool pin(pid_t thread, int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  return sched_setaffinity(thread, sizeof set, &set) == 0;
}

// The output opened, and the threads that came with it: OpenAL's and the device's own OpenAL thread.
struct Output {
  AudioDevice* device = nullptr;
  std::vector<pid_t> libraryThreads;
};

Output openOutput() {
  setenv("ALSOFT_DRIVERS", "null", 0);
  Output output;
  const auto before = threadsOfThisProcess();
  // Waits for the opening however long it takes: a clock that counts no time.
  output.device = &AudioDevice::openOutput([] { return 0.0; });
  for (pid_t id : threadsOfThisProcess())
    if (before.count(id) == 0) output.libraryThreads.push_back(id);
  return output;
}

// A thread of this program that keeps one core busy while it lives but for a short rest every
// few milliseconds: a thread of the idle class on that core runs in those rests only, and is
// taken off the processor the moment the spinner wakes, wherever it is in its work.
class Spinner {
 public:
  explicit Spinner(int core)
      : _thread([this, core] {
          pin(0, core);
          while (!_stop.load(std::memory_order_relaxed)) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
            while (std::chrono::steady_clock::now() < until) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(10));
          }
        }) {}
  ~Spinner() {
    _stop = true;
    _thread.join();
  }

 private:
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

void BM_SoundFrame(benchmark::State& state) {
  const bool mixerBusy = state.range(0) != 0;
  Output output = openOutput();
  if (output.device->isSilent()) {
    state.SkipWithError("no sound output");
    AudioDevice::shutdown();
    return;
  }
  const std::vector<int> cores = allowedCores();
  if (mixerBusy && cores.size() < 2) {
    state.SkipWithError("the busy mixer needs two cores");
    AudioDevice::shutdown();
    return;
  }
  const int mainCore = cores.front();
  const int mixerCore = cores.size() > 1 ? cores[1] : cores.front();
  std::unique_ptr<Spinner> spinner;
  pin(0, mainCore);
  if (mixerBusy) {
    spinner = std::make_unique<Spinner>(mixerCore);
    for (pid_t id : output.libraryThreads) {
      pin(id, mixerCore);
      const sched_param idle{};
      sched_setscheduler(id, SCHED_IDLE, &idle);
    }
  }

  std::vector<std::shared_ptr<Sound>> sounds;
  for (int i = 0; i < kShortSounds; ++i) sounds.push_back(scene::media::testing::makeTone(150 + 10 * i, 0.2));
  const auto music = scene::media::testing::makeTone(120000, 0.2, 2);
  std::vector<std::shared_ptr<SoundChannel>> channels(kShortSounds);
  int completions = 0;

  double bestMaxCpu = 1e300, bestMaxWall = 1e300, bestP99Wall = 1e300, bestStart = 1e300;
  double meanWall = 0;
  bool positionsRight = true;
  long allocations = 0, steps = 0;
  for (auto _ : state) {
    auto musicChannel = music->play(1000);
    const double musicStart = wallUs();
    std::vector<double> wall, cpu;
    wall.reserve(kFrames);
    cpu.reserve(kFrames);
    double slowestStart = 0;
    for (int f = 0; f < kFrames; ++f) {
      // Short sounds that ended start again, a few a frame, as shots and hits do.
      for (int i = 0; i < kShortSounds; ++i) {
        if (channels[size_t(i)] && channels[size_t(i)]->isPlaying()) continue;
        if (channels[size_t(i)]) ++completions;
        const double startAt = wallUs();
        channels[size_t(i)] = sounds[size_t(i)]->play();
        slowestStart = std::max(slowestStart, wallUs() - startAt);
      }
      const long allocationsBefore = bench::allocations.load();
      const double wallBefore = wallUs(), cpuBefore = threadCpuUs();
      output.device->update();
      double sum = 0;
      for (const auto& channel : channels) {
        if (!channel->isPlaying()) continue;
        sum += channel->get_position() + channel->get_leftPeak() + channel->get_rightPeak();
        channel->set_soundTransform(SoundTransform(0.5, 0.1));
      }
      sum += musicChannel->get_position() + musicChannel->get_leftPeak() + musicChannel->get_rightPeak();
      musicChannel->set_soundTransform(SoundTransform(0.5, 0.0));
      benchmark::DoNotOptimize(sum);
      cpu.push_back(threadCpuUs() - cpuBefore);
      wall.push_back(wallUs() - wallBefore);
      allocations += bench::allocations.load() - allocationsBefore;
      ++steps;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The music went on with the clock (OpenAL's mixer may run a period or so ahead or behind).
    const double expectedMs = 1000 + (wallUs() - musicStart) / 1e3;
    positionsRight = positionsRight && std::abs(musicChannel->get_position() - expectedMs) < 150;
    musicChannel->stop();
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    bestMaxWall = std::min(bestMaxWall, wall.back());
    bestMaxCpu = std::min(bestMaxCpu, cpu.back());
    bestP99Wall = std::min(bestP99Wall, wall[size_t(double(wall.size()) * 0.99)]);
    double total = 0;
    for (double w : wall) total += w;
    meanWall = total / double(wall.size());
    bestStart = std::min(bestStart, slowestStart);
    state.SetIterationTime(total / 1e6);
  }
  for (auto& channel : channels)
    if (channel) channel->stop();
  spinner.reset();
  AudioDevice::shutdown();
  sched_setaffinity(0, sizeof(cpu_set_t), &givenCores());

  state.counters["frame_max_cpu_us"] = bestMaxCpu;
  state.counters["frame_max_us"] = bestMaxWall;
  state.counters["frame_p99_us"] = bestP99Wall;
  state.counters["frame_mean_us"] = meanWall;
  state.counters["start_max_us"] = bestStart;
  state.counters["allocs_per_frame"] = steps > 0 ? double(allocations) / double(steps) : 0;
  const std::string name = mixerBusy ? "sound_frame/mixer_busy" : "sound_frame/mixer_free";
  bench::check(name + " music_position_follows_the_clock", positionsRight);
  bench::check(name + " short_sounds_complete", completions > 0);
  if (mixerBusy) {
    bench::atMost(name + " frame_max_cpu", bestMaxCpu / 1e3, 1.0, "ms",
                  bench::format("wall max %.0f us, p99 %.0f us", bestMaxWall, bestP99Wall));
    bench::atMost(name + " frame_max_wall", bestMaxWall / 1e3, 1.0, "ms");
    // What `play` waits for on the main thread: the start is posted, and OpenAL's thread starts
    // the source under the lock its mixer holds while it mixes.
    bench::atMost(name + " start_max_wall", bestStart / 1e3, 1.0, "ms");
  }
}

void minOfFive(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(BM_SoundFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(minOfFive);
