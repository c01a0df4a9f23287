// Small saved classes for the tests: the two best-record classes of the
// "record" slot, with the field order the game uses.
#pragma once

#include "value/PropertyTable.h"
#include "value/Registry.h"
#include "value/Value.h"

namespace savetest {

struct KillDeathRecord : value::HostObject {
  int kills = 0;
  int deaths = 0;
  static const value::PropertyTable<KillDeathRecord>& table() {
    // The table is built on the first call and is not deleted, so the reference stays valid until
    // the program ends, even during the destruction of static objects.
    static const auto* t = [] {
      auto* p = new value::PropertyTable<KillDeathRecord>();
      p->field(
          "kills", [](KillDeathRecord& r) { return value::Value(r.kills); },
          [](KillDeathRecord& r, const value::Value& v) { r.kills = value::toInt(v); });
      p->field(
          "deaths", [](KillDeathRecord& r) { return value::Value(r.deaths); },
          [](KillDeathRecord& r, const value::Value& v) { r.deaths = value::toInt(v); });
      return p;
    }();
    return *t;
  }
  std::string_view className() const override { return "KillDeathRecord"; }
  // Reading, setting and listing go through the one table, so a new field needs a single further
  // p->field call to take part in all three.
  value::Value getProperty(std::string_view n) override { return table().get(*this, n); }
  bool setProperty(std::string_view n, const value::Value& v) override { return table().set(*this, n, v); }
  std::vector<std::string> fieldNames() const override { return table().storedFields(); }
};

struct GameRecord : value::HostObject {
  // Each new record starts with its own KillDeathRecord in place; gameRecord relies on this for
  // its cast.
  value::Value killDeathRecord = value::Value::host(value::make<KillDeathRecord>());
  int bossTimeRecordFrameCount = 0;
  static const value::PropertyTable<GameRecord>& table() {
    static const auto* t = [] {
      auto* p = new value::PropertyTable<GameRecord>();
      p->field(
          "killDeathRecord", [](GameRecord& r) { return r.killDeathRecord; },
          [](GameRecord& r, const value::Value& v) { r.killDeathRecord = v; });
      p->field(
          "bossTimeRecordFrameCount", [](GameRecord& r) { return value::Value(r.bossTimeRecordFrameCount); },
          [](GameRecord& r, const value::Value& v) { r.bossTimeRecordFrameCount = value::toInt(v); });
      return p;
    }();
    return *t;
  }
  std::string_view className() const override { return "GameRecord"; }
  value::Value getProperty(std::string_view n) override { return table().get(*this, n); }
  bool setProperty(std::string_view n, const value::Value& v) override { return table().set(*this, n, v); }
  std::vector<std::string> fieldNames() const override { return table().storedFields(); }
};

// These names must equal what className() returns: the writer puts that name in the text, and the
// reader looks it up to create the instance. The format tests call this before each test, so it
// has to bear being repeated.
inline void registerRecordClasses() {
  value::Registry::global().addHostClass<KillDeathRecord>("KillDeathRecord");
  value::Registry::global().addHostClass<GameRecord>("GameRecord");
}

inline value::Value gameRecord(int kills, int deaths, int frames) {
  auto r = value::make<GameRecord>();
  // The unchecked cast holds because r was made one line above and still has its initial
  // KillDeathRecord.
  auto& kd = static_cast<KillDeathRecord&>(r->killDeathRecord.asHost());
  kd.kills = kills;
  kd.deaths = deaths;
  r->bossTimeRecordFrameCount = frames;
  return value::Value::host(r);
}

}  // namespace savetest
