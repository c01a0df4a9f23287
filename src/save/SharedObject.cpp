#include "save/SharedObject.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "save/Serializer.h"
#include "save/SlotFiles.h"
#include "save/Unserializer.h"
#include "value/Registry.h"

namespace save {

using value::Value;

int SharedObject::defaultObjectEncoding = 10;

// What a slot knows of its file. The main thread makes it when the slot opens;
// after that only the writer changes it, under the writer's lock.
struct SlotDisk {
  std::string name;  // the slot's, for the messages
  // The text of the data as this run last read or wrote it: a write of the
  // same text writes nothing. Nothing when it could not be made.
  std::optional<std::string> savedText;
  // What this run counts as its own where another program wrote the file
  // since: only what differs from this text. The data as this run last read
  // or wrote it, or what the slot's user made of the data read (setBaseline).
  std::optional<std::string> baseText;
  // The file's bytes as this run last read or wrote them; nothing when it
  // read or wrote no file.
  std::optional<std::string> fileText;
  // Whether those bytes hold what baseText holds, as this run made of them:
  // then a file that still holds them takes this run's data whole. Not after
  // a write that merged this run's changes into another program's values:
  // the file then holds those values beside this run's, and every later
  // write merges into it again, so that a value this run did not change
  // since keeps the other program's.
  bool fileHoldsBase = true;
  // The bytes of an undecodable file this run could not move aside, which it
  // has said so of: a save that finds them again tries the move again, and
  // says nothing more while it still fails.
  std::optional<std::string> keptText;
  // Writes of the slot queued or running.
  int pending = 0;
};

// One write, from the flush that asked for it to its outcome.
struct SlotWrite {
  std::shared_ptr<SlotDisk> disk;
  std::string path;
  std::string text;                         // the data's text when the flush was asked for
  std::unordered_set<std::string> classes;  // those the slot may hold
  bool anyClass = false;                    // a slot no table names holds none
  SharedObject::Written onWritten;          // a write not waited for
  // Once done: 0 written, 1 not, and why.
  bool done = false;
  int status = 1;
  std::string error;
};

namespace {

// The writer thread and its queue.
struct Writer {
  std::mutex mutex;
  std::condition_variable queued;                // a write was queued, or the hold ended
  std::condition_variable ended;                 // a write ended, or the thread did
  std::deque<std::shared_ptr<SlotWrite>> queue;  // front: the one being done
  std::thread thread;
  bool running = false;
  bool held = false;
  // The Values a write decodes to merge a file: no other thread's save work
  // (the main thread's read of a slot) uses the class registry meanwhile.
  std::mutex values;
};

Writer& writer() {
  static Writer* w = new Writer();  // kept for the whole run, as the store
  return *w;
}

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

// Makes every run of `c` one `c`.
void replaceRuns(std::string& s, char c) {
  auto doubled = [c](char a, char b) { return a == c && b == c; };
  s.erase(std::unique(s.begin(), s.end(), doubled), s.end());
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

// For tests: called just before an undecodable file is moved aside.
std::mutex moveAsideHookMutex;
std::function<void(const std::string& path)> beforeMoveAsideHook;

// What became of an undecodable file.
enum class Aside {
  Moved,  // kept under a name of its own
  Gone,   // no longer there: another program moved or removed it since it was read
  Kept,   // could not be moved: still the slot's file
};

// Moves an undecodable file to the first free name of its kept copies, and
// says so once, as a file that cannot be read is told: the slot's file, why
// it cannot be used (`why`, as one short line of plain text), the name it is
// kept as, and what the slot goes on with: the defaults when the slot is
// opened (`atStart`), this run's data when a save found it. A file no longer
// there to move holds nothing this run must keep: that is said instead. One
// that could not be moved is kept where it is, and that is said, unless
// `toldKept` (a save found again the file this run already said it kept).
Aside moveAside(const std::string& slot, const std::string& path, const std::string& why, bool atStart,
                bool toldKept = false) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(moveAsideHookMutex);
    hook = beforeMoveAsideHook;
  }
  if (hook) hook(path);
  Aside outcome = Aside::Kept;
  std::string kept;
  bool tried = false;
  for (int i = 0; i < SharedObject::kMaxKeptCopies && !tried; ++i) {
    std::string aside = path + ".bad" + (i == 0 ? std::string() : std::to_string(i));
    if (files::exists(aside)) continue;
    tried = true;
    switch (files::rename(path, aside)) {
      case files::Renamed::Done:
        outcome = Aside::Moved;
        kept = std::move(aside);
        break;
      case files::Renamed::NotThere: outcome = Aside::Gone; break;
      case files::Renamed::Failed: break;
    }
  }
  // Every name taken: the file itself may have gone meanwhile.
  if (!tried && !files::exists(path)) outcome = Aside::Gone;
  if (outcome == Aside::Kept && toldKept) return outcome;
  const std::string goesOn = atStart ? "playing on the defaults" : "this run's data is saved in its place";
  std::string done;
  switch (outcome) {
    case Aside::Moved: done = "the file is moved aside as " + kept + "; " + goesOn; break;
    case Aside::Gone: done = "the file was moved or removed by another program meanwhile; " + goesOn; break;
    case Aside::Kept:
      done = std::string("the file could not be moved aside and is kept as it is") +
             (atStart ? "; playing on the defaults" : "");
      break;
  }
  std::fprintf(stderr, "Could not read \"%s\": %s cannot be used: %s (%s)\n", slot.c_str(), path.c_str(),
               shownText(why, kShownReasonLength).c_str(), done.c_str());
  return outcome;
}

bool hasFields(const Value& data) {
  switch (data.kind()) {
    case value::Kind::Null: return false;
    case value::Kind::Object: return data.asObject().size() > 0;
    case value::Kind::Host: return !data.asHost().fieldNames().empty();
    default: return true;
  }
}

// What a slot's file held when it was read.
struct SlotFile {
  enum class State { Missing, Unreadable, Read } state = State::Missing;
  std::string bytes;  // when read: at most one byte past the bound
  std::string error;  // when unreadable
};

SlotFile readSlotFile(const std::string& path) {
  SlotFile file;
  if (!files::exists(path)) return file;
  try {
    file.bytes = files::readFile(path, SharedObject::kMaxFileSize + 1);
    file.state = SlotFile::State::Read;
  } catch (const std::exception& e) {
    file.state = SlotFile::State::Unreadable;
    file.error = e.what();
  }
  return file;
}

// The slot's data decoded from a file's text: an object holding only the
// classes the slot may hold. Nothing when the text cannot be used, and then
// `why` (when given) holds the decoder's reason. `allowed` null: the slot
// holds no class. A text this run made itself may fill the whole bound
// (`ownText`); one read must leave room to grow.
std::optional<Value> decodeSlot(std::string text, const std::unordered_set<std::string>* allowed, bool ownText = false,
                                std::string* why = nullptr) {
  auto refused = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  if (text.size() > SharedObject::kMaxFileSize) return refused(DataTooLarge().what());
  if (text.empty()) return Value::object();
  Unserializer reader(std::move(text));
  reader.setResolver(std::make_shared<SlotResolver>(allowed));
  Unserializer::Limits limits;
  limits.allowCustom = limits.allowException = limits.allowEnums = limits.allowClassRefs = false;
  limits.maxSize = ownText ? kMaxTextSize : kMaxTextSize - SharedObject::kRoomToGrow;
  reader.setLimits(limits);
  try {
    Value v = reader.unserialize();
    // The slot's data is an object; any other value cannot be used.
    if (v.getObject()) return v;
    return refused("Not an object");
  } catch (const std::exception& e) {
    return refused(e.what());
  } catch (...) {
    return refused("Unknown error");
  }
}

// The same text: what decides whether a value changed.
bool sameValue(const Value* a, const Value* b) {
  if (a == nullptr || b == nullptr) return a == b;
  try {
    return Serializer::run(*a) == Serializer::run(*b);
  } catch (...) {
    return false;
  }
}

// Where fields and entries merge one by one: anonymous objects, and maps
// keyed by strings or integers.
bool mergesByKey(const Value& v) {
  if (v.getObject()) return true;
  const value::Map* map = v.getMap();
  return map != nullptr && (map->kind() == value::Kind::StringMap || map->kind() == value::Kind::IntMap);
}

bool sameContainer(const Value& a, const Value& b) {
  if (a.getObject() || b.getObject()) return a.getObject() && b.getObject();
  return a.getMap() && b.getMap() && a.getMap()->kind() == b.getMap()->kind();
}

// Merges into `theirs` (the value the file holds now) what this run changed
// from `base` (the value as it last read or wrote it) to `mine` (the value it
// holds now): what this run left as it was keeps the file's value; what it
// changed takes its own, field by field and entry by entry inside objects and
// maps; where both changed one value, this run's (the later save) wins. A null
// `base` or `mine`, and `theirsPresent` false, stand for a field that is not
// there.
void mergeChanges(const Value* base, const Value* mine, Value& theirs, bool& theirsPresent);

template <class Container, class Key>
void mergeEach(const Value* base, const Container& own, Container& target, const std::vector<Key>& keys) {
  const Container* before = nullptr;
  if (base != nullptr) {
    if constexpr (std::is_same_v<Container, value::Object>)
      before = base->getObject();
    else
      before = base->getMap() && base->getMap()->kind() == own.kind() ? base->getMap() : nullptr;
  }
  std::vector<Key> all = keys;
  if (before) {
    if constexpr (std::is_same_v<Container, value::Object>) {
      for (const auto& field : before->fields())
        if (!own.has(field.first)) all.push_back(field.first);
    } else {
      for (const auto& entry : before->entries())
        if (!own.exists(entry.first)) all.push_back(entry.first);
    }
  }
  for (const Key& key : all) {
    const Value* present = target.find(key);
    Value merged = present ? *present : Value();
    bool keep = present != nullptr;
    mergeChanges(before ? before->find(key) : nullptr, own.find(key), merged, keep);
    if (keep)
      target.set(key, std::move(merged));
    else
      target.remove(key);
  }
}

void mergeChanges(const Value* base, const Value* mine, Value& theirs, bool& theirsPresent) {
  if (sameValue(mine, base)) return;  // unchanged here: the file's value stays
  const Value* current = theirsPresent ? &theirs : nullptr;
  if (mine && current && !sameValue(current, base) && mergesByKey(*mine) && sameContainer(*mine, theirs)) {
    // Both changed the same object or map: its fields or entries one by one.
    if (value::Object* target = theirs.getObject())
      mergeEach(base, *mine->getObject(), *target, mine->getObject()->fieldNames());
    else
      mergeEach(base, *mine->getMap(), *theirs.getMap(), mine->getMap()->keys());
    return;
  }
  theirsPresent = mine != nullptr;
  if (mine) theirs = *mine;
}

// The slot classes of a slot, as the writer needs them.
void slotClassesOf(const std::string& slotName, std::unordered_set<std::string>& classes, bool& any) {
  Store& s = store();
  auto it = s.slotClasses.find(slotName);
  any = it != s.slotClasses.end();
  if (any) classes = it->second;
}

// What a write found where it looked for the file: the same as another look
// found, or changed in between.
bool sameFile(const SlotFile& a, const SlotFile& b) {
  return a.state == b.state && (a.state != SlotFile::State::Read || a.bytes == b.bytes);
}

// The text to write over `file`, the slot's file as the write found it: this
// run's data, merged into the file's where the file holds what another
// program wrote since this run last read or wrote it (or, after a write of
// this run that merged into another program's values, those values). The
// first such merge of the write says so (`told`). Nothing when the file cannot
// be read, or is undecodable and cannot be moved aside; `file` becomes missing
// once it was moved aside, or found gone as it was to be moved.
std::optional<std::string> mergedText(const SlotWrite& job, const SlotDisk& seen, SlotFile& file, bool& told) {
  if (file.state == SlotFile::State::Unreadable) return std::nullopt;
  // An empty file holds no value another program chose (a program that
  // crashed writing it in place, a full disk, a tool's reset leave one): it
  // takes this run's data whole, as a missing one does.
  if (file.state == SlotFile::State::Missing || file.bytes.empty()) return job.text;
  const bool theirs = !(seen.fileText && file.bytes == *seen.fileText);
  // This run's last read or write of the file and its baseline agree: a file
  // still holding those bytes takes this run's data whole.
  if (!theirs && seen.fileHoldsBase) return job.text;
  const std::unordered_set<std::string>* allowed = job.anyClass ? &job.classes : nullptr;
  std::lock_guard values(writer().values);
  std::string why;
  std::optional<Value> current = decodeSlot(file.bytes, allowed, false, &why);
  if (!current) {
    const bool toldKept = seen.keptText && *seen.keptText == file.bytes;
    if (moveAside(seen.name, job.path, why, false, toldKept) == Aside::Kept) return std::nullopt;
    file = SlotFile();
    return job.text;
  }
  std::optional<Value> base = seen.baseText ? decodeSlot(*seen.baseText, allowed, true) : std::nullopt;
  // This run's data as it was when the write was asked for.
  std::optional<Value> mine = decodeSlot(job.text, allowed, true);
  if (theirs && !told)
    std::fprintf(stderr,
                 mine ? "The file of \"%s\" was changed by another program since it was read: saved only this "
                        "run's changes into it\n"
                      : "The file of \"%s\" was changed by another program since it was read: saved this run's "
                        "data over it\n",
                 seen.name.c_str());
  told = told || theirs;
  if (!mine) return job.text;
  bool present = true;
  mergeChanges(base ? &*base : nullptr, &*mine, *current, present);
  return Serializer::run(*current);
}

// How many times a write reads and merges a file that changed again before
// its rename; the last time, it is renamed over the change.
constexpr int kMergeTries = 4;

// Set while the main thread waits for the writes to end the program: a write
// that waits for another program's lock then waits no longer.
std::atomic<int> endingWaits{0};

struct EndingWait {
  EndingWait() { ++endingWaits; }
  ~EndingWait() { --endingWaits; }
  EndingWait(const EndingWait&) = delete;
  EndingWait& operator=(const EndingWait&) = delete;
};

// Writes waiting for another program to let go of a slot's lock.
std::atomic<int> lockWaits{0};

// For tests: called between a write's merge and its rename.
std::function<void(const std::string& path)> beforeRenameHook;

// The writer's part of a write: the file read again, what another program
// wrote into it merged with this run's changes, the write itself, and before
// its rename a look that the file is still the one merged into.
void writeNow(SlotWrite& job, SlotDisk& disk, std::mutex& lock) {
  SlotDisk seen;
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard guard(lock);
    seen = disk;
    hook = beforeRenameHook;
  }
  // An earlier write of the queue may have written this very text.
  if (seen.savedText && job.text == *seen.savedText) {
    job.status = 0;
    return;
  }
  std::size_t cut = job.path.find_last_of("/\\");
  std::string directory = cut == std::string::npos ? std::string() : job.path.substr(0, cut);
  if (!directory.empty() && !files::isDirectory(directory)) SharedObject::_mkdir(directory);

