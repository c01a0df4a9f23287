// Save slots on disk: one object per slot for the whole run, read from the
// slot's file the first time the slot is opened, written on request and once
// more when the application exits, each time only when the run changed its
// data. Several programs may share the files (two copies of the game on one
// folder, a hand edit): a file changed by another since this run read it
// takes only this run's own changes (see flush).
//
// From that read to the rename of the new file, a write holds the slot's lock
// (a lock file beside the file, which holds no data), so that when two copies
// save at once the later one merges into what the earlier one wrote. Just
// before the rename it looks whether the file still holds what it read (a
// program that takes no lock, or a write that went on without it, may have
// written it meanwhile); when not, it reads and merges again.
//
// Every write (the file read again for that merge, the write of a temporary
// file, its flush to the disk and the rename over the slot's file) runs on
// the store's one writer thread, in the order the writes were asked for, so
// the last data asked to be written is the one the file keeps. flush waits
// for its write: the menus' saves, where the player waits on the disk, and
// the exit's. flushInBackground does not: the saves of play, whose frames
// must not wait on the disk. The data is encoded when either is called:
// changes made afterwards are not in that write. The writer thread runs only
// while writes are queued; waitForWrites ends it (the exit flush, the
// platform's end and a reset call it), so that a quit without a crash never
// loses a write.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "save/Bounds.h"
#include "value/Value.h"

namespace save {

// Raised by getLocal for a slot name that is not allowed.
class SharedObjectError : public std::runtime_error {
 public:
  SharedObjectError() : std::runtime_error("Error #2134: Cannot create SharedObject.") {}
  int errorID() const { return 0; }
  const char* name() const { return "Error"; }
};

// The store's own: what a slot knows of its file, and one write of it.
struct SlotDisk;
struct SlotWrite;

class SharedObject {
 public:
  // A slot file larger than this counts as undecodable; no more than one
  // byte past it is read. A slot that is not a regular file (a folder, a
  // pipe, a device) is not read at all: it counts as unreadable, is kept as
  // it is, and the standard error says why once.
  static constexpr std::size_t kMaxFileSize = kMaxTextSize;
  // Room the game may add to what a slot held before it writes it again: a
  // file whose data would write larger than kMaxTextSize less this room
  // counts as undecodable, so that no slot that reads can fail every write.
  static constexpr std::size_t kRoomToGrow = 64 * 1024;
  // An undecodable file is kept as "<file>.bad", or "<file>.bad1" and so on
  // when that is taken, never replacing a copy kept before; with this many
  // copies kept, or when the rename fails (a folder that cannot be written),
  // the slot keeps its file and refuses to write over it: each save tries the
  // move again, and writes once it is made. Either way the standard error
  // says so once: the file, the decoder's reason (one short line of plain
  // text, whatever the file holds) and the name it was kept as. A file gone
  // when it was to be moved (another copy of the game moved it aside first)
  // is not this run's to keep: the line says so, and the slot writes as for a
  // missing file.
  static constexpr int kMaxKeptCopies = 8;
  // How long a write waits for the slot's lock while another program holds
  // it (its save takes milliseconds) before it saves without the lock, and
  // says so on the standard error once saved. While the program ends (the
  // exit flush, waitForWrites) a write waits no longer.
  static constexpr std::chrono::milliseconds kLockPatience{5000};
  static int defaultObjectEncoding;

  // The slot's object, made and read from its file on the first call for the
  // identifier (local path + "/" + name), the same object on every later
  // call. Raises SharedObjectError for a name that is not allowed.
  static SharedObject* getLocal(std::string_view name, std::optional<std::string_view> localPath = std::nullopt,
                                bool secure = false);

  // What a write handed to the writer thread ended with, given on the main
  // thread: 0 when written (or when there was nothing to write), 1 when not,
  // with the reason.
  using Written = std::function<void(int status, const std::string& error)>;

