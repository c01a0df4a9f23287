#include "hostkit/system/System.h"

#include <SDL.h>

#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__linux__) || defined(__FreeBSD__)
#include <sys/stat.h>
#endif

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <type_traits>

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

// What an option made of its value.
enum class Reading {
  Taken,
  // Taken, though it is none of the values the option takes: a flag that is neither "true" nor
  // "false" is false.
  TakenAsFalse,
  // The value does not fit the option: the attribute is left as it was.
  Refused,
};

// Sets an attribute from an option's value.
using Setter = std::function<Reading(app::WindowAttributes&, std::string_view)>;

// An option: what sets it, and what values it takes (for the message about a value it did not
// take as written).
struct Option {
  Setter set;
  const char* takes = "";
};

// A flag is true exactly when its value is "true".
Reading setFlag(bool& field, std::string_view text) {
  field = text == "true";
  return field || text == "false" ? Reading::Taken : Reading::TakenAsFalse;
}

Option flag(bool app::WindowAttributes::*field) {
  return {[field](app::WindowAttributes& a, std::string_view v) { return setFlag(a.*field, v); }, "true or false"};
}
Option contextFlag(bool app::RenderContextAttributes::*field) {
  return {[field](app::WindowAttributes& a, std::string_view v) { return setFlag(a.context.*field, v); },
          "true or false"};
}

// Taken when the value was set, else refused.
Reading taken(bool set) { return set ? Reading::Taken : Reading::Refused; }
// A whole number from `min` up, into an int field of the window or of its render context.
template <class Target>
Option integer(int Target::*field, long long min, const char* takes) {
  return {[field, min](app::WindowAttributes& a, std::string_view v) {
            auto n = parseIntIn(v, min, kIntMax);
            if (!n) return Reading::Refused;
            if constexpr (std::is_same_v<Target, app::WindowAttributes>)
              a.*field = *n;
            else
              a.context.*field = *n;
            return Reading::Taken;
          },
          takes};
}
Option position(std::optional<int> app::WindowAttributes::*field) {
  return {[field](app::WindowAttributes& a, std::string_view v) {
            auto n = parseIntIn(v, kIntMin, kIntMax);
            if (n) a.*field = *n;
            return taken(n.has_value());
          },
          "a whole number"};
}
Option contextText(std::optional<std::string> app::RenderContextAttributes::*field) {
  return {[field](app::WindowAttributes& a, std::string_view v) {
    a.context.*field = std::string(v);
    return Reading::Taken;
  }};
}

const std::map<std::string, Option, std::less<>>& windowOptions() {
  static const std::map<std::string, Option, std::less<>> options = {
      {"allow-high-dpi", flag(&app::WindowAttributes::allowHighDPI)},
      {"always-on-top", flag(&app::WindowAttributes::alwaysOnTop)},
      {"antialiasing", integer(&app::RenderContextAttributes::antialiasing, 0, "a whole number from 0")},
      {"background",
       {[](app::WindowAttributes& a, std::string_view v) {
          if (v == "null") {
            a.context.background.reset();
          } else if (auto n = parseIntIn(v, 0, 0xFFFFFF)) {
            a.context.background = *n;
          } else {
            return Reading::Refused;
          }
          return Reading::Taken;
        },
        "a colour from 0 to 0xFFFFFF, or null"}},
      {"borderless", flag(&app::WindowAttributes::borderless)},
      {"colorDepth", integer(&app::RenderContextAttributes::colorDepth, 1, "a whole number from 1")},
      {"depth", contextFlag(&app::RenderContextAttributes::depth)},
      {"depth-buffer", contextFlag(&app::RenderContextAttributes::depth)},
      {"fullscreen", flag(&app::WindowAttributes::fullscreen)},
      {"hardware", contextFlag(&app::RenderContextAttributes::hardware)},
      {"height", integer(&app::WindowAttributes::height, 1, "a whole number from 1")},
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
      {"width", integer(&app::WindowAttributes::width, 1, "a whole number from 1")},
      {"x", position(&app::WindowAttributes::x)},
      {"y", position(&app::WindowAttributes::y)},
  };
  return options;
}

// SDL takes the per-user data folder from XDG_DATA_HOME as it finds it. The convention asks for
// an absolute path there and for a relative or empty one to be ignored as if unset: the folder is
// then ~/.local/share, as SDL has it without the variable. Where the variable cannot be used, the
// folder is made here as SDL makes it (each missing folder readable by the user alone); none when
// SDL may be asked.
std::optional<std::string> storageWithoutUnusableDataHome(const std::string& company, const std::string& file) {
#if defined(__linux__) || defined(__FreeBSD__)
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome == nullptr || dataHome[0] == '/') return std::nullopt;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0')
    throw std::runtime_error("No storage directory: XDG_DATA_HOME is not an absolute path and HOME is not set");
  std::string directory = home;
  if (directory.back() != '/') directory += '/';
  directory += ".local/share/";
  if (!company.empty()) directory += company + "/";
  directory += file + "/";
  for (std::size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1)) {
    const std::string folder = directory.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      throw std::runtime_error("No storage directory: cannot make " + folder + ": " + std::strerror(errno));
  }
  return directory;
#else
  (void)company;
  (void)file;
  return std::nullopt;
#endif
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

System::Arguments System::parseArguments(app::WindowAttributes& attributes, const std::vector<std::string>& args) {
  constexpr std::string_view kWindowPrefix = "--window-";
  Arguments parsed;
  for (const std::string& arg : args) {
    auto equals = arg.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    std::string_view key = std::string_view(arg).substr(0, equals);
    std::string_view value = std::string_view(arg).substr(equals + 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (key.starts_with(kWindowPrefix)) {
      auto& options = windowOptions();
      const std::string_view name = key.substr(kWindowPrefix.size());
      auto it = options.find(name);
      if (it == options.end()) {
        parsed.warnings.push_back("Ignored " + arg + ": there is no window option \"" + std::string(name) + "\"");
        continue;
      }
      const Reading reading = it->second.set(attributes, value);
      const std::string takes = ": " + std::string(key) + " takes " + it->second.takes;
      if (reading == Reading::Refused) {
        parsed.warnings.push_back("Ignored " + arg + takes);
        continue;
      }
      if (reading == Reading::TakenAsFalse) parsed.warnings.push_back("Took " + arg + " as false" + takes);
      parsed.given.emplace(name);
    } else {
      attributes.parameters.emplace(std::string(key), std::string(value));
    }
  }
  return parsed;
}

std::string System::applicationStorageDirectory(const std::string& company, const std::string& file) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, std::string> known;
  std::lock_guard lock(mutex);
  auto key = std::make_pair(company, file);
  if (auto it = known.find(key); it != known.end()) return it->second;
  std::string directory;
  if (auto own = storageWithoutUnusableDataHome(company, file)) {
    directory = std::move(*own);
  } else {
    char* path = SDL_GetPrefPath(company.c_str(), file.c_str());
    if (!path) throw std::runtime_error(std::string("No storage directory: ") + SDL_GetError());
    directory = path;
    SDL_free(path);
  }
  known.emplace(std::move(key), directory);
  return directory;
}

std::size_t System::sparedCores() {
  std::size_t cores = std::thread::hardware_concurrency();
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = std::size_t(CPU_COUNT(&set));
#endif
  return cores > 2 ? cores - 1 : 1;
}

}  // namespace hostkit::system
