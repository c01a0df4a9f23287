/*
 * Ties one handle to a slot of the slot store and passes the outcome of its flushes to a callback.
 * Until bind has succeeded, both flushes only record a failure. The waiting flush keeps its
 * callback in the handle and reports through onDone, whereas the background flush hands its
 * callback to the store together with the write.
 */
#include "gx/util/GxSave.h"

#include "save/SharedObject.h"

namespace gx::util {

bool GxSave::bind(std::string_view newName, std::optional<std::string_view> path) {
  // The old slot goes first, so a failed bind does not leave the handle on it.
  destroy();
  name = std::string(newName);
  try {
    _sharedObject = save::SharedObject::getLocal(newName, path);
  } catch (const save::SharedObjectError&) {
    // The name was set before the attempt and has to be cleared again.
    destroy();
    return false;
  }
  data = _sharedObject->data;
  return true;
}

bool GxSave::flush(int minFileSize, std::function<void(bool)> onComplete) {
  _failure.clear();
  if (!checkBinding()) {
    _failure = "No save slot";
    return false;
  }
  _onComplete = std::move(onComplete);
  int status = 0;
  try {
    status = _sharedObject->flush(minFileSize);
  } catch (const save::SharedObjectError& e) {
    _failure = e.what();
    return onDone(GxSaveStatus::ERROR);
  }
  // A write that failed is an error, not a write still to come.
  if (status != 0) _failure = _sharedObject->lastError();
  return onDone(status == 0 ? GxSaveStatus::SUCCESS : GxSaveStatus::ERROR);
}

bool GxSave::flushInBackground(std::function<void(bool, const std::string&)> onComplete) {
  _failure.clear();
  if (!checkBinding()) {
    _failure = "No save slot";
    return false;
  }
  // The callback outlives the handle: it goes with the write.
  auto report = [onComplete](int status, const std::string& error) {
    if (onComplete) onComplete(status == 0, error);
  };
  if (_sharedObject->flushInBackground(report) != 0) return false;
  // Status 0 means no write is pending, so the outcome is reported here.
  report(0, std::string());
  return true;
}

bool GxSave::onDone(GxSaveStatus status) {
  bool success = status == GxSaveStatus::SUCCESS;
  if (_onComplete) _onComplete(success);
  return success;
}

void GxSave::destroy() {
  _sharedObject = nullptr;
  name.clear();
  data = value::Value();
  _onComplete = nullptr;
}

}  // namespace gx::util
