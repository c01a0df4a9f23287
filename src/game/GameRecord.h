#pragma once
// The records of a stage run: kills and deaths, and the boss time in frames
// (in endless mode the length of the whole run). A play keeps the current
// run's record and the best record stored for its stage in the save slot
// "record", whose one field recordMap maps stage names to records.
//
// The stored best record is a copy of the run's record as it stood when it
// was saved. A slot entry of the wrong shape (recordMap not a map, an entry
// that is not a record, a record without its kill and death record or a
// count, counts that are not integers) reads as no record, and is written
// back as it was read: never as a record of zeros that was not played.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxBasic.h"
#include "value/Objects.h"
#include "value/PropertyTable.h"
#include "value/Value.h"

namespace gx::util {
class GxSave;
}

namespace game {

// What both records share. A record the game makes holds its counts. One the
// slot reader makes (through the registered class) starts without fields and
// keeps each field as it was read; when one is missing or of the wrong kind
// the record is not well formed, and it answers for its fields with what was
// read, so that it writes back unchanged.
template <class Self>
class StoredRecord : public value::HostObject {
 public:
  // A record as the slot reader makes it: no fields yet.
  static value::Value readable() {
    auto record = value::make<Self>();
    record->_read = value::Value::object();
    return value::Value::host(record);
  }
  // Made by the game, or read with every field present and of its kind.
  bool isWellFormed() const {
    if (_read.isNull()) return true;
    const auto* self = static_cast<const Self*>(this);
    for (const std::string& name : Self::table().storedFields()) {
      const value::Value* v = _read.asObject().find(name);
      if (v == nullptr || !self->fieldWellFormed(name, *v)) return false;
    }
    return true;
  }

  value::Value getProperty(std::string_view name) override {
    if (!isWellFormed()) return _read.asObject().get(name);
    return Self::table().get(static_cast<Self&>(*this), name);
  }
  bool setProperty(std::string_view name, const value::Value& v) override {
    if (!Self::table().set(static_cast<Self&>(*this), name, v)) return false;
    if (!_read.isNull()) _read.asObject().set(name, v);
    return true;
  }
  std::vector<std::string> fieldNames() const override {
    return isWellFormed() ? Self::table().storedFields() : _read.asObject().fieldNames();
  }

 private:
  // The fields as read, in their order; null for a record the game made.
  value::Value _read;
};

class KillDeathRecord : public StoredRecord<KillDeathRecord> {
 public:
  int32_t kills = 0;
  int32_t deaths = 0;

  std::string_view className() const override { return "KillDeathRecord"; }
  static const value::PropertyTable<KillDeathRecord>& table();
  // Both counts are integers.
  bool fieldWellFormed(std::string_view name, const value::Value& v) const;
};

class GameRecord : public StoredRecord<GameRecord> {
 public:
  GameRecord();

  // Always a KillDeathRecord; one read as something else stays the empty one
  // (and the record is not well formed).
  value::Value killDeathRecord;
  int32_t bossTimeRecordFrameCount = 0;

  KillDeathRecord& killDeath() const { return static_cast<KillDeathRecord&>(killDeathRecord.asHost()); }
  // A record of its own with the same counts.
  value::Ref<GameRecord> copy() const;

  std::string_view className() const override { return "GameRecord"; }
  static const value::PropertyTable<GameRecord>& table();
  // An integer time, and a well-formed KillDeathRecord.
  bool fieldWellFormed(std::string_view name, const value::Value& v) const;

  // Registers both record classes under their bare names, made as the slot
  // reader makes them, and lets the "record" slot hold them.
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
  static inline std::string saveName = "record";

  GameRecordWrapper();

  value::Ref<GameRecord> gameRecord;
  bool isRecordingBossTime = false;
  // Read once by setStage; null when the stage has none.
  value::Ref<GameRecord> bestGameRecord;
  std::string stageName = "dummy";

  GameRecordWrapper* setStage(const std::string& name);
  // What a save's outcome is told to: written, or not (the reason is then on
  // the standard error and in saveFailed).
  using Saved = std::function<void(bool written)>;
  // Stores a copy of the current record as the stage's best, keeping the
  // other stages' entries (the results' question). Nothing waits for the
  // disk, nor for another copy of the game that holds the slot's lock: the
  // write ends on the save store's writer, and `saved` gets its outcome on
  // the main thread at the start of a later frame (at once when the slot
  // cannot be bound or holds no data, or when there is nothing to write),
  // unless the wrapper has gone by then. Should the write fail while a best
  // record was stored at setStage, the slot's data holds that one again: a
  // later write of the slot (the one at exit) does not store the record the
  // player was told was not saved.
  void saveBestRecord(Saved saved);
  // When no best record was stored at setStage, the same save made during
  // play, whose outcome only saveFailed is told: until it is in (at the start
  // of a later frame), savePending() holds.
  void saveBestRecordIfAbsent();
  // The last save of this run's record failed: the player is told so.
  bool saveFailed = false;
  bool savePending() const { return _pendingSaves > 0; }
  void update(double elapsed) override;
  void draw() override {}

  // The stage's well-formed record in a bound slot's data, or null.
  static value::Ref<GameRecord> loadBestRecord(const value::Value& data, const std::string& stageName);

 private:
  void storeRecord(Saved saved);
  void saveFinished(const std::string& failure);
  int _pendingSaves = 0;
  unsigned _saveSerial = 0;
  // Lives as long as the wrapper: a write's outcome that comes later finds it gone.
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace game
