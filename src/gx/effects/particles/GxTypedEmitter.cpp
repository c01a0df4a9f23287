// The emitter of plain particles, built once here.
#include "gx/effects/particles/GxTypedEmitter.h"
template class gx::effects::particles::GxTypedEmitter<gx::effects::particles::GxParticle>;
