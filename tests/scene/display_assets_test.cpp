#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "hostkit/system/BackgroundWorker.h"
#include "hostkit/system/System.h"
#include "hostkit/utils/Assets.h"
#include "scene/media/Sound.h"
#include "scene/text/Font.h"
#include "scene/utils/Assets.h"

#include "sound_test_support.h"
#include "support/png_writer.h"
#include "support/pump_until.h"

using hostkit::utils::AssetLibrary;
using hostkit::utils::AssetType;
using scene::utils::Assets;

namespace {

std::vector<unsigned char> pngOf(int width, int height, const uint8_t* rgba) {
  std::vector<unsigned char> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<unsigned char>*>(ctx);
        v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
      },
      &out, width, height, 4, rgba, width * 4);
  return out;
}

std::vector<unsigned char> onePixelPng(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const uint8_t px[4] = {r, g, b, a};
  return pngOf(1, 1, px);
}

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto lib = std::make_shared<AssetLibrary>();
    lib->add("img.png", AssetType::IMAGE, onePixelPng(255, 0, 0, 128));
    lib->add("broken.png", AssetType::IMAGE, {1, 2, 3});
    lib->add("notes.txt", AssetType::TEXT, {'h', 'i'});
    lib->add("beep.wav", AssetType::SOUND, scene::media::testing::wavBytes(1, 1, 8000, 16, std::vector<uint8_t>(1600)));
    std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/src/gx/assets/fonts/roundsans.ttf", std::ios::binary);
    lib->add("font.ttf", AssetType::FONT,
             std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    hostkit::utils::Assets::registerLibrary("scenetest", lib);
    Assets::cache().clear();
  }
  void TearDown() override {
    Assets::cache().clear();
    hostkit::utils::Assets::unregisterLibrary("scenetest");
  }
};

}  // namespace

TEST_F(AssetsTest, LookUpByIdAndType) {
  EXPECT_TRUE(Assets::exists("scenetest:img.png"));
  EXPECT_TRUE(Assets::exists("scenetest:img.png", AssetType::IMAGE));
  EXPECT_FALSE(Assets::exists("scenetest:img.png", AssetType::SOUND));
  EXPECT_FALSE(Assets::exists("scenetest:missing.png"));
  EXPECT_EQ(Assets::getText("scenetest:notes.txt"), std::optional<std::string>("hi"));
  EXPECT_EQ(Assets::getText("scenetest:missing.txt"), std::nullopt);
  auto bd = Assets::getBitmapData("scenetest:img.png");
  ASSERT_TRUE(bd);
  EXPECT_EQ(bd->getPixel32(0, 0), 0x80FF0000u);
  // Missing, of another type, or not decodable: no bitmap.
  EXPECT_EQ(Assets::getBitmapData("scenetest:missing.png"), nullptr);
  EXPECT_EQ(Assets::getBitmapData("scenetest:notes.txt"), nullptr);
  EXPECT_EQ(Assets::getBitmapData("scenetest:broken.png"), nullptr);
  EXPECT_FALSE(Assets::cache().hasBitmapData("scenetest:broken.png"));
  auto font = Assets::getFont("scenetest:font.ttf");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->get_fontName(), "Comfortaa");
  EXPECT_EQ(Assets::getFont("scenetest:font.ttf"), font);
  EXPECT_EQ(Assets::getFont("scenetest:notes.txt"), nullptr);
}

TEST_F(AssetsTest, AnImagesSizeIsReadFromItsHeadWithoutReadingItsBytes) {
  // The head holds a 3 x 2 image's start; the bytes, never read before the pixels are, do not
  // decode at all. Without a head the size comes from the bytes.
  const uint8_t pixels[3 * 2 * 4] = {};
  const std::vector<unsigned char> png = pngOf(3, 2, pixels);
  ASSERT_GE(png.size(), 64u);
  const std::vector<unsigned char> unread(png.size(), 0xEE);
  auto lib = hostkit::utils::Assets::getLibrary("scenetest");
  lib->addStatic("headed.png", AssetType::IMAGE, unread, std::span(png).first(64));
  lib->addStatic("plain.png", AssetType::IMAGE, png);
  for (const char* id : {"scenetest:headed.png", "scenetest:plain.png"}) {
    auto bd = Assets::getBitmapData(id);
    ASSERT_TRUE(bd) << id;
    EXPECT_EQ(bd->get_width(), 3) << id;
    EXPECT_EQ(bd->get_height(), 2) << id;
  }
}

