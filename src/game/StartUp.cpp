#include "game/StartUp.h"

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

void startUp() {
  GameRecord::registerClasses();
  Settings::initialize();
  BasicSprite::antialiasingSetting = &Settings::antialiasing;
  actor::behavior::BulletHellBossAction::weakBossSetting = &Settings::weakBoss;
  Stages::initialize();
  Utility::initialize();
}

void decodeTitleAhead() {
  GameRecord::registerClasses();
  Settings::initialize();
  scene::utils::Assets::decodeAhead(TitleState::imagesShownFirst());
}

void shutDown() {
  Effects::release();
  Utility::release();
  Stages::stageMap.clear();
  if (actor::behavior::BulletHellBossAction::weakBossSetting == &Settings::weakBoss)
    actor::behavior::BulletHellBossAction::weakBossSetting = nullptr;
  if (BasicSprite::antialiasingSetting == &Settings::antialiasing) BasicSprite::antialiasingSetting = nullptr;
}

}  // namespace game
