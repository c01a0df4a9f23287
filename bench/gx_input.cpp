// Per-step cost of the engine's input: the keyboard's and the gamepad manager's
// updates (two controllers, SDL virtual devices) and the game's queries of one
// step (eight key arrays held, ten logical gamepad controls). A step must not
// allocate (allocs_per_step must read 0); each run checks that the held key and
// the held button were seen in every step.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gx/input/GxGamepadManager.h"
#include "gx/input/GxKeyboard.h"
#include "scene/events/KeyboardEvent.h"
#include "scene/ui/GameInput.h"

#include "CountingNew.h"
#include "Goals.h"
#include "support/virtual_pad.h"

namespace {

using gx::input::GxInputStatus;
using gx::input::GxKey;

// The caller reads `before` after its warm-up, so setup allocations stay out of the difference.
// The divisor is at least 1, which keeps the counter finite when no step ran; 5 allocations over
// 1,000 steps would read 0.005, while the goal check gets the raw 5 and the step count.
void allocationsPerStep(benchmark::State& state, long before) {
  const double made = double(bench::allocations.load() - before);  // before the counters allocate
  state.counters["allocs_per_step"] = made / double(std::max<int64_t>(1, state.iterations()));
  bench::noAllocation("input_step allocs_per_step", made, double(state.iterations()));
}

void BM_InputStep(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    state.SkipWithError("no game controller support");
    return;
  }
  {
    // The inner block destroys the keyboard, the manager and then the input, in that order, before
    // the SDL subsystem is shut down below. The manager holds a raw pointer to the input, so the
    // input is declared first and outlives it.
    auto input = std::make_unique<scene::ui::GameInput>();
    gx::input::GxGamepadManager pads(input.get());
    for (const char* name : {"Pad A", "Pad B"}) attachVirtualPad(name);
    // Attaching a pad only queues SDL events; draining the queue into the input is what lets the
    // manager learn of both pads.
    SDL_Event event;
    while (SDL_PollEvent(&event)) input->handleEvent(event);
    if (pads.get_numActiveGamepads() != 2) state.SkipWithError("the controllers were not added");
    SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(pads.lastActive->_device->instanceId()),
                                 SDL_CONTROLLER_BUTTON_A, 1);
    // SDL takes over a virtual button's new state only on an update. The button is never released,
    // so it stays held for every step.
    SDL_JoystickUpdate();

    gx::input::GxKeyboard keys;
    scene::events::KeyboardEvent down(scene::events::KeyboardEvent::KEY_DOWN, true, true, 'z', GxKey::Z);
    keys.onKeyDown(down);
    const std::vector<std::vector<int>> bindings = {
        {GxKey::UP, GxKey::W, GxKey::NUMPADEIGHT},   {GxKey::DOWN, GxKey::S, GxKey::NUMPADTWO},
        {GxKey::LEFT, GxKey::A, GxKey::NUMPADFOUR},  {GxKey::RIGHT, GxKey::D, GxKey::NUMPADSIX},
        {GxKey::Z, GxKey::J, GxKey::SPACE},          {GxKey::X, GxKey::L, GxKey::NUMPADFIVE},
        {GxKey::SHIFT, GxKey::K, GxKey::NUMPADZERO}, {GxKey::ESCAPE, GxKey::I, GxKey::NUMPADSEVEN}};
    const int logical[] = {0, 1, 2, 3, 11, 12, 13, 14, 34, 35};

    // One update of each outside the count keeps first-step work out of the figures.
    keys.update();
    pads.update();
    long seen = 0;
    const long before = bench::allocations.load();
    for (auto _ : state) {
      keys.update();
      pads.update();
      bool key = false, pad = false;
      // The query stands left of `||` so that it runs for every binding. With the operands
      // swapped, the held Z, found in the fifth binding, would skip the last three and make the
      // step look cheaper.
      for (const auto& binding : bindings) key = keys.checkKeyArrayState(&binding, GxInputStatus::PRESSED) || key;
      for (int id : logical) pad = pads.anyHasState(id, GxInputStatus::PRESSED) || pad;
      // Adds 1 only when both were seen, so the total equals the iteration count only if no step
      // missed either.
      seen += key && pad;
    }
    allocationsPerStep(state, before);
    if (seen != state.iterations()) state.SkipWithError("a step missed the held key or button");
    bench::check("input_step sees_the_held_key_and_button", seen == state.iterations());
    pads.destroy();
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void minOfFive(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(BM_InputStep)->Apply(minOfFive);
