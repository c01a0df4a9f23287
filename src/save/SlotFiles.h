// The few platform services the save slots use: files, the storage directory,
// the application's exit, the main thread's queue and the platform's end.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "hostkit/system/FileLock.h"
#include "hostkit/system/FileSystem.h"

namespace save::files {

bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// The file's bytes as stored, at most `maxBytes` of them; throws when it
// cannot be read or is not a regular file (a folder, a pipe, a device).
// Opening never waits; symbolic links are followed.
std::string readFile(const std::string& path, std::size_t maxBytes);
// Replaces the file through a temporary file that is flushed and renamed over
// it; throws on failure, leaving the old file as it was. A symbolic link is
// written through: its target is replaced and the link stays. `stillReplace`,
// when given, is asked once the temporary file is on disk, just before the
// rename: when it says no, the temporary file is removed and the old file
// kept (false).
bool writeFile(const std::string& path, std::string_view bytes, const std::function<bool()>& stillReplace = nullptr);
// Removes the temporary files that writes of the file left behind when their
// process was killed; files of writers still running are kept.
void removeStaleTemporaries(const std::string& path);
// The lock that copies of the program hold on a slot's file from their read of it to the rename
// of its new version: an advisory lock on the lock file beside the file ("<file>.lock", beside
// the link's target for a link), which holds no data. Waits at most `patience` while another
// holds it, calling `waiting` once when it must wait, and no longer once `giveUp` says so.
using FileLock = hostkit::system::FileLock;
FileLock lockSlotFile(const std::string& path, std::chrono::milliseconds patience, const std::function<void()>& waiting,
                      const std::function<bool()>& giveUp);
// Creates every missing directory of the path; throws on failure.
void makeDirectories(const std::string& path);
// Renames a file, replacing the target: Done, NotThere when `from` is no longer there (another
// program moved or removed it), Failed otherwise.
using Renamed = hostkit::system::FileSystem::Renamed;
Renamed rename(const std::string& from, const std::string& to);
// The application's per-user storage directory, ending with a separator;
// throws when the platform has none.
std::string storageDirectory();
// Calls `listener` when the running application exits; false when no
// application is running.
bool onApplicationExit(std::function<void()> listener);
// Runs `call` on the main thread at its next pump; safe from any thread.
void runOnMainThread(std::function<void()> call);
// Calls `ending` when the program ends the platform, before the process ends;
// true.
bool atPlatformEnd(std::function<void()> ending);

}  // namespace save::files
