// Decoding the game's largest sheet (the embedded PNG of the most pixels) into the premultiplied
// pixels a bitmap keeps, as an image is decoded for its texture. Beside it, a plain program doing
// the same work the straightforward way: stb_image's RGBA buffer premultiplied in place and kept.
// Checks that both give the same bytes, and reports the allocations through operator new per
// decode and the bytes they still hold after it (the pixels). Goals: at most 1.1 times the plain
// program (ratio_to_plain), and nothing held after the decode but the pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "Goals.h"
#include "hostkit/utils/Assets.h"
#include "scene/display/BitmapData.h"
#include "support/embedded_assets.h"

#include "scene/display/StbImage.h"

namespace {

// stb's buffer, freed with stb's own free.
struct StbPixels {
  stbi_uc* data = nullptr;
  ~StbPixels() { stbi_image_free(data); }
};

// The plain program: stb's buffer premultiplied where it is.
void decodeInPlace(const uint8_t* bytes, size_t size, int& w, int& h, StbPixels& out) {
  int n = 0;
  out.data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
  if (!out.data) return;
  const size_t length = size_t(w) * size_t(h) * 4;
  for (size_t i = 0; i < length; i += 4) {
    const uint32_t a = out.data[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) out.data[i + c] = uint8_t((out.data[i + c] * a + 127) / 255);
  }
}

// The embedded PNG of the most pixels.
std::string largestImage() {
  std::string largest;
  long most = 0;
  const auto library = hostkit::utils::Assets::getLibrary("default");
  if (!library) return largest;
  for (const std::string& id : library->list()) {
    if (id.size() < 4 || id.compare(id.size() - 4, 4, ".png") != 0) continue;
    const auto head = hostkit::utils::Assets::getBytes(id);
    int w = 0, h = 0, n = 0;
    if (stbi_info_from_memory(head.data(), int(head.size()), &w, &h, &n) == 1 && long(w) * h > most) {
      most = long(w) * h;
      largest = id;
    }
  }
  return largest;
}

double seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void BM_DecodeLargestSheet(benchmark::State& state) {
  test_support::useEmbeddedAssets();
  const std::string id = largestImage();
  if (id.empty()) {
    state.SkipWithError("no image among the embedded assets");
    return;
  }
  const auto bytes = hostkit::utils::Assets::getBytes(id);
  double bestGame = std::numeric_limits<double>::infinity(), bestPlain = bestGame;
  long allocs = 0, held = 0;
  double pixels = 0;
  bool same = false;
  for (auto _ : state) {
    int w = 0, h = 0;
    const long allocsBefore = bench::allocations.load();
    const long liveBefore = bench::liveBytes.load();
    double start = seconds();
    std::vector<uint8_t> game = scene::display::BitmapData::decodePremultiplied(bytes.data(), bytes.size(), w, h);
    const double gameTime = seconds() - start;
    allocs += bench::allocations.load() - allocsBefore;
    held += bench::liveBytes.load() - liveBefore;
    state.SetIterationTime(gameTime);
    bestGame = std::min(bestGame, gameTime);

    int pw = 0, ph = 0;
    StbPixels plain;
    start = seconds();
    decodeInPlace(bytes.data(), bytes.size(), pw, ph, plain);
    bestPlain = std::min(bestPlain, seconds() - start);

    pixels = double(w) * h;
    same = !game.empty() && plain.data != nullptr && w == pw && h == ph && game.size() == size_t(w) * h * 4 &&
           std::equal(game.begin(), game.end(), plain.data);
    if (!same) {
      state.SkipWithError("the sheet decoded to other pixels than stb's premultiplied");
      break;
    }
  }
  const double heldBytes = double(held) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["game_ms"] = bestGame * 1e3;
  state.counters["plain_ms"] = bestPlain * 1e3;
  state.counters["ratio_to_plain"] = bestGame / bestPlain;
  state.counters["allocs_per_decode"] = double(allocs) / double(state.iterations());
  state.counters["held_MB_after_decode"] = heldBytes / 1e6;
  const std::string name = "decode_largest_sheet";
  bench::atMost(name + " ratio_to_plain", bestGame / bestPlain, 1.1, "x",
                bench::format("%.1f ms, plain %.1f ms (%s)", bestGame * 1e3, bestPlain * 1e3, id.c_str()));
  // Within the allocator's rounding of the one block.
  bench::atMost(name + " held_over_pixel_bytes", heldBytes / std::max(4 * pixels, 1.0), 1.01, "x",
                bench::format("%.2f MB held", heldBytes / 1e6), bench::Take::worst);
  bench::check(name + " same_pixels_as_plain", same);
}

void minOfFive(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(BM_DecodeLargestSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(minOfFive);
