// Plays through OpenAL's real output path with its wave-file backend, which
// writes what it mixes to a file. OpenAL reads its configuration once per
// process, so the playing happens in a child run of this test program.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scene/media/AudioDevice.h"
#include "scene/media/Sound.h"
#include "scene/media/SoundDecoding.h"
#include "sound_test_support.h"
#include "support/pump_until.h"

#if !defined(_WIN32)
extern char** environ;
#endif

namespace scene::media {
namespace {

constexpr const char* kChildSwitch = "KESTRUNE_SOUND_WAVE_CHILD";

// The engine's frames until `done` holds: update, then wait a little. False when it still does
// not hold once the wait counts as hung.
bool playUntil(AudioDevice& device, const std::function<bool()>& done) {
  return test_support::stepUntil(done, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device.update();
  });
}

// The child: plays a tone on the system output and checks what the game sees.
TEST(SoundWaveChild, PlaysToneThroughTheSystemOutput) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs as a child of SoundWaveOutput";

  AudioDevice& device = AudioDevice::openOutput(testing::untilOpenOrHung());
  ASSERT_EQ(device.mode(), AudioDevice::Mode::Output);
  auto channel = testing::makeTone(300, 0.5)->play();
  ASSERT_NE(channel, nullptr);

  const auto mainThread = std::this_thread::get_id();
  int completions = 0;
  channel->addEventListener("soundComplete", [&](events::Event&) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    ++completions;
  });

  // The engine's frames: update, then wait a little. The wave backend mixes in
  // real time, so this ends after about 300 ms; the end is the completion itself,
  // and only a mixer that hung meets test_support::kHung.
  std::vector<double> positions;
  test_support::stepUntil([&] { return completions > 0; },
                          [&] {
                            positions.push_back(channel->get_position());
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                            device.update();
                          });
  ASSERT_EQ(completions, 1);
  for (int i = 0; i < 3; ++i) device.update();
  EXPECT_EQ(completions, 1);

  ASSERT_GE(positions.size(), 3u);
  for (size_t i = 1; i < positions.size(); ++i) EXPECT_GE(positions[i], positions[i - 1]);
  EXPECT_GT(positions.back(), 100.0);
  EXPECT_NEAR(channel->get_position(), 300.0, 1.0);

  AudioDevice::shutdown();  // closes the device, which completes the file
}

// The child on a system without any sound output.
TEST(SoundWaveChild, RunsSilentWithoutOutput) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs as a child of SoundWaveOutput";

  AudioDevice& device = AudioDevice::openOutput(testing::untilOpenOrHung());
  EXPECT_TRUE(device.isSilent());
  auto channel = testing::makeTone(100)->play();
  ASSERT_NE(channel, nullptr);
  int completions = 0;
  channel->addEventListener("soundComplete", [&](events::Event&) { ++completions; });
  playUntil(device, [&] { return completions > 0; });
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(channel->get_position(), 100.0, 1.0);
  AudioDevice::shutdown();
}

#if !defined(_WIN32)
constexpr const char* kFifoVariable = "KESTRUNE_SOUND_WAVE_FIFO";

// A clock for the opening's wait that counts it at once.
AudioDevice::Clock noWait() {
  return [clock = 0.0]() mutable { return clock += AudioDevice::kOpeningWaitMs; };
}

// The child, whose wave file is a pipe nobody reads: OpenAL's opening of the output waits for a
// reader, which never comes. The game plays on silently, and the program ends with the opening
// still waiting (without the C library's ending, which could wait on what that thread holds).
TEST(SoundWaveChild, PlaysOnAndEndsWhileTheOutputHangs) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs as a child of SoundWaveOutput";
  AudioDevice& device = AudioDevice::openOutput(noWait());
  ASSERT_TRUE(device.isOpening());
  auto channel = testing::makeTone(100)->play();
  int completions = 0;
  channel->addEventListener("soundComplete", [&](events::Event&) { ++completions; });
  playUntil(device, [&] { return completions > 0; });
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(device.isOpening());
  auto music = testing::makeTone(5000)->play();
  AudioDevice::shutdown();
  EXPECT_FALSE(music->isPlaying());
}

