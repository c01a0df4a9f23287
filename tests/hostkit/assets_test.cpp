/*
 * Checks how assets are registered, looked up by id and type, and handed out as bytes. It starts
 * with a lone AssetLibrary, goes on to the static Assets calls that pick a library by name, and
 * ends with the assets embedded in the program. The tests that register names with Assets share
 * one process-wide registry, so they unregister those names before they end. Many checks compare
 * addresses as well as contents, since an equal address shows that bytes were handed out without a
 * copy.
 */
#include "hostkit/utils/Assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hostkit/system/MemoryLedger.h"
#include "hostkit/utils/EmbeddedAssets.h"

using hostkit::utils::AssetLibrary;
using hostkit::utils::Assets;
using hostkit::utils::AssetType;
using hostkit::utils::EmbeddedAsset;

namespace {
// The span leaves out the terminating zero and owns nothing, so the text must outlive whatever
// holds the span; string literals do. "PNG bytes" gives 9 bytes.
std::span<const unsigned char> bytesOf(const char* text) {
  return {reinterpret_cast<const unsigned char*>(text), std::char_traits<char>::length(text)};
}
}  // namespace

TEST(AssetLibrary, FindsAssetsByIdAndType) {
  AssetLibrary library;
  library.addStatic("assets/data/stages.yaml", AssetType::TEXT, bytesOf("stage_1: {}\n"));
  library.add("assets/music/title.ogg", AssetType::MUSIC, {1, 2, 3});

  EXPECT_TRUE(library.exists("assets/data/stages.yaml"));
  EXPECT_TRUE(library.exists("assets/data/stages.yaml", AssetType::TEXT));
  EXPECT_FALSE(library.exists("assets/data/stages.yaml", AssetType::IMAGE));
  EXPECT_TRUE(library.exists("assets/music/title.ogg", AssetType::MUSIC));
  EXPECT_FALSE(library.exists("assets/music/title.ogg", AssetType::SOUND)) << "the type must match exactly";
  EXPECT_FALSE(library.exists("assets/data/Stages.yaml")) << "ids are case-sensitive";
  EXPECT_EQ(library.getText("assets/data/stages.yaml"), "stage_1: {}\n");
  auto bytes = library.getBytes("assets/music/title.ogg");
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), (std::vector<unsigned char>{1, 2, 3}));
  // A missing id throws instead of giving empty text, so a caller can tell it from an asset that
  // is empty.
  EXPECT_THROW(library.getText("assets/data/none.yaml"), std::runtime_error);
  EXPECT_EQ(library.list(AssetType::MUSIC), std::vector<std::string>{"assets/music/title.ogg"});
}

TEST(AssetLibrary, TheHeadIsTheCopyKeptApartElseTheBytesThemselves) {
  static const unsigned char kept[] = {'P', 'N'};
  AssetLibrary library;
  // The kept head holds the same two characters the image starts with, so contents could not tell
  // the two apart; the loop below compares addresses for that reason.
  library.addStatic("headed.png", AssetType::IMAGE, bytesOf("PNG bytes"), kept);
  library.addStatic("plain.png", AssetType::IMAGE, bytesOf("PNG bytes"));
  library.add("added.png", AssetType::IMAGE, {7, 8});
  struct Case {
    const char* id;
    const unsigned char* head;
    std::size_t size;
  };
  // Without a separate head, getHead gives the whole asset: 9 bytes for "plain.png", 2 for
  // "added.png". The expected addresses come from getBytes, and the library must not change
  // between taking them and comparing them.
  for (const Case& c : {Case{"headed.png", kept, 2}, Case{"plain.png", library.getBytes("plain.png").data(), 9},
                        Case{"added.png", library.getBytes("added.png").data(), 2}}) {
    EXPECT_EQ(library.getHead(c.id).data(), c.head) << c.id;
    EXPECT_EQ(library.getHead(c.id).size(), c.size) << c.id;
  }
  EXPECT_THROW(library.getHead("none.png"), std::runtime_error);
}

