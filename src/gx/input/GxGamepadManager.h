#pragma once
// The engine's gamepads (GxG::gamepads): one GxGamepad per connected controller,
// made when the platform's game input reports it and destroyed when it goes,
// stepped once per engine step, and asked about all gamepads at once.
//
// A gamepad keeps its id for as long as its device is connected: it is the first
// id free when the device arrived, and unplugging another controller never
// renumbers it. The id is not the device's index in the platform's list: after
// an unplug that index can be the id of a gamepad still connected, which the
// new controller would take over, leaving the other one unread. For the same
// reason of not losing a connected controller, lastActive falls back to the
// most recent gamepad still connected when its own goes: the game reads a null
// lastActive as "no gamepad". Controllers the display kit maps to the standard
// layout use the XInput mapping whatever their name (the kit reports every such
// controller in that layout); raw devices get the model their name suggests.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "gx/input/GxGamepad.h"
#include "gx/input/IGxInputManager.h"
#include "scene/events/EventDispatcher.h"

namespace scene::ui {
class GameInput;
class GameInputDevice;
}  // namespace scene::ui

namespace gx::input {

class GxGamepadManager : public IGxInputManager {
 public:
  // Listens to the game input (null: the display kit's current one) and adds
  // every controller already connected.
  explicit GxGamepadManager(scene::ui::GameInput* gameInput = nullptr);
  ~GxGamepadManager() override;
  GxGamepadManager(const GxGamepadManager&) = delete;
  GxGamepadManager& operator=(const GxGamepadManager&) = delete;

  // The first gamepad that became active; null until then and after its removal.
  GxGamepad* firstActive = nullptr;
  // The gamepad most recently added or found again; when it is removed, the
  // most recent of the remaining ones, or null when none is left.
  GxGamepad* lastActive = nullptr;
  // When set, replaces every gamepad's own dead zone.
  std::optional<double> globalDeadZone;

  // Whether any gamepad has the logical control in exactly this state.
  bool anyHasState(int logicalID, GxInputStatus status) const;
  // Whether any gamepad has a button down.
  bool anyInput() const;

  // The gamepad with this id, made (with the model) when there is none.
  GxGamepad* createByID(int id, std::optional<GxGamepadModel> model = std::nullopt);
  void removeByID(int id);
  void addGamepad(const std::shared_ptr<scene::ui::GameInputDevice>& device);
  void removeGamepad(const std::shared_ptr<scene::ui::GameInputDevice>& device);
  // The id of the gamepad of this device, or -1.
  int findGamepadIndex(const std::shared_ptr<scene::ui::GameInputDevice>& device) const;
  static GxGamepadModel getModelFromDeviceName(std::string_view name);

  // The gamepads by id; ids without one hold null.
  const std::vector<std::unique_ptr<GxGamepad>>& gamepads() const { return _gamepads; }
  int get_numActiveGamepads() const;

  void update() override;
  void reset() override;
  void onFocus() override {}
  void onFocusLost() override;
  // Destroys every gamepad and stops listening to the game input.
  void destroy() override;

 private:
  std::vector<std::unique_ptr<GxGamepad>> _gamepads;
  // Gamepads in the order they became active, for lastActive.
  std::vector<GxGamepad*> _activeOrder;
  scene::ui::GameInput* _gameInput = nullptr;
  scene::events::ListenerId _addedId = 0, _removedId = 0;
};

}  // namespace gx::input
