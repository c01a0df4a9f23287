#pragma once
// The game's settings store: class-wide values that every part of the game
// reads directly. Two kinds of value live here:
// - the player's settings (language, volumes, gamepad buttons, ship speeds,
//   full screen, screen size for the next start, frame rate), saved in the
//   save slot "settings";
// - the start-up switches and lists from assets/data/settings.yaml, never
//   saved.
// initialize() fills them once at start-up: code defaults, then the slot, then
// the data file. Changing a value applies nothing by itself.
//
// Each key of the slot is one row of a table in Settings.cpp: its default, how
// a stored value is read and checked, and what is stored. The defaults
// (resetToDefault), every read of the slot (loadFrom, through load at
// start-up and on the settings screen) and every write (flush) walk that
// table; a new player's setting is its field here and its row there.
//
// Values read from the slot are checked: a frame rate other than 30 or 60
// reads as 60, volumes are kept within 0..1, speeds within 1..15, a gamepad
// button that cannot be bound takes its default, and a screen size that names
// none of the sizes keeps the default.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "value/Value.h"

namespace game {

enum class ScreenSize { Size1920x1080, Size1728x1080, Size1440x1080, Size720x960, Size720x1280 };

class Settings {
 public:
  Settings() = delete;

  static inline std::string languageCode = "en";
  static inline bool playMusic = false;
  static inline double musicVolume = 0;
  static inline double soundEffectVolume = 0;
  static inline int fireButtonID = 0;
  static inline int cancelButtonID = 0;
  static inline int focusButtonID = 0;
  static inline int pauseButtonID = 0;
  static inline bool fullscreen = false;
  // The full-screen mode the command line gave for this run, when it gave one: in force instead
  // of `fullscreen` until the player chooses a mode, and never saved (a save writes `fullscreen`,
  // the player's own setting). initialize clears it.
  static inline std::optional<bool> fullscreenForThisRun;
  static inline int framerate = 0;
  // The size in effect since start-up, and the one chosen for the next start.
  static inline ScreenSize screenSize = ScreenSize::Size1920x1080;
  static inline ScreenSize screenSizeAfterRestart = ScreenSize::Size1920x1080;
  static inline int screenWidth = 0;
  static inline int screenHeight = 0;
  static inline int highSpeed = 0;
  static inline int lowSpeed = 0;
  // Start-up switches.
  static inline bool antialiasing = false;
  static inline bool forceResetBloc = false;
  static inline bool demo = false;
  static inline bool noPlayer = false;
  static inline bool weakBoss = false;
  // Pattern-set name to pattern count, in the data file's order.
  static inline std::vector<std::pair<std::string, int>> endlessBlocPatternsCountMap;
  static inline std::vector<std::string> languageCodeArray;
  static inline const std::vector<ScreenSize> screenSizeArray = {ScreenSize::Size1920x1080, ScreenSize::Size720x960,
                                                                 ScreenSize::Size1728x1080, ScreenSize::Size1440x1080,
                                                                 ScreenSize::Size720x1280};
  static inline const std::string saveDataName = "settings";
  static inline const std::string dataFile = "assets/data/settings.yaml";

  // Start-up: code defaults, the "settings" slot, the size chosen last time,
  // then the data file. The settings as read from the slot, defaults and
  // checks applied, are the slot's baseline: when another copy of the game
  // saves the slot meanwhile, a save of this run puts over that copy's values
  // only what changed in this run.
  static void initialize();
  // Every player's setting but the language back to its default; saves nothing.
  static void resetToDefault();
  // The full-screen mode in force in this run: the command line's, else the setting.
  static bool fullscreenInForce() { return fullscreenForThisRun.value_or(fullscreen); }
  // The player chose a mode (the hot key, the settings screen): it is the setting from now on,
  // saved with the next save, and the one in force. Applies nothing by itself.
  static void chooseFullscreen(bool on) {
    fullscreen = on;
    fullscreenForThisRun.reset();
  }
  // Sets the volume and playMusic (volume > 0); returns the volume.
  static double set_musicVolume(double volume);
  // Makes the size the one in effect, with its width and height.
  static ScreenSize setScreenSize(ScreenSize size);
  static void shiftLanguage(bool back = false);
  static void shiftScreenSize(bool back = false);
  // Writes the player's settings to the slot and waits for the disk; the
  // slot's flush result. When the write fails the slot's data is left as it
  // was last read or written, so that load() brings those values back and
  // the exit's flush does not write the ones that failed.
  static bool flush();
  // The same save without waiting for the disk, for the settings screen: the
  // screen goes on while the write waits (on another copy of the game that
  // is saving the file, say); `saved` gets the outcome on the main thread, at
  // the start of a later frame, or at once when there was nothing to write.
  // A write that fails is said on the standard error and leaves the slot's
  // data as flush leaves it, unless another save was asked for meanwhile.
  static void save(std::function<void(bool written)> saved);
  // The same save without waiting for the disk, for the saves of play (the
  // frame-rate watchdog's): the write ends later on the save store's writer,
  // and a failure is said on the standard error then. True when there was
  // nothing to write; false while the write is pending.
  static bool flushInBackground();
  // Reads the slot again.
  static void load();
  // Resets the player's settings, then reads the keys present in the slot data.
  static void loadFrom(const value::Value& data);
  // Applies the text of the data file (the start-up switches and lists).
  static void readDataFile(std::string_view text);

  static std::string getScreenSizeString(ScreenSize size);
  // The size of a text form such as "720x960"; false when it names none.
  static bool screenSizeFromString(std::string_view text, ScreenSize& size);
  static std::pair<int, int> screenSizeDimensions(ScreenSize size);
};

}  // namespace game