TEST(Assets, LooksUpTheDefaultLibraryOrANamedOne) {
  // Both libraries hold the same id with different text, so the result shows which library
  // answered.
  auto main = std::make_shared<AssetLibrary>();
  main->addStatic("assets/a.txt", AssetType::TEXT, bytesOf("main"));
  auto extra = std::make_shared<AssetLibrary>();
  extra->addStatic("assets/a.txt", AssetType::TEXT, bytesOf("extra"));
  Assets::registerLibrary("default", main);
  Assets::registerLibrary("extra", extra);

  // An id without a prefix goes to the library named "default"; the text before the colon names
  // another one.
  EXPECT_EQ(Assets::getText("assets/a.txt"), "main");
  EXPECT_EQ(Assets::getText("extra:assets/a.txt"), "extra");
  EXPECT_TRUE(Assets::exists("assets/a.txt", AssetType::TEXT));
  // For an unknown library exists answers false, while reading from it throws.
  EXPECT_FALSE(Assets::exists("nolibrary:assets/a.txt"));
  EXPECT_THROW(Assets::getBytes("nolibrary:assets/a.txt"), std::runtime_error);
  EXPECT_EQ(Assets::getLibrary("extra"), extra);
  Assets::unregisterLibrary("extra");
  Assets::unregisterLibrary("default");
  // With both names gone, getLibrary gives a null pointer and exists still answers false, even
  // though there is no default library left to ask.
  EXPECT_EQ(Assets::getLibrary("extra"), nullptr);
  EXPECT_FALSE(Assets::exists("assets/a.txt"));
}

// Held bytes stay valid for as long as their owner is held: a library's own copy outlives the
// id registered again, bytes that live beside a library keep the library (unregistered meanwhile),
// and a library no shared pointer owns hands out a copy.
TEST(Assets, HeldBytesStayValidWhileTheirOwnerIsHeld) {
  auto library = std::make_shared<AssetLibrary>();
  library->add("assets/fonts/a.ttf", AssetType::FONT, {1, 2, 3});
  library->addStatic("assets/fonts/b.ttf", AssetType::FONT, bytesOf("static"));
  Assets::registerLibrary("held", library);
  hostkit::utils::HeldBytes own = Assets::getHeldBytes("held:assets/fonts/a.ttf");
  hostkit::utils::HeldBytes beside = Assets::getHeldBytes("held:assets/fonts/b.ttf");
  EXPECT_EQ(beside.bytes.data(), bytesOf("static").data()) << "not copied";
  // Registering the id again must not reach the bytes already held: own still reads 1, 2, 3 below,
  // not 9.
  library->add("assets/fonts/a.ttf", AssetType::FONT, {9});
  Assets::unregisterLibrary("held");
  // The weak pointer watches the library without keeping it alive. Once the name is unregistered
  // and the local pointer reset, beside is what still owns it.
  std::weak_ptr<AssetLibrary> gone = library;
  library.reset();
  EXPECT_FALSE(gone.expired()) << "the bytes that live beside it hold the library";
  EXPECT_EQ(std::vector<unsigned char>(own.bytes.begin(), own.bytes.end()), (std::vector<unsigned char>{1, 2, 3}));
  // Letting go of beside frees the library although own is still in scope, which shows that own
  // holds its bytes and not the library.
  beside = {};
  EXPECT_TRUE(gone.expired());

  // This library lives on the stack, so no shared pointer exists that could be handed out to keep
  // it alive.
  AssetLibrary unshared;
  std::vector<unsigned char> source{4, 5};
  unshared.addStatic("assets/fonts/c.ttf", AssetType::FONT, {source.data(), source.size()});
  hostkit::utils::HeldBytes copy = unshared.getHeldBytes("assets/fonts/c.ttf");
  EXPECT_NE(copy.bytes.data(), source.data());
  EXPECT_EQ(std::vector<unsigned char>(copy.bytes.begin(), copy.bytes.end()), source);
  EXPECT_THROW(unshared.getHeldBytes("assets/fonts/none.ttf"), std::runtime_error);
}

