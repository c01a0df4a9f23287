#pragma once
// The stage table: every playable stage with its sounds, music, pattern files,
// director pattern and what follows it, read once at start-up from
// assets/data/stages.yaml. A malformed table stops the start-up with a message
// naming the stage, and asking for a stage the table lacks through require()
// fails at once with its name.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct Stage {
  // The pattern-file values are bare file names (bloc_stage_1); the record
  // keeps the asset paths made from them.
  Stage(std::string name, std::optional<std::string> loadingSoundsCategoryName,
        std::vector<std::string> stageMusicNameArray, std::vector<std::string> bossMusicNameArray,
        std::optional<std::string> blocPatternName, std::optional<std::string> nextStageName,
        const std::string& stageBlocFile, const std::optional<std::string>& bossBlocFile, bool lastStage,
        bool lastDemoStage, bool endless, std::optional<std::string> nameTextFile, bool instruction);

  std::string name;
  std::optional<std::string> loadingSoundsCategoryName;
  std::vector<std::string> stageMusicNameArray;
  std::vector<std::string> bossMusicNameArray;
  std::string blocPatternName;
  std::optional<std::string> nextStageName;
  std::string stageBlocFilePath;
  std::optional<std::string> bossBlocFilePath;
  bool lastStage;
  bool lastDemoStage;
  bool endless;
  std::optional<std::string> nameTextFile;
  bool instruction;
};

class Stages {
 public:
  Stages() = delete;

  static inline const std::string dataFile = "assets/data/stages.yaml";
  // Stage name to record; made anew by every initialize.
  static inline std::map<std::string, std::shared_ptr<const Stage>, std::less<>> stageMap;

  // Reads the table from the embedded data file.
  static void initialize();
  // Reads the table from a YAML text; throws a message naming the stage when
  // an entry is not a mapping or has no stage_bloc_file.
  static void initializeFrom(std::string_view text);
  // The stage of that name, or null.
  static std::shared_ptr<const Stage> get(std::string_view name);
  // The stage of that name; throws when the table has none.
  static std::shared_ptr<const Stage> require(std::string_view name);
};

}  // namespace game