  // From the read of the file to the rename of its new version, another copy
  // of the program that saves the slot waits for this save, and this one for
  // its: each merges into what the other wrote. A lock held too long, or one
  // that cannot be taken, does not keep the save from being made; nor does
  // one held while this program ends.
  const auto patience = SharedObject::lockPatience();
  bool gaveUp = false;  // the program ends
  bool waited = false;
  files::FileLock held = files::lockSlotFile(
      job.path, patience,
      [&] {
        std::fprintf(stderr, "The file of \"%s\" is being saved by another program: waiting for it\n",
                     seen.name.c_str());
        ++lockWaits;  // told once, as the wait begins
        waited = true;
      },
      [&] { return gaveUp = endingWaits > 0; });
  if (waited) --lockWaits;

  // The file as it is now. Where another program wrote it since this run
  // last read or wrote it, this run's changes go into it instead of over it.
  // One that writes it without the lock (or after this write stopped waiting
  // for the lock) may do so before the rename: the file is then read and
  // merged again.
  std::string written;
  bool toldMerge = false;
  bool overAChange = false;  // the last try found the file changed again, and was renamed over it
  int tries = 0;
  for (bool replaced = false; !replaced;) {
    ++tries;
    SlotFile file = readSlotFile(job.path);
    std::optional<std::string> text = mergedText(job, seen, file, toldMerge);
    if (!text) {
      if (file.state == SlotFile::State::Unreadable) {
        job.error = file.error + "; the file is kept as it is";
        return;
      }
      // Undecodable, and still where it is: the next save tries again.
      job.error = seen.keptText && *seen.keptText == file.bytes
                      ? "The slot's file cannot be used and could not be moved aside, and is kept as it is"
                      : "The slot's file was replaced by one that cannot be read, and is kept as it is";
      std::lock_guard guard(lock);
      disk.keptText = std::move(file.bytes);
      return;
    }
    written = std::move(*text);
    replaced = files::writeFile(job.path, written, [&] {
      if (hook) hook(job.path);
      if (sameFile(readSlotFile(job.path), file)) return true;
      overAChange = tries == kMergeTries;
      return overAChange;
    });
  }

