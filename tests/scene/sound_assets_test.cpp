#include <gtest/gtest.h>

#include <string>

#include "hostkit/utils/EmbeddedAssets.h"
#include "scene/media/SoundDecoding.h"

namespace scene::media {
namespace {

// Every sound and music file the program carries decodes to playable samples.
TEST(SoundAssets, EveryEmbeddedSoundDecodes) {
  int checked = 0;
  for (const auto& asset : hostkit::utils::embeddedAssets()) {
    if (asset.type != hostkit::utils::AssetType::SOUND && asset.type != hostkit::utils::AssetType::MUSIC) {
      continue;
    }
    SCOPED_TRACE(asset.id);
    const DecodedSound sound = decodeSound({asset.begin, asset.size()});
    EXPECT_GT(sound.pcm.frames(), 0u);
    EXPECT_GT(sound.pcm.lengthMs(), 10.0);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace scene::media
