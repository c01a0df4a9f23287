/*
 * Checks the sound decoders against samples whose values are known beforehand. Small helpers turn
 * numbers into sample bytes, wavBytes puts a WAV header around them, and the decoded samples are
 * compared with the numbers that went in; Ogg Vorbis is checked with one tone read from disk.
 * Damaged or unsupported input has to end in SoundDecodeError. The last tests go through the entry
 * points that are given only bytes, from several threads at once too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "scene/media/Sound.h"
#include "scene/media/SoundDecoding.h"
#include "sound_test_support.h"

namespace scene::media {
namespace {

using testing::wavBytes;

using testing::readFile;

// Writes the low bytesEach bytes of each value, lowest byte first as WAV stores them. Negative
// values come out in two's complement: -100 in 2 bytes is 0x9C, 0xFF.
std::vector<uint8_t> le(std::initializer_list<int64_t> values, int bytesEach) {
  std::vector<uint8_t> out;
  for (int64_t v : values) {
    for (int i = 0; i < bytesEach; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
  }
  return out;
}

// Copies the values as they lie in memory, so the bytes are in the host's order; the float cases
// need that to be little-endian, as in WAV.
template <typename T>
std::vector<uint8_t> raw(std::initializer_list<T> values) {
  std::vector<uint8_t> out;
  for (T v : values) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
  }
  return out;
}

// One sample coding. The test holds the expected results, so data must keep the same four levels
// in the same order, whatever the coding.
struct WavCase {
  const char* name;
  int format;
  int bits;
  std::vector<uint8_t> data;  // four mono samples: silence, full up, full down, half up
  // The default of 1 leaves room for rounding: 0.5 * 32767 is 16383.5, and -8388607 shifted down
  // by 8 bits is -32768. For 8 bits, (255 - 128) * 256 is 32512, which is 255 short of 32767.
  int tolerance = 1;          // 8 bits cannot say more than 1 in 256
};

class WavCodingTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavCodingTest, DecodesToSixteenBitSamples) {
  const WavCase& c = GetParam();
  const DecodedSound sound = decodeWav(wavBytes(c.format, 1, 22050, c.bits, c.data));
  EXPECT_EQ(sound.pcm.sampleRate, 22050);
  EXPECT_EQ(sound.pcm.channels, 1);
  // Stops the test here on a wrong count, as the lines below index four samples.
  ASSERT_EQ(sound.pcm.samples.size(), 4u);
  EXPECT_EQ(sound.pcm.samples[0], 0);
  EXPECT_NEAR(sound.pcm.samples[1], 32767, c.tolerance);
  EXPECT_NEAR(sound.pcm.samples[2], -32767, c.tolerance);
  EXPECT_NEAR(sound.pcm.samples[3], 16384, c.tolerance);
}

// Format 1 is integer PCM, 3 is floating point and 0xFFFE the extensible header. The names become
// part of the test names, so they must be unique and without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Codings, WavCodingTest,
                         ::testing::Values(WavCase{"Pcm8", 1, 8, {128, 255, 1, 192}, 256},
                                           WavCase{"Pcm16", 1, 16, le({0, 32767, -32767, 16384}, 2)},
                                           WavCase{"Pcm24", 1, 24, le({0, 8388607, -8388607, 4194304}, 3)},
                                           WavCase{"Pcm32", 1, 32, le({0, 2147483647, -2147483647, 1073741824}, 4)},
                                           WavCase{"Float32", 3, 32, raw<float>({0.0f, 1.0f, -1.0f, 0.5f})},
                                           WavCase{"Float64", 3, 64, raw<double>({0.0, 1.0, -1.0, 0.5})},
                                           WavCase{"Extensible16", 0xFFFE, 16, le({0, 32767, -32767, 16384}, 2)}),
                         [](const ::testing::TestParamInfo<WavCase>& info) { return std::string(info.param.name); });

TEST(WavDecoding, StereoKeepsChannelOrderAndLength) {
  const auto bytes = wavBytes(1, 2, 8000, 16, le({100, -100, 200, -200, 300, -300}, 2));
  const DecodedSound sound = decodeWav(bytes);
  EXPECT_EQ(sound.pcm.channels, 2);
  EXPECT_EQ(sound.pcm.frames(), 3u);
  EXPECT_EQ(sound.pcm.samples, (std::vector<int16_t>{100, -100, 200, -200, 300, -300}));
  EXPECT_DOUBLE_EQ(sound.pcm.lengthMs(), 3 * 1000.0 / 8000);
}

TEST(WavDecoding, SkipsOtherChunksIncludingOddSizedOnes) {
  // An odd-sized chunk is followed by a pad byte before the next chunk.
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // The chunk states 3 bytes but takes up 4, so a reader that moved on by 3 would look for the
  // next chunk's id one byte early.
  const auto bytes = wavBytes(1, 1, 8000, 16, le({7, 8}, 2), {list});
  EXPECT_EQ(decodeWav(bytes).pcm.samples, (std::vector<int16_t>{7, 8}));
}

TEST(WavDecoding, CutFileGivesTheWholeFramesPresent) {
  auto bytes = wavBytes(1, 2, 8000, 16, le({1, 2, 3, 4, 5, 6}, 2));
  // Of 12 sample bytes 9 remain: two whole frames of 4 bytes and one stray byte. The sizes in the
  // header stay as they were written.
  bytes.resize(bytes.size() - 3);  // the last frame is incomplete
  EXPECT_EQ(decodeWav(bytes).pcm.samples, (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST(WavDecoding, RejectsWhatItCannotPlay) {
  const std::vector<uint8_t> samples = le({1, 2, 3, 4, 5, 6}, 2);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Without samples the file ends in the data chunk's id and size, 4 bytes each, which the next
  // line cuts off.
  auto withoutData = wavBytes(1, 1, 8000, 16, {});
  withoutData.resize(withoutData.size() - 8);  // drop the data chunk header
  const Case cases[] = {
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"empty", {}},
      {"no data chunk", withoutData},
      {"three channels", wavBytes(1, 3, 8000, 16, samples)},
      {"ADPCM", wavBytes(2, 1, 8000, 4, samples)},
      {"12-bit PCM", wavBytes(1, 1, 8000, 12, samples)},
      {"no sample rate", wavBytes(1, 1, 0, 16, samples)},
  };
  // EXPECT rather than ASSERT, so one case that fails does not hide those after it; the name tells
  // which it was.
  for (const Case& c : cases) {
    EXPECT_THROW(decodeWav(c.bytes), SoundDecodeError) << c.name;
  }
}

const std::string kTonePath = std::string(KESTRUNE_TEST_DATA) + "/sound_tone.ogg";

TEST(OggDecoding, DecodesStereoTrackWithTags) {
  // Half a second of 440 Hz, left channel four times louder than the right.
  const DecodedSound sound = decodeOggVorbis(readFile(kTonePath));
  EXPECT_EQ(sound.pcm.sampleRate, 44100);
  EXPECT_EQ(sound.pcm.channels, 2);
  EXPECT_NEAR(sound.pcm.lengthMs(), 500.0, 1.0);
  // Peaks are fractions of full scale. Measuring each channel by itself also catches swapped
  // channels; the margin allows for Vorbis being lossy.
  const double left = testing::loudest(sound.pcm.samples, 2, 0);
  const double right = testing::loudest(sound.pcm.samples, 2, 1);
  EXPECT_NEAR(left, 0.8, 0.05);
  EXPECT_NEAR(right, 0.2, 0.05);
  EXPECT_EQ(sound.id3.songName, "Test Tone");
  EXPECT_EQ(sound.id3.artist, "Kestrune Tests");
}

TEST(OggDecoding, RejectsDamagedStreams) {
  std::vector<uint8_t> bytes = readFile(kTonePath);
  // Guards the iterator arithmetic below, which needs at least 60 bytes.
  ASSERT_GT(bytes.size(), 200u);
  const std::vector<uint8_t> headerOnly(bytes.begin(), bytes.begin() + 60);
  EXPECT_THROW(decodeOggVorbis(headerOnly), SoundDecodeError);
  // The right signature followed by filler, so it is the decoder that must refuse it and not just
  // a look at the first four bytes.
  std::vector<uint8_t> garbage = {'O', 'g', 'g', 'S'};
  garbage.resize(300, 0x5A);
  EXPECT_THROW(decodeOggVorbis(garbage), SoundDecodeError);
}

TEST(SoundDecoding, TellsFormatsApartBySignature) {
  EXPECT_EQ(decodeSound(readFile(kTonePath)).pcm.channels, 2);
  EXPECT_EQ(decodeSound(wavBytes(1, 1, 8000, 16, le({5}, 2))).pcm.samples, std::vector<int16_t>{5});
  // A signature that is neither WAV nor Ogg must be refused, not tried with one of the decoders.
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  EXPECT_THROW(decodeSound(png), SoundDecodeError);
}

TEST(SoundDecoding, RunsOnWorkerThreadsAtOnce) {
  const std::vector<uint8_t> bytes = readFile(kTonePath);
  const DecodedSound expected = decodeSound(bytes);
  // Sized before the threads start and not resized after, so each worker can write its own element
  // through a reference without a lock.
  std::vector<std::shared_ptr<Sound>> results(4);
  std::vector<std::thread> workers;
  for (auto& result : results) {
    workers.emplace_back([&bytes, &result] { result = Sound::fromBytes(bytes); });
  }
  // Joining comes before the results are read, and before bytes, which the workers hold by
  // reference, goes out of scope.
  for (auto& worker : workers) worker.join();
  for (const auto& result : results) {
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->pcm()->samples, expected.pcm.samples);
    EXPECT_EQ(result->get_length(), 500);
  }
}

}  // namespace
}  // namespace scene::media