  // Said only of a save that was made.
  if (held.state() == files::FileLock::State::Busy && gaveUp)
    std::fprintf(stderr,
                 "The file of \"%s\" was still being saved by another program as this one ended: saved without "
                 "waiting for it\n",
                 seen.name.c_str());
  else if (held.state() == files::FileLock::State::Busy)
    std::fprintf(stderr,
                 "The file of \"%s\" was still being saved by another program after %lld ms: saved without "
                 "waiting longer\n",
                 seen.name.c_str(), static_cast<long long>(patience.count()));
  else if (!held.held())
    std::fprintf(stderr, "The file of \"%s\" could not be locked (%s): saved without the lock\n", seen.name.c_str(),
                 held.failure().c_str());
  if (overAChange)
    std::fprintf(stderr,
                 "The file of \"%s\" was changed by another program again while it was saved, %d times: saved "
                 "this run's changes over its last change, which may be lost\n",
                 seen.name.c_str(), kMergeTries);

  std::lock_guard guard(lock);
  disk.savedText = job.text;
  disk.fileHoldsBase = written == job.text;
  disk.baseText = std::move(job.text);
  disk.fileText = std::move(written);
  disk.keptText.reset();
  job.status = 0;
}

void runWriter() {
  Writer& w = writer();
  std::unique_lock lock(w.mutex);
  for (;;) {
    w.queued.wait(lock, [&] { return w.queue.empty() || !w.held; });
    if (w.queue.empty()) {
      w.running = false;
      w.ended.notify_all();
      return;
    }
    std::shared_ptr<SlotWrite> job = w.queue.front();
    lock.unlock();
    try {
      writeNow(*job, *job->disk, w.mutex);
    } catch (const std::exception& e) {
      job->error = e.what();
    } catch (...) {
      job->error = "Unknown error";
    }
    lock.lock();
    w.queue.pop_front();
    --job->disk->pending;
    job->done = true;
    // The write goes to the main thread with its outcome, and with it what the
    // callback holds: none of it is released on this thread.
    if (job->onWritten) files::runOnMainThread([job = std::move(job)] { job->onWritten(job->status, job->error); });
    w.ended.notify_all();
  }
}

