#pragma once
// The run of a shot element, for any actor type: the actor's own class, when
// its gun operations are final, makes them direct calls.

#include "bloc/Actor.h"
#include "bloc/Gun.h"
#include "bloc/Vector.h"
#include "bloc/element/Shot.h"

namespace bloc::element {

template <typename A>
bool Shot::shotRun(A& actor) {
  if (!actor.hasGun(*this)) {
    Shot& parent = localShot ? *belongingShotElement : actor.globalElement();
    Gun* parentGun = (&parent == this) ? nullptr : gunFor(actor, parent);
    if (parentGun) {
      actor.addGun(*this, parentGun->shotPosition, parentGun->shotVelocity);
    } else {
      // No enclosing gun left (a pattern that outlived it): start from zero.
      actor.addGun(*this, *Vector::weak(), *Vector::weak());
    }
  }
  actor.updateInterpreter(*this);
  return runBody(actor);
}

template <typename A>
bool Shot::runBody(A& actor) {
  if (!_body->run(actor)) return false;
  _body->resetState(actor);
  actor.removeGun(*this);
  return true;
}

}  // namespace bloc::element