TEST_F(AssetsTest, CacheSharesAndNeverFreesWhatIsInUse) {
  auto first = Assets::getBitmapData("scenetest:img.png");
  EXPECT_EQ(Assets::getBitmapData("scenetest:img.png"), first);
  auto uncached = Assets::getBitmapData("scenetest:img.png", false);
  EXPECT_NE(uncached, first);
  EXPECT_TRUE(Assets::cache().removeBitmapData("scenetest:img.png"));
  EXPECT_FALSE(Assets::cache().removeBitmapData("scenetest:img.png"));
  // The holder's bitmap is still whole; the next request decodes anew.
  EXPECT_EQ(first->getPixel32(0, 0), 0x80FF0000u);
  auto second = Assets::getBitmapData("scenetest:img.png");
  EXPECT_NE(second, first);
  // clear() drops entries by prefix, and all of them without one.
  Assets::getFont("scenetest:font.ttf");
  Assets::cache().clear("other:");
  EXPECT_TRUE(Assets::cache().hasBitmapData("scenetest:img.png"));
  Assets::cache().clear("scenetest:img");
  EXPECT_FALSE(Assets::cache().hasBitmapData("scenetest:img.png"));
  EXPECT_TRUE(Assets::cache().hasFont("scenetest:font.ttf"));
  Assets::cache().clear();
  EXPECT_FALSE(Assets::cache().hasFont("scenetest:font.ttf"));
  EXPECT_EQ(second->get_width(), 1);
  // A disabled cache keeps nothing.
  Assets::cache().enabled = false;
  Assets::getBitmapData("scenetest:img.png");
  EXPECT_FALSE(Assets::cache().hasBitmapData("scenetest:img.png"));
  Assets::cache().enabled = true;
}

TEST_F(AssetsTest, SoundsDecodeOnceAndOtherFilesAreRefused) {
  auto sound = Assets::getSound("scenetest:beep.wav");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->get_length(), 100);
  EXPECT_EQ(Assets::getSound("scenetest:beep.wav"), sound);
  EXPECT_NE(Assets::getSound("scenetest:beep.wav", false), sound);
  EXPECT_EQ(Assets::getSound("scenetest:missing.wav"), nullptr);
  EXPECT_THROW(Assets::getSound("scenetest:notes.txt"), scene::media::SoundDecodeError);
  Assets::cache().clear("scenetest:beep");
  EXPECT_FALSE(Assets::cache().hasSound("scenetest:beep.wav"));
}

// More images than the workers decoding them (as many as the cores the main thread leaves):
// every one is decoded ahead, in the order given, and taken by its first read.
TEST_F(AssetsTest, ManyImagesDecodedAheadShareTheWorkers) {
  auto lib = hostkit::utils::Assets::getLibrary("scenetest");
  ASSERT_TRUE(lib);
  const int count = int(hostkit::system::System::sparedCores()) * 3 + 2;
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) {
    ids.push_back("scenetest:many" + std::to_string(i) + ".png");
    lib->add("many" + std::to_string(i) + ".png", AssetType::IMAGE, onePixelPng(uint8_t(i), 0, 255, 255));
  }
  Assets::decodeAhead(ids);
  ASSERT_TRUE(test_support::pumpUntil([] { return hostkit::system::BackgroundWorker::active() == 0; }));
  // Changed after the decoding: a first read still gives what was decoded ahead.
  for (int i = 0; i < count; ++i)
    lib->add("many" + std::to_string(i) + ".png", AssetType::IMAGE, onePixelPng(0, 255, 0, 255));
  for (int i = 0; i < count; ++i) {
    auto bitmap = Assets::getBitmapData(ids[size_t(i)], false);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getPixel32(0, 0), 0xFF0000FFu | (uint32_t(i) << 16)) << i;
  }
}

TEST_F(AssetsTest, ImagesDecodedAheadAreTakenByTheirFirstReadOnly) {
  auto lib = hostkit::utils::Assets::getLibrary("scenetest");
  ASSERT_TRUE(lib);
  lib->add("ahead.png", AssetType::IMAGE, onePixelPng(0, 0, 255, 255));
  // Neither a missing id nor one of another type is decoded; nothing fails.
  Assets::decodeAhead({"scenetest:ahead.png", "scenetest:missing.png", "scenetest:notes.txt"});
  auto bitmap = Assets::getBitmapData("scenetest:ahead.png");
  ASSERT_TRUE(bitmap);
  ASSERT_TRUE(test_support::pumpUntil([] { return hostkit::system::BackgroundWorker::active() == 0; }));
  // The asset changes after the decoding ended: the first read still gives what the worker
  // decoded, and a read after the pixels went decodes the asset as it is now.
  lib->add("ahead.png", AssetType::IMAGE, onePixelPng(0, 255, 0, 255));
  EXPECT_EQ(bitmap->getPixel32(0, 0), 0xFF0000FFu);
  bitmap->releasePixels();
  EXPECT_EQ(bitmap->getPixel32(0, 0), 0xFF00FF00u);
  // Another bitmap of the same image decodes it itself.
  EXPECT_EQ(Assets::getBitmapData("scenetest:ahead.png", false)->getPixel32(0, 0), 0xFF00FF00u);
}
