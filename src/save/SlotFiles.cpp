/*
 * Passes the save slots' file work on to the platform library, so that the slot code depends on
 * these few functions alone. A slot's write takes the lock, reads, then replaces the file through
 * a temporary one. Two functions need a running application: without one, the storage directory
 * raises an error and the exit listener is refused with false.
 */
#include "save/SlotFiles.h"

#include <stdexcept>

#include "hostkit/app/Application.h"
#include "hostkit/app/MainThread.h"
#include "hostkit/system/FileSystem.h"
#include "hostkit/system/System.h"

namespace save::files {

using hostkit::system::FileSystem;

bool exists(const std::string& path) { return FileSystem::exists(path); }

bool isDirectory(const std::string& path) { return FileSystem::isDirectory(path); }

std::string readFile(const std::string& path, std::size_t maxBytes) { return FileSystem::readFile(path, maxBytes); }

bool writeFile(const std::string& path, std::string_view bytes, const std::function<bool()>& stillReplace) {
  hostkit::system::AtomicFile file(path);
  file.write(bytes);
  return file.commitIf(stillReplace);
}

void removeStaleTemporaries(const std::string& path) { hostkit::system::AtomicFile::removeStale(path); }

// The lock is named after the link's target, so a copy that reaches the file through a link and
// one that opens it directly contend for the same lock file.
FileLock lockSlotFile(const std::string& path, std::chrono::milliseconds patience, const std::function<void()>& waiting,
                      const std::function<bool()>& giveUp) {
  return FileLock::take(FileSystem::linkTarget(path) + ".lock", patience, waiting, giveUp);
}

void makeDirectories(const std::string& path) { FileSystem::makeDirectories(path); }

Renamed rename(const std::string& from, const std::string& to) { return FileSystem::rename(from, to); }

std::string storageDirectory() {
  hostkit::app::Application* app = hostkit::app::Application::current();
  if (!app) throw std::runtime_error("No application");
  return hostkit::system::System::applicationStorageDirectory(app->meta("company"), app->meta("file"));
}

bool onApplicationExit(std::function<void()> listener) {
  hostkit::app::Application* app = hostkit::app::Application::current();
  if (!app) return false;
  // The exit code is dropped here, as the listener takes no argument.
  app->onExit.add([listener = std::move(listener)](int) { listener(); });
  return true;
}

void runOnMainThread(std::function<void()> call) { hostkit::app::MainThread::post(std::move(call)); }

bool atPlatformEnd(std::function<void()> ending) {
  hostkit::app::Application::atPlatformEnd(std::move(ending));
  return true;
}

}  // namespace save::files
