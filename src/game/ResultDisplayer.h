#pragma once
// The results of a cleared stage or an ended endless run, shown line by line
// over the running play field: the heading, kills, deaths (not in endless
// mode) and time, then the stored best record in the same form, and last the
// question whether this run's record overwrites the best one. When there was
// no best record, this run's was stored as one: a line says so when that
// failed, once the write has ended.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxBasic.h"
#include "gx/GxSubState.h"

namespace game {

class GameRecord;
class GameRecordWrapper;
class PlayState;
class SavingSign;
class TextSprite;
struct Stage;

class ResultDisplayer : public gx::GxBasic {
 public:
  static constexpr int FIRST_DELAY = 180;
  static constexpr int LINE_DELAY = 20;

  ResultDisplayer(PlayState* state, GameRecordWrapper* gameRecordWrapper, std::shared_ptr<const Stage> stage);

  PlayState* state;
  double positionX = -190;
  double positionY = -380;
  double valuePositionX = 170;
  GameRecordWrapper* gameRecordWrapper;
  std::shared_ptr<const Stage> stage;
  // The display steps still to run, front first.
  std::vector<std::function<void()>> callbackArray;
  int remainingFrameCount = FIRST_DELAY;

  // Throws "[Error] ResultDisplayer: null callback" when no step is left.
  void update(double elapsed) override;
  void draw() override {}

 private:
  void addLabel(const std::string& name);
  void addNumber(long long value, int minDigits);
  void addTime(int32_t frameCount);
  void moveDown(double dy) { positionY += dy; }
  void lineSound();
  // The kills, deaths (not in endless mode) and time lines of the current
  // or the best record.
  void pushRecordLines(bool best);
  // Throws "Error: bestGameRecord is null." for a missing best record.
  GameRecord& recordOf(bool best) const;
  // A line of a label and a count, dy below the previous one.
  void countLine(double dy, const char* label, long long value);
  std::string _timeLabel;
  size_t _next = 0;
  // The step that says whether this run's record was stored.
  size_t _storedStep = 0;
};

// The question "overwrite" with the answers yes and no; whatever closes it
// leads on to the next screen. A yes plays the decision sound as it is chosen;
// the question then stays, its answers taking no input, until the record's
// write has ended, however long the disk or another copy of the game saving
// the same file takes: the game goes on meanwhile, and once the write has
// waited a quarter of a second for the other copy, "saving" shows beside the
// yes. Written, the question closes in the frame the outcome comes, without a
// second decision sound; a record that cannot be written shows
// "could_not_save" and asks again.
class ResultSaveSubState : public gx::GxSubState {
 public:
  explicit ResultSaveSubState(uint32_t bgColor = 0) : gx::GxSubState(bgColor) {}

  PlayState* state = nullptr;
  double positionY = 0;
  // "could_not_save", under the answers; shown after a yes that failed.
  TextSprite* saveFailedLine = nullptr;
  // Beside "yes" while the record's write waits for another copy of the game.
  SavingSign* savingSign = nullptr;

  ResultSaveSubState* setParentState(PlayState* parent);
  ResultSaveSubState* setPositionY(double y);
  void create() override;
  void destroy() override;

 private:
  // A yes was chosen and its write has not failed: its decision sound was heard.
  bool _yesChosen = false;
  // Held until the question is destroyed: the outcome of a write that ends
  // after that finds nothing to show.
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace game
