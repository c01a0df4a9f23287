#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gx/util/GxListener.h"
#include "gx/util/IGxDestroyable.h"

namespace gx::util {
class IGxPropertyHost;
}

namespace gx::tweens {

class GxTween;
class GxTweenManager;
namespace misc {
class VarTween;
class NumTween;
}  // namespace misc

using GxTweenCallback = util::GxListener<GxTween*>;
using GxEaseFunction = std::function<double(double)>;
using GxTweenChain = std::shared_ptr<std::vector<std::shared_ptr<GxTween>>>;
// Target values by property name; a name may be a dotted path such as "scale.x".
using GxTweenValues = std::vector<std::pair<std::string, double>>;

// Options of a tween; every field is optional:
//   GxTween::tween(sprite, {{"alpha", 0}}, 0.25, {.ease = GxEase::quadOut, .onComplete = done});
struct GxTweenOptions {
  std::optional<int> type = std::nullopt;  // absent: GxTween::ONE_SHOT
  GxEaseFunction ease = nullptr;
  GxTweenCallback onStart = nullptr;
  GxTweenCallback onUpdate = nullptr;
  GxTweenCallback onComplete = nullptr;
  std::optional<double> startDelay = std::nullopt;
  std::optional<double> loopDelay = std::nullopt;
};

// A change over a duration of game time: the clock of a run, its delays, type and
// callbacks, an optional chain of further tweens, and the progress `scale` from 0
// to 1 (eased and possibly reversed) that the concrete kinds apply.
//
// Tweens are shared objects: the manager's list holds one reference, whoever keeps
// the tween returned by a factory holds another. A tween that has been destroyed
// (by a one-shot end, `cancel`, a state switch, or `destroy`) is inert.
class GxTween : public util::IGxDestroyable {
 public:
  static constexpr int KEEP_FINISHED = 1;
  static constexpr int LOOP = 2;
  static constexpr int PING_PONG = 4;
  static constexpr int ONE_SHOT = 8;
  static constexpr int REVERSE = 16;

  // The manager of the factories below (made by the plugin list).
  static inline GxTweenManager* globalManager = nullptr;

  // Factories on the global manager: the tween is started and listed at once.
  static std::shared_ptr<misc::VarTween> tween(util::IGxPropertyHost* object, GxTweenValues values, double duration = 1,
                                               const GxTweenOptions& options = {});
  static std::shared_ptr<misc::NumTween> num(double from, double to, double duration = 1,
                                             const GxTweenOptions& options = {},
                                             util::GxListener<double> tweenFunction = nullptr);

  explicit GxTween(const GxTweenOptions& options = {}, GxTweenManager* manager = nullptr);
  GxTween(const GxTween&) = delete;
  GxTween& operator=(const GxTween&) = delete;
  ~GxTween() override = default;

  // Starts a run: clock 0, the start delay first and the loop delay afterwards.
  // A tween without duration stays inactive.
  GxTween* start();
  // Advances the run; called by the manager.
  virtual void update(double elapsed);
  // Ends a run according to the type; called by the manager.
  void finish();
  // Ends the tween at once without its onComplete, hands on its chain, and leaves
  // (and is destroyed by) its manager.
  void cancel();
  void onEnd();
  void setVarsOnEnd();
  void restart();
  // Drops the callbacks, the ease, the manager and the chain.
  void destroy() override;

  GxTween* setDelays(std::optional<double> startDelay, std::optional<double> loopDelay);
  void setChain(const GxTweenChain& list);
  void processTweenChain();
  void doNextTween(const std::shared_ptr<GxTween>& tween);

  virtual bool get_active() const { return _active; }
  virtual bool set_active(bool value);
  virtual int get_type() const { return _type; }
  virtual int set_type(int value);
  virtual double get_startDelay() const { return _startDelay; }
  virtual double set_startDelay(double value);
  virtual double get_loopDelay() const { return _loopDelay; }
  virtual double set_loopDelay(double value);
  // The fraction of the current run that has elapsed (0 for a tween without duration).
  double get_percent() const;

  bool isDestroyed() const { return _destroyed; }
  const GxTweenChain& chainedTweens() const { return _chainedTweens; }
  const std::shared_ptr<GxTween>& nextTweenInChain() const { return _nextTweenInChain; }

  GxTweenManager* manager = nullptr;
  double duration = 0;
  GxEaseFunction ease;
  GxTweenCallback onStart;
  GxTweenCallback onUpdate;
  GxTweenCallback onComplete;
  bool finished = false;
  double scale = 0;
  bool backward = false;
  int executions = 0;

  double _secondsSinceStart = 0;

 protected:
  // The delay of the current run as the clock sees it.
  double currentDelay() const { return executions > 0 ? _loopDelay : _startDelay; }

  bool _destroyed = false;

 private:
  static int normalizeType(int value);

  double _delayToUse = 0;
  bool _running = false;
  bool _waitingForRestart = false;
  bool _active = false;
  int _type = ONE_SHOT;
  double _startDelay = 0;
  double _loopDelay = 0;
  GxTweenChain _chainedTweens;
  std::shared_ptr<GxTween> _nextTweenInChain;
};

}  // namespace gx::tweens
