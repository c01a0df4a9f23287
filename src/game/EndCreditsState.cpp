/*
 * Plays the credits as a chain of tweens in which each completion callback starts the following
 * step, so update() never advances them itself. It starts the first credit once patterns and music
 * are ready, changes the background pattern by frame count, and turns the decision input into
 * skips or the return to the title. showCredit() runs a heading chain and a content chain side by
 * side; the end of the content chain calls showCredit() for the next index or showThanksMessage().
 * The two current tween members point at the tweens whose waits a skip shortens, and
 * fastForwardEnabled says whether a skip is accepted now.
 */
#include "game/EndCreditsState.h"

#include "actor/ActorSprite.h"
#include "game/Settings.h"
#include "game/SoundOrganizer.h"
#include "game/TextSprite.h"
#include "game/TitleState.h"
#include "game/UserInput.h"
#include "game/Utility.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxSprite.h"
#include "gx/tweens/GxEase.h"
#include "gx/tweens/GxTween.h"
#include "gx/tweens/misc/VarTween.h"

namespace game {

namespace {

using gx::GxG;
using gx::tweens::GxEase;
using gx::tweens::GxTween;

// Every element rises 100 pixels while fading in and 100 more while fading out.
constexpr double HEADING_X = -280, HEADING_Y = 200;
constexpr double CONTENT_X = -270, CONTENT_Y = 250;
constexpr double THANKS_Y = 320;
// Targets are the start minus multiples of this, as y grows downwards: a heading goes 200, 100, 0
// and a content picture 250, 150, 50, while the thank-you message goes from 320 to 220 and stays
// there.
constexpr double RISE = 100;
constexpr double STAY = 10;

}  // namespace

EndCreditsState::EndCreditsState(int maxSize) : BulletHellDemonstrationState(maxSize) {}

std::string EndCreditsState::contentPath(const std::string& creditName) {
  return "assets/images/end_credits_" + creditName + "_content.png";
}

// The two members are assigned after the base create(), so nothing it sets there can replace them.
void EndCreditsState::create() {
  BulletHellDemonstrationState::create();
  musicName = MUSIC;
  agentPositionY = -180;
}

// Tests the held state, so a key kept down skips a wait as soon as skipping is enabled; leaving
// for the title uses the fresh press instead, so a key held through the credits does not end the
// screen at once.
bool EndCreditsState::decisionHeld() const {
  return UserInput::is(userInput, UserInput::Action::Decide, gx::input::GxInputStatus::PRESSED);
}

bool EndCreditsState::decisionJustPressed() const {
  return UserInput::is(userInput, UserInput::Action::Decide, gx::input::GxInputStatus::JUST_PRESSED);
}

void EndCreditsState::update(double elapsed) {
  if (waiting) return;
  // Both conditions are needed because onLoadedBloc() may come before the music has loaded.
  // Clearing startIndicator makes the block run once.
  if (startIndicator && !Utility::loadingMusic) {
    startPattern(blocNameList[0]);
    showCredit(0, 3.5);
    startIndicator = false;
    started = true;
    fastForwardEnabled = true;
  }
  // Delays of 0 and 1 keep the one-second lead that showCredit() gives the heading over the
  // content. Clearing the flag allows one skip per wait; the content's fade-in enables the next.
  if (fastForwardEnabled && decisionHeld()) {
    if (currentHeadingTween != nullptr) currentHeadingTween->set_startDelay(0);
    if (currentContentTween != nullptr) currentContentTween->set_startDelay(1);
    fastForwardEnabled = false;
  }
  ++Utility::frameCount;
  // The count is the shared one, not one from the start of the credits, so the first change comes
  // at the next multiple of 480: a start at count 100 changes after 380 frames. The index then
  // wraps from 4 to 0.
  if (started && Utility::frameCount % ROTATION_FRAME_COUNT == 0) {
    blocIndex = (blocIndex + 1) % static_cast<int>(blocNameList.size());
    startPattern(blocNameList[static_cast<std::size_t>(blocIndex)]);
  }
  if (completed && !isFadingOut && decisionJustPressed()) {
    if (soundOrganizer != nullptr) soundOrganizer->playSound("decision_sound");
    fadeOutDuration = 2;
    transitionWaitDuration = 1;
    if (GxG::game != nullptr) GxG::game->switchTo(std::make_unique<TitleState>());
  }
  BulletHellDemonstrationState::update(elapsed);
}

// The index is not checked and must lie within creditNameList. Without a skip and with delay 0,
// the heading fades in during second 0 to 1 and out during 11 to 12, the content one second later,
// so the next credit starts at second 13.
void EndCreditsState::showCredit(int index, double startDelay) {
  const std::string& name = creditNameList[static_cast<std::size_t>(index)];

  auto headingText = std::make_unique<TextSprite>("end_credits_" + name);
  headingText->activate();
  headingText->set_alpha(0);
  headingText->setPosition(HEADING_X, HEADING_Y);
  TextSprite* heading = add(std::move(headingText));

  auto contentPicture = std::make_unique<gx::GxSprite>(0, 0);
  contentPicture->loadGraphic(contentPath(name));
  contentPicture->set_alpha(0);
  contentPicture->setPosition(CONTENT_X, CONTENT_Y);
  if (Settings::antialiasing) contentPicture->set_antialiasing(true);
  gx::GxSprite* content = add(std::move(contentPicture));

  // The fade-out replaces the finished fade-in in currentHeadingTween, so that a skip acts on the
  // stay. Its onStart ends skipping, since from then on the content's delay must no longer change.
  currentHeadingTween = GxTween::tween(heading, {{"y", HEADING_Y - RISE}, {"alpha", 1}}, 1,
                                       {.type = GxTween::ONE_SHOT,
                                        .ease = GxEase::cubeOut,
                                        .onComplete =
                                            [this, heading](GxTween*) {
                                              currentHeadingTween = GxTween::tween(
                                                  heading, {{"y", HEADING_Y - 2 * RISE}, {"alpha", 0}}, 1,
                                                  {.type = GxTween::ONE_SHOT,
                                                   .ease = GxEase::cubeIn,
                                                   .onStart = [this](GxTween*) { fastForwardEnabled = false; },
                                                   .onComplete = [heading](GxTween*) { heading->destroy(); },
                                                   .startDelay = STAY});
                                            },
                                        .startDelay = startDelay});

  currentContentTween = GxTween::tween(content, {{"y", CONTENT_Y - RISE}, {"alpha", 1}}, 1,
                                       {.type = GxTween::ONE_SHOT,
                                        .ease = GxEase::cubeOut,
                                        .onComplete =
                                            [this, content, index](GxTween*) {
                                              currentContentTween = GxTween::tween(
                                                  content, {{"y", CONTENT_Y - 2 * RISE}, {"alpha", 0}}, 1,
                                                  {.type = GxTween::ONE_SHOT,
                                                   .ease = GxEase::cubeIn,
                                                   .onComplete =
                                                       [this, content, index](GxTween*) {
                                                         content->destroy();
                                                         // With three credits, index 2 is the last and leads
                                                         // to the message.
                                                         if (index >= static_cast<int>(creditNameList.size()) - 1) {
                                                           showThanksMessage();
                                                         } else {
                                                           showCredit(index + 1);
                                                         }
                                                       },
                                                   .startDelay = STAY});
                                              // Enabled only here, when both members hold fade-out
                                              // tweens; earlier, a skip would find the content
                                              // still fading in.
                                              fastForwardEnabled = true;
                                            },
                                        .startDelay = startDelay + 1});
}

// Skipping is already off when this runs, so a held key cannot shorten the delay. completed is set
// 3 seconds later, after 1 s of delay and 2 s of fade, and only then does a press lead to the
// title.
void EndCreditsState::showThanksMessage() {
  auto message = std::make_unique<TextSprite>("thank_you");
  message->centered();
  message->activate();
  message->set_alpha(0);
  message->setPosition(0, THANKS_Y);
  TextSprite* thanks = add(std::move(message));
  currentHeadingTween = GxTween::tween(thanks, {{"y", THANKS_Y - RISE}, {"alpha", 1}}, 2,
                                       {.type = GxTween::ONE_SHOT,
                                        .ease = GxEase::cubeOut,
                                        .onComplete = [this](GxTween*) { completed = true; },
                                        .startDelay = 1});
}

}  // namespace game
