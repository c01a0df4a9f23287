/*
 * Holds the running tweens and drives them in two passes per step. The first advances the active
 * ones and gathers those that finished; the second calls finish on these, so that completion
 * callbacks, restarts and chained tweens come after the whole advance. Callbacks can change the
 * list during either pass, so each tween is held by its own reference and looked up again before
 * removal.
 */
#include "gx/tweens/GxTweenManager.h"

#include "gx/tweens/misc/NumTween.h"
#include "gx/tweens/misc/VarTween.h"

namespace gx::tweens {

GxTweenManager::GxTweenManager(util::GxSignal0* stateSwitched) : _stateSwitched(stateSwitched) {
  set_visible(false);
  if (_stateSwitched != nullptr) _stateSwitched->add(util::GxListener<>::bind(this, &GxTweenManager::clear));
}

GxTweenManager::~GxTweenManager() {
  // Must bind the same object and method as the constructor did, or the signal would keep calling
  // a manager that is gone.
  if (_stateSwitched != nullptr) _stateSwitched->remove(util::GxListener<>::bind(this, &GxTweenManager::clear));
  for (auto& t : _tweens) {
    // Tweens held elsewhere outlive the manager; without this, their cancel would follow a
    // dangling pointer.
    if (t->manager == this) t->manager = nullptr;
  }
}

std::shared_ptr<misc::VarTween> GxTweenManager::tween(util::IGxPropertyHost* object, GxTweenValues values,
                                                      double duration, const GxTweenOptions& options) {
  auto t = std::make_shared<misc::VarTween>(options, this);
  t->tween(object, std::move(values), duration);
  add(t);
  return t;
}

std::shared_ptr<misc::NumTween> GxTweenManager::num(double from, double to, double duration,
                                                    const GxTweenOptions& options,
                                                    util::GxListener<double> tweenFunction) {
  auto t = std::make_shared<misc::NumTween>(options, this);
  t->tween(from, to, duration, std::move(tweenFunction));
  add(t);
  return t;
}

std::shared_ptr<GxTween> GxTweenManager::add(std::shared_ptr<GxTween> tween, bool start) {
  if (!tween) return nullptr;
  _tweens.push_back(tween);
  if (start) tween->start();
  return tween;
}

GxTween* GxTweenManager::remove(GxTween* tween, bool destroy) {
  if (tween == nullptr) return nullptr;
  std::shared_ptr<GxTween> keep;  // the list's reference may be the last one
  for (size_t i = 0; i < _tweens.size(); ++i) {
    if (_tweens[i].get() == tween) {
      keep = _tweens[i];
      break;
    }
  }
  tween->set_active(false);
  if (destroy) tween->destroy();
  // Searched afresh, because the virtual calls above may have changed the list.
  for (size_t i = 0; i < _tweens.size(); ++i) {
    if (_tweens[i].get() == tween) {
      removeAt(i);
      break;
    }
  }
  return tween;
}

void GxTweenManager::removeAt(size_t index) {
  // Constant time, but the order changes: removing index 0 from [A, B, C] leaves [C, B].
  if (index + 1 != _tweens.size()) _tweens[index] = _tweens.back();
  _tweens.pop_back();
}

void GxTweenManager::clear() {
  std::vector<std::shared_ptr<GxTween>> list;
  // Emptied first, so that a tween added while the old ones are being destroyed lands in the new
  // list and is not cleared.
  list.swap(_tweens);
  for (auto& t : list) {
    t->set_active(false);
    t->destroy();
  }
}

void GxTweenManager::update(double elapsed) {
  std::vector<std::shared_ptr<GxTween>> finishedTweens;  // allocates only when a run ends
  for (size_t i = 0; i < _tweens.size();) {
    std::shared_ptr<GxTween> t = _tweens[i];
    if (t->isDestroyed()) {  // destroyed while listed: drop it
      removeAt(i);
      // The index stays, since another tween may have moved into this slot.
      continue;
    }
    if (t->get_active()) {
      t->update(elapsed);
      if (t->finished) finishedTweens.push_back(t);
      // The slot is compared because a callback may already have removed this tween and put
      // another in its place.
      if (t->isDestroyed() && i < _tweens.size() && _tweens[i] == t) {
        removeAt(i);
        continue;
      }
    }
    ++i;
  }
  for (size_t k = 0; k < finishedTweens.size(); ++k) {
    std::shared_ptr<GxTween> t = finishedTweens[k];
    // A tween destroyed by an earlier callback in this pass returns from finish at once.
    t->finish();
    if (t->isDestroyed()) {
      for (size_t i = 0; i < _tweens.size(); ++i) {
        if (_tweens[i] == t) {
          removeAt(i);
          break;
        }
      }
    }
  }
}

void GxTweenManager::destroy() {
  GxBasic::destroy();
  if (_stateSwitched != nullptr) {
    _stateSwitched->remove(util::GxListener<>::bind(this, &GxTweenManager::clear));
    // Keeps the destructor from removing the listener a second time.
    _stateSwitched = nullptr;
  }
}

}  // namespace gx::tweens
