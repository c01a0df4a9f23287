/*
 * Creates the timer and tween managers, publishes them as the global ones and runs the plugin
 * passes. The list holds plain pointers in update order, while _owned holds only the two managers
 * made here, so other plugins must stay alive for as long as they are listed.
 */
#include "gx/system/frontEnds/PluginFrontEnd.h"

#include "gx/tweens/GxTween.h"
#include "gx/tweens/GxTweenManager.h"
#include "gx/util/GxStringUtil.h"
#include "gx/util/GxTimer.h"
#include "gx/util/GxTimerManager.h"

namespace gx::system::frontEnds {

PluginFrontEnd::PluginFrontEnd(util::GxSignal0* stateSwitched) {
  auto timers = std::make_unique<util::GxTimerManager>(stateSwitched);
  util::GxTimer::globalManager = timers.get();
  add(timers.get());
  _owned.push_back(std::move(timers));

  auto tweens = std::make_unique<tweens::GxTweenManager>(stateSwitched);
  tweens::GxTween::globalManager = tweens.get();
  add(tweens.get());
  _owned.push_back(std::move(tweens));
}

PluginFrontEnd::~PluginFrontEnd() {
  // This body runs before _owned frees the managers, so the global pointers are cleared while the
  // managers still exist. A global that points at another manager is left alone.
  for (auto& owned : _owned) {
    if (owned.get() == util::GxTimer::globalManager) util::GxTimer::globalManager = nullptr;
    if (owned.get() == tweens::GxTween::globalManager) tweens::GxTween::globalManager = nullptr;
  }
}

GxBasic* PluginFrontEnd::add(GxBasic* plugin) {
  if (plugin == nullptr) return nullptr;
  const std::string name = util::GxStringUtil::getClassName(plugin, true);
  for (GxBasic* listed : list) {
    // A second plugin of a listed class is not stored, so it is neither updated nor drawn here.
    if (util::GxStringUtil::getClassName(listed, true) == name) return plugin;
  }
  list.push_back(plugin);
  return plugin;
}

void PluginFrontEnd::update(double elapsed) {
  // The index loop stays valid when an update appends a plugin, which is then updated in the same
  // pass.
  for (size_t i = 0; i < list.size(); ++i) {
    GxBasic* p = list[i];
    if (p->get_exists() && p->get_active()) p->update(elapsed);
  }
}

void PluginFrontEnd::draw() {
  for (size_t i = 0; i < list.size(); ++i) {
    GxBasic* p = list[i];
    if (p->get_exists() && p->get_visible()) p->draw();
  }
}

}  // namespace gx::system::frontEnds