  // Writes the slot's data to its file and waits for the write: 0 when
  // written, or when the data has no fields or is what this run last read or
  // wrote (nothing is written then); 1 when the write failed or the data is
  // too large (the old file is kept). A value that cannot be encoded raises
  // its error. The write comes after every write queued before it.
  // When the file holds something else than what this run last read or wrote
  // (another program wrote it since), this run's changes are merged into it:
  // every field, and every entry of an object or a map, that this run left as
  // it was (as its baseline holds it) keeps the file's value, and what this
  // run changed takes its own, also where the other program changed it too
  // (this save is the later one). The standard error says so. The slot's data
  // stays this run's own; after such a merge, every later write of the run
  // merges into the file too, also when no other program wrote it since: what
  // this run did not change since its last write keeps the other program's
  // value, however many writes it makes. When the file changes again between
  // the merge and the rename, the write reads and merges it again, a few
  // times; the last time it is renamed over that change, and the standard
  // error says so. A file missing or empty when the write looks at it (also
  // just before the rename) holds nothing another program chose: it takes
  // this run's data whole.
  // A file changed into one that cannot be decoded is moved aside first, as
  // one found at the start is, and so is one found at the start that could
  // not be moved aside then; while it still cannot be moved, it is kept and
  // fails the flush. One that cannot be read is kept, and fails the flush.
  int flush(int minDiskSpace = 0);
  // The same write without waiting for it: the data's text is made now (a
  // value that cannot be encoded raises its error now), the rest is the
  // writer's. 0 when there is nothing to write (as flush would give 0 without
  // writing); `onWritten` is not called then. Otherwise 1, pending: the write
  // is queued, and `onWritten` runs on the main thread at the first
  // MainThread::pump after it has ended (in the application, at the start of
  // a frame) with its outcome. A write that cannot be done is pending too and
  // reported the same way, also when that is known at once (data too large,
  // a slot that keeps a file it could not read): a pending write is never
  // reported as written before it is.
  int flushInBackground(Written onWritten = nullptr);
  // What this run made of the data it read (its defaults, its checks): what
  // the merge of a later write counts as left as it was (see flush), so that
  // a value the file lacked, which this run took as its default, does not go
  // over another program's value when this run did not change it. Until it is
  // set, and again after each write, that is the data as last read or
  // written. Writes nothing. A value that cannot be encoded raises its error.
  void setBaseline(const value::Value& baseline);
  // Why the last flush returned 1 ("Data too large", the file system's
  // message, ...); empty when it succeeded. A write not waited for gives its
  // reason to its onWritten.
  const std::string& lastError() const { return _lastError; }

  SharedObject* client;
  // The slot's data: an anonymous object whose fields are the saved values.
  value::Value data;
  int objectEncoding;

  const std::string& localPath() const { return _localPath; }
  const std::string& name() const { return _name; }

  // The file of a slot: the storage directory, the local path, the name with
  // each directory part prefixed by "#", and ".sol".
  static std::string _getPath(std::string_view localPath, std::string_view name);
  // Creates every missing directory of the path.
  static void _mkdir(const std::string& directory);
  // The registered class of a saved class name (older display-kit package
  // prefixes read as "scene."); null when there is none.
  static value::Ref<value::ClassInfo> _resolveClass(std::string_view name);
  // Flushes every slot of the run, each on its own: a slot that fails does
  // not keep the others from being written, and its reason goes to the
  // standard error. A slot the run did not change is not written.
  // Every slot's exit flush waits for its write, then for every write still
  // queued.
  static void application_onExit(int exitCode = 0);
  // Waits until every write handed to the writer has ended, and ends the
  // writer thread. Main thread only.
  static void waitForWrites();
  // Writes queued or running.
  static int writesPending();
  // Writes waiting now for another program to let go of a slot's lock.
  static int writesWaitingForALock();
  // For tests: while held, the writer starts no further write (the one it is
  // doing ends). A wait for writes (flush, waitForWrites) lets it go on.
  static void holdWrites(bool hold);
  // For tests: called on the writer thread with the slot's file once a write
  // has merged it and put its new version on disk beside it, just before the
  // write looks whether the file is still the one it merged into and renames
  // the new version over it. Null: none (reset clears it).
  static void setBeforeRename(std::function<void(const std::string& path)> hook);
  // For tests: called with the slot's file once it was read and found
  // undecodable, just before it is moved aside (on the thread that read it).
  // Null: none (reset clears it).
  static void setBeforeMoveAside(std::function<void(const std::string& path)> hook);
  // How long writes wait for a slot's lock: kLockPatience unless set (for
  // tests).
  static std::chrono::milliseconds lockPatience();
  static void setLockPatience(std::chrono::milliseconds patience);

  // The per-user storage directory, ending with a separator. Asked of the
  // platform on first use unless set before.
  static const std::string& storageDirectory();
  static void setStorageDirectory(std::string directory);
  // The registered classes a slot may hold; a slot not listed holds none.
  // The program's table: "record" holds GameRecord and KillDeathRecord.
  static void setSlotClasses(std::string slotName, std::vector<std::string> classNames);
  // Forgets every slot of the run (for tests) once the writes asked for have
  // ended, and the lock patience set; nothing more is written. The next getLocal listens to the exit of
  // the application running then.
  static void reset();

 private:
  SharedObject(std::string localPath, std::string name);
  void load();

  // The write of the data's text as it is now; null when there is nothing to
  // write or when it cannot be done (then `_lastError` says why).
  std::shared_ptr<SlotWrite> prepareWrite();

  std::string _localPath;
  std::string _name;
  // Set when the file could not be read: the slot then refuses to write over
  // it for the whole run.
  bool _writeBlocked = false;
  // What the slot knows of its file, shared with the writer thread.
  std::shared_ptr<SlotDisk> _disk;
  std::string _lastError;
};

}  // namespace save
