/*
 * Builds small trees of sprites under a stage, drives them with calls such as mouseMove,
 * enterFrame and dispatchInput, and checks which listeners ran, in what order and with what data.
 * Listeners append to a local log or counter that is compared after the dispatch returns, so the
 * tests rely on dispatch being synchronous. The listeners capture locals by reference and must not
 * fire after their test ends. The preloader test also uses the stage attached to Lib, which has to
 * be set before a Preloader is built and is detached at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/Lib.h"
#include "scene/display/Preloader.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"
#include "scene/events/KeyboardEvent.h"
#include "scene/events/MouseEvent.h"
#include "scene/ui/InputEvents.h"

using namespace scene::display;
using namespace scene::events;

namespace {

// The rectangle is drawn at the local origin, so x and y alone place it in the parent. Pointer
// tests need this drawn area to have something to hit; a box of size 0 by 0 serves as a positioned
// container without an area of its own.
std::shared_ptr<Sprite> box(double x, double y, double w, double h) {
  auto s = std::make_shared<Sprite>();
  s->graphics().beginFill(0xFF0000);
  s->graphics().drawRect(0, 0, w, h);
  s->graphics().endFill();
  s->set_x(x);
  s->set_y(y);
  return s;
}

}  // namespace

// Priority 5 runs first although it was added second; listeners of equal priority keep the order
// in which they were added.
TEST(EventDispatcher, ListenersRunByPriorityThenOrder) {
  EventDispatcher d;
  std::vector<std::string> log;
  d.addEventListener("ping", [&](Event&) { log.push_back("a0"); });
  d.addEventListener(
      "ping", [&](Event&) { log.push_back("b5"); }, false, 5);
  // Declared before the listener that captures it by reference. The id is assigned further down,
  // but the listener reads it during the dispatch, when it is already set.
  ListenerId late = 0;
  d.addEventListener("ping", [&](Event&) {
    log.push_back("c0");
    d.removeEventListener("ping", late);  // removed during the dispatch: not called
    // A listener added during a dispatch has to wait for the next one, so "new" is absent from the
    // expected log.
    d.addEventListener("ping", [&](Event&) { log.push_back("new"); });
  });
  late = d.addEventListener("ping", [&](Event&) { log.push_back("late"); });
  Event e("ping");
  EXPECT_TRUE(d.dispatchEvent(e));
  EXPECT_EQ(log, (std::vector<std::string>{"b5", "a0", "c0"}));
  // The target stays readable on the event after the dispatch has returned.
  EXPECT_EQ(e.get_target(), &d);

  log.clear();
  d.addEventListener("stop", [&](Event& ev) {
    log.push_back("first");
    ev.stopImmediatePropagation();
  });
  d.addEventListener("stop", [&](Event&) { log.push_back("second"); });
  Event s("stop", false, true);
  d.dispatchEvent(s);
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  // Stopping an event ends that dispatch but unregisters nothing, so the type still has its
  // listeners.
  EXPECT_TRUE(d.hasEventListener("stop"));
  EXPECT_FALSE(d.hasEventListener("other"));

  // preventDefault only works on cancelable events.
  d.addEventListener("cancel", [](Event& ev) { ev.preventDefault(); });
  // Both events meet the same listener. The result of dispatchEvent tells whether the default
  // action still stands: true for the plain event in spite of the call, false for the cancelable
  // one.
  Event plain("cancel"), cancelable("cancel", false, true);
  EXPECT_TRUE(d.dispatchEvent(plain));
  EXPECT_FALSE(d.dispatchEvent(cancelable));
}

// The number in a log entry is the phase: 1 while capturing down from the stage, 2 at the target,
// 3 while bubbling back up.
TEST(DisplayEvents, CaptureTargetAndBubblePhasesFollowTheTree) {
  auto stage = std::make_shared<Stage>(100, 100);
  auto mid = std::make_shared<Sprite>();
  auto leaf = std::make_shared<Sprite>();
  stage->addChild(mid);
  mid->addChild(leaf);
  std::vector<std::string> log;
  auto record = [&](const std::string& who) {
    // The name is copied because the returned listener outlives the parameter of record; the log
    // is shared by reference.
    return [&log, who](Event& e) { log.push_back(who + ":" + std::to_string(int(e.get_eventPhase()))); };
  };
  for (auto [obj, name] :
       {std::pair<DisplayObject*, std::string>{stage.get(), "stage"}, {mid.get(), "mid"}, {leaf.get(), "leaf"}}) {
    // Every node gets a capture and a non-capture listener, yet the leaf logs one entry per event:
    // its capture listener does not run when the leaf is itself the target.
    obj->addEventListener("x", record(name), true);
    obj->addEventListener("x", record(name), false);
  }
  Event bubbling("x", true);
  leaf->dispatchEvent(bubbling);
  EXPECT_EQ(log, (std::vector<std::string>{"stage:1", "mid:1", "leaf:2", "mid:3", "stage:3"}));

  log.clear();
  // An event that does not bubble still passes the ancestors on the way down; what is missing is
  // the way back up.
  Event still("x", false);
  leaf->dispatchEvent(still);
  EXPECT_EQ(log, (std::vector<std::string>{"stage:1", "mid:1", "leaf:2"}));

  log.clear();
  // Added after the recording capture listener of mid, so "mid:1" is still logged before the event
  // stops short of the leaf.
  mid->addEventListener(
      "x", [](Event& e) { e.stopPropagation(); }, true);
  Event stopped("x", true);
  leaf->dispatchEvent(stopped);
  EXPECT_EQ(log, (std::vector<std::string>{"stage:1", "mid:1"}));
}

TEST(DisplayEvents, AddedToStageReachesTheWholeSubtreeOnce) {
  auto stage = std::make_shared<Stage>(100, 100);
  auto parent = std::make_shared<Sprite>();
  auto child = std::make_shared<Sprite>();
  // The child is attached while the parent is still off the stage, so the single addChild on the
  // stage has to notify both, parent first.
  parent->addChild(child);
  std::vector<std::string> log;
  // If the child's event climbed to the parent, its target would be the child and "bubbled" would
  // show up in the log.
  parent->addEventListener(Event::ADDED_TO_STAGE,
                           [&](Event& e) { log.push_back(e.get_target() == parent.get() ? "parent" : "bubbled"); });
  child->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { log.push_back("child"); });
  child->addEventListener(Event::REMOVED_FROM_STAGE, [&](Event&) { log.push_back("child off"); });
  stage->addChild(parent);
  EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
  EXPECT_EQ(child->get_stage(), stage.get());
  stage->addChild(parent);  // already there: moved, no new event
  EXPECT_EQ(log.size(), 2u);
  stage->removeChild(parent);
  // The stage removes just the parent, but the child hears of it too and loses its stage.
  EXPECT_EQ(log.back(), "child off");
  EXPECT_EQ(child->get_stage(), nullptr);
}

// ENTER_FRAME does not travel through the tree: offList is never added to a stage and is still
// called, with itself as the target.
TEST(DisplayEvents, EnterFrameAndFocusAreBroadcastToEveryListener) {
  auto stage = std::make_shared<Stage>(100, 100);
  auto offList = std::make_shared<Sprite>();
  int frames = 0;
  std::vector<std::string> focus;
  offList->addEventListener(Event::ENTER_FRAME, [&](Event& e) {
    ++frames;
    EXPECT_EQ(e.get_target(), offList.get());
  });
  stage->addEventListener(
      Event::DEACTIVATE, [&](Event& e) { focus.push_back(e.get_target() == stage.get() ? "stage off" : "other off"); });
  stage->addEventListener(Event::ACTIVATE, [&](Event&) { focus.push_back("stage on"); });
  stage->enterFrame();
  stage->setActive(false);
  stage->setActive(true);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(focus, (std::vector<std::string>{"stage off", "stage on"}));

  // A listener that destroys a later listener's owner during the broadcast.
  auto doomed = std::make_shared<Sprite>();
  int doomedCalls = 0;
  auto killer = std::make_shared<Sprite>();
  // The test holds doomed through this one pointer and killer registered first, so the sprite dies
  // in the middle of the broadcast. The broadcast must neither keep it alive nor call it
  // afterwards.
  killer->addEventListener(Event::ENTER_FRAME, [&](Event&) { doomed.reset(); });
  doomed->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++doomedCalls; });
  stage->enterFrame();
  EXPECT_EQ(doomedCalls, 0);
  EXPECT_EQ(frames, 2);
}

TEST(DisplayList, ChildOrderOperations) {
  auto root = std::make_shared<Sprite>();
  auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>(), c = std::make_shared<Sprite>();
  root->addChild(a);
  root->addChild(b);
  root->addChildAt(c, 0);  // c, a, b
  EXPECT_EQ(root->get_numChildren(), 3);
  EXPECT_EQ(root->getChildIndex(c.get()), 0);
  EXPECT_EQ(root->getChildIndex(b.get()), 2);
  root->addChild(c);  // re-adding moves to the top: a, b, c
  EXPECT_EQ(root->getChildIndex(c.get()), 2);
  EXPECT_EQ(root->getChildAt(0), a);
  auto grand = std::make_shared<Sprite>();
  a->addChild(grand);
  EXPECT_TRUE(root->contains(grand.get()));
  // An object counts as contained in itself.
  EXPECT_TRUE(root->contains(root.get()));
  EXPECT_FALSE(a->contains(b.get()));
  // Adding a child that has a parent takes it out of the old one first, so a child is never listed
  // under two parents.
  b->addChild(grand);  // moves from a to b
  EXPECT_EQ(grand->get_parent(), b.get());
  EXPECT_EQ(a->get_numChildren(), 0);
  root->removeChild(b);
  EXPECT_EQ(b->get_parent(), nullptr);
  EXPECT_EQ(root->get_numChildren(), 2);

  // Adding an object to itself or to its own descendant would close a loop in the tree. Here grand
  // still sits under b, although b has left the root.
  EXPECT_THROW(root->addChild(root), std::invalid_argument);
  EXPECT_THROW(grand->addChild(b), std::invalid_argument);  // an ancestor
  // Removal and index lookup accept direct children; grand is now below b, so the root throws for
  // it.
  EXPECT_THROW(root->removeChild(grand), std::invalid_argument);
  EXPECT_THROW(root->getChildIndex(grand.get()), std::invalid_argument);
  EXPECT_THROW(root->addChildAt(std::make_shared<Sprite>(), 5), std::out_of_range);
}

TEST(DisplayList, SizeBoundsAndCoordinates) {
  auto stage = std::make_shared<Stage>(200, 200);
  auto parent = box(10, 20, 0, 0);
  parent->set_scaleX(2);
  auto logo = box(5, 5, 100, 50);
  parent->addChild(logo);
  stage->addChild(parent);
  EXPECT_DOUBLE_EQ(logo->get_width(), 100);
  // Setting the width changes the scale instead of the drawing: 25 / 100 gives 0.25. The height
  // keeps its own scale.
  logo->set_width(25);
  EXPECT_DOUBLE_EQ(logo->get_scaleX(), 0.25);
  EXPECT_DOUBLE_EQ(logo->get_height(), 50);
  // In stage space: x = 10 + 2 * (5 + 0..25), y = 20 + 5 + 0..50.
  auto b = logo->getBounds(nullptr);
  EXPECT_DOUBLE_EQ(b.x, 20);
  EXPECT_DOUBLE_EQ(b.width, 50);
  EXPECT_DOUBLE_EQ(b.y, 25);
  EXPECT_DOUBLE_EQ(b.height, 50);
  stage->mouseMove(30, 45);
  // The stage position is taken back through the parent's transform: (30 - 10) / 2 = 10 across and
  // 45 - 20 = 25 down.
  EXPECT_DOUBLE_EQ(parent->get_mouseX(), 10);
  EXPECT_DOUBLE_EQ(parent->get_mouseY(), 25);
  EXPECT_DOUBLE_EQ(logo->get_mouseX(), 20);  // (10 - 5) / 0.25
  // A scroll rectangle gives the visible size.
  logo->set_scrollRect(scene::geom::Rectangle(0, 0, 10, 10));
  // The 10 wide scroll rectangle replaces the 100 wide drawing and is then scaled: 10 * 0.25 =
  // 2.5.
  EXPECT_DOUBLE_EQ(logo->get_width(), 2.5);
  EXPECT_DOUBLE_EQ(parent->get_alpha(), 1);
  // The setter returns the value after limiting it to 1, not the 1.2 passed in.
  EXPECT_DOUBLE_EQ(parent->set_alpha(1.2), 1);
}

TEST(DisplayEvents, PointerEventsCarryStageAndLocalCoordinates) {
  auto stage = std::make_shared<Stage>(200, 200);
  auto button = box(50, 50, 20, 10);
  stage->addChild(button);
  std::vector<std::string> log;
  auto note = [&](const std::string& who) {
    return [&log, who](Event& e) {
      // The cast holds because this listener is registered for mouse event types alone.
      auto& m = static_cast<MouseEvent&>(e);
      log.push_back(who + " " + e.get_type() + " " + std::to_string(int(m.stageX)) + "," +
                    std::to_string(int(m.localX)));
    };
  };
  for (const char* type :
       {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT}) {
    button->addEventListener(type, note("button"));
    stage->addEventListener(type, note("stage"));
  }
  stage->mouseMove(55, 55);  // enters the button
  stage->mouseButton(55, 55, 0, true);
  // The out event carries the new pointer position, not the last one inside: local x is 150 - 50 =
  // 100. It comes before the over event of the object entered.
  stage->mouseMove(150, 150);  // leaves it
  // A press does not tie the release to the button; the release goes to whatever lies under the
  // pointer, here the stage.
  stage->mouseButton(150, 150, 0, false);
  EXPECT_EQ(log, (std::vector<std::string>{"button mouseOver 55,5", "stage mouseOver 55,5",  // bubbles to the stage
                                           "button mouseDown 55,5", "stage mouseDown 55,5", "button mouseOut 150,100",
                                           "stage mouseOut 150,100",
                                           "stage mouseOver 150,150",  // now over the stage itself
                                           "stage mouseUp 150,150"}));

  // Invisible and mouse-disabled objects are not hit.
  log.clear();
  // The press falls through to the stage, whose local x equals the stage x of 55. Comparing the
  // last entry alone leaves out any over or out events logged before it.
  button->mouseEnabled = false;
  stage->mouseButton(55, 55, 0, true);
  EXPECT_EQ(log.back(), "stage mouseDown 55,55");
}

TEST(DisplayEvents, KeysGoToTheStageWithTheirCodes) {
  auto stage = std::make_shared<Stage>(10, 10);
  int got = 0, chr = 0;
  std::string type;
  stage->addEventListener(KeyboardEvent::KEY_DOWN, [&](Event& e) {
    auto& k = static_cast<KeyboardEvent&>(e);
    got = k.keyCode;
    chr = k.charCode;
    type = e.get_type();
  });
  // The two codes are kept apart: 97 is the character a, 65 the key A. The first argument selects
  // key down.
  stage->dispatchKey(true, {.charCode = 97, .keyCode = 65});
  EXPECT_EQ(got, 65);
  EXPECT_EQ(chr, 97);
  EXPECT_EQ(type, "keyDown");
}

TEST(Preloader, DisplayUnloadsBeforeTheApplicationStarts) {
  auto stage = std::make_shared<Stage>(100, 100);
  // Must come before the Preloader is built, which puts its display under the current object of
  // Lib.
  scene::Lib::attach(stage);
  auto display = std::make_shared<Sprite>();
  std::vector<std::string> log;
  display->addEventListener(ProgressEvent::PROGRESS, [&](Event& e) {
    log.push_back("progress " + std::to_string(int(static_cast<ProgressEvent&>(e).bytesLoaded)));
  });
  // The display holds the start back and unloads itself later.
  display->addEventListener(Event::COMPLETE, [&](Event& e) {
    log.push_back("display complete");
    // Preventing the default of COMPLETE is what holds the start back: start() then returns with
    // the preloader not complete and "start" not yet logged.
    e.preventDefault();
  });
  Preloader preloader(display);
  preloader.addEventListener(Event::COMPLETE, [&](Event&) { log.push_back("start"); });
  EXPECT_EQ(display->get_parent(), scene::Lib::get_current().get());
  preloader.update(500, 1000);
  preloader.start();
  EXPECT_FALSE(preloader.isComplete());
  // The display's own UNLOAD ends the hold: the preloader removes the display and sends its own
  // COMPLETE.
  Event unload(Event::UNLOAD);
  display->dispatchEvent(unload);
  EXPECT_TRUE(preloader.isComplete());
  EXPECT_EQ(display->get_parent(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"progress 500", "display complete", "start"}));

  // Without a hold the display unloads at once.
  auto quick = std::make_shared<Sprite>();
  Preloader p2(quick);
  int started = 0;
  p2.addEventListener(Event::COMPLETE, [&](Event&) { ++started; });
  p2.start();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(quick->get_parent(), nullptr);
  // The attached stage lives outside this test, so it is detached to keep it from reaching later
  // ones.
  scene::Lib::detach();
}

TEST(DisplayEvents, TranslatedPlatformEventsReachTheStage) {
  auto stage = std::make_shared<Stage>(100, 100);
  std::vector<std::string> log;
  for (const char* type :
       {KeyboardEvent::KEY_UP, MouseEvent::RIGHT_MOUSE_DOWN, MouseEvent::MOUSE_WHEEL, Event::DEACTIVATE})
    stage->addEventListener(type, [&log](Event& e) {
      std::string extra;
      // One listener serves several event classes, so the casts are checked at run time.
      // DEACTIVATE matches neither and is logged without extra data.
      if (auto* k = dynamic_cast<KeyboardEvent*>(&e))
        extra = " " + std::to_string(k->keyCode) + (k->shiftKey ? " shift" : "");
      if (auto* m = dynamic_cast<MouseEvent*>(&e))
        extra = " " + std::to_string(int(m->stageX)) + " " + std::to_string(m->delta);
      log.push_back(e.get_type() + extra);
    });
  scene::ui::InputEvent key;
  key.kind = scene::ui::InputEventKind::KeyUp;
  key.key.keyCode = 38;
  key.key.shiftKey = true;
  stage->dispatchInput(key);
  scene::ui::InputEvent right;
  // The kind says just down; the button field turns it into rightMouseDown, a type of its own.
  right.kind = scene::ui::InputEventKind::MouseDown;
  right.button = scene::ui::MouseButton::Right;
  right.x = 7;
  stage->dispatchInput(right);
  scene::ui::InputEvent wheel;
  wheel.kind = scene::ui::InputEventKind::MouseWheel;
  wheel.x = 3;
  wheel.delta = -2;
  stage->dispatchInput(wheel);
  scene::ui::InputEvent blur;
  blur.kind = scene::ui::InputEventKind::Deactivate;
  stage->dispatchInput(blur);
  EXPECT_EQ(log, (std::vector<std::string>{"keyUp 38 shift", "rightMouseDown 7 0", "mouseWheel 3 -2", "deactivate"}));
}

TEST(DisplayEvents, ObjectsHeldByValueStillDispatch) {
  // A stage and a child that no shared_ptr owns: events still travel, nothing is kept alive.
  Stage stage(50, 50);
  auto child = std::make_shared<Sprite>();
  stage.addChild(child);
  int seen = 0;
  stage.addEventListener("x", [&](Event&) { ++seen; });
  Event e("x", true);
  child->dispatchEvent(e);
  // No listener is set for these; they merely have to complete on a stage that has no shared
  // owner. The counter stays at 1 from the bubbling event above.
  stage.dispatchKey(true, {.charCode = 13, .keyCode = 13});
  stage.mouseButton(1, 1, 0, true);
  EXPECT_EQ(seen, 1);
  stage.removeChild(child);
}
