// Volume and pan of a playing sound.
#pragma once

namespace scene::media {

struct SoundTransform {
  SoundTransform() = default;
  SoundTransform(double volume, double pan) : volume(volume), pan(pan) {}

  // 0 silent to 1 full volume.
  double volume = 1.0;
  // -1 fully left, 0 centre, 1 fully right.
  double pan = 0.0;

  // Gain of each output side: the volume, and the side away from the pan
  // attenuated linearly (pan 0.5 keeps the right side and halves the left).
  double leftGain() const;
  double rightGain() const;
};

}  // namespace scene::media
