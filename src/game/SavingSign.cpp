#include "game/SavingSign.h"

#include "save/SharedObject.h"

namespace game {

SavingSign::SavingSign() : TextSprite("saving") {
  activate();
  set_visible(false);
}

void SavingSign::begin() {
  _pending = true;
  _waited = 0;
}

void SavingSign::end() {
  _pending = false;
  set_visible(false);
}

void SavingSign::update(double elapsed) {
  TextSprite::update(elapsed);
  // The store runs its writes one after another: while this save is pending,
  // a write waiting for a lock holds it up, be it this one or one before it.
  if (!_pending || save::SharedObject::writesWaitingForALock() == 0) return;
  _waited += elapsed;
  // Fifteen steps of a 60th of a second are a quarter of a second, also when added up.
  if (_waited >= DELAY - 1e-9) set_visible(true);
}

}  // namespace game