TEST(Assets, CanBeReadFromWorkersWhileTheMainThreadRegisters) {
  auto library = std::make_shared<AssetLibrary>();
  library->addStatic("assets/data/music.yaml", AssetType::TEXT, bytesOf("title_bgm: {}"));
  Assets::registerLibrary("default", library);
  std::atomic<bool> stop{false};
  // Readers count their failures here, and the main thread asserts the total once they have been
  // joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        if (!Assets::exists("assets/data/music.yaml", AssetType::TEXT) ||
            Assets::getText("assets/data/music.yaml") != "title_bgm: {}")
          ++wrong;
      }
    });
  }
  // The ids all differ, so 300 additions and the one static asset make the 301 checked below.
  // Every thirtieth pass, from 0 to 270, also replaces the library "other", so the registry
  // changes during the reads as well as the library.
  for (int i = 0; i < 300; ++i) {
    library->add("assets/generated/" + std::to_string(i) + ".txt", AssetType::TEXT, {'x'});
    if (i % 30 == 0) Assets::registerLibrary("other", std::make_shared<AssetLibrary>());
  }
  // The readers loop until this is set, so it has to come before the joins, which would otherwise
  // never return.
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(library->size(), 301u);
  Assets::unregisterLibrary("default");
  Assets::unregisterLibrary("other");
}

TEST(EmbeddedAssets, EveryFileIsThereWithItsIdTypeAndBytes) {
  auto embedded = hostkit::utils::embeddedAssets();
  auto library = AssetLibrary::fromEmbedded();
  EXPECT_EQ(library->size(), embedded.size());
  for (const EmbeddedAsset& asset : embedded) {
    const std::string id = asset.id;
    SCOPED_TRACE(id);
    EXPECT_TRUE(id.starts_with("assets/") || id.starts_with("gx/"));
    EXPECT_EQ(asset.end[0], 0) << "embedded bytes are followed by a zero byte";
    EXPECT_TRUE(library->exists(id, asset.type));
    EXPECT_EQ(library->getBytes(id).data(), asset.begin) << "the library hands out the embedded bytes";
    if (asset.type == AssetType::IMAGE) {
      // An image's start again, apart from the image, for its size to be read without its bytes.
      ASSERT_NE(asset.head, nullptr);
      // The head is cut at 64 bytes: an image of 5000 bytes has a head of 64, one of 40 bytes a
      // head of 40.
      EXPECT_EQ(asset.headSize, std::min<std::size_t>(asset.size(), 64));
      EXPECT_TRUE(std::equal(asset.head, asset.head + asset.headSize, asset.begin));
      // The head may not overlap the image or the zero byte after it, hence end + 1 as the first
      // address allowed behind it.
      EXPECT_TRUE(asset.head + asset.headSize <= asset.begin || asset.head >= asset.end + 1);
      EXPECT_EQ(library->getHead(id).data(), asset.head);
    } else {
      EXPECT_EQ(asset.head, nullptr);
      EXPECT_EQ(library->getHead(id).data(), asset.begin);
    }
    // An .ogg file under assets/music/ may be either MUSIC or SOUND; elsewhere the ending alone
    // decides the type.
    const bool music = id.starts_with("assets/music/") && id.ends_with(".ogg");
    // BINARY stands for any ending not listed below. An id has one ending, so at most one of these
    // lines changes it.
    AssetType expected = AssetType::BINARY;
    if (id.ends_with(".png")) expected = AssetType::IMAGE;
    if (id.ends_with(".wav") || id.ends_with(".ogg")) expected = AssetType::SOUND;
    if (id.ends_with(".ttf")) expected = AssetType::FONT;
    if (id.ends_with(".yaml") || id.ends_with(".txt")) expected = AssetType::TEXT;
    if (music) {
      EXPECT_TRUE(asset.type == AssetType::MUSIC || asset.type == AssetType::SOUND);
    } else {
      EXPECT_EQ(asset.type, expected);
    }
    // The bytes are the file's.
    const std::string file = id.starts_with("gx/") ? std::string(KESTRUNE_SOURCE_DIR) + "/src/gx/assets/" + id.substr(3)
                                                   : std::string(KESTRUNE_SOURCE_DIR) + "/" + id;
    // The id "gx/a.png" is looked for at src/gx/assets/a.png, as substr(3) drops "gx/". Binary
    // mode and a seek to the end give the file's length in bytes, which is compared with the
    // asset's size.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    EXPECT_EQ(static_cast<size_t>(std::ftell(f)), asset.size());
    std::fclose(f);
  }
}

