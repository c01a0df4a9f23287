#include "bloc/element/Control.h"

#include "bloc/Actor.h"
#include "bloc/Numbers.h"
#include "bloc/StateManager.h"

namespace bloc::element {

namespace {
// A wait for n frames counts to n + 1, in 64 bits: the minimum integer (from
// NaN) must not overflow.
int waitLimit(double frames) {
  int64_t limit = static_cast<int64_t>(toInt32(frames)) + 1;
  return static_cast<int>(limit > INT32_MAX ? INT32_MAX : limit);
}

// The wait's frames only count its record: it offers the record to be
// counted without its run.
bool countWait(Actor& actor, state::CountState& count) {
  if (count.countUp()) return true;
  actor.offerIdleCount(count);
  return false;
}
}  // namespace

Wait::Wait(NumericalExpressionPtr countExpression)
    : countExpression(std::move(countExpression)),
      _constantLimit(this->countExpression->hasConstantValue() ? waitLimit(this->countExpression->constantValue()) : 0),
      _constantCount(this->countExpression->hasConstantValue()) {}

// A constant limit is given without evaluating; anything else is out of line,
// so that the usual run calls nothing.
bool Wait::runFrame(Actor& actor) {
  state::CountState* count = recordsOf(actor).findCountState(*this);
  if (!count || (count->limitPending && !countExpression->hasConstantValue())) [[unlikely]]
    return runWithLimit(actor);
  if (count->limitPending) {
    count->maxCount = _constantLimit;
    count->limitPending = false;
  }
  return countWait(actor, *count);
}

[[gnu::noinline]] bool Wait::runWithLimit(Actor& actor) {
  return countWait(actor, recordsOf(actor).startCountState(*this, [&] {
    return waitLimit(countExpression->evaluate(actor.expressionInterpreter()));
  }));
}

// The record stays in place for the next pass of an enclosing loop. A
// constant count's limit is the same at every start: it is kept.
void Wait::resetState(Actor& actor) {
  state::CountState* count = recordsOf(actor).findCountState(*this);
  if (!count) return;
  if (_constantCount) {
    count->restart();
  } else {
    count->rewind();
  }
}

void List::prepareState(StateManager& stateManager) {
  for (const ElementPtr& child : elements) child->prepareState(stateManager);
}

bool List::containsWait() const {
  for (const ElementPtr& child : elements)
    if (child->containsWait()) return true;
  return false;
}

bool List::mayBindShot() const {
  for (const ElementPtr& child : elements)
    if (child->mayBindShot()) return true;
  return false;
}

void List::setLocalShotElement(Shot& shot) {
  DefaultElement::setLocalShotElement(shot);
  for (const ElementPtr& child : elements) child->setLocalShotElement(shot);
}

List::List(std::vector<ElementPtr> elements) : DefaultElement(true), elements(std::move(elements)) {
  for (const ElementPtr& child : this->elements)
    if (!child->resetsNothing()) _resettable.push_back(child.get());
}

bool Sequence::runFrame(Actor& actor) { return runOn(actor, recordsOf(actor).getCountState(*this)); }

bool Sequence::restartFrame(Actor& actor) {
  state::CountState& state = recordsOf(actor).getCountState(*this);
  state.restart();
  return runOn(actor, state);
}

bool Sequence::runOn(Actor& actor, state::CountState& state) {
  while (!state.isCompleted) {
    if (state.count >= static_cast<int>(elements.size())) break;  // no children
    if (!elements[static_cast<std::size_t>(state.count)]->run(actor)) return false;
    state.countUp();
  }
  resetChildrenState(actor);
  return true;
}

void Sequence::prepareState(StateManager& stateManager) {
  List::prepareState(stateManager);
  stateManager.addCountState(*this, static_cast<int>(elements.size()));
}

void Sequence::resetState(Actor& actor) { recordsOf(actor).getCountState(*this).restart(); }

Parallel::Parallel(std::vector<ElementPtr> elements) : List(std::move(elements)) {
  for (const ElementPtr& child : this->elements) _childMayBindShot.push_back(child->mayBindShot());
}

bool Parallel::runFrame(Actor& actor) {
  state::ParallelState& state = recordsOf(actor).getParallelState(*this);
  bool finished = true;
  bool bind = true;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (state.isCompleted(i)) continue;
    if (bind) actor.updateInterpreter(*this);
    bind = _childMayBindShot[i];
    if (elements[i]->run(actor)) {
      state.markCompleted(i);
    } else {
      finished = false;
    }
  }
  if (!finished) return false;
  resetChildrenState(actor);
  return true;
}

void Parallel::prepareState(StateManager& stateManager) {
  List::prepareState(stateManager);
  stateManager.addParallelState(*this);
}

void Parallel::resetState(Actor& actor) { recordsOf(actor).getParallelState(*this).clear(); }

bool Loop::runFrame(Actor& actor) {
  state::CountState& state = recordsOf(actor).startCountState(
      *this, [&] { return toInt32(countExpression->evaluate(actor.expressionInterpreter())); });
  while (!state.isCompleted) {
    // The actor's passes for this frame are used up: go on next frame.
    if (actor.loopPassesThisFrame >= Actor::MAX_PASSES_PER_FRAME) return false;
    ++actor.loopPassesThisFrame;
    if (!_body->run(actor)) return false;
    _body->resetState(actor);
    state.countUp();
  }
  return true;
}

void Loop::resetState(Actor& actor) { recordsOf(actor).rewindCountState(*this); }

bool Endless::runFrame(Actor& actor) {
  if (!_body->run(actor)) return false;
  for (int pass = 1; pass < Actor::MAX_PASSES_PER_FRAME; ++pass)
    if (!_body->restart(actor)) return false;
  // Every pass finished at once: stop for this frame instead of spinning.
  _body->resetState(actor);
  return false;
}

bool Async::runFrame(Actor& actor) {
  _pattern->resetState(actor);
  actor.addSubThreadPattern(_pattern);
  return true;
}

}  // namespace bloc::element
