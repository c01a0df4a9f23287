#pragma once

namespace gx::effects::particles {

// How an emitter draws a particle's launch velocity: SQUARE draws x and y
// apart; CIRCLE draws a direction and a speed.
enum class GxEmitterMode { SQUARE = 0, CIRCLE = 1 };

}  // namespace gx::effects::particles
