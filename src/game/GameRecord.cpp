/*
 * Counts a run's results and moves them between memory and the save slot. setStage reads the
 * stage's best record, update counts frames into the current one, and storeRecord puts a copy into
 * the slot's map and queues the write. The outcome comes back in a callback that may undo the map
 * entry and sets saveFailed. registerClasses has to run before a slot is read, so that its entries
 * come back as these record types.
 */
#include "game/GameRecord.h"

#include <cmath>
#include <cstdio>

#include "gx/util/GxSave.h"
#include "save/SharedObject.h"
#include "value/Objects.h"
#include "value/PropertyTable.h"
#include "value/Registry.h"

namespace game {

namespace {

// A stored count: an integer; anything else reads as 0 (and the record it
// was read into is not well formed).
int32_t countOf(const value::Value& v) { return v.isInt() ? v.asInt() : 0; }

// The class of a record that the slot reader makes.
template <class Record>
class ReadableClass final : public value::ClassInfo {
 public:
  using ClassInfo::ClassInfo;
  // A plain new record would count as made by the game and pass isWellFormed with zeros for fields
  // that were never read; readable() turns the field check on.
  value::Value createEmpty() const override { return Record::readable(); }
};

}  // namespace

const value::PropertyTable<KillDeathRecord>& KillDeathRecord::table() {
  // Built on the first call and never deleted, so the returned reference holds until the program
  // ends.
  static const auto* table = [] {
    auto* t = new value::PropertyTable<KillDeathRecord>();
    t->field(
        "kills", [](KillDeathRecord& r) { return value::Value(r.kills); },
        [](KillDeathRecord& r, const value::Value& v) { r.kills = countOf(v); });
    t->field(
        "deaths", [](KillDeathRecord& r) { return value::Value(r.deaths); },
        [](KillDeathRecord& r, const value::Value& v) { r.deaths = countOf(v); });
    return t;
  }();
  return *table;
}

bool KillDeathRecord::fieldWellFormed(std::string_view, const value::Value& v) const { return v.isInt(); }

const value::PropertyTable<GameRecord>& GameRecord::table() {
  static const auto* table = [] {
    auto* t = new value::PropertyTable<GameRecord>();
    t->field(
        "killDeathRecord", [](GameRecord& r) { return r.killDeathRecord; },
        [](GameRecord& r, const value::Value& v) {
          // A value of another type leaves the constructor's KillDeathRecord in place, because
          // killDeath() casts without a check.
          if (dynamic_cast<KillDeathRecord*>(v.getHost()) != nullptr) r.killDeathRecord = v;
        });
    t->field(
        "bossTimeRecordFrameCount", [](GameRecord& r) { return value::Value(r.bossTimeRecordFrameCount); },
        [](GameRecord& r, const value::Value& v) { r.bossTimeRecordFrameCount = countOf(v); });
    return t;
  }();
  return *table;
}

bool GameRecord::fieldWellFormed(std::string_view name, const value::Value& v) const {
  // The nested record is checked too: one bad count inside it makes the whole GameRecord count as
  // not well formed.
  if (name != "killDeathRecord") return v.isInt();
  const auto* killDeath = dynamic_cast<KillDeathRecord*>(v.getHost());
  return killDeath != nullptr && killDeath->isWellFormed();
}

GameRecord::GameRecord() : killDeathRecord(value::Value::host(value::make<KillDeathRecord>())) {}

value::Ref<GameRecord> GameRecord::copy() const {
  auto result = value::make<GameRecord>();
  result->bossTimeRecordFrameCount = bossTimeRecordFrameCount;
  // The counts are copied one by one: sharing the killDeathRecord value would let kills made after
  // a save change the stored record.
  result->killDeath().kills = killDeath().kills;
  result->killDeath().deaths = killDeath().deaths;
  return result;
}

void GameRecord::registerClasses() {
  value::Registry& registry = value::Registry::global();
  if (!registry.findClass("KillDeathRecord"))
    registry.addClass(value::make<ReadableClass<KillDeathRecord>>("KillDeathRecord"));
  if (!registry.findClass("GameRecord")) registry.addClass(value::make<ReadableClass<GameRecord>>("GameRecord"));
  // Uses saveName as it is at this call; after pointing saveName elsewhere, call registerClasses
  // again.
  save::SharedObject::setSlotClasses(GameRecordWrapper::saveName, {"GameRecord", "KillDeathRecord"});
}

// 3725 frames give 1 minute and (3725 % 3600) / 60 = 2 seconds; 216000 frames reach 60 minutes and
// are cut to 59:59.
TimeRecord::TimeRecord(int32_t frameCount)
    : minutes(static_cast<int32_t>(std::floor(frameCount / 3600.0))), seconds((frameCount % 3600) / 60) {
  if (minutes >= 60) {
    minutes = 59;
    seconds = 59;
  }
}

GameRecordWrapper::GameRecordWrapper() : gameRecord(value::make<GameRecord>()) {}

namespace {

// The slot's recordMap; made (in memory) when the slot has none, or when it
// is not a string map and `replaceOther` is set. Null when the slot has no
// data or keeps a recordMap of another kind.
value::Map* recordMapOf(gx::util::GxSave& save, bool replaceOther) {
  value::Object* data = save.data.getObject();
  if (data == nullptr) return nullptr;
  value::Value map = data->get("recordMap");
  const value::Map* existing = map.getMap();
  // A missing map is made in either mode, but a value of another kind is replaced only for a save,
  // so merely choosing a stage does not discard it.
  if (map.isNull() || (replaceOther && (existing == nullptr || existing->kind() != value::Kind::StringMap))) {
    map = value::Value::stringMap();
    data->set("recordMap", map);
  }
  value::Map* result = map.getMap();
  return result != nullptr && result->kind() == value::Kind::StringMap ? result : nullptr;
}

}  // namespace

GameRecordWrapper* GameRecordWrapper::setStage(const std::string& name) {
  stageName = name;
  gx::util::GxSave save;
  if (save.bind(saveName)) {
    recordMapOf(save, false);
    bestGameRecord = loadBestRecord(save.data, stageName);
  } else {
    bestGameRecord = nullptr;
  }
  save.destroy();
  return this;
}

value::Ref<GameRecord> GameRecordWrapper::loadBestRecord(const value::Value& data, const std::string& stageName) {
  const value::Object* object = data.getObject();
  if (object == nullptr) return nullptr;
  value::Value map = object->get("recordMap");
  const value::Map* records = map.getMap();
  if (records == nullptr || records->kind() != value::Kind::StringMap) return nullptr;
  value::Value entry = records->get(value::Value(stageName));
  auto* record = dynamic_cast<GameRecord*>(entry.getHost());
  if (record == nullptr || !record->isWellFormed()) return nullptr;
  // This is the slot's own object, not a copy: changing its counts would change the slot's data.
  return value::Ref<GameRecord>(record);
}

void GameRecordWrapper::saveBestRecord(Saved saved) { storeRecord(std::move(saved)); }

void GameRecordWrapper::saveBestRecordIfAbsent() {
  // storeRecord leaves bestGameRecord as it was, so without a stored best each further call saves
  // again.
  if (bestGameRecord == nullptr) storeRecord(nullptr);
}

void GameRecordWrapper::storeRecord(Saved saved) {
  // A later save decides what the player is told, whenever an earlier one ends.
  const unsigned serial = ++_saveSerial;
  gx::util::GxSave save;
  std::string failure;
  if (!save.bind(saveName)) {
    failure = "The record's save slot cannot be opened";
  } else if (value::Map* records = recordMapOf(save, true); records == nullptr) {
    failure = "The record's save slot holds no data";
  } else {
    const value::Value key(stageName);
    const value::Value before = records->get(key);
    const value::Value stored = value::Value::host(gameRecord->copy());
    // From here the slot's data in memory holds the new record, before anything is on disk; a
    // failed write may have to take it back.
    records->set(key, stored);
    // The map stays the slot's as long as the slot lives: the outcome may put the entry back there.
    value::Value map = save.data.asObject().get("recordMap");
    // Raised before the write is queued, so that the callback's decrement always has its match;
    // the catch block lowers it when queueing throws.
    ++_pendingSaves;
    try {
      save.flushInBackground([this, alive = std::weak_ptr<int>(_alive), serial, saved = std::move(saved), map, key,
                              before, stored](bool written, const std::string& why) {
        // Must come first: once the wrapper is gone, this dangles and no member may be touched.
        if (alive.expired()) return;
        --_pendingSaves;
        value::Map& entries = *map.getMap();
        // Puts the old entry back only while the map still holds this save's own copy; a later
        // save's record stays. Without an earlier best the new entry also stays, so a later write
        // of the slot can still store it.
        if (!written && bestGameRecord != nullptr && entries.get(key).getHost() == stored.getHost())
          entries.set(key, before);
        // If save 1 ends after save 2 has started, 1 != 2 and saveFailed is left alone, yet save
        // 1's own saved callback is still told its outcome.
        if (serial == _saveSerial) saveFinished(written ? std::string() : why);
        if (saved) saved(written);
      });
    } catch (...) {
      --_pendingSaves;  // nothing was queued
      throw;
    }
    save.destroy();
    return;
  }
  save.destroy();
  // Reached only when nothing was queued, so the failure is reported before storeRecord returns
  // and saved has not been moved from.
  saveFinished(failure);
  if (saved) saved(false);
}

void GameRecordWrapper::saveFinished(const std::string& failure) {
  // An empty text means success and clears the mark of an earlier failure.
  saveFailed = !failure.empty();
  if (saveFailed) std::fprintf(stderr, "Could not save the best record: %s\n", failure.c_str());
}

void GameRecordWrapper::update(double) {
  // Counts calls, not elapsed time, so the record is in frames however long each one took.
  if (isRecordingBossTime) ++gameRecord->bossTimeRecordFrameCount;
}

}  // namespace game
