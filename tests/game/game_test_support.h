#pragma once
// The engine parts the game's screens lean on, for one test: the embedded
// assets and graphics cache, a tween manager the test steps, a sound front end
// over a silent audio device whose clock the test moves, and the settings the
// game classes read, put back afterwards.

#include <memory>
#include <string>

#include "game/Settings.h"
#include "gx/GxG.h"
#include "gx/camera_support.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "gx/tweens/GxTween.h"
#include "gx/tweens/GxTweenManager.h"
#include "scene/media/AudioDevice.h"

namespace game_test {

class GameTest : public camera_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    previousTweens = gx::tweens::GxTween::globalManager;
    tweens = std::make_unique<gx::tweens::GxTweenManager>();
    gx::tweens::GxTween::globalManager = tweens.get();
    scene::media::AudioDevice::openSilent([this] { return nowMs; });
    sound = std::make_unique<gx::system::frontEnds::SoundFrontEnd>();
    gx::GxG::sound = sound.get();
    game::Settings::languageCode = "en";
    game::Settings::antialiasing = false;
    game::Settings::soundEffectVolume = 1;
    game::Settings::musicVolume = 1;
    game::Settings::playMusic = true;
  }
  void TearDown() override {
    game::Settings::languageCode = "en";
    gx::GxG::sound = nullptr;
    sound.reset();
    scene::media::AudioDevice::shutdown();
    gx::tweens::GxTween::globalManager = previousTweens;
    tweens.reset();
    EngineTest::TearDown();
  }

  // Moves the tweens and the audio clock on by one engine step.
  void advance(double seconds) {
    nowMs += seconds * 1000;
    scene::media::AudioDevice::get().update();
    sound->update(seconds);
    tweens->update(seconds);
  }

  double nowMs = 0;
  std::unique_ptr<gx::tweens::GxTweenManager> tweens;
  gx::tweens::GxTweenManager* previousTweens = nullptr;
  std::unique_ptr<gx::system::frontEnds::SoundFrontEnd> sound;
};

}  // namespace game_test
