#include "bloc/element/Action.h"

#include "bloc/Actor.h"
#include "bloc/element/Shot.h"

namespace bloc::element {

bool Fire::runFrame(Actor& actor) {
  Shot& shot = localShot ? *belongingShotElement : static_cast<Shot&>(actor.globalElement());
  if (actor.hasGun(shot)) {
    actor.fire(shot, _pattern, _bind, _hide, _category);
  } else if (actor.hasGun(actor.globalElement())) {
    // A pattern started by async that outlived its shot element fires from
    // the actor's root gun.
    actor.fire(actor.globalElement(), _pattern, _bind, _hide, _category);
  }
  // With no gun at all there is no firing point: nothing is fired.
  return true;
}

bool Vanish::runFrame(Actor& actor) {
  actor.vanish();
  return true;
}

bool TriggerEvent::runFrame(Actor& actor) {
  actor.triggerEvent(eventText, stringArguments);
  return true;
}

bool SendCommand::runFrame(Actor& actor) {
  actor.sendCommand(_command);
  return true;
}

}  // namespace bloc::element