TEST(Assets, BytesSetAsideReadAsBeforeAndOnlyTheProgramsOwnLeaveMemory) {
  // Bytes the program does not have in its file keep what they hold: a library's own copy, and
  // static bytes given from elsewhere (here the heap).
  std::vector<unsigned char> elsewhere(1 << 16);
  // The values run 1, 8, 15 and so on, wrapping at 256, so pages that came back zeroed would not
  // match.
  for (std::size_t i = 0; i < elsewhere.size(); ++i) elsewhere[i] = static_cast<unsigned char>(i * 7 + 1);
  const std::vector<unsigned char> expected = elsewhere;
  AssetLibrary library;
  library.addStatic("static.png", AssetType::IMAGE, elsewhere);
  library.add("added.png", AssetType::IMAGE, expected);
  library.setAside("static.png");
  library.setAside("added.png");
  // An unknown id is passed over here without an exception, unlike in getBytes.
  library.setAside("none.png");
  EXPECT_TRUE(std::equal(elsewhere.begin(), elsewhere.end(), expected.begin()));
  auto added = library.getBytes("added.png");
  EXPECT_TRUE(std::equal(added.begin(), added.end(), expected.begin()));

  // The largest embedded asset, read, then set aside: its pages leave the resident set and read
  // as they were when touched again.
  const EmbeddedAsset* largest = nullptr;
  for (const EmbeddedAsset& asset : hostkit::utils::embeddedAssets())
    if (largest == nullptr || asset.size() > largest->size()) largest = &asset;
  ASSERT_NE(largest, nullptr);
  // The asset must be larger than 1 MiB so that its leaving memory stands out from the 64 KiB of
  // slack allowed below.
  ASSERT_GT(largest->size(), std::size_t(1) << 20);
  auto embedded = AssetLibrary::fromEmbedded();
  auto bytes = embedded->getBytes(largest->id);
  // Copying reads every byte, which brings the pages into memory before the first measurement and
  // keeps the contents for the later comparison.
  const std::vector<unsigned char> copy(bytes.begin(), bytes.end());
  const auto residentProgram = [] { return hostkit::system::MemoryLedger::mappings().program; };
  const std::int64_t read = residentProgram();
  embedded->setAside(largest->id);
  const std::int64_t setAside = residentProgram();
  // Elsewhere the figure just may not grow. On Linux it must fall by the asset's size less 64 KiB:
  // at least 1984 KiB for an asset of 2 MiB.
  EXPECT_LE(setAside, read);
#if defined(__linux__)
  // Where the ledger reads the resident pages themselves.
  EXPECT_LE(setAside, read - std::int64_t(largest->size()) + (std::int64_t(64) << 10));
#endif
  // The span was taken before setAside and must still be readable at the same address. Reading it
  // touches the pages again, so the resident figure cannot end up below the one measured after
  // setAside.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), copy.begin()));
  EXPECT_GE(residentProgram(), setAside);
}
