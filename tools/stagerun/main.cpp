// stagerun: plays a stage of the game without a window and without the
// player's ship, and prints what a player would face: the frames to the boss,
// the peak of live enemy bullets, the fastest bullet, the closest a new bullet
// appears to the player's start position, and how each boss action ends. The
// boss's phases are shot down at a steady rate that stands for the player.
//
//   stagerun [options] stage_1|stage_2     the stage director, then its boss
//   stagerun [options] boss_1|boss_2       the boss alone
//   stagerun [options] endless             the endless generator's mix
//   stagerun [options] PATTERN             one enemy ship of the endless file
//
// options:
//   --data DIR     where the pattern files are (default: the source tree's)
//   --seed N       random seed of the patterns (default 1)
//   --frames N     stop after N frames (default 30000; endless 9600)
//   --dps D        damage per frame dealt to the boss in its phases (default 0.8)
//   --weak-boss    every boss phase gets a hundredth of its health
//   --target       an invincible ship stands at the player's start; the enemies
//                  aim at it (without it they aim at the field's centre)
//   --events       also print every event with its frame
//   --shots DIR    draws the field on a hidden window and writes a picture of
//                  each boss phase, SHOT_FRAME frames after it began, as
//                  DIR/_boss<n>_phase_<k>.png (with --target); and with
//                  --shot-every N one of the whole run every N frames

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "StageField.h"
#include "bloc/BlocMath.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/input/GxMouse.h"
#include "hostkit/app/Application.h"
#include "hostkit/utils/Assets.h"
#include "scene/Lib.h"
#include "scene/display/Application.h"
#include "support/environment.h"
#include "support/png_writer.h"

namespace {

struct Options {
  std::string data = KESTRUNE_DATA_DIR;
  std::uint32_t seed = 1;
  int frames = 0;
  double dps = 0.8;
  bool weakBoss = false;
  bool target = false;
  bool events = false;
  std::string shots;
  int shotEvery = 0;
  std::string what;
};

// How long into a boss phase its picture is taken: the pattern has filled
// the field by then.
constexpr int SHOT_FRAME = 420;

// A hidden window with the game object drawing the field through its camera.
class Pictures {
 public:
  Pictures(const Options& o) {
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) test_support::setEnvironment("SDL_VIDEODRIVER", "offscreen");
    hostkit::app::WindowAttributes attributes;
    attributes.width = WIDTH;
    attributes.height = HEIGHT;
    attributes.hidden = true;
    attributes.frameRate = 0;
    app = std::make_unique<scene::display::Application>();
    app->createWindow(attributes);
    gx::GxG::initStatics();
    game = std::make_shared<gx::GxGame>(
        WIDTH, HEIGHT, [] { return std::make_unique<gx::GxState>(); }, 1.0, 60, 60, true);
    scene::Lib::get_current()->addChild(game);
    // The field is made once the game has reset its graphics, and switched to.
    game->requestState(std::make_unique<stagerun::StageField>(o.data, o.weakBoss, true));
    game->step();
    if (gx::GxG::mouse != nullptr) gx::GxG::mouse->hideCursor();
  }
  ~Pictures() {
    scene::Lib::get_current()->removeChild(game.get());
    game.reset();
    gx::GxG::releaseStatics();
  }
  stagerun::StageField* field() { return dynamic_cast<stagerun::StageField*>(game->_state); }

  // Draws the field as it is now and writes it to a PNG file.
  void take(const std::string& path) {
    game->draw();
    app->stage()->render(app->renderer());
    auto pixels = app->renderer().readPixels(0, 0, WIDTH, HEIGHT);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(WIDTH) * HEIGHT * 3);
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) {
        std::uint32_t argb = pixels->getPixel32(x, y);
        unsigned char* p = &rgb[(static_cast<std::size_t>(y) * WIDTH + x) * 3];
        p[0] = (argb >> 16) & 0xFF;
        p[1] = (argb >> 8) & 0xFF;
        p[2] = argb & 0xFF;
      }
    if (stbi_write_png(path.c_str(), WIDTH, HEIGHT, 3, rgb.data(), WIDTH * 3) == 0)
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
    else
      std::printf("  picture %s\n", path.c_str());
  }

  static constexpr int WIDTH = 640, HEIGHT = 930;
  std::unique_ptr<scene::display::Application> app;
  std::shared_ptr<gx::GxGame> game;
};

