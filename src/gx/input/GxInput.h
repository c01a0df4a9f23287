#pragma once
// The state of one key or button from step to step.
//
// The device managers call press() and release() as the platform's events
// arrive and update() once per engine step; game code asks hasState(). An event
// between two steps is reported by the step after it: a key that goes down is
// just pressed for one step and pressed from the step after; going up works the
// same way. A quick tap, down and up again before the next step, still counts:
// that step reports it just pressed and the one after just released. Settling
// both events at the next step, as the other rules do, would report the tap as
// released only and lose a press the player made; the release is held back
// one step instead.

namespace gx::input {

// The numeric values are part of the contract: game code passes them around.
enum class GxInputStatus : int { JUST_RELEASED = -1, RELEASED = 0, PRESSED = 1, JUST_PRESSED = 2 };

// The four questions every key and button answers.
class IGxInput {
 public:
  virtual ~IGxInput() = default;
  virtual bool get_justReleased() const = 0;
  virtual bool get_released() const = 0;
  virtual bool get_pressed() const = 0;
  virtual bool get_justPressed() const = 0;
};

class GxInput : public IGxInput {
 public:
  explicit GxInput(int ID) : ID(ID) {}

  // A key code, -1 for the left mouse button, or a raw gamepad control id.
  int ID;
  // The state queries see.
  GxInputStatus current = GxInputStatus::RELEASED;
  // The state before the latest change or update.
  GxInputStatus last = GxInputStatus::RELEASED;
  // Whether a tap shorter than a step is still reported as a press (see release()).
  bool keepsTaps = true;

  bool get_justReleased() const override { return hasState(GxInputStatus::JUST_RELEASED); }
  bool get_released() const override { return hasState(GxInputStatus::RELEASED); }
  bool get_pressed() const override { return hasState(GxInputStatus::PRESSED); }
  bool get_justPressed() const override { return hasState(GxInputStatus::JUST_PRESSED); }

  // The key or button went down. A second press while the first one is still
  // waiting to be reported changes nothing, so that the next step still reports
  // it as just pressed (a key-down and its first auto-repeat may both arrive
  // between two steps).
  void press();
  // The key or button went up. Up before the step has reported the press, the
  // release waits for the step after it (while keepsTaps).
  void release();
  // Up now, even when no step has reported the press yet.
  void releaseAtOnce();
  // One engine step: a just-state reported by the previous step settles.
  virtual void update();
  // Back to RELEASED, without reporting a release.
  void reset();
  // PRESSED matches PRESSED and JUST_PRESSED, RELEASED matches RELEASED and
  // JUST_RELEASED; the just-states match exactly; any other value never.
  bool hasState(GxInputStatus status) const;
  static bool hasState(GxInputStatus current, GxInputStatus status);

 private:
  // A release that arrived before the step reported the press.
  bool _releaseAfterStep = false;
};

}  // namespace gx::input
