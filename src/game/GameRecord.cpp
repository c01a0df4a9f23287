#include "game/GameRecord.h"

#include <cmath>

#include "gx/util/GxSave.h"
#include "save/SharedObject.h"
#include "value/Objects.h"
#include "value/PropertyTable.h"
#include "value/Registry.h"

namespace game {

namespace {

// Reads a stored count: an integer, or marks the record malformed.
int32_t countOf(const value::Value& v, bool& malformed) {
  if (v.isInt()) return v.asInt();
  malformed = true;
  return 0;
}

const value::PropertyTable<KillDeathRecord>& killDeathTable() {
  static const auto* table = [] {
    auto* t = new value::PropertyTable<KillDeathRecord>();
    t->field(
        "kills", [](KillDeathRecord& r) { return value::Value(r.kills); },
        [](KillDeathRecord& r, const value::Value& v) { r.kills = countOf(v, r.malformed); });
    t->field(
        "deaths", [](KillDeathRecord& r) { return value::Value(r.deaths); },
        [](KillDeathRecord& r, const value::Value& v) { r.deaths = countOf(v, r.malformed); });
    return t;
  }();
  return *table;
}

const value::PropertyTable<GameRecord>& gameRecordTable() {
  static const auto* table = [] {
    auto* t = new value::PropertyTable<GameRecord>();
    t->field(
        "killDeathRecord", [](GameRecord& r) { return r.killDeathRecord; },
        [](GameRecord& r, const value::Value& v) { r.killDeathRecord = v; });
    t->field(
        "bossTimeRecordFrameCount", [](GameRecord& r) { return value::Value(r.bossTimeRecordFrameCount); },
        [](GameRecord& r, const value::Value& v) { r.bossTimeRecordFrameCount = countOf(v, r.malformed); });
    return t;
  }();
  return *table;
}

}  // namespace

value::Value KillDeathRecord::getProperty(std::string_view name) { return killDeathTable().get(*this, name); }
bool KillDeathRecord::setProperty(std::string_view name, const value::Value& v) {
  return killDeathTable().set(*this, name, v);
}
std::vector<std::string> KillDeathRecord::fieldNames() const { return killDeathTable().storedFields(); }

GameRecord::GameRecord() : killDeathRecord(value::Value::host(value::make<KillDeathRecord>())) {}

bool GameRecord::isWellFormed() const {
  if (malformed) return false;
  auto* killDeath = dynamic_cast<KillDeathRecord*>(killDeathRecord.getHost());
  return killDeath != nullptr && !killDeath->malformed;
}

value::Ref<GameRecord> GameRecord::copy() const {
  auto result = value::make<GameRecord>();
  result->bossTimeRecordFrameCount = bossTimeRecordFrameCount;
  result->killDeath().kills = killDeath().kills;
  result->killDeath().deaths = killDeath().deaths;
  return result;
}

value::Value GameRecord::getProperty(std::string_view name) { return gameRecordTable().get(*this, name); }
bool GameRecord::setProperty(std::string_view name, const value::Value& v) {
  return gameRecordTable().set(*this, name, v);
}
std::vector<std::string> GameRecord::fieldNames() const { return gameRecordTable().storedFields(); }

void GameRecord::registerClasses() {
  value::Registry& registry = value::Registry::global();
  if (!registry.findClass("KillDeathRecord")) registry.addHostClass<KillDeathRecord>("KillDeathRecord");
  if (!registry.findClass("GameRecord")) registry.addHostClass<GameRecord>("GameRecord");
  save::SharedObject::setSlotClasses(GameRecordWrapper::SAVE_NAME, {"GameRecord", "KillDeathRecord"});
}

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
  if (save.bind(SAVE_NAME)) {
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
  return value::Ref<GameRecord>(record);
}

void GameRecordWrapper::saveBestRecord() {
  gx::util::GxSave save;
  if (!save.bind(SAVE_NAME)) return;
  value::Map* records = recordMapOf(save, true);
  if (records != nullptr) {
    records->set(value::Value(stageName), value::Value::host(gameRecord->copy()));
    save.flush();
  }
  save.destroy();
}

void GameRecordWrapper::saveBestRecordIfAbsent() {
  if (bestGameRecord == nullptr) saveBestRecord();
}

void GameRecordWrapper::update(double) {
  if (isRecordingBossTime) ++gameRecord->bossTimeRecordFrameCount;
}

}  // namespace game