// Hands a write to the writer thread, starting the thread when none runs.
void enqueue(std::shared_ptr<SlotWrite> job) {
  static bool endListenerAdded = false;
  if (!endListenerAdded) endListenerAdded = files::atPlatformEnd([] { SharedObject::waitForWrites(); });
  Writer& w = writer();
  std::lock_guard lock(w.mutex);
  ++job->disk->pending;
  w.queue.push_back(std::move(job));
  if (!w.running) {
    // An ended thread has let go of the lock for good: it only returns.
    if (w.thread.joinable()) w.thread.join();
    w.running = true;
    w.thread = std::thread(runWriter);
  }
  w.queued.notify_all();
}

// Joins a writer thread that has ended. The writer's lock is held.
void joinEnded(Writer& w, std::unique_lock<std::mutex>& lock) {
  if (w.running || !w.thread.joinable()) return;
  std::thread ended = std::move(w.thread);
  lock.unlock();
  ended.join();
  lock.lock();
}

}  // namespace

SharedObject::SharedObject(std::string localPath, std::string name)
    : client(this),
      data(Value::object()),
      objectEncoding(defaultObjectEncoding),
      _localPath(std::move(localPath)),
      _name(std::move(name)),
      _disk(std::make_shared<SlotDisk>()) {
  _disk->name = _name;
}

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
  SlotFile file = readSlotFile(path);
  if (file.state == SlotFile::State::Unreadable) {
    // It may hold the player's data still: never write over it.
    _writeBlocked = true;
    std::fprintf(stderr, "Could not read \"%s\": %s (the file is kept as it is; playing on the defaults)\n",
                 _name.c_str(), file.error.c_str());
    return;
  }
  // No write of the slot can run yet; the lock keeps the class registry to this thread.
  std::lock_guard values(writer().values);
  if (file.state == SlotFile::State::Read) {
    std::unordered_set<std::string> classes;
    bool anyClass = false;
    slotClassesOf(_name, classes, anyClass);
    std::string why;
    if (std::optional<Value> v = decodeSlot(file.bytes, anyClass ? &classes : nullptr, false, &why)) {
      data = std::move(*v);
      _disk->fileText = std::move(file.bytes);
    } else if (moveAside(_name, path, why, true) == Aside::Kept) {
      // Keep what could not be read: it is moved aside before anything can
      // write the slot. When even that fails, every save tries the move again
      // (the folder may be writable by then, a kept name freed, the file
      // gone or mended) and writes nothing over the file while it fails.
      _disk->keptText = std::move(file.bytes);
    }
  }
  try {
    _disk->savedText = _disk->baseText = Serializer::run(data);
  } catch (...) {
    // A text that cannot be made again differs from every text written later.
  }
}

