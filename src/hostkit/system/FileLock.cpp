/*
 * Takes a file lock by polling: take opens the file, then repeats the platform's non-waiting
 * tryLock until it succeeds, fails, or the wait ends. Only an object in state Held keeps an open
 * handle, and a move empties its source, so each handle is closed once.
 */
#include "hostkit/system/FileLock.h"

#include <thread>
#include <utility>

namespace hostkit::system {

namespace {
// How long a wait for another holder sleeps between two tries.
constexpr std::chrono::milliseconds kRetry{5};
}  // namespace

FileLock FileLock::take(const std::string& path, std::chrono::milliseconds patience,
                        const std::function<void()>& waiting, const std::function<bool()>& giveUp) {
  FileLock lock;
  lock._handle = open(path, lock._failure);
  if (lock._handle == kNoHandle) return lock;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool told = false;
  for (;;) {
    lock._failure.clear();
    lock._state = tryLock(lock._handle, lock._failure);
    // The try comes before the deadline check, so a patience of zero still makes one attempt, and
    // then neither callback is called.
    if (lock._state != State::Busy || std::chrono::steady_clock::now() >= deadline) break;
    if (giveUp && giveUp()) break;
    if (!told && waiting) waiting();
    told = true;
    std::this_thread::sleep_for(kRetry);
  }
  if (lock._state == State::Busy) lock._failure = path + " is locked by another program";
  if (lock._state != State::Held) {
    close(lock._handle);
    lock._handle = kNoHandle;
  }
  return lock;
}

FileLock::FileLock(FileLock&& other) noexcept
    : _handle(std::exchange(other._handle, kNoHandle)),
      _state(std::exchange(other._state, State::Failed)),
      _failure(std::move(other._failure)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far goes first; overwriting its handle would leave that file open and
    // locked.
    release();
    _handle = std::exchange(other._handle, kNoHandle);
    _state = std::exchange(other._state, State::Failed);
    _failure = std::move(other._failure);
  }
  return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
  if (_handle != kNoHandle) close(_handle);
  _handle = kNoHandle;
  // Busy stays as it is, so the reason for a failed take can still be read.
  if (_state == State::Held) _state = State::Failed;
}

}  // namespace hostkit::system
