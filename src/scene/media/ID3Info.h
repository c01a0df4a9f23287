// Tag data of a sound: the song name and the artist.
#pragma once

#include <string>

namespace scene::media {

struct ID3Info {
  std::string songName;
  std::string artist;
};

}  // namespace scene::media
