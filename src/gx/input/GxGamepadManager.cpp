/*
 * Keeps one slot per gamepad id and moves controllers in and out of the slots as the game input
 * reports them. An arriving device goes through addGamepad, which settles its id and model, to
 * createByID, which fills the slot and puts the gamepad last in _activeOrder. A departing one goes
 * through removeGamepad to removeByID, which empties the slot but never shortens the vector. Slots
 * can therefore be null, and the loops over them test for that.
 */
#include "gx/input/GxGamepadManager.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "scene/ui/GameInput.h"

namespace gx::input {

GxGamepadManager::GxGamepadManager(scene::ui::GameInput* gameInput)
    : _gameInput(gameInput != nullptr ? gameInput : scene::ui::GameInput::current()) {
  // Without a game input the manager stays empty, but createByID can still make gamepads.
  if (_gameInput == nullptr) return;
  using scene::ui::GameInputEvent;
  // Both listeners capture this, so destroy has to remove them before the manager goes away.
  _addedId = _gameInput->addEventListener(GameInputEvent::DEVICE_ADDED, [this](scene::events::Event& e) {
    addGamepad(static_cast<GameInputEvent&>(e).device);
  });
  _removedId = _gameInput->addEventListener(GameInputEvent::DEVICE_REMOVED, [this](scene::events::Event& e) {
    removeGamepad(static_cast<GameInputEvent&>(e).device);
  });
  for (int i = 0; i < _gameInput->get_numDevices(); ++i) addGamepad(_gameInput->getDeviceAt(i));
}

GxGamepadManager::~GxGamepadManager() { destroy(); }

// A second call, such as the destructor's after an explicit destroy, finds no gamepads and a null
// _gameInput and does nothing.
void GxGamepadManager::destroy() {
  for (const auto& gamepad : _gamepads)
    if (gamepad != nullptr) gamepad->destroy();
  _gamepads.clear();
  _activeOrder.clear();
  firstActive = nullptr;
  lastActive = nullptr;
  if (_gameInput != nullptr) {
    _gameInput->removeEventListener(scene::ui::GameInputEvent::DEVICE_ADDED, _addedId);
    _gameInput->removeEventListener(scene::ui::GameInputEvent::DEVICE_REMOVED, _removedId);
  }
  _gameInput = nullptr;
}

// The model counts only when the gamepad is made here; one that already exists keeps its own.
// Growing the vector moves the owning pointers, not the gamepads, so firstActive, lastActive and
// _activeOrder stay valid.
GxGamepad* GxGamepadManager::createByID(int id, std::optional<GxGamepadModel> model) {
  if (id < 0) return nullptr;
  const auto index = static_cast<size_t>(id);
  if (index >= _gamepads.size()) _gamepads.resize(index + 1);
  GxGamepad* gamepad = _gamepads[index].get();
  if (gamepad == nullptr) {
    _gamepads[index] = std::make_unique<GxGamepad>(id, this, model);
    gamepad = _gamepads[index].get();
  }
  // Erasing first keeps each gamepad in the list once, so a gamepad found again moves to the end.
  std::erase(_activeOrder, gamepad);
  _activeOrder.push_back(gamepad);
  lastActive = gamepad;
  if (firstActive == nullptr) firstActive = gamepad;
  return gamepad;
}

void GxGamepadManager::removeByID(int id) {
  if (id < 0 || static_cast<size_t>(id) >= _gamepads.size() || _gamepads[static_cast<size_t>(id)] == nullptr) return;
  // Ownership leaves the slot first, so the id is already free while destroy runs; the object
  // itself dies on return.
  std::unique_ptr<GxGamepad> gamepad = std::move(_gamepads[static_cast<size_t>(id)]);
  std::erase(_activeOrder, gamepad.get());
  // With 0, 1 and 2 activated in that order, removing 2 makes 1 the last active. firstActive has
  // no such fallback and waits for the next createByID.
  if (lastActive == gamepad.get()) lastActive = _activeOrder.empty() ? nullptr : _activeOrder.back();
  if (firstActive == gamepad.get()) firstActive = nullptr;
  gamepad->destroy();
}

int GxGamepadManager::findGamepadIndex(const std::shared_ptr<scene::ui::GameInputDevice>& device) const {
  // Gamepads made by id alone have a null _device, which a null argument would match.
  if (device == nullptr) return -1;
  for (const auto& gamepad : _gamepads)
    if (gamepad != nullptr && gamepad->_device == device) return gamepad->id;
  return -1;
}

void GxGamepadManager::addGamepad(const std::shared_ptr<scene::ui::GameInputDevice>& device) {
  if (device == nullptr) return;
  device->set_enabled(true);
  // A device reported twice keeps its id. With ids 0 and 2 taken, a new device gets 1.
  int id = findGamepadIndex(device);
  if (id < 0) {
    // A new device takes the first free id.
    id = 0;
    while (static_cast<size_t>(id) < _gamepads.size() && _gamepads[static_cast<size_t>(id)] != nullptr) ++id;
  }
  // The kit reports mapped controllers in the standard (XInput) layout whatever
  // their name; the name tells only a raw device's layout.
  const GxGamepadModel model =
      device->isGameController() ? GxGamepadModel::XINPUT : getModelFromDeviceName(device->get_name());
  GxGamepad* gamepad = createByID(id, model);
  gamepad->_device = device;
}

void GxGamepadManager::removeGamepad(const std::shared_ptr<scene::ui::GameInputDevice>& device) {
  if (device == nullptr) return;
  // removeByID leaves the vector's length unchanged, so this count holds throughout the loop.
  const size_t count = _gamepads.size();
  for (size_t id = 0; id < count; ++id)
    if (_gamepads[id] != nullptr && _gamepads[id]->_device == device) removeByID(static_cast<int>(id));
}

// Matches on lower case text without '-' and '_', so "Nintendo RVL-CNT-01" is found as "nintendo
// rvlcnt01"; new search texts must be written that way. The first match wins: a name with both
// "logitech" and "xinput" gives LOGITECH.
GxGamepadModel GxGamepadManager::getModelFromDeviceName(std::string_view name) {
  std::string text;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    text.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  auto has = [&text](std::string_view part) { return text.find(part) != std::string::npos; };
  if (has("ouya")) return GxGamepadModel::OUYA;
  if (has("wireless controller") || has("ps4")) return GxGamepadModel::PS4;
  if (has("logitech")) return GxGamepadModel::LOGITECH;
  if ((has("xbox") && has("360")) || has("xinput")) return GxGamepadModel::XINPUT;
  if (has("nintendo rvlcnt01")) return GxGamepadModel::WII_REMOTE;
  if (has("mayflash wiimote pc adapter")) return GxGamepadModel::MAYFLASH_WII_REMOTE;
  if (has("mfi")) return GxGamepadModel::MFI;
  return GxGamepadModel::UNKNOWN;
}

bool GxGamepadManager::anyHasState(int logicalID, GxInputStatus status) const {
  for (const auto& gamepad : _gamepads)
    if (gamepad != nullptr && gamepad->checkStatusRaw(gamepad->mapping->getRawID(logicalID), status)) return true;
  return false;
}

bool GxGamepadManager::anyInput() const {
  for (const auto& gamepad : _gamepads)
    if (gamepad != nullptr && gamepad->anyInput()) return true;
  return false;
}

// Counts active gamepads, not slots: ids 0 and 2 give 2 although the vector holds 3 entries.
int GxGamepadManager::get_numActiveGamepads() const { return static_cast<int>(_activeOrder.size()); }

void GxGamepadManager::update() {
  for (const auto& gamepad : _gamepads)
    if (gamepad != nullptr) gamepad->update();
}

void GxGamepadManager::reset() {
  for (const auto& gamepad : _gamepads)
    if (gamepad != nullptr) gamepad->reset();
}

void GxGamepadManager::onFocusLost() {
  for (const auto& gamepad : _gamepads)
    if (gamepad != nullptr) gamepad->resetForFocusLoss();
}

}  // namespace gx::input
