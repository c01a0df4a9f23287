#pragma once
// The recorder's two flags, read by the game object's frame handler. Nothing
// in the program sets them.

namespace gx::system::frontEnds {

struct VCRFrontEnd {
  bool paused = false;
  bool stepRequested = false;
};

}  // namespace gx::system::frontEnds
