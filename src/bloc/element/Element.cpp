/*
 * Gives pattern trees their keys, parent links and variable look-up, and lets a wrapper pass calls
 * on to the pattern it holds. A look-up climbs the parent links and asks the StateManager at each
 * holder for a record with the wanted name. A wrapper also keeps a direct pointer into its
 * pattern, so the pattern and that pointer must change together.
 */
#include "bloc/element/Element.h"

#include <stdexcept>

#include "bloc/Actor.h"
#include "bloc/StateManager.h"
#include "bloc/Utility.h"
#include "bloc/element/Shot.h"

namespace bloc {

namespace {
int32_t keyCounter = 0;
}

int32_t nextItemKey() { return keyCounter++; }

namespace element {

Element::Element(bool relaysHolds)
    : key(nextItemKey()), parentElement(Utility::NULL_ELEMENT.get()), _relaysHolds(relaysHolds) {}

std::string Element::toString() const { return "element " + std::to_string(key); }

state::VariableState* Element::searchVariableState(StateManager& stateManager, const VariableName& name) const {
  // Climb the parent links; each step starts at the parent, never at the element itself.
  const Element* current = this;
  for (;;) {
    const Element* parent = current->parentElement;
    // Both ends of a chain stop the climb: a new element points at the null element, and
    // releaseChild leaves nullptr.
    if (parent == nullptr || parent == Utility::NULL_ELEMENT.get()) return nullptr;
    state::VariableState* state = stateManager.getVariableState(*parent);
    // A record without the name does not end the climb; the innermost one that has it wins.
    if (state && state->variableMap.contains(name.key)) return state;
    current = parent;
  }
}

DefaultElement::DefaultElement(bool relaysHolds)
    : Element(relaysHolds), belongingShotElement(Utility::NULL_SHOT_ELEMENT.get()) {}

void DefaultElement::setLocalShotElement(Shot& shot) {
  belongingShotElement = &shot;
  localShot = true;
}

Shot& DefaultElement::getShotElement(Actor& actor) {
  if (localShot) return *belongingShotElement;
  return actor.globalElement();
}

state::VariableValue& DefaultElement::getVariableValue(Actor& actor, const VariableName& name) const {
  state::VariableState* state = searchVariableState(recordsOf(actor), name);
  if (!state) throw std::runtime_error("[BLOC] Warning: No such variable: " + name.nameText);
  return *state->variableMap.find(name.key);
}

namespace {
// Skips one forwarding root, so that a run or reset reaches the top element directly.
Element* bodyOf(Pattern& pattern) {
  if (auto* forwarding = dynamic_cast<NonNullPattern*>(&pattern)) return &forwarding->topElement();
  return &pattern;
}
}  // namespace

// _body reads _pattern, which is declared before it and so is already set; a null pattern must not
// be passed.
WrapperElement::WrapperElement(ElementName elementName, std::shared_ptr<Pattern> pattern)
    : DefaultElement(true), _elementName(elementName), _pattern(std::move(pattern)), _body(bodyOf(*_pattern)) {}

void WrapperElement::replacePattern(std::shared_ptr<Pattern> pattern) {
  _pattern = std::move(pattern);
  _body = bodyOf(*_pattern);
}

// The pattern is still held here, since members are destroyed after this body.
WrapperElement::~WrapperElement() { releaseChild(*_pattern); }

void WrapperElement::prepareState(StateManager& stateManager) { _pattern->prepareState(stateManager); }

bool WrapperElement::containsWait() const { return _pattern->containsWait(); }

bool WrapperElement::mayBindShot() const { return _pattern->mayBindShot(); }

void WrapperElement::setLocalShotElement(Shot& shot) {
  DefaultElement::setLocalShotElement(shot);
  _pattern->setLocalShotElement(shot);
}

}  // namespace element

element::Shot& Pattern::getShotElement(Actor& actor) { return actor.globalElement(); }

NonNullPattern::NonNullPattern(std::string name, element::ElementPtr topElement)
    : AbstractPattern(std::move(name), true), _topElement(std::move(topElement)) {}

bool NonNullPattern::runFrame(Actor& actor) { return _topElement->run(actor); }

}  // namespace bloc
