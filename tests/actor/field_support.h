// A small play field for the actors' tests: a state holding the player's and
// the enemies' armies and the observer in the play state's order, patterns
// built from YAML text, and one frame as the play state runs it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actor/ActorArmy.h"
#include "actor/ActorObserver.h"
#include "actor/Effect.h"
#include "actor/PlayerAgent.h"
#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "gx/GxG.h"
#include "gx/GxState.h"
#include "support/play_field.h"

namespace fieldtest {

using namespace actor;

// Records where it was played.
class RecordingEffect final : public Effect {
 public:
  explicit RecordingEffect(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  void emit(bloc::Vector& position) override {
    bloc::Vector abs;
    position.getAbsolute(abs);
    log->push_back(name + " " + std::to_string(static_cast<int>(abs.get_x())) + "," +
                   std::to_string(static_cast<int>(abs.get_y())));
  }
  void killEffects() override { ++kills; }
  std::vector<std::string>* log;
  std::string name;
  int kills = 0;
};

// A play state that records its notices.
class NoticeState final : public gx::GxState, public IPlayState {
 public:
  void gameOver(double delay) override { notices.push_back("gameOver " + std::to_string(static_cast<int>(delay))); }
  void clearStage() override { notices.push_back("clearStage"); }
  ActorArmy* playerArmy() override { return player; }
  std::vector<std::string> notices;
  ActorArmy* player = nullptr;
};

using test_support::buildPatterns;

inline bloc::PatternPtr pattern(const std::string& name) {
  auto it = bloc::parser::Parser::patternDictionary.find(name);
  EXPECT_NE(it, bloc::parser::Parser::patternDictionary.end()) << name;
  return it == bloc::parser::Parser::patternDictionary.end() ? bloc::Utility::NULL_PATTERN : it->second;
}

class Field : public ::testing::Test {
 protected:
  static constexpr double STEP = 1.0 / 60;

  void SetUp() override {
    test_support::preparePlayField();
    Effects::clear();
  }

  void TearDown() override {
    bloc::parser::Parser::reset();
    Effects::clear();
  }

  // Both armies in the play state's order, each actor with a 4 x 4 hit box.
  void makeArmies(int playerBullets = 8, int enemyAgents = 4, int enemyBullets = 16) {
    player = std::make_unique<ActorArmy>(&state, &observer, &events, 1, playerBullets, ship(), bullet());
    enemy = std::make_unique<ActorArmy>(&state, &observer, &events, enemyAgents, enemyBullets, agent(), bullet());
    state.add(&observer);
    player->opponentArmy = enemy.get();
    enemy->opponentArmy = player.get();
    state.player = player.get();
  }

  static ActorArmy::AgentFactory ship() {
    return [] {
      auto s = std::make_unique<PlayerAgent>();
      s->setHitbox(4, 4);
      s->setMaxHealth(ActorArmy::BREAKING_DAMAGE);
      return s;
    };
  }
  static ActorArmy::AgentFactory agent() {
    return [] {
      auto a = std::make_unique<Agent>();
      a->setHitbox(4, 4);
      return a;
    };
  }
  static ActorArmy::BulletFactory bullet() {
    return [] {
      auto b = std::make_unique<Bullet>();
      b->setHitbox(4, 4);
      return b;
    };
  }

  // Takes an agent, places it and gives it a pattern, as stage play does.
  template <class T = Agent>
  T& spawn(ActorArmy& army, double x, double y, const bloc::PatternPtr& p = bloc::Utility::NULL_PATTERN) {
    Agent* a = army.newAgent();
    a->position.setCartesian(x, y);
    a->previousPosition.setCartesian(x, y);
    a->adapter.setBlocPattern(p);
    return static_cast<T&>(*a);
  }

  // One play frame: every army's groups and then the army, then the observer.
  void frame(int count = 1) {
    for (int i = 0; i < count; ++i) state.update(STEP);
  }

  int living(gx::group::GxTypedGroup<Bullet>& group) { return std::max(group.countLiving(), 0); }
  int living(gx::group::GxTypedGroup<Agent>& group) { return std::max(group.countLiving(), 0); }

  NoticeState state;
  ActorObserver observer;
  EventTable events;
  std::unique_ptr<ActorArmy> player;
  std::unique_ptr<ActorArmy> enemy;
  std::vector<std::string> log;
};

}  // namespace fieldtest
