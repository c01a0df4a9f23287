/*
 * A setter such as set_x or set_alpha compares the new value with the stored one, runs a small
 * static transform over the member list through transformChildren, and only then lets GxSprite
 * store the value, so deltas and ratios are worked out while the old value is still readable. The
 * four points take another path: a set on one fires its callback, which copies the coordinates to
 * the members. Once destroy has run, group is null and the passes over members do nothing.
 */
#pragma once
// A sprite that carries a group of member sprites and passes changes of its
// own state on to them (position and angle as deltas, alpha, colour, blend,
// flags, clip rectangle, and the offset, origin, scale and scroll factor
// points), so the members move, turn, fade and switch as one. It has no picture
// of its own: update, draw, kill and revive go to the inner group, and width
// and height are measured from the members. Group resolution puts the inner
// group in its place, so overlap tests and recursive walks see the members.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "gx/GxSprite.h"
#include "gx/group/GxTypedGroup.h"
#include "gx/math/GxCallbackPoint.h"
#include "gx/math/GxRect.h"

namespace gx::group {

template <class T = GxSprite>
class GxTypedSpriteGroup : public GxSprite, public GxSpriteGroupLink {
 public:
  using Group = GxTypedGroup<T>;
  template <class V>
  using Transform = void (*)(T*, V);

  // The inner group is made last. Until then group is null, so the callbacks fired while the
  // points are replaced and set to 1 return before they reach _sprites, which points nowhere yet.
  explicit GxTypedSpriteGroup(double x = 0, double y = 0, int maxSize = 0) : GxSprite(x, y) {
    gxType = GxBasicKind::KIND_SPRITE_GROUP;
    // Every set on one of the four points reaches the members.
    replacePoint(offset, _offset, &GxTypedSpriteGroup::offsetCallback);
    replacePoint(origin, _origin, &GxTypedSpriteGroup::originCallback);
    replacePoint(scale, _scale, &GxTypedSpriteGroup::scaleCallback);
    replacePoint(scrollFactor, _scrollFactor, &GxTypedSpriteGroup::scrollFactorCallback);
    scale->set(1, 1);
    scrollFactor->set(1, 1);
    _group = std::make_unique<Group>(maxSize);
    group = _group.get();
    _sprites = &group->members;
  }

  ~GxTypedSpriteGroup() override {
    if (group != nullptr) destroy();
  }

  // The inner group; members are added to and removed from it directly.
  Group* group = nullptr;
  // True: a change of alpha gives every member the group's alpha; false: the
  // members' alphas are scaled by the ratio of new to old.
  bool directAlpha = false;

  GxGroupBase* innerGroup() override { return group; }

  // function(member, value) for every member, whatever its flags.
  template <class V>
  void transformChildren(Transform<V> function, V value) {
    if (group == nullptr) return;
    for (size_t i = 0; i < _sprites->size(); ++i)
      if (T* member = (*_sprites)[i]) function(member, value);
  }

  // For every member that exists, each function with its value.
  void multiTransformChildren(const std::vector<Transform<double>>& functions, const std::vector<double>& values) {
    if (group == nullptr || values.size() < functions.size()) return;
    for (size_t i = 0; i < _sprites->size(); ++i) {
      T* member = (*_sprites)[i];
      // Members that do not exist are passed over here, unlike in transformChildren: setPosition
      // leaves them where they are, while set_x shifts them too.
      if (member == nullptr || !member->get_exists()) continue;
      for (size_t f = 0; f < functions.size(); ++f) functions[f](member, values[f]);
    }
  }

  // --- Life cycle ---
  void destroy() override {
    // The public pointers are cleared before GxSprite::destroy runs, so the base class finds null
    // instead of points that this class owns through _offset and its siblings.
    for (math::GxPoint** p : {&offset, &origin, &scale, &scrollFactor}) *p = nullptr;
    for (auto* point : {_offset.get(), _origin.get(), _scale.get(), _scrollFactor.get()})
      if (point != nullptr) point->destroy();
    if (group != nullptr) group->destroy();
    group = nullptr;
    _sprites = nullptr;
    GxSprite::destroy();
  }

