#pragma once
// An advisory lock on a file, for programs that agree to take it around their work on another
// file (read it, merge into it, replace it): flock on POSIX, LockFileEx on Windows. It holds back
// only the programs that take it too. The lock file is made when missing and is never read,
// written or removed: it holds nothing. The system lets go of a lock when its process ends,
// however it ends (killed, crashed), so a lock file left behind holds no one back. Two locks of
// one file exclude each other also within one process, as two programs' do. Paths are UTF-8.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace hostkit::system {

class FileLock {
 public:
  enum class State {
    Held,    // this one holds the lock
    Busy,    // another held it for the whole wait
    Failed,  // the lock file could not be made, opened or locked
  };

  // Not held (Failed, with no reason).
  FileLock() = default;
  // Takes the lock of `path`, trying again every few milliseconds while another holds it, for at
  // most `patience`; `waiting`, when given, is called once when the first try finds it held and
  // the lock will be waited for (a patience above zero). `giveUp`, when given, is asked after each
  // try that finds the lock held: true ends the wait there (Busy), however much patience is left.
  static FileLock take(const std::string& path, std::chrono::milliseconds patience,
                       const std::function<void()>& waiting = nullptr, const std::function<bool()>& giveUp = nullptr);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Lets go of the lock.
  ~FileLock();

  State state() const { return _state; }
  bool held() const { return _state == State::Held; }
  // Why it is not held: the system's message; empty when held.
  const std::string& failure() const { return _failure; }
  // Lets go of the lock now; afterwards not held.
  void release();

 private:
  // The system's part (FileLockPosix.cpp, FileLockWindows.cpp): opens the lock file, making it
  // when missing (kNoHandle and the reason when it cannot); one try at the lock, without waiting;
  // closing the file, which lets go of the lock.
  static constexpr std::intptr_t kNoHandle = -1;
  static std::intptr_t open(const std::string& path, std::string& failure);
  static State tryLock(std::intptr_t handle, std::string& failure);
  static void close(std::intptr_t handle);

  std::intptr_t _handle = kNoHandle;
  State _state = State::Failed;
  std::string _failure;
};

}  // namespace hostkit::system