// The child whose pipe gets a reader after a sound started: the output opens then, and the
// sound is heard on it.
TEST(SoundWaveChild, StartsTheSoundPlayedWhileTheOutputOpenedOnceItHas) {
  const char* fifo = std::getenv(kFifoVariable);
  if (std::getenv(kChildSwitch) == nullptr || fifo == nullptr) GTEST_SKIP() << "runs as a child of SoundWaveOutput";
  AudioDevice& device = AudioDevice::openOutput(noWait());
  ASSERT_TRUE(device.isOpening());
  // Long enough to play on until the output has opened, also on a busy machine: music.
  auto channel = testing::makeTone(20000, 0.5)->play();

  // The reader: the loudest sample of the left side written after the file's header.
  std::atomic<int> loudest{0};
  std::thread reader([&] {
    const int in = ::open(fifo, O_RDONLY);
    if (in < 0) return;
    std::string bytes;  // read and not looked at yet
    bool inData = false;
    char chunk[4096];
    for (ssize_t got; (got = ::read(in, chunk, sizeof chunk)) > 0;) {
      bytes.append(chunk, static_cast<size_t>(got));
      if (!inData) {
        const size_t tag = bytes.find("data");
        if (tag == std::string::npos || bytes.size() < tag + 8) continue;
        bytes.erase(0, tag + 8);
        inData = true;
      }
      const size_t whole = bytes.size() / 4 * 4;  // frames of two 16-bit samples
      for (size_t at = 0; at < whole; at += 4) {
        const auto left =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
        loudest = std::max(loudest.load(), std::abs(static_cast<int>(left)));
      }
      bytes.erase(0, whole);
    }
    ::close(in);
  });
  const bool opened = playUntil(device, [&] { return !device.isOpening(); });
  EXPECT_TRUE(opened);
  EXPECT_EQ(device.mode(), AudioDevice::Mode::Output);
  EXPECT_TRUE(playUntil(device, [&] { return loudest > 0.1 * 32768; }));
  EXPECT_TRUE(channel->isPlaying());
  AudioDevice::shutdown();  // closes the file: the reader reads its end
  reader.join();
}
// Whether a thread of this process waits in a write to the file at `path` (a pipe that is full).
bool aThreadWaitsToWriteTo(const std::string& path) {
  std::error_code failed;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", failed)) {
    std::ifstream call(task.path() / "syscall");
    long number = -1;
    std::string fd;
    if (!(call >> number >> fd) || number != SYS_write) continue;
    const std::filesystem::path link = "/proc/self/fd/" + std::to_string(std::stol(fd, nullptr, 16));
    if (std::filesystem::read_symlink(link, failed) == std::filesystem::path(path)) return true;
  }
  return false;
}

// The child whose pipe's reader stops reading once the sound flows: the pipe fills, and OpenAL's
// mixer waits in its write to it for good, holding the stream it writes through with what its
// buffer holds. Closing the device gives up on its OpenAL thread, which waits for the mixer, and
// the program still ends: it does not wait on that stream at its exit.
TEST(SoundWaveChild, EndsWhileTheOutputTakesNoMoreOfWhatItMixes) {
  const char* fifo = std::getenv(kFifoVariable);
  if (std::getenv(kChildSwitch) == nullptr || fifo == nullptr) GTEST_SKIP() << "runs as a child of SoundWaveOutput";
  AudioDevice& device = AudioDevice::openOutput(noWait());
  auto music = testing::makeTone(60000, 0.5)->play();
  EXPECT_TRUE(playUntil(device, [&] { return !device.isOpening(); }));
  ASSERT_EQ(device.mode(), AudioDevice::Mode::Output);
  ASSERT_TRUE(playUntil(device, [&] { return aThreadWaitsToWriteTo(fifo); }));
  AudioDevice::shutdown();
  EXPECT_FALSE(music->isPlaying());
}
#endif

