#pragma once
// The end credits, shown after the final stage over the title's live
// demonstration (its pattern changes every 480 frames): three credits one after
// another, each a heading above a content picture that rise while fading in,
// stay ten seconds and rise further while fading out; then a thank-you message.
// Holding the decision input skips the waits. Once the message has fully
// appeared, a fresh decision press plays the decision sound and returns to the
// title through a 2 s fade out and a 1 s wait. The music is "end_credits_bgm".

#include <memory>
#include <string>
#include <vector>

#include "game/BulletHellDemonstrationState.h"

namespace gx::tweens {
class GxTween;
}

namespace game {

class EndCreditsState : public BulletHellDemonstrationState {
 public:
  static inline const std::string MUSIC = "end_credits_bgm";
  // The demonstration pattern changes after this many frames.
  static constexpr int ROTATION_FRAME_COUNT = 480;

  explicit EndCreditsState(int maxSize = 0);

  // The content picture of a credit.
  static std::string contentPath(const std::string& creditName);

  void create() override;
  void onLoadedBloc() override { startIndicator = true; }
  void update(double elapsed) override;

  // Shows credit `index` of creditNameList after `startDelay` seconds; its
  // end shows the next credit, after the last the thank-you message.
  void showCredit(int index, double startDelay = 0);
  void showThanksMessage();

  bool startIndicator = false;
  bool started = false;
  std::vector<std::string> blocNameList = {"title_play", "title_stage_1", "title_stage_2", "title_stage_3",
                                           "title_stage_4"};
  int blocIndex = 0;
  std::shared_ptr<gx::tweens::GxTween> currentHeadingTween;
  std::shared_ptr<gx::tweens::GxTween> currentContentTween;
  bool fastForwardEnabled = false;
  std::vector<std::string> creditNameList = {"music", "sounds", "game_design"};
  bool completed = false;

 private:
  bool decisionHeld() const;
  bool decisionJustPressed() const;
};

}  // namespace game
