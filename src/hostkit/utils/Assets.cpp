/*
 * Finds assets in two levels: a registry maps names to libraries, and a library maps ids to
 * records that own their bytes or point at bytes kept elsewhere. The static calls split the id,
 * copy the library's shared pointer under the registry's lock, and then ask that library, which
 * takes its own lock. Lookups lock shared and registrations lock exclusively, so readers do not
 * exclude one another.
 */
#include "hostkit/utils/Assets.h"

#include <mutex>
#include <stdexcept>

#include "hostkit/system/MemoryLedger.h"

namespace hostkit::utils {

namespace {
constexpr std::pair<AssetType, std::string_view> kTypeNames[] = {
    {AssetType::BINARY, "BINARY"}, {AssetType::FONT, "FONT"},   {AssetType::IMAGE, "IMAGE"},
    {AssetType::MUSIC, "MUSIC"},   {AssetType::SOUND, "SOUND"}, {AssetType::TEXT, "TEXT"},
};

[[noreturn]] void missing(std::string_view id) {
  throw std::runtime_error("No asset with the id \"" + std::string(id) + "\"");
}
}  // namespace

std::string_view assetTypeName(AssetType type) {
  for (auto& [t, name] : kTypeNames)
    if (t == type) return name;
  // Reached only by a value that is none of the enumeration's named ones.
  return "BINARY";
}

std::optional<AssetType> assetTypeFromName(std::string_view name) {
  for (auto& [t, n] : kTypeNames)
    if (n == name) return t;
  return std::nullopt;
}

std::shared_ptr<AssetLibrary> AssetLibrary::fromEmbedded() { return fromEmbedded(embeddedAssets()); }

// Records point at the table's bytes without copying them, and comparing the table's address
// decides the embedded mark that setAside relies on. An id listed twice keeps its last entry.
std::shared_ptr<AssetLibrary> AssetLibrary::fromEmbedded(std::span<const EmbeddedAsset> assets) {
  auto library = std::make_shared<AssetLibrary>();
  // Only the program's own table is known to lie in its file image.
  const bool inProgramFile = assets.data() == embeddedAssets().data();
  std::unique_lock lock(library->_mutex);
  for (const auto& asset : assets)
    library->_records.insert_or_assign(
        asset.id,
        Record{asset.type, {asset.begin, asset.size()}, nullptr, {asset.head, asset.headSize}, inProgramFile});
  return library;
}

// The record's span points into the vector its shared pointer holds, so bytes taken through
// getHeldBytes outlive a later replacement of the id.
void AssetLibrary::add(std::string id, AssetType type, std::vector<unsigned char> bytes) {
  auto owned = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
  std::unique_lock lock(_mutex);
  _records.insert_or_assign(std::move(id), Record{type, {owned->data(), owned->size()}, owned, {}});
}

// The embedded mark keeps its default of false here, so setAside leaves these bytes alone.
void AssetLibrary::addStatic(std::string id, AssetType type, std::span<const unsigned char> bytes,
                             std::span<const unsigned char> head) {
  std::unique_lock lock(_mutex);
  _records.insert_or_assign(std::move(id), Record{type, bytes, nullptr, head});
}

// The result points into the map, so it may be used only while the caller's lock is held.
const AssetLibrary::Record* AssetLibrary::find(std::string_view id) const {
  auto it = _records.find(id);
  return it == _records.end() ? nullptr : &it->second;
}

bool AssetLibrary::exists(std::string_view id, std::optional<AssetType> type) const {
  std::shared_lock lock(_mutex);
  const Record* record = find(id);
  return record && (!type || record->type == *type);
}

std::optional<AssetType> AssetLibrary::typeOf(std::string_view id) const {
  std::shared_lock lock(_mutex);
  const Record* record = find(id);
  if (!record) return std::nullopt;
  return record->type;
}

std::span<const unsigned char> AssetLibrary::getBytes(std::string_view id) const {
  std::shared_lock lock(_mutex);
  const Record* record = find(id);
  if (!record) missing(id);
  return record->bytes;
}

std::span<const unsigned char> AssetLibrary::getHead(std::string_view id) const {
  std::shared_lock lock(_mutex);
  const Record* record = find(id);
  if (!record) missing(id);
  return record->head.empty() ? record->bytes : record->head;
}

HeldBytes AssetLibrary::getHeldBytes(std::string_view id) const {
  std::shared_lock lock(_mutex);
  const Record* record = find(id);
  if (!record) missing(id);
  // An owned vector can be held by itself, without keeping the whole library alive.
  if (record->owned) return {record->bytes, record->owned};
  // For bytes kept elsewhere the library itself becomes the owner. The lock gives null when no
  // shared pointer owns the library, such as one on the stack, and the copy below is used.
  if (std::shared_ptr<const AssetLibrary> self = weak_from_this().lock()) return {record->bytes, std::move(self)};
  auto copy = std::make_shared<const std::vector<unsigned char>>(record->bytes.begin(), record->bytes.end());
  return {{copy->data(), copy->size()}, copy};
}

std::string AssetLibrary::getText(std::string_view id) const {
  auto bytes = getBytes(id);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void AssetLibrary::setAside(std::string_view id) const {
  std::shared_lock lock(_mutex);
  const Record* record = find(id);
  // Pages of the program's file can be read from it again; heap pages dropped the same way on
  // Linux would come back as zeroes.
  if (record != nullptr && record->embedded) system::MemoryLedger::returnFilePages(record->bytes);
}

std::vector<std::string> AssetLibrary::list(std::optional<AssetType> type) const {
  std::shared_lock lock(_mutex);
  std::vector<std::string> ids;
  for (const auto& [id, record] : _records)
    if (!type || record.type == *type) ids.push_back(id);
  return ids;
}

std::size_t AssetLibrary::size() const {
  std::shared_lock lock(_mutex);
  return _records.size();
}

namespace {
// The mutex and the map are built at first use, so a library registered during static
// initialisation finds them ready.
std::shared_mutex& registryMutex() {
  static std::shared_mutex mutex;
  return mutex;
}
std::map<std::string, std::shared_ptr<AssetLibrary>, std::less<>>& registry() {
  static std::map<std::string, std::shared_ptr<AssetLibrary>, std::less<>> libraries;
  return libraries;
}
}  // namespace

void Assets::registerLibrary(const std::string& name, std::shared_ptr<AssetLibrary> library) {
  std::unique_lock lock(registryMutex());
  registry()[name] = std::move(library);
}

void Assets::unregisterLibrary(const std::string& name) {
  std::unique_lock lock(registryMutex());
  registry().erase(name);
}

std::shared_ptr<AssetLibrary> Assets::getLibrary(const std::string& name) {
  std::shared_lock lock(registryMutex());
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

// Splits at the first colon: "fonts:a.ttf" gives library "fonts" and path "a.ttf", while "a:b:c"
// gives "a" and "b:c". The library is null for an unregistered name, so callers check it. The path
// is a view into the caller's text, which must outlive it.
std::pair<std::shared_ptr<AssetLibrary>, std::string_view> Assets::resolve(std::string_view id) {
  std::string_view name = "default";
  if (auto colon = id.find(':'); colon != std::string_view::npos) {
    name = id.substr(0, colon);
    id = id.substr(colon + 1);
  }
  std::shared_lock lock(registryMutex());
  auto it = registry().find(name);
  return {it == registry().end() ? nullptr : it->second, id};
}

bool Assets::exists(std::string_view id, std::optional<AssetType> type) {
  auto [library, path] = resolve(id);
  return library && library->exists(path, type);
}

std::span<const unsigned char> Assets::getBytes(std::string_view id) {
  auto [library, path] = resolve(id);
  // This message carries the full id with its prefix; a library that lacks the asset reports only
  // the path.
  if (!library) missing(id);
  return library->getBytes(path);
}

std::span<const unsigned char> Assets::getHead(std::string_view id) {
  auto [library, path] = resolve(id);
  if (!library) missing(id);
  return library->getHead(path);
}

HeldBytes Assets::getHeldBytes(std::string_view id) {
  auto [library, path] = resolve(id);
  if (!library) missing(id);
  return library->getHeldBytes(path);
}

std::string Assets::getText(std::string_view id) {
  auto [library, path] = resolve(id);
  if (!library) missing(id);
  return library->getText(path);
}

void Assets::setAside(std::string_view id) {
  auto [library, path] = resolve(id);
  // An unknown library is passed over without an exception, just as a library passes over an
  // unknown id.
  if (library) library->setAside(path);
}

}  // namespace hostkit::utils
