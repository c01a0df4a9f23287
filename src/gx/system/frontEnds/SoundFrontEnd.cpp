#include "gx/system/frontEnds/SoundFrontEnd.h"

#include "gx/GxG.h"
#include "gx/util/GxSave.h"
#include "value/Objects.h"

namespace gx::system::frontEnds {

SoundFrontEnd::SoundFrontEnd() {
  if (GxG::save == nullptr) return;
  const value::Object* data = GxG::save->data.getObject();
  if (data == nullptr) return;
  value::Value v = data->get("volume");
  if (v.isNumber()) volume = v.asNumber();
  value::Value m = data->get("mute");
  if (m.isBool()) muted = m.asBool();
}

void SoundFrontEnd::update(double) {}
void SoundFrontEnd::destroy(bool) {}
void SoundFrontEnd::onFocusLost() {}
void SoundFrontEnd::onFocus() {}

}  // namespace gx::system::frontEnds