  void kill() override {
    GxBasic::kill();
    if (group != nullptr) group->kill();
  }

  void revive() override {
    GxBasic::revive();
    if (group != nullptr) group->revive();
  }

  void update(double elapsed) override {
    if (group != nullptr) group->update(elapsed);
    if (get_moves()) updateMotion(elapsed);
  }

  void draw() override {
    if (group != nullptr) group->draw();
  }

  void reset(double x, double y) override {
    revive();
    setPosition(x, y);
    if (group == nullptr) return;
    // Each member is given the group's own x and y, not its place relative to the group, so the
    // shift made by setPosition does not preserve a layout here.
    for (T* member : *_sprites)
      if (member != nullptr) member->reset(x, y);
  }

  bool isOnScreen(GxCamera* camera = nullptr) override {
    if (group == nullptr) return false;
    for (T* member : *_sprites)
      if (member != nullptr && member->get_exists() && member->get_visible() && member->isOnScreen(camera)) return true;
    return false;
  }

  void setPosition(double x = 0, double y = 0) override {
    const double dx = x - get_x();
    const double dy = y - get_y();
    multiTransformChildren({&xTransform, &yTransform}, {dx, dy});
    // The members have already moved; without the flag, set_x and set_y would add dx and dy to
    // them a second time.
    _skipTransformChildren = true;
    set_x(x);
    set_y(y);
    _skipTransformChildren = false;
  }

  // --- Passed on ---
  double set_x(double value) override {
    // Going from 100 to 130 adds 30 to each member's x. When the group does not exist only its own
    // x changes, and its distance to the members changes with it.
    if (!_skipTransformChildren && get_exists() && get_x() != value)
      transformChildren<double>(&xTransform, value - get_x());
    return GxSprite::set_x(value);
  }
  double set_y(double value) override {
    if (!_skipTransformChildren && get_exists() && get_y() != value)
      transformChildren<double>(&yTransform, value - get_y());
    return GxSprite::set_y(value);
  }
  double set_angle(double value) override {
    if (get_exists() && get_angle() != value) transformChildren<double>(&angleTransform, value - get_angle());
    return GxSprite::set_angle(value);
  }
  double set_alpha(double value) override {
    value = std::clamp(value, 0.0, 1.0);
    if (get_exists() && get_alpha() != value) {
      // Going from 0.8 to 0.4 gives the factor 0.5, which takes a member from 0.6 to 0.3. From 0
      // there is no ratio to form, so members take the new alpha directly; a fade to 0 and back to
      // 1 therefore sets them to 1, whatever they had before.
      if (directAlpha || get_alpha() == 0) {
        transformChildren<double>(&directAlphaTransform, value);
      } else {
        transformChildren<double>(&alphaTransform, value / get_alpha());
      }
    }
    return GxSprite::set_alpha(value);
  }
  uint32_t set_color(uint32_t value) override {
    if (get_exists() && get_color() != value) transformChildren<uint32_t>(&gColorTransform, value);
    return GxSprite::set_color(value);
  }
  BlendMode set_blend(BlendMode value) override {
    if (get_exists() && get_blend() != value) transformChildren<BlendMode>(&blendTransform, value);
    return GxSprite::set_blend(value);
  }
  bool set_visible(bool value) override {
    // Only a change is passed on: a member hidden on its own stays hidden while a visible group is
    // set visible again, and is shown when the group next goes from hidden to visible.
    if (get_exists() && get_visible() != value) transformChildren<bool>(&visibleTransform, value);
    return GxSprite::set_visible(value);
  }
  bool set_active(bool value) override {
    if (get_exists() && get_active() != value) transformChildren<bool>(&activeTransform, value);
    return GxSprite::set_active(value);
  }
  bool set_exists(bool value) override {
    // There is no get_exists test here, because a group coming back into existence has to reach
    // its members while its own flag is still false.
    if (get_exists() != value) transformChildren<bool>(&existsTransform, value);
    return GxSprite::set_exists(value);
  }
  bool set_alive(bool value) override {
    if (get_alive() != value) transformChildren<bool>(&aliveTransform, value);
    return GxSprite::set_alive(value);
  }
  bool set_moves(bool value) override {
    if (get_exists() && get_moves() != value) transformChildren<bool>(&movesTransform, value);
    return GxSprite::set_moves(value);
  }
  bool set_immovable(bool value) override {
    if (get_exists() && get_immovable() != value) transformChildren<bool>(&immovableTransform, value);
    return GxSprite::set_immovable(value);
  }
  bool set_solid(bool value) override {
    // get_solid is true as soon as one side collides, so a group that is solid on a single side
    // sees no change in set_solid(true) and passes nothing on.
    if (get_exists() && get_solid() != value) transformChildren<bool>(&solidTransform, value);
    return GxSprite::set_solid(value);
  }
  math::GxRect* set_clipRect(math::GxRect* rect) override {
    if (get_exists()) {
      // The rect waits in a field because a transform takes a single value and this one needs the
      // owner's position too. Setting the same rect again is passed on as well, which refits it to
      // members that have moved.
      _clipFor = rect;
      transformChildren<GxTypedSpriteGroup*>(&clipRectTransform, this);
      _clipFor = nullptr;
    }
    return GxSprite::set_clipRect(rect);
  }
  bool get_solid() const { return (get_allowCollisions() & GxObject::ANY) > GxObject::NONE; }

