#include "scene/display/Application.h"

#include "scene/Lib.h"
#include "scene/media/AudioDevice.h"
#include "scene/ui/GameInput.h"
#include "scene/ui/InputEvents.h"

namespace scene::display {

Application::Application() {
  // Controllers already connected are listed at once; later ones arrive as events.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    _gameInput = std::make_unique<ui::GameInput>();
    if (ui::GameInput::current() == nullptr) ui::GameInput::setCurrent(_gameInput.get());
    _gameInput->refresh();
    _host.onSdlEvent.add([input = _gameInput.get()](const SDL_Event& e) { input->handleEvent(e); });
  }
}

Application::~Application() {
  media::AudioDevice::shutdown();
  if (_stage && Lib::get_stage() == _stage) Lib::detach();
  // The devices close while SDL's controller support is still up.
  if (_gameInput != nullptr) {
    _gameInput.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
}

hostkit::app::Window& Application::createWindow(const hostkit::app::WindowAttributes& attributes) {
  hostkit::app::Window& window = _host.createWindow(attributes);
  std::optional<uint32_t> background;
  if (attributes.context.background) background = uint32_t(*attributes.context.background) & 0xFFFFFF;
  _stage = std::make_shared<Stage>(window.width(), window.height(), background);
  _stage->set_frameRate(attributes.frameRate);
  if (window.fullscreen()) _stage->set_displayState(StageDisplayState::FULL_SCREEN_INTERACTIVE);
  Lib::attach(_stage);

  Stage* stage = _stage.get();
  stage->onFrameRateChange = [this](double fps) { _host.setFrameRate(fps); };
  stage->onDisplayStateChange = [this](StageDisplayState s) {
    if (auto* w = _host.window()) w->setFullscreen(s != StageDisplayState::NORMAL);
  };
  _host.onSdlEvent.add([stage](const SDL_Event& e) {
    if (auto input = ui::translateInputEvent(e)) stage->dispatchInput(*input);
  });
  _host.onEventsRead.add([stage] { stage->eventsRead(); });
  _host.onResize.add([stage](int w, int h) { stage->resize(w, h); });
  _host.onRender.add([this, stage] {
    // Sounds that ended tell their owners before the frame runs. The output opens with the
    // first sound played: until then there is nothing to update.
    if (media::AudioDevice* device = media::AudioDevice::current()) device->update();
    stage->enterFrame();
    stage->render(_renderer);
  });
  return window;
}

}  // namespace scene::display
