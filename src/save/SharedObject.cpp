#include "save/SharedObject.h"

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "save/Serializer.h"
#include "save/SlotFiles.h"
#include "save/Unserializer.h"
#include "value/Registry.h"

namespace save {

using value::Value;

int SharedObject::defaultObjectEncoding = 10;

namespace {

struct Store {
  bool exitListenerAdded = false;
  std::vector<std::unique_ptr<SharedObject>> slots;  // in the order they were opened
  std::unordered_map<std::string, SharedObject*> byId;
  std::optional<std::string> storageDirectory;
  std::unordered_map<std::string, std::unordered_set<std::string>> slotClasses{
      {"record", {"GameRecord", "KillDeathRecord"}},
  };
};

Store& store() {
  static Store* s = new Store();  // kept for the whole run
  return *s;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    std::size_t hit = s.find(from, at);
    if (hit == std::string::npos) break;
    out.append(s, at, hit - at);
    out += to;
    at = hit + from.size();
  }
  out.append(s, at, std::string::npos);
  s = std::move(out);
}

bool nameAllowed(std::string_view name) {
  if (name.empty()) return false;
  static constexpr std::string_view forbidden[] = {" ",  "~", "%", "&", "\\", ";", ":",
                                                   "\"", "'", ",", "<", ">",  "?", "#"};
  for (std::string_view f : forbidden)
    if (name.find(f) != std::string_view::npos) return false;
  return true;
}

// Creates only the classes the slot may hold, and no enumerations.
class SlotResolver final : public Resolver {
 public:
  explicit SlotResolver(const std::unordered_set<std::string>* allowed) : _allowed(allowed) {}
  value::Ref<value::ClassInfo> resolveClass(std::string_view name) override {
    value::Ref<value::ClassInfo> c = SharedObject::_resolveClass(name);
    if (!c || !_allowed || !_allowed->contains(c->name())) return nullptr;
    return c;
  }
  value::Ref<value::EnumInfo> resolveEnum(std::string_view) override { return nullptr; }

 private:
  const std::unordered_set<std::string>* _allowed;
};

// Moves an undecodable file to the first free name of its kept copies.
bool moveAside(const std::string& path) {
  for (int i = 0; i < SharedObject::kMaxKeptCopies; ++i) {
    std::string aside = path + ".bad" + (i == 0 ? std::string() : std::to_string(i));
    if (files::exists(aside)) continue;
    return files::rename(path, aside);
  }
  return false;
}

bool hasFields(const Value& data) {
  switch (data.kind()) {
    case value::Kind::Null: return false;
    case value::Kind::Object: return data.asObject().size() > 0;
    case value::Kind::Host: return !data.asHost().fieldNames().empty();
    default: return true;
  }
}

}  // namespace

SharedObject::SharedObject(std::string localPath, std::string name)
    : client(this),
      data(Value::object()),
      objectEncoding(defaultObjectEncoding),
      _localPath(std::move(localPath)),
      _name(std::move(name)) {}

SharedObject* SharedObject::getLocal(std::string_view name, std::optional<std::string_view> localPath, bool) {
  if (!nameAllowed(name)) throw SharedObjectError();
  std::string path(localPath.value_or(std::string_view()));
  Store& s = store();
  if (!s.exitListenerAdded) s.exitListenerAdded = files::onApplicationExit([] { application_onExit(0); });

  std::string id = path + "/" + std::string(name);
  auto it = s.byId.find(id);
  if (it != s.byId.end()) return it->second;

  auto slot = std::unique_ptr<SharedObject>(new SharedObject(std::move(path), std::string(name)));
  slot->load();
  SharedObject* raw = slot.get();
  s.slots.push_back(std::move(slot));
  s.byId.emplace(std::move(id), raw);
  return raw;
}

