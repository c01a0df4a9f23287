#pragma once
// The records of a stage run: kills and deaths, and the boss time in frames
// (in endless mode the length of the whole run). A play keeps the current
// run's record and the best record stored for its stage in the save slot
// "record", whose one field recordMap maps stage names to records.
//
// The stored best record is a copy of the run's record as it stood when it
// was saved. A slot entry of the wrong shape (recordMap not a map, an entry
// that is not a record, a record without its kill and death counts, counts
// that are not integers) reads as no record.

#include <cstdint>
#include <string>

#include "gx/GxBasic.h"
#include "value/Value.h"

namespace gx::util {
class GxSave;
}

namespace game {

class KillDeathRecord : public value::HostObject {
 public:
  int32_t kills = 0;
  int32_t deaths = 0;
  // A field was read from a value that is not an integer.
  bool malformed = false;

  std::string_view className() const override { return "KillDeathRecord"; }
  value::Value getProperty(std::string_view name) override;
  bool setProperty(std::string_view name, const value::Value& v) override;
  std::vector<std::string> fieldNames() const override;
};

class GameRecord : public value::HostObject {
 public:
  GameRecord();

  // Always a KillDeathRecord once the record is well formed.
  value::Value killDeathRecord;
  int32_t bossTimeRecordFrameCount = 0;
  bool malformed = false;

  KillDeathRecord& killDeath() const { return static_cast<KillDeathRecord&>(killDeathRecord.asHost()); }
  // Holds a KillDeathRecord and only integer counts.
  bool isWellFormed() const;
  // A record of its own with the same counts.
  value::Ref<GameRecord> copy() const;

  std::string_view className() const override { return "GameRecord"; }
  value::Value getProperty(std::string_view name) override;
  bool setProperty(std::string_view name, const value::Value& v) override;
  std::vector<std::string> fieldNames() const override;

  // Registers both record classes under their bare names and lets the
  // "record" slot hold them.
  static void registerClasses();
};

// Minutes and seconds of a frame count at 60 frames a second, 59:59 at most.
struct TimeRecord {
  explicit TimeRecord(int32_t frameCount);
  int32_t minutes;
  int32_t seconds;
};

// The current run's record and the stage's stored best; counts the boss time
// while recording, once per update.
class GameRecordWrapper : public gx::GxBasic {
 public:
  // The slot's name (tests point it elsewhere).
  static inline std::string SAVE_NAME = "record";

  GameRecordWrapper();

  value::Ref<GameRecord> gameRecord;
  bool isRecordingBossTime = false;
  // Read once by setStage; null when the stage has none.
  value::Ref<GameRecord> bestGameRecord;
  std::string stageName = "dummy";

  GameRecordWrapper* setStage(const std::string& name);
  // Stores a copy of the current record as the stage's best, keeping the
  // other stages' entries. Nothing is written when the slot cannot be bound.
  void saveBestRecord();
  // saveBestRecord when no best record was stored at setStage.
  void saveBestRecordIfAbsent();
  void update(double elapsed) override;
  void draw() override {}

  // The stage's well-formed record in a bound slot's data, or null.
  static value::Ref<GameRecord> loadBestRecord(const value::Value& data, const std::string& stageName);
};

}  // namespace game
