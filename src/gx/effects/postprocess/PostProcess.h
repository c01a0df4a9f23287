#pragma once

namespace gx::effects::postprocess {

// A place for screen effects applied after drawing; it holds nothing yet.
class PostProcess {};

}  // namespace gx::effects::postprocess