// Runs one child test with OpenAL configured by `drivers` and `configPath`;
// true when it passed.
#if defined(_WIN32)
// Windows: the child inherits this process's environment, set for it and put back after.
bool runChild(const std::string& test, const std::string& drivers, const std::string& configPath) {
  const std::pair<const char*, std::string> settings[] = {
      {"ALSOFT_DRIVERS", drivers}, {"ALSOFT_CONF", configPath}, {kChildSwitch, "1"}};
  std::vector<std::pair<const char*, std::string>> old;
  for (const auto& [name, value] : settings) {
    const char* was = std::getenv(name);
    old.emplace_back(name, was ? was : "");
    _putenv_s(name, value.c_str());  // an empty value removes the variable
  }
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const std::string filter = "--gtest_filter=SoundWaveChild." + test;
  std::wstring command = L"\"" + std::wstring(program) + L"\" " + std::wstring(filter.begin(), filter.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  DWORD code = 1;
  if (CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (const auto& [name, value] : old) _putenv_s(name, value.c_str());
  return code == 0;
}
#else
bool runChild(const std::string& test, const std::string& drivers, const std::string& configPath,
              const std::vector<std::string>& extraEnv = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("ALSOFT_", 0) == 0 || entry.rfind("GTEST_", 0) == 0) continue;
    env.push_back(entry);
  }
  env.push_back("ALSOFT_DRIVERS=" + drivers);
  if (!configPath.empty()) env.push_back("ALSOFT_CONF=" + configPath);
  env.push_back(std::string(kChildSwitch) + "=1");
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=SoundWaveChild." + test;
  char* argv[] = {program.data(), filter.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
  // A child that hangs (at its exit, say) fails once it counts as hung.
  int status = 0;
  const bool ended = test_support::stepUntil([&] { return waitpid(child, &status, WNOHANG) == child; },
                                             [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
  if (!ended) {
    ::kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

TEST(SoundWaveOutput, PlayedToneReachesTheWaveFile) {
  if (std::getenv(kChildSwitch) != nullptr) GTEST_SKIP() << "this is the child";

  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("kestrune_wave_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path wavePath = dir / "out.wav";
  const std::filesystem::path configPath = dir / "alsoft.conf";
  {
    std::ofstream config(configPath);
    config << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
           << "[wave]\nfile = " << wavePath.string() << "\n";
  }

  ASSERT_TRUE(runChild("PlaysToneThroughTheSystemOutput", "wave", configPath.string())) << "the child run failed";

  std::vector<uint8_t> bytes;
  {
    std::ifstream in(wavePath, std::ios::binary);  // closed before the folder goes (Windows needs it)
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const DecodedSound written = decodeWav(bytes);
  ASSERT_EQ(written.pcm.channels, 2);
  EXPECT_GE(written.pcm.lengthMs(), 250.0);
  EXPECT_GT(testing::loudest(written.pcm.samples, 2, 0), 0.1);
  EXPECT_GT(testing::loudest(written.pcm.samples, 2, 1), 0.1);
  std::filesystem::remove_all(dir);
}

#if !defined(_WIN32)
// OpenAL's wave output to a pipe: its opening waits for a reader.
class SoundWaveFifo : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv(kChildSwitch) != nullptr) GTEST_SKIP() << "this is the child";
    _dir = std::filesystem::path(::testing::TempDir()) / ("kestrune_fifo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(_dir);
    _fifo = _dir / "out.wav";
    ASSERT_EQ(::mkfifo(_fifo.c_str(), 0600), 0);
    _config = _dir / "alsoft.conf";
    std::ofstream config(_config);
    config << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
           << "[wave]\nfile = " << _fifo.string() << "\n";
  }
  void TearDown() override {
    if (!_dir.empty()) std::filesystem::remove_all(_dir);
  }
  std::filesystem::path _dir, _fifo, _config;
};

TEST_F(SoundWaveFifo, TheGameEndsCleanlyWhileTheOpeningHangs) {
  EXPECT_TRUE(runChild("PlaysOnAndEndsWhileTheOutputHangs", "wave", _config.string()));
}

TEST_F(SoundWaveFifo, TheGameEndsWhileThePipesReaderHasStopped) {
  // Opened before the child starts, without waiting for a writer: the child's opening goes ahead.
  const int in = ::open(_fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(in, 0);
  std::atomic<bool> childEnded{false};
  size_t got = 0;
  std::thread reader([&] {
    // Some of the sound, then no more.
    char chunk[4096];
    test_support::stepUntil([&] { return got >= 16384 || childEnded; },
                            [&] {
                              const ssize_t n = ::read(in, chunk, sizeof chunk);
                              if (n > 0) got += static_cast<size_t>(n);
                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            });
  });
  EXPECT_TRUE(runChild("EndsWhileTheOutputTakesNoMoreOfWhatItMixes", "wave", _config.string(),
                       {std::string(kFifoVariable) + "=" + _fifo.string()}));
  childEnded = true;
  reader.join();
  ::close(in);
  EXPECT_GE(got, 16384u) << "the sound never flowed";
}

TEST_F(SoundWaveFifo, ASoundStartedWhileItOpenedIsHeardOnceItHas) {
  EXPECT_TRUE(runChild("StartsTheSoundPlayedWhileTheOutputOpenedOnceItHas", "wave", _config.string(),
                       {std::string(kFifoVariable) + "=" + _fifo.string()}));
}
#endif

TEST(SoundWaveOutput, NoSoundOutputMeansSilenceNotFailure) {
  if (std::getenv(kChildSwitch) != nullptr) GTEST_SKIP() << "this is the child";
  // A driver list naming no backend leaves OpenAL without any device.
  EXPECT_TRUE(runChild("RunsSilentWithoutOutput", "no-such-backend", ""));
}

}  // namespace
}  // namespace scene::media
