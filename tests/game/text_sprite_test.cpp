// Texts and numbers drawn from the text pictures: language fallback, the two
// looks, centring through a reload, fades and slides, and the digit layout.

#include "game/TextSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/NumberSprite.h"
#include "game/Settings.h"
#include "game/game_test_support.h"

using game::NumberSprite;
using game::Settings;
using game::TextSprite;

namespace {

// Time passes only through step(), which advances the tweens by hand, so a test can stop in the
// middle of a fade or slide. frame() tells the two looks apart: 0 is normal, 1 is highlighted.
class TextSpriteTest : public game_test::GameTest {
 protected:
  void step(double seconds) { tweens->update(seconds); }
  static int frame(const gx::GxSprite& sprite) { return sprite.animation->get_frameIndex(); }
};

TEST_F(TextSpriteTest, PicksTheLanguagePictureOrTheDefaultOne) {
  struct Case {
    std::string language, name, path;
  };
  // The fallback is decided for each picture and language together: "start" has a German picture
  // while "kills" has only a Japanese one beside the default.
  const std::vector<Case> cases = {
      {"de", "start", "assets/images/texts/start_de.png"},
      {"de", "kills", "assets/images/texts/kills.png"},  // no German picture
      {"ja", "kills", "assets/images/texts/kills_ja.png"},
      {"ru", "percent", "assets/images/texts/percent.png"},
      {"en", "start", "assets/images/texts/start.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextSprite::imagePath(c.name, c.language), c.path) << c.language << " " << c.name;
  }
}

TEST_F(TextSpriteTest, CutsThePictureIntoANormalAndAHighlightedFrame) {
  Settings::languageCode = "ja";
  TextSprite text("start");
  EXPECT_EQ(text.get_width(), 156);
  EXPECT_EQ(text.get_height(), 48);
  EXPECT_EQ(text.numFrames, 2);
  EXPECT_EQ(frame(text), 0);
  EXPECT_EQ(frame(*text.activate()), 1);
  EXPECT_EQ(frame(*text.deactivate()), 0);
  EXPECT_TRUE(text.get_visible());

  TextSprite hidden("start", true);
  EXPECT_FALSE(hidden.get_visible());
  EXPECT_EQ(hidden.get_alpha(), 0);
}

// The placeholder has two frames as well, so switching the look works the same without a picture.
TEST_F(TextSpriteTest, AMissingPictureShowsAnEmptyPlaceholder) {
  TextSprite text("no_such_text");
  EXPECT_EQ(text.numFrames, 2);
  EXPECT_EQ(frame(*text.activate()), 1);
  text.draw();  // draws nothing visible and does not stop the program
}

TEST_F(TextSpriteTest, ResetGraphicKeepsTheCentreOfACentredTextAndItsFrame) {
  Settings::languageCode = "ja";
  TextSprite text("start");  // 156 wide in Japanese, 116 by default
  text.centered()->activate();
  text.setPosition(320, 40);
  // The x given to a centred text is its middle: 320 - 156 / 2 = 242. After the reload the picture
  // is 116 wide, so the left edge must move to 320 - 58 = 262 to keep that middle.
  EXPECT_EQ(text.get_x(), 320 - 78);
  Settings::languageCode = "en";
  text.resetGraphic();
  EXPECT_EQ(text.get_x(), 320 - 58);
  EXPECT_EQ(text.get_y(), 40);
  EXPECT_EQ(frame(text), 1);

  // Without centered() the left edge is what stays, though the picture grows from 116 to 156.
  TextSprite left("start");
  left.setPosition(100, 0);
  Settings::languageCode = "ja";
  left.resetGraphic();
  EXPECT_EQ(left.get_x(), 100);
}

TEST_F(TextSpriteTest, ALoadedNameIsForgottenByTheNextReset) {
  TextSprite text("no");
  // Swaps the picture but not the name, and resetGraphic() loads by name, so the width returns
  // from 76 to 71.
  text.loadTextGraphic("yes");
  EXPECT_EQ(text.get_width(), 76);
  EXPECT_EQ(text.name, "no");
  text.resetGraphic();
  EXPECT_EQ(text.get_width(), 71);
}

// centered() changes only how later positions are read, so it has to come before setPosition():
// the second call puts the left edge at 200 - 116 / 2 = 142.
TEST_F(TextSpriteTest, CenteredMovesNothingUntilTheNextPlacement) {
  TextSprite text("start");
  text.setPosition(200, 10);
  text.centered();
  EXPECT_EQ(text.get_x(), 200);
  text.setPosition(200, 10);
  EXPECT_EQ(text.get_x(), 142);
}

TEST_F(TextSpriteTest, HideModeShowsAndHidesTheHighlightedLook) {
  TextSprite text("start");
  // In this mode a text shown is a highlighted text, so the call itself switches to frame 1
  // although activate() was never called.
  text.hideIfInactive();
  EXPECT_TRUE(text.get_visible());
  EXPECT_EQ(frame(text), 1);
  text.deactivate();
  EXPECT_FALSE(text.get_visible());
  text.activate();
  EXPECT_TRUE(text.get_visible());
  EXPECT_EQ(frame(text), 1);
}

TEST_F(TextSpriteTest, AFadeInDuringAFadeOutKeepsTheTextVisible) {
  TextSprite text("start");
  text.fadeOut();
  step(0.125);
  const double halfway = text.get_alpha();
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 1);
  // The new fade has to replace the running one. If the old fade-out went on, its end would hide
  // the text again.
  text.fadeIn();
  step(0.01);
  // A fade-in that started again from 0 would drop below the halfway alpha here and show as a
  // flicker.
  EXPECT_GE(text.get_alpha(), halfway);
  step(0.25);
  EXPECT_TRUE(text.get_visible());
  EXPECT_NEAR(text.get_alpha(), 1, 1e-9);

  text.fadeOut();
  step(0.3);
  EXPECT_FALSE(text.get_visible());
  EXPECT_NEAR(text.get_alpha(), 0, 1e-9);
}

// The fade starts from the alpha the text has: at 1 nothing visible changes.
TEST_F(TextSpriteTest, AFadeInOfAShownTextChangesNothing) {
  TextSprite text("start");
  ASSERT_TRUE(text.get_visible());
  ASSERT_EQ(text.get_alpha(), 1);
  text.fadeIn();
  // Twenty steps make a third of a second, longer than the 0.26 seconds in which the fade-in above
  // is complete, so the end of the fade is covered too.
  for (int i = 0; i < 20; ++i) {
    step(1.0 / 60);
    EXPECT_EQ(text.get_alpha(), 1) << "step " << i;
    EXPECT_TRUE(text.get_visible());
  }
}

TEST_F(TextSpriteTest, ASlideStartedDuringASlideEndsAtTheNewPlace) {
  TextSprite text("start");
  text.move(100);
  step(0.1);
  const double midway = text.get_x();
  EXPECT_GT(midway, 0);
  // The second slide starts from where the first has brought the text. After 0.2 seconds it is
  // still under way, and at 0.25 it has arrived; a first slide still running would pull towards
  // 100.
  text.move(-50);
  step(0.2);
  EXPECT_LT(text.get_x(), midway);
  EXPECT_NE(text.get_x(), -50);
  step(0.05);
  EXPECT_NEAR(text.get_x(), -50, 1e-9);
}

TEST_F(TextSpriteTest, ATextGoneBeforeItsFadeEndsIsLeftAlone) {
  {
    TextSprite text("start");
    text.fadeOut();
    text.move(30);
  }
  // Goes past the end of both the fade and the slide, when a tween still holding the destroyed
  // text would write to it.
  step(0.3);  // the cancelled tweens touch nothing
}

TEST_F(TextSpriteTest, NumberLayout) {
  struct Case {
    int minDigits;
    long long value;
    bool rightAligned, withPercent;
    double anchor;
    std::vector<double> lefts;  // the percent sign last when shown
  };
  // Digits stand 20 apart and the percent sign 40 after the last digit. Left-aligned, the anchor
  // is the left of the first digit; right-aligned, the digits end at it, so 42 at 500 gives 460
  // and 480. The percent sign is not counted in that: 5 at 500 stands at 480 with its sign at 520.
  // The minimum pads 7 to three places but does not cut 1234.
  const std::vector<Case> cases = {
      {3, 7, false, false, 100, {100, 120, 140}}, {3, 1234, false, false, 0, {0, 20, 40, 60}},
      {1, 42, true, false, 500, {460, 480}},      {1, 80, false, true, 100, {100, 120, 160}},
      {1, 5, true, true, 500, {480, 520}},        {1, 0, false, false, 10, {10}},
  };
  for (const Case& c : cases) {
    NumberSprite number(c.minDigits);
    number.setPosition(c.anchor, 30);
    number.setValue(c.value, c.rightAligned, c.withPercent);
    std::vector<double> lefts;
    for (gx::GxSprite* sprite : number.visibleDigitSpriteArray) {
      lefts.push_back(sprite->get_x());
      EXPECT_EQ(sprite->get_y(), 30);
    }
    EXPECT_EQ(lefts, c.lefts) << c.value;
    if (c.withPercent) {
      EXPECT_EQ(number.visibleDigitSpriteArray.back(), number.percentSprite.get());
    }
  }
}

TEST_F(TextSpriteTest, NumberShowsItsDigitsHighlightedWhileActive) {
  NumberSprite number(3);
  number.setValue(7);
  ASSERT_EQ(number.visibleDigitSpriteArray.size(), 3u);
  // The pictures are wider than the 20 between digits, so neighbours overlap; the layout cannot be
  // worked out from the sprite width.
  EXPECT_EQ(number.visibleDigitSpriteArray[2]->get_width(), 56);
  for (gx::GxSprite* sprite : number.visibleDigitSpriteArray) EXPECT_EQ(frame(*sprite), 1);
  number.deactivate();
  for (gx::GxSprite* sprite : number.visibleDigitSpriteArray) EXPECT_EQ(frame(*sprite), 0);
  // The look belongs to the number, not to its digits: a new value, here with the percent sign
  // too, keeps the inactive look.
  number.setValue(12, false, true);
  for (gx::GxSprite* sprite : number.visibleDigitSpriteArray) EXPECT_EQ(frame(*sprite), 0);

  NumberSprite later;
  // A number starts active, so without this call the last check would hold even if activate() were
  // ignored.
  later.deactivate();
  later.activate();  // before any value: only remembered
  later.setValue(9);
  EXPECT_EQ(frame(*later.visibleDigitSpriteArray[0]), 1);
}

}  // namespace