void SharedObject::setBaseline(const Value& baseline) {
  std::string text = Serializer::run(baseline);
  std::lock_guard lock(writer().mutex);
  _disk->baseText = std::move(text);
}

std::shared_ptr<SlotWrite> SharedObject::prepareWrite() {
  _lastError.clear();
  if (!hasFields(data)) return nullptr;
  auto job = std::make_shared<SlotWrite>();
  try {
    job->text = Serializer::run(data);
  } catch (const DataTooLarge& e) {
    _lastError = e.what();
    return nullptr;
  }
  {
    // Nothing changed since the slot was read or last written: the file keeps
    // whatever it holds now, also what another program wrote there since.
    std::lock_guard lock(writer().mutex);
    if (_disk->pending == 0 && _disk->savedText && job->text == *_disk->savedText) return nullptr;
  }
  if (_writeBlocked) {
    _lastError = "The slot's file could not be read and is kept as it is";
    return nullptr;
  }
  try {
    job->path = _getPath(_localPath, _name);
  } catch (const std::exception& e) {
    _lastError = e.what();
    return nullptr;
  }
  job->disk = _disk;
  slotClassesOf(_name, job->classes, job->anyClass);
  return job;
}

int SharedObject::flush(int) {
  std::shared_ptr<SlotWrite> job = prepareWrite();
  if (!job) return _lastError.empty() ? 0 : 1;
  enqueue(job);
  Writer& w = writer();
  std::unique_lock lock(w.mutex);
  w.held = false;
  w.queued.notify_all();
  w.ended.wait(lock, [&] { return job->done; });
  joinEnded(w, lock);
  _lastError = job->error;
  return job->status;
}

