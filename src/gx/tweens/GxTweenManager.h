#pragma once

#include <memory>
#include <vector>

#include "gx/GxBasic.h"
#include "gx/tweens/GxTween.h"
#include "gx/util/GxSignal.h"

namespace gx::tweens {

// Runs tweens, once per step of the game loop, as a plugin (after the timers).
// Every state switch deactivates and destroys its tweens without callbacks, through
// its listener on `stateSwitched` (the engine's signal).
class GxTweenManager : public GxBasic {
 public:
  explicit GxTweenManager(util::GxSignal0* stateSwitched = nullptr);
  ~GxTweenManager() override;

  // A property tween of `object`, started and listed last.
  std::shared_ptr<misc::VarTween> tween(util::IGxPropertyHost* object, GxTweenValues values, double duration = 1,
                                        const GxTweenOptions& options = {});
  // A number tween from `from` to `to`, started and listed last.
  std::shared_ptr<misc::NumTween> num(double from, double to, double duration = 1, const GxTweenOptions& options = {},
                                      util::GxListener<double> tweenFunction = nullptr);

  // Appends the tween (no duplicate check), starting it when asked.
  std::shared_ptr<GxTween> add(std::shared_ptr<GxTween> tween, bool start = false);
  // Deactivates (and normally destroys) the tween and takes it out of the list, the
  // last tween moving into its place.
  GxTween* remove(GxTween* tween, bool destroy = true);
  // Deactivates and destroys every tween, then empties the list.
  void clear();
  // Advances every active tween, then ends the runs that finished, in list order.
  void update(double elapsed) override;
  // Stops listening to state switches; the list stays as it is.
  void destroy() override;

  const std::vector<std::shared_ptr<GxTween>>& tweens() const { return _tweens; }

 private:
  void removeAt(size_t index);

  std::vector<std::shared_ptr<GxTween>> _tweens;
  util::GxSignal0* _stateSwitched;
};

}  // namespace gx::tweens
