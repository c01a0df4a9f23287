// The settings store's saves beside another copy of the game on the same
// folder, and a save that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/Settings.h"
#include "game_world.h"
#include "save/Serializer.h"
#include "save/SharedObject.h"

namespace {

using game::Settings;
using value::Value;

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The slot's text of these fields, in this order.
std::string slotText(std::vector<std::pair<std::string, Value>> fields) {
  Value data = Value::object();
  for (auto& [key, v] : fields) data.asObject().set(key, v);
  return save::Serializer::run(data);
}

// A copy of the game's save: every key, the defaults but for these.
std::string copysSave(std::vector<std::pair<std::string, Value>> changed) {
  std::vector<std::pair<std::string, Value>> fields = {
      {"languageCode", Value("en")},
      {"musicVolume", Value(1)},
      {"soundEffectVolume", Value(1)},
      {"fireButtonID", Value(0)},
      {"cancelButtonID", Value(1)},
      {"focusButtonID", Value(2)},
      {"pauseButtonID", Value(3)},
      {"highSpeed", Value(9)},
      {"lowSpeed", Value(3)},
      {"fullscreen", Value(true)},
      {"screenSize", Value("1920x1080")},
      {"minimumBackground", Value()},
      {"framerate", Value(60)},
  };
  for (auto& [key, v] : changed)
    for (auto& field : fields)
      if (field.first == key) field.second = v;
  return slotText(fields);
}

class SettingsSaveTest : public game_test::GameWorld {
 protected:
  // A new start of the program on the storage folder, with this slot file (none: no file).
  void startWith(const std::optional<std::string>& file) {
    save::SharedObject::reset();
    std::filesystem::remove(storage / "settings.sol");
    if (file) writeFile(storage / "settings.sol", *file);
    save::SharedObject::setStorageDirectory(storage.string() + "/");
    Settings::languageCode = "en";
    Settings::initialize();
  }
  std::filesystem::path slotFile() const { return storage / "settings.sol"; }
};

// Another copy saves while this one runs; then this one saves its one
// change: the other copy's values stay, also for a key this run found
// missing in the file and so took at its default.
TEST_F(SettingsSaveTest, AFirstSaveKeepsWhatAnotherCopySavedMeanwhile) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // the file this run reads at its start
  };
  const Case cases[] = {
      {"a new player: no file", std::nullopt},
      {"a file that lacks keys", slotText({{"languageCode", Value("en")}, {"highSpeed", Value(9)}})},
  };
  for (const Case& c : cases) {
    startWith(c.before);
    const std::string theirs = copysSave({{"languageCode", Value("ja")}, {"framerate", Value(30)}});
    writeFile(slotFile(), theirs);  // the other copy's save
    Settings::highSpeed = 10;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Settings::flush()) << c.what;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileText(slotFile()),
              copysSave({{"languageCode", Value("ja")}, {"framerate", Value(30)}, {"highSpeed", Value(10)}}))
        << c.what;
    EXPECT_EQ(Settings::languageCode, "en") << c.what << ": this run's settings stay its own";
  }

  // No other copy saved: the first save writes every key, those the file
  // lacked with this run's values.
  startWith(slotText({{"languageCode", Value("de")}}));
  Settings::lowSpeed = 4;
  ASSERT_TRUE(Settings::flush());
  EXPECT_EQ(fileText(slotFile()), copysSave({{"languageCode", Value("de")}, {"lowSpeed", Value(4)}}));
}

// A save that fails leaves the slot's data as it was read: leaving the
// settings without saving brings back the values read, the exit's flush
// writes none of the dropped ones once the folder can be written again, and
// the failure is said once. So for a save that waits for the disk (flush) and
// for one that does not (save, the settings screen's).
TEST_F(SettingsSaveTest, AFailedSaveLeavesTheSlotAsItWasRead) {
  struct Case {
    const char* what;
    bool (*save)();
  };
  const Case cases[] = {
      {"flush", [] { return Settings::flush(); }},
      {"save",
       [] {
         std::optional<bool> outcome;
         Settings::save([&](bool written) { outcome = written; });
         EXPECT_TRUE(test_support::pumpUntil([&] { return outcome.has_value(); }));
         return outcome.value_or(false);
       }},
  };
  for (const Case& c : cases) {
    const std::string read = slotText({{"languageCode", Value("de")}, {"musicVolume", Value(0.5)}});
    startWith(read);
    Settings::languageCode = "ja";
    Settings::set_musicVolume(0.25);
    writeFile(storage / "blocker", "");
    save::SharedObject::setStorageDirectory((storage / "blocker").string() + "/");  // cannot be written
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.save()) << c.what;
    Settings::load();  // exit without saving
    EXPECT_EQ(Settings::languageCode, "de") << c.what;
    EXPECT_EQ(Settings::musicVolume, 0.5) << c.what;
    save::SharedObject::application_onExit(0);  // quit while the folder still cannot be written
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("Could not save"), 0u) << c.what << ": " << said;
    EXPECT_EQ(said.find("Could not save", 1), std::string::npos) << c.what << ": " << said;

    save::SharedObject::setStorageDirectory(storage.string() + "/");
    save::SharedObject::application_onExit(0);
    EXPECT_EQ(fileText(slotFile()), read) << c.what;

    // Saved later, the values the player chose then are written.
    Settings::set_musicVolume(0.75);
    ASSERT_TRUE(c.save()) << c.what;
    EXPECT_EQ(fileText(slotFile()), copysSave({{"languageCode", Value("de")}, {"musicVolume", Value(0.75)}})) << c.what;
  }
}

}  // namespace