std::string minutes(int frames) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%04.1f", frames / 3600, (frames % 3600) / 60.0);
  return text;
}

void printReport(const stagerun::Report& r, bool events) {
  if (r.bossFrame > 0) std::printf("  frames to the boss: %d (%s)\n", r.bossFrame, minutes(r.bossFrame).c_str());
  std::printf("  peak live enemy bullets: %d at frame %d (of 2048; bound 1600)\n", r.peakBullets, r.peakBulletsFrame);
  std::printf("  peak live enemy ships: %d\n", r.peakAgents);
  if (r.framesBeforeBoss > 0)
    std::printf("  mean live enemy bullets%s: %.0f\n", r.bossFrame > 0 ? " before the boss" : "",
                static_cast<double>(r.bulletFramesBeforeBoss) / r.framesBeforeBoss);
  std::printf("  bullets fired: %lld\n", static_cast<long long>(r.bulletsFired));
  std::printf("  fastest bullet: %.2f px/frame\n", r.fastestBullet);
  if (r.bulletsFired > 0)
    std::printf("  closest new bullet to the player's start (%g, %g): %.0f px, at (%.0f, %.0f) in frame %d\n",
                stagerun::StageField::PLAYER_X, stagerun::StageField::PLAYER_Y, r.closestNewBullet, r.closestNewBulletX,
                r.closestNewBulletY, r.closestNewBulletFrame);
  for (const auto& a : r.bossActions)
    std::printf("  boss %-8s %-34s from frame %6d, %5d frames, %s; fired %lld, peak %d bullets\n", a.kind.c_str(),
                a.pattern.empty() ? "-" : a.pattern.c_str(), a.startFrame, a.frames,
                a.endedBy.empty() ? "still running" : ("ended by " + a.endedBy).c_str(),
                static_cast<long long>(a.bulletsFired), a.peakBullets);
  if (r.bossDestroyedFrame >= 0) std::printf("  boss destroyed in frame %d\n", r.bossDestroyedFrame);
  if (events)
    for (const auto& e : r.events) std::printf("  event %s\n", e.c_str());
}

