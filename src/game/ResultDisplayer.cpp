#include "game/ResultDisplayer.h"

#include <stdexcept>

#include "game/GameRecord.h"
#include "game/Menu.h"
#include "game/NumberSprite.h"
#include "game/PlayState.h"
#include "game/SavingSign.h"
#include "game/SoundOrganizer.h"
#include "game/Stages.h"
#include "game/TextSprite.h"

namespace game {

ResultDisplayer::ResultDisplayer(PlayState* state, GameRecordWrapper* gameRecordWrapper,
                                 std::shared_ptr<const Stage> stage)
    : state(state), gameRecordWrapper(gameRecordWrapper), stage(std::move(stage)) {
  const bool endless = this->stage->endless;
  _timeLabel = endless ? "time" : "boss_time";
  callbackArray.push_back([this, endless] {
    TextSprite* heading = nullptr;
    auto label = std::make_unique<TextSprite>(endless ? "endless_left" : "level_left");
    label->activate();
    label->setPosition(positionX, positionY);
    heading = this->state->add(std::move(label));
    if (this->stage->nameTextFile) {
      auto name = std::make_unique<TextSprite>(*this->stage->nameTextFile);
      name->activate();
      name->setPosition(positionX + heading->get_width() - 25, positionY);
      this->state->add(std::move(name));
    }
    lineSound();
  });
  callbackArray.push_back([this] {
    moveDown(90);
    addLabel("result");
    lineSound();
  });
  pushRecordLines(false);
  _storedStep = callbackArray.size();
  callbackArray.push_back([this] {
    if (this->gameRecordWrapper->bestGameRecord == nullptr) {
      // This run's record was to be stored as the first best one.
      if (this->gameRecordWrapper->saveFailed) {
        moveDown(90);
        addLabel("could_not_save");
        lineSound();
      }
      this->state->setReadyToEnd();
      kill();
      return;
    }
    moveDown(90);
    addLabel("best_record");
    lineSound();
  });
  pushRecordLines(true);
  callbackArray.push_back([this] {
    auto question = std::make_unique<ResultSaveSubState>();
    question->setParentState(this->state)->setPositionY(positionY + 90);
    this->state->openSubState(std::move(question));
    kill();
  });
}

void ResultDisplayer::pushRecordLines(bool best) {
  callbackArray.push_back([this, best] { countLine(60, "kills", recordOf(best).killDeath().kills); });
  if (!stage->endless)
    callbackArray.push_back([this, best] { countLine(40, "deaths", recordOf(best).killDeath().deaths); });
  callbackArray.push_back([this, best] {
    moveDown(40);
    addTime(recordOf(best).bossTimeRecordFrameCount);
    lineSound();
  });
}

GameRecord& ResultDisplayer::recordOf(bool best) const {
  if (!best) return *gameRecordWrapper->gameRecord;
  if (gameRecordWrapper->bestGameRecord == nullptr) throw std::runtime_error("Error: bestGameRecord is null.");
  return *gameRecordWrapper->bestGameRecord;
}

void ResultDisplayer::countLine(double dy, const char* label, long long value) {
  moveDown(dy);
  addLabel(label);
  addNumber(value, 1);
  lineSound();
}

void ResultDisplayer::update(double) {
  if (--remainingFrameCount > 0) return;
  // The line that tells whether this run's record was stored waits for the
  // outcome of its write, however long the disk takes.
  if (_next == _storedStep && gameRecordWrapper->savePending()) {
    remainingFrameCount = 1;
    return;
  }
  if (_next >= callbackArray.size() || !callbackArray[_next])
    throw std::runtime_error("[Error] ResultDisplayer: null callback");
  // Steps stay in the list while they run: a step may kill the displayer.
  std::function<void()>& step = callbackArray[_next++];
  step();
  remainingFrameCount = LINE_DELAY;
}

void ResultDisplayer::addLabel(const std::string& name) {
  auto label = std::make_unique<TextSprite>(name);
  label->activate();
  label->setPosition(positionX, positionY);
  state->add(std::move(label));
}

void ResultDisplayer::addNumber(long long value, int minDigits) {
  auto number = std::make_unique<NumberSprite>(minDigits);
  number->activate();
  number->setPosition(valuePositionX, positionY);
  number->setValue(value, true);
  state->add(std::move(number));
}

void ResultDisplayer::addTime(int32_t frameCount) {
  TimeRecord time(frameCount);
  addLabel(_timeLabel);
  auto seconds = std::make_unique<NumberSprite>(2);
  seconds->activate();
  seconds->setPosition(valuePositionX, positionY);
  seconds->setValue(time.seconds, true);
  const double colonX = valuePositionX - 3 * seconds->digitWidth;
  state->add(std::move(seconds));
  auto colon = std::make_unique<TextSprite>("colon");
  colon->activate();
  colon->setPosition(colonX, positionY);
  state->add(std::move(colon));
  auto minutes = std::make_unique<NumberSprite>(1);
  minutes->activate();
  minutes->setPosition(colonX, positionY);
  minutes->setValue(time.minutes, true);
  state->add(std::move(minutes));
}

void ResultDisplayer::lineSound() {
  if (state->soundOrganizer != nullptr) state->soundOrganizer->playSound("cursor_move_sound");
}

ResultSaveSubState* ResultSaveSubState::setParentState(PlayState* parent) {
  state = parent;
  return this;
}

ResultSaveSubState* ResultSaveSubState::setPositionY(double y) {
  positionY = y;
  return this;
}

void ResultSaveSubState::create() {
  gx::GxSubState::create();
  PlayState* parent = state;
  auto sound = [parent](const char* id) {
    if (parent->soundOrganizer != nullptr) parent->soundOrganizer->playSound(id);
  };
  sound("decision_sound");
  // After a yes its decision sound was heard as it was chosen.
  closeCallback = [this, parent] { parent->gotoNextState(!_yesChosen); };
  auto label = std::make_unique<TextSprite>("overwrite");
  label->activate();
  label->setPosition(-190, positionY);
  add(std::move(label));
  auto failed = std::make_unique<TextSprite>("could_not_save");
  failed->setPosition(-190, positionY + 120);
  failed->set_visible(false);
  saveFailedLine = add(std::move(failed));
  // Beside "yes", the widest of whose pictures ends 41 pixels right of its centre.
  auto sign = std::make_unique<SavingSign>();
  sign->setPosition(-90, positionY + 40);
  savingSign = add(std::move(sign));
  auto menu = std::make_unique<Menu>(
      parent->userInput, -135, positionY + 40, [sound] { sound("cursor_move_sound"); }, true);
  Menu* answers = menu.get();
  // The answers take no input from a decision on until they are activated again.
  menu->addOption("yes", 0, [this, parent, sound, answers] {
    // Heard as the player decides, however long the save then takes.
    sound("decision_sound");
    _yesChosen = true;
    // A failure told before is of the try before.
    saveFailedLine->set_visible(false);
    savingSign->begin();
    parent->saveBestRecord([this, alive = std::weak_ptr<int>(_alive), sound, answers](bool written) {
      if (alive.expired()) return;
      savingSign->end();
      if (written) {
        close();
        return;
      }
      // Not stored (the reason is on the standard error): the player is told
      // and may try again, or answer no and keep the stored record.
      saveFailedLine->set_visible(true);
      sound("cursor_move_sound");
      _yesChosen = false;
      answers->activate();
    });
  });
  menu->addResumeAction([this] { close(); });
  menu->addOption("no", 40, [this] { close(); });
  add(std::move(menu));
}

void ResultSaveSubState::destroy() {
  _alive.reset();
  gx::GxSubState::destroy();
}

}  // namespace game