  // --- Measured, not stored ---
  double set_width(double value) override { return value; }
  double set_height(double value) override { return value; }
  double get_width() const override { return extent(true); }
  double get_height() const override { return extent(false); }

  // --- No picture of its own ---
  GxSprite* loadGraphicFromSprite(GxSprite*) override { return this; }
  GxSprite* loadGraphic(const GraphicSource&, bool = false, int = 0, int = 0, bool = false,
                        graphics::GxKey = std::nullopt) override {
    return this;
  }
  GxSprite* makeGraphic(int, int, uint32_t = 0xFFFFFFFF, bool = false, graphics::GxKey = std::nullopt) override {
    return this;
  }
  void resetHelpers() override {}
  void updateColorTransform() override {}
  void calcFrame(bool = false) override {}
  BitmapPtr set_pixels(BitmapPtr bitmap) override { return bitmap; }
  void set_frame(GxFrame*) override {}
  GxFramesCollection* set_frames(GxFramesCollection* collection) override { return collection; }

  // --- Transforms ---
  static void xTransform(T* s, double dx) { s->set_x(s->get_x() + dx); }
  static void yTransform(T* s, double dy) { s->set_y(s->get_y() + dy); }
  static void angleTransform(T* s, double da) { s->set_angle(s->get_angle() + da); }
  static void alphaTransform(T* s, double factor) {
    // Multiplying cannot bring back a member at 0, so it takes 1 / factor: when the group goes
    // from 0.5 to 1 the factor is 2 and the member gets 0.5. A factor of 0 takes the multiplying
    // branch, which keeps the other one from dividing by zero.
    if (s->get_alpha() != 0 || factor == 0) {
      s->set_alpha(s->get_alpha() * factor);
    } else {
      s->set_alpha(1 / factor);
    }
  }
  static void directAlphaTransform(T* s, double alpha) { s->set_alpha(alpha); }
  static void gColorTransform(T* s, uint32_t color) { s->set_color(color); }
  static void blendTransform(T* s, BlendMode blend) { s->set_blend(blend); }
  static void visibleTransform(T* s, bool v) { s->set_visible(v); }
  static void activeTransform(T* s, bool v) { s->set_active(v); }
  static void existsTransform(T* s, bool v) { s->set_exists(v); }
  static void aliveTransform(T* s, bool v) { s->set_alive(v); }
  static void movesTransform(T* s, bool v) { s->set_moves(v); }
  static void immovableTransform(T* s, bool v) { s->set_immovable(v); }
  static void solidTransform(T* s, bool v) { s->set_solid(v); }
  static void clipRectTransform(T* s, GxTypedSpriteGroup* owner) {
    math::GxRect* rect = owner->_clipFor;
    if (rect == nullptr) {
      s->set_clipRect(nullptr);
    } else {
      // The rect arrives relative to the group and leaves relative to the member: with the group
      // at x 100, the rect at 10 and the member at 130, the result is 10 - 130 + 100 = -20. The
      // shift differs by member, so they cannot share one rect.
      s->set_clipRect(math::GxRect::get(rect->x - s->get_x() + owner->get_x(), rect->y - s->get_y() + owner->get_y(),
                                        rect->width, rect->height));
    }
  }
  // Coordinates are copied outright, not as deltas. Writing through the member's own point lets a
  // member that is itself a sprite group pass the change further down.
  static void offsetTransform(T* s, math::GxPoint* p) { s->offset->set(p->get_x(), p->get_y()); }
  static void originTransform(T* s, math::GxPoint* p) { s->origin->set(p->get_x(), p->get_y()); }
  static void scaleTransform(T* s, math::GxPoint* p) { s->scale->set(p->get_x(), p->get_y()); }
  static void scrollFactorTransform(T* s, math::GxPoint* p) { s->scrollFactor->set(p->get_x(), p->get_y()); }

