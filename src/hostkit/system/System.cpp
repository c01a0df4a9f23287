#include "hostkit/system/System.h"

#include <SDL.h>

#include <charconv>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace hostkit::system {

namespace {

const auto kStart = std::chrono::steady_clock::now();

// An integer in decimal or "0x" hexadecimal with an optional sign, filling the whole text.
std::optional<long long> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<int> parseIntIn(std::string_view text, long long min, long long max) {
  auto value = parseInteger(text);
  if (!value || *value < min || *value > max) return std::nullopt;
  return static_cast<int>(*value);
}

constexpr long long kIntMax = 0x7FFFFFFF;
constexpr long long kIntMin = -kIntMax - 1;

using Setter = std::function<void(app::WindowAttributes&, std::string_view)>;

Setter flag(bool app::WindowAttributes::*field) {
  return [field](app::WindowAttributes& a, std::string_view v) { a.*field = v == "true"; };
}
Setter contextFlag(bool app::RenderContextAttributes::*field) {
  return [field](app::WindowAttributes& a, std::string_view v) { a.context.*field = v == "true"; };
}
Setter integer(int app::WindowAttributes::*field, long long min) {
  return [field, min](app::WindowAttributes& a, std::string_view v) {
    if (auto n = parseIntIn(v, min, kIntMax)) a.*field = *n;
  };
}
Setter position(std::optional<int> app::WindowAttributes::*field) {
  return [field](app::WindowAttributes& a, std::string_view v) {
    if (auto n = parseIntIn(v, kIntMin, kIntMax)) a.*field = *n;
  };
}
Setter contextText(std::optional<std::string> app::RenderContextAttributes::*field) {
  return [field](app::WindowAttributes& a, std::string_view v) { a.context.*field = std::string(v); };
}

const std::map<std::string, Setter, std::less<>>& windowOptions() {
  static const std::map<std::string, Setter, std::less<>> options = {
      {"allow-high-dpi", flag(&app::WindowAttributes::allowHighDPI)},
      {"always-on-top", flag(&app::WindowAttributes::alwaysOnTop)},
      {"antialiasing",
       [](app::WindowAttributes& a, std::string_view v) {
         if (auto n = parseIntIn(v, 0, kIntMax)) a.context.antialiasing = *n;
       }},
      {"background",
       [](app::WindowAttributes& a, std::string_view v) {
         if (v == "null") {
           a.context.background.reset();
         } else if (auto n = parseIntIn(v, 0, 0xFFFFFF)) {
           a.context.background = *n;
         }
       }},
      {"borderless", flag(&app::WindowAttributes::borderless)},
      {"colorDepth",
       [](app::WindowAttributes& a, std::string_view v) {
         if (auto n = parseIntIn(v, 1, kIntMax)) a.context.colorDepth = *n;
       }},
      {"depth", contextFlag(&app::RenderContextAttributes::depth)},
      {"depth-buffer", contextFlag(&app::RenderContextAttributes::depth)},
      {"fullscreen", flag(&app::WindowAttributes::fullscreen)},
      {"hardware", contextFlag(&app::RenderContextAttributes::hardware)},
      {"height", integer(&app::WindowAttributes::height, 1)},
      {"hidden", flag(&app::WindowAttributes::hidden)},
      {"maximized", flag(&app::WindowAttributes::maximized)},
      {"minimized", flag(&app::WindowAttributes::minimized)},
      {"render-type", contextText(&app::RenderContextAttributes::type)},
      {"renderer", contextText(&app::RenderContextAttributes::type)},
      {"render-version", contextText(&app::RenderContextAttributes::version)},
      {"renderer-version", contextText(&app::RenderContextAttributes::version)},
      {"resizable", flag(&app::WindowAttributes::resizable)},
      {"stencil", contextFlag(&app::RenderContextAttributes::stencil)},
      {"stencil-buffer", contextFlag(&app::RenderContextAttributes::stencil)},
      {"vsync", contextFlag(&app::RenderContextAttributes::vsync)},
      {"width", integer(&app::WindowAttributes::width, 1)},
      {"x", position(&app::WindowAttributes::x)},
      {"y", position(&app::WindowAttributes::y)},
  };
  return options;
}

}  // namespace

std::int32_t System::getTimer() {
  auto elapsed = std::chrono::steady_clock::now() - kStart;
  return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

double System::getTimerPrecise() {
  std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - kStart;
  return elapsed.count();
}

void System::parseArguments(app::WindowAttributes& attributes, const std::vector<std::string>& args) {
  constexpr std::string_view kWindowPrefix = "--window-";
  for (const std::string& arg : args) {
    auto equals = arg.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    std::string_view key = std::string_view(arg).substr(0, equals);
    std::string_view value = std::string_view(arg).substr(equals + 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (key.starts_with(kWindowPrefix)) {
      auto& options = windowOptions();
      if (auto it = options.find(key.substr(kWindowPrefix.size())); it != options.end()) it->second(attributes, value);
    } else {
      attributes.parameters.emplace(std::string(key), std::string(value));
    }
  }
}

std::string System::applicationStorageDirectory(const std::string& company, const std::string& file) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, std::string> known;
  std::lock_guard lock(mutex);
  auto key = std::make_pair(company, file);
  if (auto it = known.find(key); it != known.end()) return it->second;
  char* path = SDL_GetPrefPath(company.c_str(), file.c_str());
  if (!path) throw std::runtime_error(std::string("No storage directory: ") + SDL_GetError());
  std::string directory = path;
  SDL_free(path);
  known.emplace(std::move(key), directory);
  return directory;
}

}  // namespace hostkit::system
