/*
 * Reads the table of stages from YAML into shared, constant Stage records and hands them out by
 * name. initialize fetches the data file and passes its text to initializeFrom, which rebuilds
 * stageMap from it; get and require then look names up, so the table has to be loaded first.
 * Problems in the data are reported as exceptions that name the file and, where there is one, the
 * stage.
 */
#include "game/Stages.h"

#include <stdexcept>

#include "scene/utils/Assets.h"
#include "value/Dynamic.h"
#include "value/Objects.h"
#include "value/Yaml.h"

namespace game {

namespace {

std::string assetPath(const std::string& file) { return "assets/data/" + file + ".yaml"; }

// Keeps a null value apart from a text, so that optional fields of a stage stay unset.
std::optional<std::string> text(const value::Value& v) {
  if (v.isNull()) return std::nullopt;
  return value::toText(v);
}

std::vector<std::string> texts(const value::Value& v) {
  // A value that is not a list gives an empty result, also when it is a single name: one track
  // still has to be written as a list.
  std::vector<std::string> out;
  if (const value::Array* list = v.getArray())
    for (const value::Value& item : list->items) out.push_back(value::toText(item));
  return out;
}

// Only a YAML boolean can set a flag; a missing value, a number or a quoted "true" counts as
// false.
bool flag(const value::Value& v) { return v.isBool() && v.asBool(); }

}  // namespace

// Bloc files are given as bare names and stored as asset paths: "abc" becomes
// "assets/data/abc.yaml". A missing boss file stays unset, while a missing pattern name becomes
// "dummy".
Stage::Stage(std::string name, std::optional<std::string> loadingSoundsCategoryName,
             std::vector<std::string> stageMusicNameArray, std::vector<std::string> bossMusicNameArray,
             std::optional<std::string> blocPatternName, std::optional<std::string> nextStageName,
             const std::string& stageBlocFile, const std::optional<std::string>& bossBlocFile, bool lastStage,
             bool lastDemoStage, bool endless, std::optional<std::string> nameTextFile, bool instruction)
    : name(std::move(name)),
      loadingSoundsCategoryName(std::move(loadingSoundsCategoryName)),
      stageMusicNameArray(std::move(stageMusicNameArray)),
      bossMusicNameArray(std::move(bossMusicNameArray)),
      blocPatternName(blocPatternName.value_or("dummy")),
      nextStageName(std::move(nextStageName)),
      stageBlocFilePath(assetPath(stageBlocFile)),
      bossBlocFilePath(bossBlocFile ? std::optional<std::string>(assetPath(*bossBlocFile)) : std::nullopt),
      lastStage(lastStage),
      lastDemoStage(lastDemoStage),
      endless(endless),
      nameTextFile(std::move(nameTextFile)),
      instruction(instruction) {}

void Stages::initialize() {
  std::optional<std::string> text = scene::utils::Assets::getText(dataFile);
  if (!text) throw std::runtime_error("Missing data file " + dataFile);
  initializeFrom(*text);
}

void Stages::initializeFrom(std::string_view yaml) {
  // The old table goes before the text is parsed, so a parse error leaves it empty and a bad entry
  // leaves the stages read before it.
  stageMap.clear();
  value::Value document = value::Yaml::parse(yaml);
  // An empty document is accepted as a table without stages; any other document must be a mapping.
  if (document.isNull()) return;
  const value::Map* table = document.getMap();
  if (table == nullptr) throw std::runtime_error(dataFile + ": the stage table is not a mapping");
  for (const auto& [key, entryValue] : table->entries()) {
    std::string name = value::toText(key);
    const value::Map* entry = entryValue.getMap();
    if (entry == nullptr) throw std::runtime_error(dataFile + ": the entry of stage \"" + name + "\" is not a mapping");
    auto get = [entry](std::string_view k) { return entry->get(value::Value(k)); };
    std::optional<std::string> stageBlocFile = text(get("stage_bloc_file"));
    // This is the one field a stage cannot do without; the others fall back to unset, empty or
    // false.
    if (!stageBlocFile) throw std::runtime_error(dataFile + ": the stage \"" + name + "\" has no stage_bloc_file");
    // Shared ownership lets a caller keep its stage after a later load has cleared the map.
    stageMap[name] = std::make_shared<const Stage>(
        name, text(get("loading_sounds_category")), texts(get("stage_music_list")), texts(get("boss_music_list")),
        text(get("bloc_pattern")), text(get("next_stage")), *stageBlocFile, text(get("boss_bloc_file")),
        flag(get("last_level")), flag(get("last_demo_level")), flag(get("endless")), text(get("name_text_file")),
        flag(get("instruction")));
  }
}

std::shared_ptr<const Stage> Stages::get(std::string_view name) {
  auto it = stageMap.find(name);
  return it == stageMap.end() ? nullptr : it->second;
}

// For callers that cannot go on without the stage: an unknown name throws here, where get returns
// null.
std::shared_ptr<const Stage> Stages::require(std::string_view name) {
  if (auto stage = get(name)) return stage;
  throw std::runtime_error("Unknown stage \"" + std::string(name) + "\"");
}

}  // namespace game
