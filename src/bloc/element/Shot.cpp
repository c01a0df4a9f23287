/*
 * Builds the shot elements, ties them to their patterns and finds the gun a shot works with on a
 * given actor.
 */
#include "bloc/element/Shot.h"

#include "bloc/Actor.h"
#include "bloc/Gun.h"
#include "bloc/Utility.h"
#include "bloc/element/ShotRun.h"

namespace bloc {

Vector& Actor::noteVelocity() { return *(_links->velocity = &get_velocity()); }
Vector& Actor::notePosition() { return *(_links->position = &get_position()); }

// Falls back to the actor's root gun; the result is null when that lookup finds none either, so
// callers must test it.
Gun* gunFor(Actor& actor, element::Shot& shot) {
  if (Gun* gun = actor.getGun(shot)) return gun;
  return actor.getGun(actor.globalElement());
}

namespace element {

namespace {
int32_t nextShotNo = 0;
}

Shot::Shot(std::shared_ptr<Pattern> pattern)
    : WrapperElement(ElementName::shot_element, std::move(pattern)), no(nextShotNo++) {}

bool Shot::runFrame(Actor& actor) { return shotRun(actor); }

GlobalShot::GlobalShot() : Shot(Utility::NULL_PATTERN) {}

void GlobalShot::setPattern(std::shared_ptr<Pattern> pattern) {
  replacePattern(pattern ? std::move(pattern) : Utility::NULL_PATTERN);
  // Compared after the replacement, so passing the null pattern itself also counts as having none,
  // and runFor then finishes at once.
  hasPattern = _pattern != Utility::NULL_PATTERN;
}

LocalShot::LocalShot(std::shared_ptr<Pattern> pattern) : Shot(std::move(pattern)) {
  // Goes through the member because the parameter has been moved from.
  _pattern->setLocalShotElement(*this);
}

NullShot::NullShot() : Shot(Utility::NULL_PATTERN) {}

}  // namespace element
}  // namespace bloc