int usage() {
  std::fprintf(stderr,
               "usage: stagerun [--data DIR] [--seed N] [--frames N] [--dps D] [--weak-boss] [--target] [--events] "
               "stage_1|stage_2|boss_1|boss_2|endless|PATTERN\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Last, after the pictures' window: the platform ends as the program's does, so that only the
  // main thread is alive at exit.
  struct EndPlatform {
    ~EndPlatform() { hostkit::app::Application::endPlatform(); }
  } endPlatform;
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--data" && i + 1 < argc) {
      o.data = next();
    } else if (a == "--seed" && i + 1 < argc) {
      o.seed = static_cast<std::uint32_t>(std::strtoul(next(), nullptr, 10));
    } else if (a == "--frames" && i + 1 < argc) {
      o.frames = std::atoi(next());
    } else if (a == "--dps" && i + 1 < argc) {
      o.dps = std::atof(next());
    } else if (a == "--weak-boss") {
      o.weakBoss = true;
    } else if (a == "--target") {
      o.target = true;
    } else if (a == "--events") {
      o.events = true;
    } else if (a == "--shots" && i + 1 < argc) {
      o.shots = next();
      o.target = true;
    } else if (a == "--shot-every" && i + 1 < argc) {
      o.shotEvery = std::atoi(next());
    } else if (!a.empty() && a[0] != '-' && o.what.empty()) {
      o.what = a;
    } else {
      return usage();
    }
  }
  if (o.what.empty()) return usage();

  using hostkit::utils::AssetLibrary;
  using hostkit::utils::Assets;
  Assets::registerLibrary("default", AssetLibrary::fromEmbedded());
  std::mt19937 patternRandom(o.seed);
  bloc::BlocMath::setRandomSource([&] { return static_cast<std::uint32_t>(patternRandom()); });

  try {
    std::unique_ptr<Pictures> pictures;
    std::unique_ptr<stagerun::StageField> ownField;
    if (!o.shots.empty()) {
      pictures = std::make_unique<Pictures>(o);
    } else {
      ownField = std::make_unique<stagerun::StageField>(o.data, o.weakBoss);
    }
    stagerun::StageField& field = pictures ? *pictures->field() : *ownField;
    field.bossDamagePerFrame = o.dps;
    field.keepEvents = o.events;
    // With pictures the game object runs the frame, so that the cameras'
    // flashes and the timers go on as in play.
    std::function<void()> frame = [&] { pictures ? pictures->game->step() : field.frame(); };
    if (pictures) {
      std::string prefix = o.shots + "/" + (o.what.rfind("stage_", 0) == 0 ? "boss_" + o.what.substr(6) : o.what);
      field.onFrame = [&pictures, &o, prefix](stagerun::StageField& f) {
        const auto& actions = f.report.bossActions;
        if (!actions.empty() && actions.back().kind == "phase" && actions.back().frames == SHOT_FRAME) {
          int phase = 0;
          for (const auto& a : actions) phase += a.kind == "phase";
          pictures->take(prefix + "_phase_" + std::to_string(phase) + ".png");
        }
        if (o.shotEvery > 0 && f.frameCount() % o.shotEvery == 0)
          pictures->take(o.shots + "/" + o.what + "_frame_" + std::to_string(f.frameCount()) + ".png");
      };
    }
    std::string number = o.what.size() > 6 ? o.what.substr(6) : "";
    if (o.what == "stage_1" || o.what == "stage_2") {
      field.loadPatterns({"bloc_common", "bloc_" + o.what, "bloc_boss_" + number});
      if (o.target) field.placeTarget();
      field.startDirector(number + "_stage");
    } else if (o.what == "boss_1" || o.what == "boss_2") {
      field.loadPatterns({"bloc_common", "bloc_" + o.what});
      if (o.target) field.placeTarget();
      field.startBoss(o.what.substr(5));
    } else {
      field.loadPatterns({"bloc_common", "bloc_endless_calmness"});
      if (o.target) field.placeTarget();
      std::printf("%s\n", o.what.c_str());
      if (o.what == "endless") {
        field.startEndless("endless_calmness", static_cast<int>(o.seed));
        for (int f = o.frames > 0 ? o.frames : 9600; f > 0; --f) frame();
        std::printf("  peak live enemy bullets while 3, 4, ... ships may live at once:");
        for (int peak : field.report.peakBulletsByLevel) std::printf(" %d", peak);
        std::printf("\n  mean live enemy bullets while 3, 4, ... ships may live at once:");
        for (double mean : field.report.meanBulletsByLevel) std::printf(" %.0f", mean);
        std::printf("\n");
      } else {
        field.spawnEnemy(o.what, 0, -515);
        int limit = o.frames > 0 ? o.frames : 3000;
        int left = -1;
        for (int f = 0; f < limit && left < 0; ++f) {
          frame();
          if (field.liveEnemyAgents() == 0 && field.liveEnemyBullets() == 0) left = field.frameCount();
        }
        std::printf("  ship and its bullets gone in frame %d\n", left);
      }
      printReport(field.report, o.events);
      return 0;
    }
    std::printf("%s\n", o.what.c_str());
    int limit = o.frames > 0 ? o.frames : 30000;
    while (field.frameCount() < limit && field.report.bossDestroyedFrame < 0) frame();
    printReport(field.report, o.events);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