int SharedObject::flushInBackground(Written onWritten) {
  std::shared_ptr<SlotWrite> job = prepareWrite();
  if (!job && _lastError.empty()) return 0;
  if (!job) {
    // Known at once, told as a write's outcome is.
    if (onWritten) files::runOnMainThread([onWritten, error = _lastError] { onWritten(1, error); });
    return 1;
  }
  job->onWritten = std::move(onWritten);
  enqueue(std::move(job));
  return 1;
}

void SharedObject::waitForWrites() {
  EndingWait ending;
  Writer& w = writer();
  std::unique_lock lock(w.mutex);
  w.held = false;
  w.queued.notify_all();
  w.ended.wait(lock, [&] { return !w.running; });
  joinEnded(w, lock);
}

int SharedObject::writesWaitingForALock() { return lockWaits; }

int SharedObject::writesPending() {
  Writer& w = writer();
  std::lock_guard lock(w.mutex);
  return static_cast<int>(w.queue.size());
}

namespace {
std::atomic<std::chrono::milliseconds::rep> patienceMs{SharedObject::kLockPatience.count()};
}  // namespace

std::chrono::milliseconds SharedObject::lockPatience() { return std::chrono::milliseconds(patienceMs.load()); }

void SharedObject::setLockPatience(std::chrono::milliseconds patience) { patienceMs = patience.count(); }

void SharedObject::setBeforeRename(std::function<void(const std::string& path)> hook) {
  Writer& w = writer();
  std::lock_guard lock(w.mutex);
  beforeRenameHook = std::move(hook);
}

void SharedObject::setBeforeMoveAside(std::function<void(const std::string& path)> hook) {
  std::lock_guard lock(moveAsideHookMutex);
  beforeMoveAsideHook = std::move(hook);
}

void SharedObject::holdWrites(bool hold) {
  Writer& w = writer();
  std::lock_guard lock(w.mutex);
  w.held = hold;
  w.queued.notify_all();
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
      joined.append(1, '#').append(n, at, slash - at).append(1, '/');
      at = slash + 1;
    }
    joined += n.substr(at);
    n = std::move(joined);
  }
  path += n + ".sol";
  // One separator between the parts, however many the directory, the local
  // path and the name bring.
  replaceRuns(path, '/');
  return path;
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
  EndingWait ending;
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
  waitForWrites();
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
  waitForWrites();
  Store& s = store();
  s.byId.clear();
  s.slots.clear();
  s.exitListenerAdded = false;
  setLockPatience(kLockPatience);
  setBeforeRename(nullptr);
  setBeforeMoveAside(nullptr);
}

}  // namespace save
