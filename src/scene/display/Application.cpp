#include "scene/display/Application.h"

#include "scene/Lib.h"
#include "scene/media/AudioDevice.h"
#include "scene/ui/GameInput.h"
#include "scene/ui/InputEvents.h"

namespace scene::display {

Application::Application() {
  // Controllers already connected are listed at once; later ones arrive as events.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    gameInput_ = std::make_unique<ui::GameInput>();
    if (ui::GameInput::current() == nullptr) ui::GameInput::setCurrent(gameInput_.get());
    gameInput_->refresh();
    host_.onSdlEvent.add([input = gameInput_.get()](const SDL_Event& e) { input->handleEvent(e); });
  }
}

Application::~Application() {
  media::AudioDevice::shutdown();
  if (stage_ && Lib::get_stage() == stage_) Lib::detach();
  // The devices close while SDL's controller support is still up.
  if (gameInput_ != nullptr) {
    gameInput_.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
}

hostkit::app::Window& Application::createWindow(const hostkit::app::WindowAttributes& attributes) {
  hostkit::app::Window& window = host_.createWindow(attributes);
  std::optional<uint32_t> background;
  if (attributes.context.background) background = uint32_t(*attributes.context.background) & 0xFFFFFF;
  stage_ = std::make_shared<Stage>(window.width(), window.height(), background);
  stage_->set_frameRate(attributes.frameRate);
  if (window.fullscreen()) stage_->set_displayState(StageDisplayState::FULL_SCREEN_INTERACTIVE);
  Lib::attach(stage_);

  Stage* stage = stage_.get();
  stage->onFrameRateChange = [this](double fps) { host_.setFrameRate(fps); };
  stage->onDisplayStateChange = [this](StageDisplayState s) {
    if (auto* w = host_.window()) w->setFullscreen(s != StageDisplayState::NORMAL);
  };
  host_.onSdlEvent.add([stage](const SDL_Event& e) {
    if (auto input = ui::translateInputEvent(e)) stage->dispatchInput(*input);
  });
  host_.onResize.add([stage](int w, int h) { stage->resize(w, h); });
  host_.onRender.add([this, stage] {
    // Sounds that ended tell their owners before the frame runs.
    media::AudioDevice::get().update();
    stage->enterFrame();
    stage->render(renderer_);
  });
  return window;
}

}  // namespace scene::display
