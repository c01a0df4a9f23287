#include "game/StartUp.h"

#include <utility>

#include "actor/BasicSprite.h"
#include "actor/behavior/BossBehavior.h"
#include "game/Effects.h"
#include "game/GameRecord.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/TitleState.h"
#include "game/Utility.h"
#include "scene/utils/Assets.h"

namespace game {

namespace {

// decodeTitleAhead has read the settings of this run: startUp takes them as
// they are instead of reading the slot a second time.
bool settingsRead = false;

}  // namespace

void startUp() {
  GameRecord::registerClasses();
  if (!std::exchange(settingsRead, false)) Settings::initialize();
  BasicSprite::antialiasingSetting = &Settings::antialiasing;
  actor::behavior::BulletHellBossAction::weakBossSetting = &Settings::weakBoss;
  Stages::initialize();
  Utility::initialize();
}

void decodeTitleAhead() {
  GameRecord::registerClasses();
  Settings::initialize();
  settingsRead = true;
  scene::utils::Assets::decodeAhead(TitleState::imagesShownFirst());
}

void shutDown() {
  settingsRead = false;
  Effects::release();
  Utility::release();
  Stages::stageMap.clear();
  if (actor::behavior::BulletHellBossAction::weakBossSetting == &Settings::weakBoss)
    actor::behavior::BulletHellBossAction::weakBossSetting = nullptr;
  if (BasicSprite::antialiasingSetting == &Settings::antialiasing) BasicSprite::antialiasingSetting = nullptr;
}

}  // namespace game
