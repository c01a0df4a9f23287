#include "game/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "game/UserInput.h"
#include "gx/util/GxSave.h"
#include "save/SharedObject.h"
#include "scene/utils/Assets.h"
#include "value/Dynamic.h"
#include "value/Objects.h"
#include "value/Yaml.h"

namespace game {

namespace {

struct SizeInfo {
  ScreenSize size;
  const char* text;
  int width;
  int height;
};

constexpr SizeInfo kSizes[] = {
    {ScreenSize::Size1920x1080, "1920x1080", 1920, 1080}, {ScreenSize::Size1728x1080, "1728x1080", 1728, 1080},
    {ScreenSize::Size1440x1080, "1440x1080", 1440, 1080}, {ScreenSize::Size720x960, "720x960", 720, 960},
    {ScreenSize::Size720x1280, "720x1280", 720, 1280},
};

const SizeInfo& info(ScreenSize size) {
  for (const SizeInfo& s : kSizes)
    if (s.size == size) return s;
  return kSizes[0];
}

// Conversions of a stored value: a float is truncated toward zero, a bool is
// 0 or 1, anything else (a text included) reads as 0.
std::int64_t readInt(const value::Value& v) {
  if (v.isInt()) return v.asInt();
  if (v.isFloat()) {
    double d = v.asFloat();
    if (!std::isfinite(d)) return 0;
    return static_cast<std::int64_t>(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
  }
  if (v.isBool()) return v.asBool() ? 1 : 0;
  return 0;
}

double readFloat(const value::Value& v) {
  if (v.isNumber()) return v.asNumber();
  if (v.isBool()) return v.asBool() ? 1 : 0;
  return 0;
}

// A value of the slot data; null when the key is absent or null.
value::Value field(const value::Value& data, std::string_view key) {
  if (const value::Object* object = data.getObject()) return object->get(key);
  if (const value::Map* map = data.getMap()) return map->get(value::Value(key));
  return {};
}

// The slot is a file outside the program's control, so what it gives is
// checked rather than used as it stands: volumes are held to 0..1, speeds to
// 1..15, button ids to the bindable ones and the frame rate to 30 or 60 (any
// other value takes the default), so that an edited or damaged file cannot
// make a screen show or apply a value the settings screen could never set.
double volumeOf(const value::Value& v, int fallback) {
  double d = readFloat(v);
  if (std::isnan(d)) return fallback;
  return std::clamp(d, 0.0, 1.0);
}

int buttonOf(const value::Value& v, int fallback) {
  std::int64_t id = readInt(v);
  return UserInput::isBindableGamepadButton(static_cast<int>(id)) && id == static_cast<int>(id) ? static_cast<int>(id)
                                                                                                : fallback;
}

int speedOf(const value::Value& v, int) { return static_cast<int>(std::clamp<std::int64_t>(readInt(v), 1, 15)); }

bool flagOf(const value::Value& v, bool) { return readInt(v) != 0; }

int framerateOf(const value::Value& v, int fallback) { return readInt(v) == 30 ? 30 : fallback; }

// One key of the "settings" slot: how a reset sets the setting (nothing for
// the language, which a reset keeps), how a stored value is read and checked
// (only a value that is present and not null), and what flush stores. A key
// an earlier version wrote for the same setting is read just before the key
// and written, as null, just after it, so that the key wins.
struct Key {
  std::string_view name;
  void (*setDefault)();
  void (*read)(const value::Value& stored);
  value::Value (*write)();
  std::string_view earlierName = {};
  void (*readEarlier)(const value::Value& stored) = nullptr;
};

// A setting held in one field, with its default and the check of a stored value.
template <auto& setting, auto byDefault, auto check>
constexpr Key key(std::string_view name) {
  return {name, [] { setting = byDefault; }, [](const value::Value& v) { setting = check(v, byDefault); },
          [] { return value::Value(setting); }};
}

// The slot's keys in the order flush writes them; loadFrom reads them in the
// same order.
const Key kKeys[] = {
    {"languageCode", nullptr, [](const value::Value& v) { Settings::languageCode = value::toText(v); },
     [] { return value::Value(Settings::languageCode); }},
    {"musicVolume", [] { Settings::set_musicVolume(1); },
     [](const value::Value& v) { Settings::set_musicVolume(volumeOf(v, 1)); },
     [] { return value::Value(Settings::musicVolume); }},
    key<Settings::soundEffectVolume, 1, volumeOf>("soundEffectVolume"),
    key<Settings::fireButtonID, 0, buttonOf>("fireButtonID"),
    key<Settings::cancelButtonID, 1, buttonOf>("cancelButtonID"),
    key<Settings::focusButtonID, 2, buttonOf>("focusButtonID"),
    key<Settings::pauseButtonID, 3, buttonOf>("pauseButtonID"),
    key<Settings::highSpeed, 9, speedOf>("highSpeed"),
    key<Settings::lowSpeed, 3, speedOf>("lowSpeed"),
    key<Settings::fullscreen, true, flagOf>("fullscreen"),
    // A text that names none of the sizes keeps the size. Before the sizes,
    // "minimumBackground" chose between the small one and the large one.
    {"screenSize", [] { Settings::screenSizeAfterRestart = ScreenSize::Size1920x1080; },
     [](const value::Value& v) { Settings::screenSizeFromString(value::toText(v), Settings::screenSizeAfterRestart); },
     [] { return value::Value(Settings::getScreenSizeString(Settings::screenSizeAfterRestart)); }, "minimumBackground",
     [](const value::Value& v) {
       Settings::screenSizeAfterRestart = readInt(v) != 0 ? ScreenSize::Size720x960 : ScreenSize::Size1920x1080;
     }},
    key<Settings::framerate, 60, framerateOf>("framerate"),
};

// The player's settings into the slot's data.
void putSettings(value::Value& data) {
  if (value::Object* object = data.getObject()) {
    for (const Key& k : kKeys) {
      object->set(k.name, k.write());
      if (!k.earlierName.empty()) object->set(k.earlierName, value::Value());
    }
  }
}

// Every key putSettings sets.
std::vector<std::string_view> keyNames() {
  std::vector<std::string_view> names;
  for (const Key& k : kKeys) {
    names.push_back(k.name);
    if (!k.earlierName.empty()) names.push_back(k.earlierName);
  }
  return names;
}

// The slot's values of every key putSettings sets, as they are before it
// does (nothing for a key the data lacks), to be put back after a write that
// failed.
using HeldValues = std::vector<std::pair<std::string_view, std::optional<value::Value>>>;

HeldValues heldValues(const value::Value& data) {
  HeldValues held;
  if (const value::Object* object = data.getObject()) {
    for (std::string_view name : keyNames()) {
      const value::Value* v = object->find(name);
      held.emplace_back(name, v ? std::optional<value::Value>(*v) : std::nullopt);
    }
  }
  return held;
}

void putBack(value::Value& data, const HeldValues& held) {
  if (value::Object* object = data.getObject()) {
    for (const auto& [name, v] : held) {
      if (v)
        object->set(name, *v);
      else
        object->remove(name);
    }
  }
}

// The saves of the settings asked for in the run: a save that failed puts the
// slot's values back only when no later one was asked for meanwhile.
unsigned savesAsked = 0;

void sayNotSaved(const std::string& failure) {
  std::fprintf(stderr, "Could not save the settings: %s\n", failure.c_str());
}

std::size_t indexOf(const std::vector<std::string>& list, const std::string& v) {
  auto it = std::find(list.begin(), list.end(), v);
  return it == list.end() ? list.size() : static_cast<std::size_t>(it - list.begin());
}

// One step through a list of n entries from position i (n when absent),
// forward or back, wrapping around.
std::size_t shift(std::size_t i, std::size_t n, bool back) {
  if (i >= n) return back ? (n >= 2 ? n - 2 : 0) : 0;
  return back ? (i + n - 1) % n : (i + 1) % n;
}

}  // namespace

void Settings::initialize() {
  resetToDefault();
  fullscreenForThisRun.reset();
  antialiasing = true;
  forceResetBloc = false;
  demo = false;
  noPlayer = false;
  save::SharedObject* slot = save::SharedObject::getLocal(saveDataName);
  loadFrom(slot->data);
  // What this run took from the slot, its defaults and checks applied, is
  // what it counts as unchanged when another copy of the game saved the
  // slot meanwhile: only what the player changes in this run goes over that
  // copy's values, not a default this run took for a key the file lacked.
  value::Value applied = value::Value::object();
  if (const value::Object* read = slot->data.getObject())
    for (const auto& [name, stored] : read->fields()) applied.asObject().set(name, stored);
  putSettings(applied);
  slot->setBaseline(applied);
  setScreenSize(screenSizeAfterRestart);
  std::optional<std::string> text = scene::utils::Assets::getText(dataFile);
  if (!text) throw std::runtime_error("Missing data file " + dataFile);
  readDataFile(*text);
}

void Settings::resetToDefault() {
  for (const Key& k : kKeys)
    if (k.setDefault != nullptr) k.setDefault();
}

double Settings::set_musicVolume(double volume) {
  musicVolume = volume;
  playMusic = volume > 0;
  return volume;
}

ScreenSize Settings::setScreenSize(ScreenSize size) {
  screenSize = size;
  screenWidth = info(size).width;
  screenHeight = info(size).height;
  return size;
}

void Settings::shiftLanguage(bool back) {
  if (languageCodeArray.empty()) return;
  languageCode = languageCodeArray[shift(indexOf(languageCodeArray, languageCode), languageCodeArray.size(), back)];
}

void Settings::shiftScreenSize(bool back) {
  std::size_t n = screenSizeArray.size();
  std::size_t i =
      std::find(screenSizeArray.begin(), screenSizeArray.end(), screenSizeAfterRestart) - screenSizeArray.begin();
  screenSizeAfterRestart = screenSizeArray[shift(i, n, back)];
}

bool Settings::flush() {
  gx::util::GxSave slot;
  slot.bind(saveDataName);
  // A write that fails leaves the slot's data as it was last read or
  // written: leaving the settings screen without saving brings back those
  // values, and the exit's flush writes nothing the player dropped.
  const HeldValues before = heldValues(slot.data);
  putSettings(slot.data);
  ++savesAsked;
  bool written = slot.flush();
  if (!written) {
    sayNotSaved(slot.failure());
    putBack(slot.data, before);
  }
  slot.destroy();
  return written;
}

void Settings::save(std::function<void(bool written)> saved) {
  gx::util::GxSave slot;
  slot.bind(saveDataName);
  const HeldValues before = heldValues(slot.data);
  putSettings(slot.data);
  const unsigned asked = ++savesAsked;
  auto done = [data = slot.data, before, asked, saved = std::move(saved)](bool written,
                                                                          const std::string& failure) mutable {
    if (!written) {
      sayNotSaved(failure);
      if (asked == savesAsked) putBack(data, before);
    }
    if (saved) saved(written);
  };
  if (!slot.flushInBackground(done) && !slot.failure().empty()) done(false, slot.failure());
  slot.destroy();
}

bool Settings::flushInBackground() {
  gx::util::GxSave slot;
  slot.bind(saveDataName);
  putSettings(slot.data);
  ++savesAsked;
  bool written = slot.flushInBackground([](bool ok, const std::string& failure) {
    if (!ok) sayNotSaved(failure);
  });
  if (!written && !slot.failure().empty()) sayNotSaved(slot.failure());
  slot.destroy();
  return written;
}

void Settings::load() {
  gx::util::GxSave slot;
  slot.bind(saveDataName);
  loadFrom(slot.data);
  slot.destroy();
}

void Settings::loadFrom(const value::Value& data) {
  resetToDefault();
  auto readPresent = [&data](std::string_view name, void (*read)(const value::Value&)) {
    value::Value v = field(data, name);
    if (!v.isNull()) read(v);
  };
  for (const Key& k : kKeys) {
    if (!k.earlierName.empty()) readPresent(k.earlierName, k.readEarlier);
    readPresent(k.name, k.read);
  }
}

void Settings::readDataFile(std::string_view text) {
  value::Value document = value::Yaml::parse(text);
  auto get = [&](std::string_view key) {
    const value::Map* map = document.getMap();
    return map != nullptr ? map->get(value::Value(key)) : value::Value();
  };
  auto isOn = [](const value::Value& v) { return readInt(v) != 0; };

  languageCodeArray.clear();
  value::Value languages = get("language_code_list");
  if (const value::Array* list = languages.getArray()) {
    for (const value::Value& code : list->items) languageCodeArray.push_back(value::toText(code));
  }
  if (languageCodeArray.empty()) languageCodeArray = {"en", "ja"};

  value::Value v = get("demo");
  if (!v.isNull()) {
    demo = isOn(v);
    if (demo) {
      screenWidth = 640;
      screenHeight = 930;
    }
  }
  if (!(v = get("force_reset_bloc")).isNull()) forceResetBloc = isOn(v);
  if (!(v = get("antialiasing")).isNull()) antialiasing = isOn(v);
  if (!(v = get("no_player")).isNull()) noPlayer = isOn(v);
  if (!(v = get("weak_boss")).isNull()) weakBoss = isOn(v);
  endlessBlocPatternsCountMap.clear();
  if (const value::Map* counts = get("endless_bloc_patterns_count").getMap()) {
    for (const auto& [key, count] : counts->entries())
      endlessBlocPatternsCountMap.emplace_back(value::toText(key), static_cast<int>(readInt(count)));
  }
}

std::string Settings::getScreenSizeString(ScreenSize size) { return info(size).text; }

bool Settings::screenSizeFromString(std::string_view text, ScreenSize& size) {
  for (const SizeInfo& s : kSizes) {
    if (text == s.text) {
      size = s.size;
      return true;
    }
  }
  return false;
}

std::pair<int, int> Settings::screenSizeDimensions(ScreenSize size) { return {info(size).width, info(size).height}; }

}  // namespace game
