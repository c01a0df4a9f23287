#pragma once
// A play of a small stage in a game driven frame by frame: the stage table
// holds the stages "stage_1" (pattern files bloc_stage_1 and bloc_boss_1,
// boss 1) and "endless_calmness", whose pattern files are given here as text
// and handed to the pattern loader as already read, next to the real common
// pattern file.

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "actor/behavior/BossBehavior.h"
#include "bloc/parser/Parser.h"
#include "game/GameRecord.h"
#include "game/LoadSubState.h"
#include "game/PlayState.h"
#include "game/Settings.h"
#include "game/SoundOrganizer.h"
#include "game/Stages.h"
#include "game/Utility.h"
#include "game_world.h"
#include "gx/input/GxKey.h"
#include "hostkit/app/MainThread.h"
#include "scene/utils/Assets.h"
#include "support/pump_until.h"

namespace play_test {

inline const char* const STAGES = R"(
stage_1:
  loading_sounds_category: loading_sounds_1
  stage_music_list: [stage_1_bgm]
  boss_music_list: [boss_1_bgm]
  bloc_pattern: 1_stage
  next_stage: stage_2
  stage_bloc_file: bloc_stage_1
  boss_bloc_file: bloc_boss_1
  name_text_file: 1
  instruction: true
stage_2:
  loading_sounds_category: loading_sounds_2
  bloc_pattern: 2_stage
  next_stage: stage_3
  stage_bloc_file: bloc_stage_2
  last_demo_level: true
endless_calmness:
  loading_sounds_category: loading_sounds_endless_calmness
  stage_music_list: [endless_calmness_bgm]
  stage_bloc_file: bloc_endless_calmness
  endless: true
)";

// Half a second of calm, then boss 1, whose phases stand still.
inline const char* const STAGE_1 = R"(
patterns:
  1_stage:
    - wait: 30
    - event: [boss, 1]
)";

inline std::string bossFile() {
  std::string text = "patterns:\n";
  for (int i = 1; i <= 5; ++i) text += "  1_boss_" + std::to_string(i) + ":\n    - wait: 100000\n";
  return text;
}

inline const char* const ENDLESS = R"(
patterns:
  endless_calmness_1:
    - wait: 100000
)";

class PlayWorld : public game_test::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    // Music loads of earlier tests end first: their completion clears the loading flag.
    test_support::pumpUntil([] { return game::SoundOrganizer::pendingMusicLoads() == 0; });
    game::Utility::loadingMusic = false;
    game::Settings::playMusic = false;
    game::Settings::endlessBlocPatternsCountMap = {{"endless_calmness", 1}};
    game::Stages::initializeFrom(STAGES);
    preload();
  }
  void TearDown() override {
    game::Settings::weakBoss = false;
    game::Settings::demo = false;
    GameWorld::TearDown();
    bloc::parser::Parser::reset();
    game::Stages::stageMap.clear();
  }

  // The pattern files as if read earlier in the run.
  static void preload(const std::string& stageText = STAGE_1) {
    using bloc::parser::Parser;
    Parser::reset();
    auto give = [](const std::string& path, const std::string& text) {
      Parser::registeredFilePathSet.insert(path);
      Parser::loadedYamlDataArray.push_back(Parser::readYaml(path, text));
    };
    give("assets/data/bloc_common.yaml", *scene::utils::Assets::getText("assets/data/bloc_common.yaml"));
    give("assets/data/bloc_stage_1.yaml", stageText);
    give("assets/data/bloc_boss_1.yaml", bossFile());
    give("assets/data/bloc_endless_calmness.yaml", ENDLESS);
  }

  void startPlay(const std::string& stageName) {
    start([stageName] {
      auto play = std::make_unique<game::PlayState>();
      play->setStage(stageName);
      return play;
    });
    step();
  }
  // Frames, each after the platform's due completions and timers.
  void step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      hostkit::app::MainThread::pump();
      frame();
    }
  }
  void key(int code, bool down) { stage->dispatchKey(down, game_test::keyCodes(code)); }
  void tap(int code) {
    key(code, true);
    step();
    key(code, false);
  }
  game::PlayState* play() const { return current<game::PlayState>(); }
  game::LoadSubState* loading() const { return dynamic_cast<game::LoadSubState*>(play()->subState); }
  // From the loading screen to the first frame of play, holding the decision key.
  void loadAndStart() {
    key(gx::input::GxKey::Z, true);
    for (int i = 0; i < 600 && loading() != nullptr; ++i) step();
    key(gx::input::GxKey::Z, false);
    ASSERT_EQ(loading(), nullptr) << "the loading screen never closed";
  }
};

}  // namespace play_test
