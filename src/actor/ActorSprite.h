#pragma once
// The actor entity: every thing on the play field that a pattern moves (ships,
// bullets, bosses, the stage director, the demonstration ships). A sprite that
// carries the pattern language's vectors for its position and motion, health
// and attack, an explosion effect, two lists of behaviours and its adapter to
// the pattern runtime. Actors are made once by their army's pools and then
// recycled: reset, born, killed and born again, never destroyed during play.

#include <cstdint>
#include <memory>
#include <vector>

#include "actor/ActorAdapter.h"
#include "actor/BasicSprite.h"
#include "actor/behavior/Behavior.h"
#include "bloc/Vector.h"

namespace actor {

class ActorArmy;
class Effect;

class ActorSprite : public game::BasicSprite {
 public:
  ActorSprite();
  ~ActorSprite() override;

  // What a step reads or writes (the army's step and the sprite's update),
  // first and side by side, right after the sprite's half sizes: a frame over
  // many actors reads these few cache lines of each. What only firing,
  // collisions, deaths and set-up read follows them.

  // The side the actor belongs to; null for the shared spare actors.
  ActorArmy* army = nullptr;

 private:
  // Run before and after the pattern in every step; shared between actors.
  behavior::BehaviorList _behaviorList;
  behavior::BehaviorList _postBehaviorList;

 public:
  // Centre in play-field pixels (origin at the field's centre, y down); while
  // bound, relative to the binding parent's position.
  bloc::Vector position;
  // Pixels per frame.
  bloc::Vector motionVelocity;
  // position at the end of the previous pattern step.
  bloc::Vector previousPosition;
  // position minus previousPosition of the last pattern step.
  bloc::Vector displacement;
  // Declared after the vectors it reads.
  ActorAdapter adapter;

 private:
  // The orientation last set, read through rotationAngle(); it lies among the
  // members a step reads.
  double _rotationAngle = 0;

 public:
  // Pattern steps since the last reset.
  int32_t properFrameCount = 0;
  bool _isBinded = false;
  // The orientation is the direction of the displacement: computed when
  // first read (usually when drawn) rather than in every step.
  bool _rotationFollowsMove = false;
  // Not shown at birth; a hidden bullet hits nothing.
  bool isHidden = false;
  // In the observer's death queue: a second death in the same frame is not queued again.
  bool _deathQueued = false;

  // Identity in hash tables (the observer's referers).
  const int32_t key;
  bool isBoss = false;
  bool isInvincible = false;
  // Damage killed the actor: its death plays the explosion effect.
  bool isToExplode = false;
  // Scratch mark of the observer while it compacts a referers list.
  bool _refererMark = false;
  // The behaviours run before the pattern in every step, and those run after it.
  const behavior::BehaviorList& behaviors() const { return _behaviorList; }
  const behavior::BehaviorList& postBehaviors() const { return _postBehaviorList; }
  // Appends to the behaviours run before the pattern in every step.
  void addBehavior(std::shared_ptr<behavior::Behavior> behavior) { _behaviorList.push_back(std::move(behavior)); }
  // Appends to the behaviours run after the pattern in every step.
  void addPostBehavior(std::shared_ptr<behavior::Behavior> behavior) {
    _postBehaviorList.push_back(std::move(behavior));
  }
  // Replaces both lists.
  void setBehaviors(behavior::BehaviorList before, behavior::BehaviorList after) {
    _behaviorList = std::move(before);
    _postBehaviorList = std::move(after);
  }
  void clearBehaviors() { setBehaviors({}, {}); }
  // A step's behaviours before and after its pattern.
  void runBehaviors() { _behaviorList.run(*this); }
  void runPostBehaviors() { _postBehaviorList.run(*this); }
  double maxHealth = 1;
  double attack = 1;
  Effect* explosionEffect;
  // Radians per frame turning position and motionVelocity; cells shared with
  // the pattern elements. Handing one out makes every later step read the
  // rates: an actor that never turns is not asked.
  double& bearingAngularVelocity() { return adapter.get_bearingAngularVelocity(); }
  double& directionAngularVelocity() { return adapter.get_directionAngularVelocity(); }
  // A bullet's properFrameCount at its last hit on an agent, and that agent.
  int32_t lastCollisionFrameCount = -1;
  // Slot in the army's agents or bullets group; -1 for others.
  int32_t poolIndex = -1;
  ActorSprite* lastCollidedSprite = nullptr;
  ActorSprite* _positionBindingReferenceActor;

  double healthRatio() const { return health / maxHealth; }

  // Made in the slabs of the pattern runtime's actors: the members of an
  // army's pools, made one after another, lie side by side.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // Explodes when flagged, then takes the actor out of play.
  void kill() override;
  // Places the sprite at the absolute pattern position, moves it by the
  // motion velocity and writes the motion back into the vectors, the velocity
  // in cartesian form every time. The move is the engine's (GxVelocity::step,
  // as GxObject::updateMotion) for a sprite without acceleration, drag,
  // turning or path and with the default speed limit, done on the actor's own
  // numbers: an actor is moved by its pattern alone. The engine velocity is
  // set to the move's velocity in pixels per second (60 times the motion);
  // the acceleration, drag and maxVelocity points and the animations are
  // neither read nor written. `last` is kept: collisions test the box an
  // object sweeps from it.
  void update(double elapsed) override;
  void draw() override;

  // Prepares a recycled actor for a new life; keeps its behaviours, graphic,
  // maxHealth, attack and explosion effect.
  virtual ActorSprite* resetContents();
  // True when this damage killed the actor (it is then queued for death).
  virtual bool receiveDamage(double damage);

  // Out of play: not alive, not existing, inactive, invisible, parked.
  void initialize();
  void explode();
  void heal() { health = maxHealth; }
  bool applyDamageTo(ActorSprite& target) { return target.receiveDamage(attack); }
  // Orientation of the graphic in vector radians (0 right, -pi/2 up).
  double rotationAngle() {
    if (_rotationFollowsMove) {
      _rotationAngle = displacement.get_angle();
      _rotationFollowsMove = false;
    }
    return _rotationAngle;
  }
  void setRotationAngle(double angle) {
    _rotationAngle = angle;
    _rotationFollowsMove = false;
  }
  // From now until the next setRotationAngle, the orientation is the
  // direction of the last step's displacement (which only a step changes).
  void rotateToMoveDirection() { _rotationFollowsMove = true; }
  // Shows the frame of rotationAngle: one frame per degree over a half turn.
  void applyRotationToGraphics();
  ActorSprite* setAttack(double value);
  ActorSprite* setMaxHealth(double value);
  ActorSprite* setExplosionEffect(Effect* effect);

  // Where the sprite is parked while out of play.
  static constexpr double PARKING = -10000;
  // Scratch vector for absolute positions; main thread only.
  static bloc::Vector& temporalVector();
  // The absolute position's numbers: position's own unless it is bound, when
  // they are worked out in temporalVector().
  void absoluteXY(double& x, double& y) {
    if (position.isRelative()) {
      bloc::Vector& abs = temporalVector();
      position.getAbsolute(abs);
      abs.getCartesian(x, y);
    } else {
      position.getCartesian(x, y);
    }
  }

 protected:
  // The part of the reset that every actor shares.
  void resetActorContents();
};

// A ship: agents pools, actors fired as "agent", the stage director.
class Agent : public ActorSprite {};
// A shot: bullets pools.
class Bullet : public ActorSprite {};

}  // namespace actor