void SharedObject::load() {
  std::string path;
  try {
    path = _getPath(_localPath, _name);
  } catch (...) {
    return;
  }
  files::removeStaleTemporaries(path);
  if (!files::exists(path)) return;

  bool undecodable = false;
  std::optional<std::uintmax_t> size = files::fileSize(path);
  if (size && *size > kMaxFileSize) {
    undecodable = true;
  } else {
    std::string text;
    try {
      text = files::readFile(path);
    } catch (...) {
      // It may hold the player's data still: never write over it.
      _writeBlocked = true;
      return;
    }
    if (text.size() > kMaxFileSize) {
      undecodable = true;
    } else if (!text.empty()) {
      Store& s = store();
      auto allowed = s.slotClasses.find(_name);
      Unserializer reader(std::move(text));
      reader.setResolver(std::make_shared<SlotResolver>(allowed == s.slotClasses.end() ? nullptr : &allowed->second));
      Unserializer::Limits limits;
      limits.allowCustom = limits.allowException = limits.allowEnums = limits.allowClassRefs = false;
      limits.maxSize = kMaxTextSize - kRoomToGrow;
      reader.setLimits(limits);
      try {
        Value v = reader.unserialize();
        // The slot's data is an object; any other value counts as empty data.
        if (v.getObject())
          data = std::move(v);
        else
          undecodable = true;
      } catch (...) {
        undecodable = true;
      }
    }
  }
  // Keep what could not be read: move it aside before anything can write the
  // slot, and refuse to write over it when even that fails.
  if (undecodable && !moveAside(path)) _writeBlocked = true;
}

int SharedObject::flush(int) {
  _lastError.clear();
  if (!hasFields(data)) return 0;
  std::string text;
  try {
    text = Serializer::run(data);
  } catch (const DataTooLarge& e) {
    _lastError = e.what();
    return 1;
  }
  if (_writeBlocked) {
    _lastError = "The slot's file could not be read and is kept as it is";
    return 1;
  }
  try {
    std::string path = _getPath(_localPath, _name);
    std::size_t cut = path.find_last_of("/\\");
    std::string directory = cut == std::string::npos ? std::string() : path.substr(0, cut);
    if (!directory.empty() && !files::isDirectory(directory)) _mkdir(directory);
    files::writeFile(path, text);
    return 0;
  } catch (const std::exception& e) {
    _lastError = e.what();
  } catch (...) {
    _lastError = "Unknown error";
  }
  return 1;
}

std::string SharedObject::_getPath(std::string_view localPath, std::string_view name) {
  std::string path = storageDirectory() + "/" + std::string(localPath) + "/";
  std::string n(name);
  replaceAll(n, "//", "/");
  replaceAll(n, "//", "/");
  if (!n.empty() && n.front() == '/') n.erase(0, 1);
  if (!n.empty() && n.back() == '/') n.pop_back();
  if (n.find('/') != std::string::npos) {
    std::string joined;
    std::size_t at = 0;
    for (;;) {
      std::size_t slash = n.find('/', at);
      if (slash == std::string::npos) break;
      joined += "#" + n.substr(at, slash - at) + "/";
      at = slash + 1;
    }
    joined += n.substr(at);
    n = std::move(joined);
  }
  return path + n + ".sol";
}

void SharedObject::_mkdir(const std::string& directory) {
  std::string d = directory;
  replaceAll(d, "\\", "/");
  files::makeDirectories(d);
}

value::Ref<value::ClassInfo> SharedObject::_resolveClass(std::string_view name) {
  std::string n(name);
  for (std::string_view prefix : {"neash.", "native.", "flash.", "scene._v2.", "scene._legacy."}) {
    if (n.starts_with(prefix)) replaceAll(n, prefix, "scene.");
  }
  return value::Registry::global().findClass(n);
}

void SharedObject::application_onExit(int) {
  // One slot that cannot be written does not keep the others from it.
  for (const auto& slot : store().slots) {
    std::string error;
    try {
      if (slot->flush() != 0) error = slot->lastError();
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "Unknown error";
    }
    if (!error.empty()) std::fprintf(stderr, "Could not save \"%s\": %s\n", slot->_name.c_str(), error.c_str());
  }
}

const std::string& SharedObject::storageDirectory() {
  Store& s = store();
  if (!s.storageDirectory) s.storageDirectory = files::storageDirectory();
  return *s.storageDirectory;
}

void SharedObject::setStorageDirectory(std::string directory) { store().storageDirectory = std::move(directory); }

void SharedObject::setSlotClasses(std::string slotName, std::vector<std::string> classNames) {
  store().slotClasses[std::move(slotName)] = std::unordered_set<std::string>(classNames.begin(), classNames.end());
}

void SharedObject::reset() {
  Store& s = store();
  s.byId.clear();
  s.slots.clear();
  s.exitListenerAdded = false;
}

}  // namespace save
