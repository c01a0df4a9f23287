// The settings store: code defaults, the "settings" slot and settings.yaml,
// in that order, with the slot's values checked as they are read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/Settings.h"
#include "game_world.h"
#include "gx/util/GxSave.h"
#include "save/Serializer.h"
#include "value/Objects.h"

namespace {

using game::ScreenSize;
using game::Settings;
using value::Value;

Value slot(std::vector<std::pair<std::string, Value>> fields) {
  Value data = Value::object();
  for (auto& [key, v] : fields) data.asObject().set(key, v);
  return data;
}

class SettingsTest : public game_test::GameWorld {};

TEST_F(SettingsTest, FirstStartHasTheDefaultsAndTheShippedLists) {
  EXPECT_EQ(Settings::languageCode, "en");
  EXPECT_EQ(Settings::musicVolume, 1);
  EXPECT_TRUE(Settings::playMusic);
  EXPECT_EQ(Settings::soundEffectVolume, 1);
  EXPECT_EQ(Settings::fireButtonID, 0);
  EXPECT_EQ(Settings::cancelButtonID, 1);
  EXPECT_EQ(Settings::focusButtonID, 2);
  EXPECT_EQ(Settings::pauseButtonID, 3);
  EXPECT_EQ(Settings::highSpeed, 9);
  EXPECT_EQ(Settings::lowSpeed, 3);
  EXPECT_TRUE(Settings::fullscreen);
  EXPECT_EQ(Settings::framerate, 60);
  EXPECT_EQ(Settings::screenSize, ScreenSize::Size1920x1080);
  EXPECT_EQ(Settings::screenWidth, 1920);
  EXPECT_EQ(Settings::screenHeight, 1080);
  EXPECT_EQ(Settings::languageCodeArray, (std::vector<std::string>{"en", "ja", "ru", "de"}));
  EXPECT_TRUE(Settings::antialiasing);
  EXPECT_FALSE(Settings::demo);
  EXPECT_FALSE(Settings::forceResetBloc);
  EXPECT_FALSE(Settings::noPlayer);
  EXPECT_FALSE(Settings::weakBoss);
  ASSERT_EQ(Settings::endlessBlocPatternsCountMap.size(), 1u);
  EXPECT_EQ(Settings::endlessBlocPatternsCountMap[0], std::make_pair(std::string("endless_calmness"), 30));
}

// Each row: one slot field, and what the store holds after reading it.
TEST_F(SettingsTest, SlotValuesAreConvertedAndChecked) {
  struct Case {
    const char* key;
    Value stored;
    std::function<bool()> holds;
    const char* what;
  } cases[] = {
      {"languageCode", Value("ja"), [] { return Settings::languageCode == "ja"; }, "language"},
      {"musicVolume", Value(0), [] { return Settings::musicVolume == 0 && !Settings::playMusic; }, "music off"},
      {"musicVolume", Value(1.5), [] { return Settings::musicVolume == 1 && Settings::playMusic; }, "volume > 1"},
      {"musicVolume", Value(-0.2), [] { return Settings::musicVolume == 0 && !Settings::playMusic; }, "volume < 0"},
      {"soundEffectVolume", Value(7), [] { return Settings::soundEffectVolume == 1; }, "effects > 1"},
      {"soundEffectVolume", Value(0.25), [] { return Settings::soundEffectVolume == 0.25; }, "effects kept"},
      {"fireButtonID", Value(3), [] { return Settings::fireButtonID == 3; }, "bindable button"},
      {"fireButtonID", Value(12), [] { return Settings::fireButtonID == 0; }, "d-pad is not bindable"},
      {"cancelButtonID", Value(-1), [] { return Settings::cancelButtonID == 1; }, "negative id"},
      {"focusButtonID", Value(99), [] { return Settings::focusButtonID == 2; }, "id past the table"},
      {"pauseButtonID", Value(33), [] { return Settings::pauseButtonID == 33; }, "last bindable id"},
      {"highSpeed", Value(99), [] { return Settings::highSpeed == 15; }, "speed > 15"},
      {"lowSpeed", Value(0), [] { return Settings::lowSpeed == 1; }, "speed < 1"},
      {"highSpeed", Value(9.7), [] { return Settings::highSpeed == 9; }, "float truncated"},
      {"lowSpeed", Value("fast"), [] { return Settings::lowSpeed == 1; }, "text reads as 0, then 1"},
      {"fullscreen", Value(false), [] { return !Settings::fullscreen; }, "windowed"},
      {"fullscreen", Value(0.5), [] { return !Settings::fullscreen; }, "0.5 truncates to 0"},
      {"framerate", Value(30), [] { return Settings::framerate == 30; }, "30 kept"},
      {"framerate", Value(45), [] { return Settings::framerate == 60; }, "45 becomes 60"},
      {"framerate", Value(29.9), [] { return Settings::framerate == 60; }, "29.9 reads 29, becomes 60"},
      {"screenSize", Value("1440x1080"), [] { return Settings::screenSizeAfterRestart == ScreenSize::Size1440x1080; },
       "named size"},
      {"screenSize", Value("800x600"), [] { return Settings::screenSizeAfterRestart == ScreenSize::Size1920x1080; },
       "unknown size keeps the default"},
      {"minimumBackground", Value(true), [] { return Settings::screenSizeAfterRestart == ScreenSize::Size720x960; },
       "old small-background flag"},
      {"languageCode", Value(), [] { return Settings::languageCode == "en"; }, "null leaves the default"},
  };
  for (const Case& c : cases) {
    Settings::languageCode = "en";
    Settings::loadFrom(slot({{c.key, c.stored}}));
    EXPECT_TRUE(c.holds()) << c.what;
  }
}

// The stored form of one key of the slot as flush last wrote it, in the
// file's own text.
std::string stored(std::string_view key) {
  return save::Serializer::run(save::SharedObject::getLocal("settings")->data.asObject().get(key));
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every key of the slot, in the stored form of the file: what a first start
// writes, a value the store does not keep as it is and what it keeps instead,
// and a value it keeps. A key added to the slot needs its row here.
struct KeyCase {
  const char* key;
  const char* byDefault;
  Value unchecked;
  const char* checked;
  Value kept;
};

const KeyCase kKeys[] = {
    {"languageCode", "y2:en", Value(7), "y1:7", Value("ru")},
    {"musicVolume", "i1", Value(1.5), "i1", Value(0.35)},
    {"soundEffectVolume", "i1", Value(-2), "z", Value(0.8)},
    {"fireButtonID", "z", Value(12), "z", Value(5)},
    {"cancelButtonID", "i1", Value(-1), "i1", Value(0)},
    {"focusButtonID", "i2", Value(34), "i2", Value(33)},
    {"pauseButtonID", "i3", Value(8), "i3", Value(10)},
    {"highSpeed", "i9", Value(16), "i15", Value(15)},
    {"lowSpeed", "i3", Value(0), "i1", Value(1)},
    {"fullscreen", "t", Value(2.5), "t", Value(false)},
    {"screenSize", "y9:1920x1080", Value("640x480"), "y9:1920x1080", Value("720x1280")},
    {"minimumBackground", "n", Value(true), "n", Value()},
    {"framerate", "i60", Value(45), "i60", Value(30)},
};

TEST_F(SettingsTest, EveryKeyHasItsDefaultItsCheckAndRoundTripsThroughTheSlotFile) {
  ASSERT_TRUE(Settings::flush());
  std::vector<std::string> names;
  for (const KeyCase& c : kKeys) {
    names.push_back(c.key);
    EXPECT_EQ(stored(c.key), c.byDefault) << c.key << " on a first start";
  }
  EXPECT_EQ(save::SharedObject::getLocal("settings")->data.asObject().fieldNames(), names);

  for (const KeyCase& c : kKeys) {
    Settings::languageCode = "en";
    Settings::loadFrom(slot({{c.key, c.unchecked}}));
    ASSERT_TRUE(Settings::flush());
    EXPECT_EQ(stored(c.key), c.checked) << c.key << " stored as " << save::Serializer::run(c.unchecked);

    // Written to the file, read by a new start, written again.
    Settings::loadFrom(slot({{c.key, c.kept}}));
    ASSERT_TRUE(Settings::flush());
    save::SharedObject::reset();
    save::SharedObject::setStorageDirectory(storage.string() + "/");
    Settings::resetToDefault();
    Settings::languageCode = "en";
    Settings::load();
    ASSERT_TRUE(Settings::flush());
    EXPECT_EQ(stored(c.key), save::Serializer::run(c.kept)) << c.key << " through the file";
  }
}

// A file as the program has always written it reads into the same settings
// and is written back byte for byte.
TEST_F(SettingsTest, AnEarlierSlotFileReadsTheSameAndIsWrittenBackUnchanged) {
  const std::string text =
      "oy12:languageCodey2:jay11:musicVolumed0.45y17:soundEffectVolumezy12:fireButtonIDi7y14:cancelButtonIDi4y13:"
      "focusButtonIDi2y13:pauseButtonIDi3y9:highSpeedi12y8:lowSpeedi2y10:fullscreenfy10:screenSizey7:720x960y17:"
      "minimumBackgroundny9:frameratei30g";
  save::SharedObject::reset();
  { std::ofstream(storage / "settings.sol", std::ios::binary) << text; }
  save::SharedObject::setStorageDirectory(storage.string() + "/");
  Settings::initialize();
  EXPECT_EQ(Settings::languageCode, "ja");
  EXPECT_EQ(Settings::musicVolume, 0.45);
  EXPECT_EQ(Settings::soundEffectVolume, 0);
  EXPECT_TRUE(Settings::playMusic);
  EXPECT_EQ(Settings::fireButtonID, 7);
  EXPECT_EQ(Settings::cancelButtonID, 4);
  EXPECT_EQ(Settings::highSpeed, 12);
  EXPECT_EQ(Settings::lowSpeed, 2);
  EXPECT_FALSE(Settings::fullscreen);
  EXPECT_EQ(Settings::screenSize, ScreenSize::Size720x960);
  EXPECT_EQ(Settings::screenWidth, 720);
  EXPECT_EQ(Settings::framerate, 30);
  // Unchanged, the slot is left as it was read; saved into an empty folder the
  // same settings come out byte for byte as the earlier file.
  ASSERT_TRUE(Settings::flush());
  EXPECT_EQ(fileText(storage / "settings.sol"), text);
  const auto copy = storage / "copy";
  std::filesystem::create_directories(copy);
  save::SharedObject::reset();
  save::SharedObject::setStorageDirectory(copy.string() + "/");
  ASSERT_TRUE(Settings::flush());
  EXPECT_EQ(fileText(copy / "settings.sol"), text);
}

TEST_F(SettingsTest, ScreenSizeInTheSlotWinsOverTheOldFlagAndAnUnknownOneKeepsIt) {
  Settings::loadFrom(slot({{"minimumBackground", Value(true)}, {"screenSize", Value("1440x1080")}}));
  EXPECT_EQ(Settings::screenSizeAfterRestart, ScreenSize::Size1440x1080);
  Settings::loadFrom(slot({{"minimumBackground", Value(true)}, {"screenSize", Value("huge")}}));
  EXPECT_EQ(Settings::screenSizeAfterRestart, ScreenSize::Size720x960);
}

TEST_F(SettingsTest, DataFileSwitchesAndLists) {
  Settings::setScreenSize(ScreenSize::Size720x1280);
  Settings::readDataFile("demo: true\nno_player: 1\nantialiasing: false\nweak_boss: true\n");
  EXPECT_TRUE(Settings::demo);
  EXPECT_EQ(Settings::screenWidth, 640);
  EXPECT_EQ(Settings::screenHeight, 930);
  EXPECT_EQ(Settings::screenSize, ScreenSize::Size720x1280);
  EXPECT_TRUE(Settings::noPlayer);
  EXPECT_FALSE(Settings::antialiasing);
  EXPECT_TRUE(Settings::weakBoss);
  // No language list, or an empty one, means English and Japanese.
  EXPECT_EQ(Settings::languageCodeArray, (std::vector<std::string>{"en", "ja"}));
  Settings::readDataFile("language_code_list: []\nendless_bloc_patterns_count:\n  a: 3\n  b:\n");
  EXPECT_EQ(Settings::languageCodeArray, (std::vector<std::string>{"en", "ja"}));
  EXPECT_EQ(Settings::endlessBlocPatternsCountMap, (std::vector<std::pair<std::string, int>>{{"a", 3}, {"b", 0}}));
}

TEST_F(SettingsTest, FlushWritesThePlayersSettingsAndTheSlotReadsThemBack) {
  Settings::languageCode = "de";
  Settings::set_musicVolume(0.5);
  Settings::fireButtonID = 5;
  Settings::lowSpeed = 2;
  Settings::fullscreen = false;
  Settings::framerate = 30;
  Settings::screenSizeAfterRestart = ScreenSize::Size720x1280;
  ASSERT_TRUE(Settings::flush());
  // The keys and their order are the table's above.
  save::SharedObject* stored = save::SharedObject::getLocal("settings");
  const value::Object& data = stored->data.asObject();
  EXPECT_TRUE(data.get("minimumBackground").isNull());
  EXPECT_EQ(data.get("screenSize").asString(), "720x1280");
  EXPECT_TRUE(std::filesystem::exists(storage / "settings.sol"));

  Settings::resetToDefault();
  Settings::languageCode = "en";
  Settings::load();
  EXPECT_EQ(Settings::languageCode, "de");
  EXPECT_EQ(Settings::musicVolume, 0.5);
  EXPECT_EQ(Settings::fireButtonID, 5);
  EXPECT_EQ(Settings::lowSpeed, 2);
  EXPECT_FALSE(Settings::fullscreen);
  EXPECT_EQ(Settings::framerate, 30);
  EXPECT_EQ(Settings::screenSizeAfterRestart, ScreenSize::Size720x1280);
}

TEST_F(SettingsTest, ResetKeepsTheLanguageAndTheSwitches) {
  Settings::languageCode = "ru";
  Settings::demo = true;
  Settings::highSpeed = 1;
  Settings::resetToDefault();
  EXPECT_EQ(Settings::languageCode, "ru");
  EXPECT_TRUE(Settings::demo);
  EXPECT_EQ(Settings::highSpeed, 9);
}

TEST_F(SettingsTest, ShiftingWalksTheListsAround) {
  struct Case {
    const char* from;
    bool back;
    const char* to;
  } languages[] = {
      {"en", true, "de"}, {"de", false, "en"}, {"en", false, "ja"}, {"xx", false, "en"}, {"xx", true, "ru"}};
  for (const Case& c : languages) {
    Settings::languageCode = c.from;
    Settings::shiftLanguage(c.back);
    EXPECT_EQ(Settings::languageCode, c.to) << c.from << (c.back ? " back" : " forward");
  }
  Settings::screenSizeAfterRestart = ScreenSize::Size720x1280;
  Settings::shiftScreenSize();
  EXPECT_EQ(Settings::screenSizeAfterRestart, ScreenSize::Size1920x1080);
  Settings::shiftScreenSize(true);
  EXPECT_EQ(Settings::screenSizeAfterRestart, ScreenSize::Size720x1280);
  Settings::shiftScreenSize(true);
  EXPECT_EQ(Settings::screenSizeAfterRestart, ScreenSize::Size1440x1080);
  EXPECT_EQ(Settings::screenSize, ScreenSize::Size1920x1080);  // the size in effect stays
}

TEST_F(SettingsTest, ShiftingAnEmptyLanguageListChangesNothing) {
  Settings::languageCodeArray.clear();
  Settings::languageCode = "ja";
  Settings::shiftLanguage();
  EXPECT_EQ(Settings::languageCode, "ja");
}

}  // namespace
