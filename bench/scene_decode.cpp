// Decoding the game's largest sheets (the extra-life sheets, a palette PNG of 1656 x 2760) into the
// premultiplied pixels a bitmap keeps, as an image is decoded when it is first drawn. Beside it, a
// plain loop does the same work the straightforward way: stb_image's RGBA buffer copied into a
// vector, then premultiplied. Checks that both give the same bytes, and reports the allocations
// through operator new per decode and the bytes they still hold after it (the pixels).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "hostkit/utils/Assets.h"
#include "scene/display/BitmapData.h"
#include "support/embedded_assets.h"

#include "scene/display/StbImage.h"

namespace {

std::vector<uint8_t> decodeByCopy(const uint8_t* bytes, size_t size, int& w, int& h) {
  int n = 0;
  stbi_uc* data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
  if (!data) return {};
  std::vector<uint8_t> rgba(data, data + size_t(w) * h * 4);
  stbi_image_free(data);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    uint32_t a = rgba[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) rgba[i + c] = uint8_t((rgba[i + c] * a + 127) / 255);
  }
  return rgba;
}

double seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void BM_DecodeLargestSheet(benchmark::State& state) {
  test_support::useEmbeddedAssets();
  const std::string id = "assets/images/player_extend_3_4.png";
  if (!hostkit::utils::Assets::exists(id)) {
    state.SkipWithError("the sheet is not among the embedded assets");
    return;
  }
  const auto bytes = hostkit::utils::Assets::getBytes(id);
  double bestGame = std::numeric_limits<double>::infinity(), bestPlain = bestGame;
  long allocs = 0, held = 0;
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
    start = seconds();
    std::vector<uint8_t> plain = decodeByCopy(bytes.data(), bytes.size(), pw, ph);
    bestPlain = std::min(bestPlain, seconds() - start);

    if (game.empty() || game != plain || w != pw || h != ph || game.size() != size_t(w) * h * 4) {
      state.SkipWithError("the sheet decoded to other pixels than stb's copied and premultiplied");
      return;
    }
  }
  state.counters["game_ms"] = bestGame * 1e3;
  state.counters["plain_copy_ms"] = bestPlain * 1e3;
  state.counters["allocs_per_decode"] = double(allocs) / double(state.iterations());
  state.counters["held_MB_after_decode"] = double(held) / double(state.iterations()) / 1e6;
}

void minOfFive(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(BM_DecodeLargestSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(minOfFive);
