/*
 * Owns the shared objects that the pattern runtime points to and controls their lifetime. Start-up
 * makes them once and prepares the pools; shut-down drops them and empties the pointers, which
 * lets a later start-up make them again. The null element doubles as the mark that the runtime is
 * up.
 */
#include "bloc/Utility.h"

#include "bloc/Actor.h"
#include "bloc/Gun.h"
#include "bloc/element/Shot.h"
#include "bloc/state/State.h"
#include "minscript/Interp.h"

namespace bloc {

std::shared_ptr<element::NullElement> Utility::NULL_ELEMENT;
std::shared_ptr<Pattern> Utility::NULL_PATTERN;
std::shared_ptr<element::NullShot> Utility::NULL_SHOT_ELEMENT;
NullFloatRef* Utility::NULL_FLOAT_REF = nullptr;
NullDirectionAngleRef* Utility::NULL_DIRECTION_ANGLE_REF = nullptr;
minscript::Interp* Utility::CONST_EXPR_INTERPRETER = nullptr;

void initRuntime() {
  // After releaseRuntime this pointer is null again, so the whole body runs anew;
  // Vector::initStatics then returns early, because its pool outlives the shut-down.
  if (Utility::NULL_ELEMENT) return;
  Vector::initStatics();
  Utility::NULL_ELEMENT = std::make_shared<element::NullElement>();
  Utility::NULL_PATTERN = std::make_shared<NullPattern>();
  Utility::NULL_SHOT_ELEMENT = std::make_shared<element::NullShot>();
  Utility::NULL_FLOAT_REF = new NullFloatRef();
  Utility::NULL_DIRECTION_ANGLE_REF = new NullDirectionAngleRef();
  Utility::CONST_EXPR_INTERPRETER = new minscript::Interp();
  state::initPools();
  Gun::pool();
}

void releaseRuntime() {
  // A reset gives up only this share, so an element still held elsewhere lives on; the raw
  // pointers below are destroyed at once, whoever still uses them.
  Utility::NULL_ELEMENT.reset();
  Utility::NULL_PATTERN.reset();
  Utility::NULL_SHOT_ELEMENT.reset();
  delete Utility::NULL_FLOAT_REF;
  // Nulled so that a second release deletes a null pointer, which does nothing.
  Utility::NULL_FLOAT_REF = nullptr;
  delete Utility::NULL_DIRECTION_ANGLE_REF;
  Utility::NULL_DIRECTION_ANGLE_REF = nullptr;
  delete Utility::CONST_EXPR_INTERPRETER;
  Utility::CONST_EXPR_INTERPRETER = nullptr;
}

value::Value NullActorAccessor::getProperty(std::string_view name) {
  static const std::string_view names[] = {"x",
                                           "y",
                                           "vx",
                                           "vy",
                                           "speed",
                                           "bearing",
                                           "distance",
                                           "direction",
                                           "direction_to_target",
                                           "move_direction",
                                           "move_speed"};
  // An exact, case-sensitive match: "speed" gives the number 0, while "Speed" falls through to a
  // default-made value.
  for (std::string_view n : names)
    if (n == name) return value::Value(0);
  return {};
}

}  // namespace bloc