  void offsetCallback(math::GxPoint* p) { transformChildren<math::GxPoint*>(&offsetTransform, p); }
  void originCallback(math::GxPoint* p) { transformChildren<math::GxPoint*>(&originTransform, p); }
  void scaleCallback(math::GxPoint* p) { transformChildren<math::GxPoint*>(&scaleTransform, p); }
  void scrollFactorCallback(math::GxPoint* p) { transformChildren<math::GxPoint*>(&scrollFactorTransform, p); }

 private:
  void replacePoint(math::GxPoint*& field, std::unique_ptr<math::GxCallbackPoint>& owned,
                    void (GxTypedSpriteGroup::*callback)(math::GxPoint*)) {
    // The coordinates are read before put gives the old point up, then set on the new one, so
    // values from the base class survive; a missing point starts at 0, 0.
    const double x = field != nullptr ? field->get_x() : 0;
    const double y = field != nullptr ? field->get_y() : 0;
    if (field != nullptr) field->put();
    owned = std::make_unique<math::GxCallbackPoint>([this, callback](math::GxPoint* p) { (this->*callback)(p); });
    field = owned.get();
    field->set(x, y);
  }

  double extent(bool horizontal) const {
    // The span runs from the lowest start to the furthest end: members at 10 with size 20 and at
    // 50 with size 5 give 55 - 10 = 45. Members that do not exist count too, and the group's own
    // position plays no part.
    if (group == nullptr || group->length == 0) return 0;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (T* member : *_sprites) {
      if (member == nullptr) continue;
      const double start = horizontal ? member->get_x() : member->get_y();
      const double size = horizontal ? member->get_width() : member->get_height();
      lowest = std::min(lowest, start);
      highest = std::max(highest, start + size);
    }
    return highest - lowest;
  }

  bool _skipTransformChildren = false;
  // Points into the inner group's own member list, so it may be used only while group is not null.
  std::vector<T*>* _sprites = nullptr;
  std::unique_ptr<Group> _group;
  std::unique_ptr<math::GxCallbackPoint> _offset, _origin, _scale, _scrollFactor;
  math::GxRect* _clipFor = nullptr;
};

using GxSpriteGroup = GxTypedSpriteGroup<GxSprite>;

}  // namespace gx::group
