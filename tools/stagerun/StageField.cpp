/*
 * Plays a stage with an enemy army against a player's ship that only stands as a target, and
 * gathers figures about bullets, agents and boss actions in a report. The constructor builds the
 * armies and wraps the event handlers; loadPatterns must run before a director, enemy or endless
 * stage is started, since these look patterns up by name. Each update then advances the game,
 * measures the bullets and follows the boss. The parser's dictionary, the effects and two
 * game-wide pointers are shared static state that the constructor claims and the destructor
 * clears, so two fields must not live at once.
 */
#include "StageField.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "actor/PlayerAgent.h"
#include "actor/behavior/Behaviors.h"
#include "actor/behavior/BossBehavior.h"
#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "game/Effects.h"
#include "game/EnemyGenerator.h"
#include "game/EventManager.h"
#include "game/PlayArmies.h"
#include "game/Settings.h"
#include "game/Utility.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"

namespace stagerun {

namespace {

using actor::ActorArmy;
using actor::ActorSprite;
using namespace actor::behavior;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A null action fails every cast and so also gives "start", the kind that followBoss does not
// record.
const char* kindOf(const BossAction* action) {
  if (dynamic_cast<const BulletHellBossAction*>(action)) return "phase";
  if (dynamic_cast<const DyingBossAction*>(action)) return "dying";
  if (dynamic_cast<const IntervalBossAction*>(action)) return "interval";
  if (dynamic_cast<const LastSpellNoticeBossAction*>(action)) return "notice";
  return "start";
}

// Gives an empty name when the action carries no pattern, when its pattern is null or
// NULL_PATTERN, and when the pattern is not an AbstractPattern and so has no name to read.
std::string patternOf(const BossAction* action) {
  const bloc::PatternPtr* pattern = nullptr;
  if (auto* phase = dynamic_cast<const BulletHellBossAction*>(action)) pattern = &phase->pattern;
  if (auto* interval = dynamic_cast<const IntervalBossAction*>(action)) pattern = &interval->pattern;
  if (pattern == nullptr || !*pattern || *pattern == bloc::Utility::NULL_PATTERN) return "";
  auto* named = dynamic_cast<const bloc::AbstractPattern*>(pattern->get());
  return named != nullptr ? named->name : "";
}

// The player's ship only stands in this field: nothing hits it.
class TargetShip final : public actor::PlayerAgent {
 public:
  bool receiveDamage(double) override { return false; }
};

// Returns the first BossBehavior in the sprite's list, or null. The pointer is borrowed from the
// boss and must not outlive it.
BossBehavior* behaviorOf(ActorSprite& boss) {
  for (std::size_t i = 0; i < boss.behaviors().size(); ++i)
    if (auto* b = dynamic_cast<BossBehavior*>(&boss.behaviors()[i])) return b;
  return nullptr;
}

}  // namespace

StageField::StageField(std::string dataDirectory, bool weakBoss, bool engineStarted)
    : _dataDirectory(std::move(dataDirectory)), _weakBoss(weakBoss) {
  // The engine's statics must exist before setWorldBounds writes through worldBounds; a caller
  // that has already started the engine skips this.
  if (!engineStarted) gx::GxG::initStatics();
  setWorldBounds();
  bloc::initRuntime();
  // Patterns and effects are static, so those of an earlier field would otherwise still be found
  // here.
  bloc::parser::Parser::reset();
  actor::Effects::clear();
  BulletHellBossAction::weakBossSetting = &_weakBoss;
  _bossHome.setCartesian(0, -330);
  game::Utility::bossInitialPosition = &_bossHome;

  _events = std::make_unique<game::EventManager>(nullptr);
  // Every event is noted before it is handled.
  for (auto& [name, handler] : _events->eventMap) {
    // The init-capture copies the old handler into the lambda before the assignment replaces it.
    // The wrapper therefore calls the original and not itself.
    handler = [this, handler = handler](const std::string& event, const std::vector<std::string>& arguments,
                                        ActorArmy& army) {
      // keepEvents governs the text log alone; the boss frame below is noted either way. A "boss"
      // event with argument 1 on frame 120 is logged as "120 boss 1".
      if (keepEvents) {
        std::string line = std::to_string(_frame) + " " + event;
        for (const auto& a : arguments) line += " " + a;
        report.events.push_back(std::move(line));
      }
      if (event == "boss" && report.bossFrame < 0) report.bossFrame = _frame;
      handler(event, arguments, army);
    };
  }

  // The play state's actors, as it makes them; the player's ship only stands.
  const game::ArmyBehaviors shared;
  _player = std::make_unique<ActorArmy>(
      this, &_observer, _events.get(), game::ArmySizes::PLAYER_AGENTS, game::ArmySizes::PLAYER_BULLETS,
      [&] {
        auto ship = game::makePlayerShip<TargetShip>(nullptr);
        ship->setBehaviors({shared.setAnyAsTarget}, {shared.playerRotation});
        return ship;
      },
      [&] { return game::makePlayerBullet(shared); });
  _enemy = std::make_unique<ActorArmy>(
      this, &_observer, _events.get(), game::ArmySizes::ENEMY_AGENTS, game::ArmySizes::ENEMY_BULLETS,
      [&] { return game::makeEnemyAgent(shared); }, [&] { return game::makeEnemyBullet(shared); });
  add(&_observer);
  // The armies point at each other, so this link has to wait until both exist.
  _player->opponentArmy = _enemy.get();
  _enemy->opponentArmy = _player.get();
  _enemy->reduceCollisionDetectionFrequency = true;
}

StageField::~StageField() {
  // The members belong to this object; the state must not free them.
  members.clear();
  // Users go before what they use: the generator was built on the enemy army, and both armies hold
  // a pointer to the event manager.
  _generator.reset();
  _enemy.reset();
  _player.reset();
  _events.reset();
  // These pointers lead to members of this object and would dangle once it is gone.
  game::Utility::bossInitialPosition = nullptr;
  BulletHellBossAction::weakBossSetting = nullptr;
  bloc::parser::Parser::reset();
  actor::Effects::clear();
}

void StageField::loadPatterns(const std::vector<std::string>& fileNames) {
  using bloc::parser::Parser;
  for (const auto& name : fileNames) {
    std::string path = _dataDirectory + "/" + name + ".yaml";
    // The text comes from _dataDirectory, but the reader is told the fixed assets/data path, so
    // the name it gets does not depend on where the files lie.
    Parser::loadedYamlDataArray.push_back(Parser::readYaml("assets/data/" + name + ".yaml", readFile(path)));
  }
  Parser::parseLoadedBloc();
  // Handed over after parsing, once the dictionary holds the patterns that events may name.
  _events->setBlocPatternDictionary(Parser::patternDictionary);
}

bool StageField::hasPattern(const std::string& name) const {
  return bloc::parser::Parser::patternDictionary.count(name) != 0;
}

// Throws for an unknown name, so the callers can use the result unchecked; hasPattern lets a
// caller ask beforehand.
static bloc::PatternPtr patternNamed(const std::string& name) {
  auto it = bloc::parser::Parser::patternDictionary.find(name);
  if (it == bloc::parser::Parser::patternDictionary.end()) throw std::runtime_error("no pattern named " + name);
  return it->second;
}

void StageField::placeTarget() {
  actor::Agent* ship = _player->newAgent();
  ship->position.setCartesian(PLAYER_X, PLAYER_Y);
  // The previous position is set as well, so the ship does not seem to have travelled here from
  // wherever it was.
  ship->previousPosition.setCartesian(PLAYER_X, PLAYER_Y);
  ship->isInvincible = true;
}

// Runs a stage pattern on an enemy bullet that serves as an unseen carrier. Being hidden keeps it
// out of the counts in liveEnemyBullets and measure.
void StageField::startDirector(const std::string& pattern) {
  actor::Bullet* director = _enemy->newBullet();
  director->isHidden = true;
  director->isInvincible = true;
  director->adapter.setBlocPattern(patternNamed(pattern));
}

// Goes through the wrapped handler, so a boss started by hand sets the report's boss frame just as
// one called by a stage pattern does.
void StageField::startBoss(const std::string& number) { _events->eventMap.at("boss")("boss", {number}, *_enemy); }

void StageField::spawnEnemy(const std::string& pattern, double x, double y) {
  actor::Agent* agent = _enemy->newAgent();
  agent->position.setCartesian(x, y);
  agent->previousPosition.setCartesian(x, y);
  agent->adapter.setBlocPattern(patternNamed(pattern));
}

void StageField::startEndless(const std::string& stageName, int seed) {
  game::Settings::readDataFile(readFile(_dataDirectory + "/settings.yaml"));
  _generator = std::make_unique<game::EnemyGenerator>(*_enemy, bloc::parser::Parser::patternDictionary, stageName);
  // The generator and the random effects get the same seed, so neither adds a chance difference
  // between two runs with equal seeds.
  _generator->_random.resetSeed(seed);
  game::RandomEffect::generator().seed(static_cast<std::uint32_t>(seed));
  add(_generator.get());
}

actor::BossSprite* StageField::boss() {
  for (actor::BossSprite* b : _enemy->bosses.members)
    if (b != nullptr && b->get_exists() && b->get_alive()) return b;
  return nullptr;
}

int StageField::liveEnemyBullets() {
  int count = 0;
  for (actor::Bullet* b : _enemy->bullets.members)
    if (b->get_exists() && b->get_alive() && !b->isHidden) ++count;
  return count;
}

// A negative result from countLiving is taken as no agents.
int StageField::liveEnemyAgents() { return std::max(_enemy->agents.countLiving(), 0); }

// The bounds are centred on the origin: x runs from -320 to 320 and y from -465 to 465. create
// scrolls the camera to the same top left corner.
void StageField::setWorldBounds() {
  gx::GxG::worldBounds->x = -320;
  gx::GxG::worldBounds->y = -465;
  gx::GxG::worldBounds->width = 640;
  gx::GxG::worldBounds->height = 930;
  gx::GxG::worldDivisions = 4;
}

void StageField::create() {
  // The game's reset has put its own bounds in place by now.
  setWorldBounds();
  // The field can also run without a camera; then there is no view to place.
  if (gx::GxG::camera == nullptr) return;
  gx::GxG::camera->scroll->set_x(-320);
  gx::GxG::camera->scroll->set_y(-465);
  gx::GxG::camera->bgColor = 0xFF0C0C18;
}

void StageField::update(double elapsed) {
  ++_frame;
  // Damage is dealt only while a BulletHellBossAction is current, so the boss loses no health to
  // it during intervals, notices or dying.
  if (actor::BossSprite* b = boss(); b != nullptr && bossDamagePerFrame > 0) {
    BossBehavior* behavior = behaviorOf(*b);
    if (behavior != nullptr && dynamic_cast<BulletHellBossAction*>(behavior->currentAction.get()))
      b->receiveDamage(bossDamagePerFrame);
  }
  gx::GxState::update(elapsed);
  // measure runs before followBoss, so this frame's bullets go to the action already on record,
  // even if a new one has just begun. onFrame comes last and sees both results.
  measure();
  followBoss();
  if (onFrame) onFrame(*this);
}

void StageField::measure() {
  int live = 0;
  for (actor::Bullet* b : _enemy->bullets.members) {
    if (!b->get_exists() || !b->get_alive() || b->isHidden) continue;
    ++live;
    report.fastestBullet = std::max(report.fastestBullet, b->motionVelocity.get_length());
    // A frame count of 0 marks a new bullet, so the firing figures below take it in once, while
    // the live count includes it on each frame.
    if (b->properFrameCount != 0) continue;
    // Born at the end of this frame: it shows where it was fired.
    ++report.bulletsFired;
    if (_boss != nullptr && !report.bossActions.empty()) ++report.bossActions.back().bulletsFired;
    bloc::Vector& at = ActorSprite::temporalVector();
    b->position.getAbsolute(at);
    double d = std::hypot(at.get_x() - PLAYER_X, at.get_y() - PLAYER_Y);
    // The strict comparison keeps the earliest bullet when two are equally close.
    if (d < report.closestNewBullet) {
      report.closestNewBullet = d;
      report.closestNewBulletX = at.get_x();
      report.closestNewBulletY = at.get_y();
      report.closestNewBulletFrame = _frame;
    }
  }
  // The two sums give the mean before the boss: 10, 20 and 30 live bullets over three frames make
  // 60 / 3 = 20.
  if (report.bossFrame < 0) {
    report.bulletFramesBeforeBoss += live;
    ++report.framesBeforeBoss;
  }
  if (live > report.peakBullets) {
    report.peakBullets = live;
    report.peakBulletsFrame = _frame;
  }
  report.peakAgents = std::max(report.peakAgents, liveEnemyAgents());
  if (_generator != nullptr) {
    // The level is the generator's agent limit less 3, and at least 0: a limit of 3 is level 0, a
    // limit of 5 is level 2. The three lists grow together, and a level that was skipped stays at
    // 0.
    auto level = static_cast<std::size_t>(std::max(_generator->maxAgentCount - 3, 0));
    if (report.peakBulletsByLevel.size() <= level) {
      report.peakBulletsByLevel.resize(level + 1, 0);
      report.meanBulletsByLevel.resize(level + 1, 0);
      _levelBullets.resize(level + 1, {0, 0});
    }
    report.peakBulletsByLevel[level] = std::max(report.peakBulletsByLevel[level], live);
    auto& [sum, frames] = _levelBullets[level];
    sum += live;
    ++frames;
    // The mean is renewed on every frame, so it is right whenever the run stops. The cast avoids
    // whole-number division: 10 and then 15 give 12.5.
    report.meanBulletsByLevel[level] = static_cast<double>(sum) / frames;
  }
  if (_boss != nullptr && !report.bossActions.empty())
    report.bossActions.back().peakBullets = std::max(report.bossActions.back().peakBullets, live);
}

void StageField::followBoss() {
  actor::BossSprite* b = boss();
  if (b == nullptr) {
    // _boss stays set after the boss is gone, which tells a destroyed boss from one that has not
    // come yet. The frame is noted once, while it is still negative.
    if (_boss != nullptr && report.bossDestroyedFrame < 0) {
      report.bossDestroyedFrame = _frame;
      if (!report.bossActions.empty() && report.bossActions.back().endedBy.empty())
        report.bossActions.back().endedBy = "time";
    }
    return;
  }
  _boss = b;
  BossBehavior* behavior = behaviorOf(*b);
  if (behavior == nullptr) return;
  const BossAction* current = behavior->currentAction.get();
  // A change of action is noticed by its address alone. A run begins with 1 frame, so an action
  // seen on five frames in a row ends at 1 + 4 = 5.
  if (current == _bossAction) {
    if (!report.bossActions.empty()) ++report.bossActions.back().frames;
    return;
  }
  if (!report.bossActions.empty()) {
    BossActionRun& last = report.bossActions.back();
    // The cause is inferred from the kind alone: a phase is put down to health, anything else to
    // time.
    last.endedBy = last.kind == "phase" ? "health" : "time";
  }
  _bossAction = current;
  if (std::string(kindOf(current)) == "start") return;
  // An empty endedBy marks the run as still open until the next action or the boss's end fills it
  // in.
  report.bossActions.push_back({kindOf(current), patternOf(current), _frame, 1, ""});
}

}  // namespace stagerun
