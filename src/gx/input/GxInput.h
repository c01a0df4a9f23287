#pragma once
// Input states and the key codes the engine and the game name.

namespace gx::input {

enum class GxInputStatus { JUST_RELEASED = -1, RELEASED = 0, PRESSED = 1, JUST_PRESSED = 2 };

// Key codes, as the display kit reports them in its keyboard events.
struct GxKey {
  static constexpr int ENTER = 13, SHIFT = 16, ALT = 18, ESCAPE = 27, SPACE = 32;
  static constexpr int LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40;
  static constexpr int A = 65, D = 68, I = 73, J = 74, K = 75, L = 76, S = 83, W = 87, X = 88, Z = 90;
  static constexpr int NUMPADZERO = 96, NUMPADTWO = 98, NUMPADFOUR = 100, NUMPADFIVE = 101, NUMPADSIX = 102,
                       NUMPADSEVEN = 103, NUMPADEIGHT = 104;
  static constexpr int F11 = 122, F12 = 123;
};

// One press of a mouse button, from where it went down to where it went up.
struct GxSwipe {
  int ID = 0;
  double startX = 0, startY = 0, endX = 0, endY = 0;
  int startTimeInTicks = 0, endTimeInTicks = 0;
};

}  // namespace gx::input
