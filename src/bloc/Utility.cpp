#include "bloc/Utility.h"

#include "bloc/Gun.h"
#include "bloc/element/Shot.h"
#include "bloc/state/State.h"

namespace bloc {

std::shared_ptr<element::NullElement> Utility::NULL_ELEMENT;
std::shared_ptr<Pattern> Utility::NULL_PATTERN;
std::shared_ptr<element::NullShot> Utility::NULL_SHOT_ELEMENT;
NullFloatRef* Utility::NULL_FLOAT_REF = nullptr;
NullDirectionAngleRef* Utility::NULL_DIRECTION_ANGLE_REF = nullptr;
minscript::Interp* Utility::CONST_EXPR_INTERPRETER = nullptr;

void initRuntime() {
  if (Utility::NULL_ELEMENT) return;
  Vector::initStatics();
  Utility::NULL_ELEMENT = std::make_shared<element::NullElement>();
  Utility::NULL_PATTERN = std::make_shared<NullPattern>();
  Utility::NULL_SHOT_ELEMENT = std::make_shared<element::NullShot>();
  Utility::NULL_FLOAT_REF = new NullFloatRef();
  Utility::NULL_DIRECTION_ANGLE_REF = new NullDirectionAngleRef();
  state::initPools();
  Gun::pool();
}

}  // namespace bloc
