#pragma once
// Opens the display kit's application with a hidden window that the test steps by hand (no frame
// pacing), and points the save slots at a fresh temporary folder named after the test and process.
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "save/SharedObject.h"
#include "scene/display/Application.h"

namespace test_support {

struct HiddenWindow {
  std::unique_ptr<scene::display::Application> app;
  std::filesystem::path storage;
  std::string error;  // why no window could be opened; empty when `app` is set
};

inline HiddenWindow openHiddenWindow(const std::string& name, int width, int height) {
  HiddenWindow result;
  result.storage = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(result.storage);
  save::SharedObject::setStorageDirectory(result.storage.string() + "/");
  hostkit::app::WindowAttributes attributes;
  attributes.width = width;
  attributes.height = height;
  attributes.hidden = true;
  attributes.frameRate = 0;
  try {
    result.app = std::make_unique<scene::display::Application>();
    result.app->createWindow(attributes);
  } catch (const std::exception& e) {
    result.app.reset();
    result.error = e.what();
  }
  return result;
}

}  // namespace test_support
