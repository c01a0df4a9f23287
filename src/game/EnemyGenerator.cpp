/*
 * Decides at each step whether an enemy enters and raises the limit of living enemies over time.
 * The constructor and reset() resolve the patterns into _patterns, from which addEnemy() draws.
 * Spawn test and x position use _random, while the pattern draw uses the generator shared with
 * RandomEffect.
 */
#include "game/EnemyGenerator.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "actor/ActorArmy.h"
#include "game/ActorPlacement.h"
#include "game/Effects.h"
#include "game/Settings.h"

namespace game {

// Army and dictionary are kept as pointers and must outlive the generator.
EnemyGenerator::EnemyGenerator(actor::ActorArmy& enemyArmy, const PatternDictionary& blocPatternDictionary,
                               std::string stageName)
    : stageName(std::move(stageName)),
      blocPatternsCount(0),
      _enemyArmy(&enemyArmy),
      _blocPatternDictionary(&blocPatternDictionary) {
  for (const auto& [name, count] : Settings::endlessBlocPatternsCountMap)
    if (name == this->stageName) blocPatternsCount = count;
  lookUpPatterns();
}

void EnemyGenerator::lookUpPatterns() {
  // At least one pattern is required: a stage without a count entry still needs "<stage>_1", or
  // getPattern() throws.
  const int count = std::max(blocPatternsCount, 1);
  _patterns.resize(static_cast<std::size_t>(count));
  for (int k = 1; k <= count; ++k)
    _patterns[static_cast<std::size_t>(k - 1)] = getPattern(stageName + "_" + std::to_string(k));
}

void EnemyGenerator::reset() {
  maxAgentCount = INITIAL_MAX_AGENT_COUNT;
  remainingFrameCount = GROWTH_FRAMES;
  lookUpPatterns();
}

void EnemyGenerator::update(double) {
  if (_random.float_(0, 100) < SPAWN_CHANCE_PERCENT) addEnemy();
  if (--remainingFrameCount <= 0) {
    ++maxAgentCount;
    remainingFrameCount = GROWTH_FRAMES;
  }
}

bloc::PatternPtr EnemyGenerator::getPattern(const std::string& name) const {
  auto it = _blocPatternDictionary->find(name);
  if (it == _blocPatternDictionary->end() || it->second == nullptr)
    throw std::runtime_error("invalid pattern specified in EnemyGenerator: " + name);
  return it->second;
}

void EnemyGenerator::addEnemy() {
  if (_enemyArmy->agents.countLiving() >= maxAgentCount) return;
  actor::Agent* agent = _enemyArmy->newAgent();
  const double x = _random.float_(-0.4, 0.4) * FIELD_WIDTH;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // With 4 patterns a draw of 0.6 gives 2, so k is 3 and index 2 is used. With a count of 0 the
  // clamp still gives pattern 1.
  const int drawn = static_cast<int>(std::floor(unit(RandomEffect::generator()) * blocPatternsCount));
  const int k = std::clamp(drawn + 1, 1, static_cast<int>(_patterns.size()));
  // The pool had no free agent: the spawn is lost.
  if (agent == &actor::ActorArmy::dummyAgent()) return;
  // Reached only with a real agent, so the shared dummy is never moved or given a pattern.
  agent->position.setCartesian(x, SPAWN_Y);
  placeAtPatternPosition(*agent);
  agent->adapter.setBlocPattern(_patterns[static_cast<std::size_t>(k - 1)]);
}

}  // namespace game
