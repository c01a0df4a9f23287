#pragma once
// The enemies of an endless stage: at random moments one enemy agent comes in
// at a random place above the top edge of the play field with a pattern drawn
// from the stage's numbered endless patterns ("<stage>_1" to "<stage>_N"),
// while no more than a limit of enemies live; the limit grows by one every
// 1200 steps.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bloc/element/Element.h"
#include "gx/GxBasic.h"
#include "gx/math/GxRandom.h"

namespace actor {
class ActorArmy;
}

namespace game {

class EnemyGenerator : public gx::GxBasic {
 public:
  using PatternDictionary = std::unordered_map<std::string, std::shared_ptr<bloc::NamedPattern>>;

  // Every numbered pattern of the stage is looked up here, so a pattern count
  // larger than the stage's pattern file fails at load, not at the first
  // draw of a missing number.
  EnemyGenerator(actor::ActorArmy& enemyArmy, const PatternDictionary& blocPatternDictionary, std::string stageName);

  // The spawn test and the spawn position; seeds itself at random.
  gx::math::GxRandom _random;
  std::string stageName;
  // The stage's entry of the endless pattern counts, 0 when it has none.
  int blocPatternsCount;
  // Living enemies at or above which none comes in.
  int maxAgentCount = INITIAL_MAX_AGENT_COUNT;
  // Steps left until maxAgentCount grows.
  int remainingFrameCount = GROWTH_FRAMES;

  // Starts the growth over (the random source goes on) and looks the
  // patterns up again.
  void reset();
  // One step: a spawn attempt one time in five, then the growth count.
  void update(double elapsed) override;
  // Throws "invalid pattern specified in EnemyGenerator: <name>".
  bloc::PatternPtr getPattern(const std::string& name) const;
  // Brings in one enemy unless maxAgentCount or more live.
  void addEnemy();

  static constexpr int INITIAL_MAX_AGENT_COUNT = 3;
  static constexpr int GROWTH_FRAMES = 1200;
  static constexpr double SPAWN_CHANCE_PERCENT = 20;
  static constexpr double SPAWN_Y = -515;
  static constexpr double FIELD_WIDTH = 640;

 private:
  void lookUpPatterns();
  actor::ActorArmy* _enemyArmy;
  const PatternDictionary* _blocPatternDictionary;
  // Pattern k at index k - 1.
  std::vector<bloc::PatternPtr> _patterns;
};

}  // namespace game
