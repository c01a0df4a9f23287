/*
 * Loads a sound, plays it through a channel and follows that channel until it ends, and keeps
 * groups of sounds that share a volume factor. loadEmbedded and loadStream both start from reset()
 * and finish in init(); play and resume then reach startSound(), which opens the channel. A
 * natural end comes in through the channel's completion handler and a set end time through
 * update(), and both go to stopped(), which repeats or cleans up. Volume changes take effect
 * through updateTransform(), which writes the shared _transform and passes it to the open channel.
 */
#include "gx/system/GxSound.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "gx/GxG.h"
#include "gx/GxObject.h"
#include "gx/math/GxPoint.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "gx/tweens/GxTween.h"
#include "gx/tweens/misc/NumTween.h"
#include "scene/utils/Assets.h"

namespace gx::system {

using scene::media::Sound;
using scene::media::SoundChannel;
using scene::media::SoundTransform;

bool GxSoundAsset::empty() const {
  // An id counts as an asset whether or not the library knows it; a null sound and an empty maker
  // do not.
  if (std::holds_alternative<std::monostate>(_value)) return true;
  if (auto* sound = std::get_if<SoundPtr>(&_value)) return *sound == nullptr;
  if (auto* maker = std::get_if<Maker>(&_value)) return !*maker;
  return false;
}

GxSoundAsset::SoundPtr GxSoundAsset::resolve() const {
  if (auto* sound = std::get_if<SoundPtr>(&_value)) return *sound;
  // The maker runs on each call, so resolving twice may give two different resources.
  if (auto* maker = std::get_if<Maker>(&_value)) return *maker ? (*maker)() : nullptr;
  if (auto* id = std::get_if<std::string>(&_value)) {
    using scene::utils::Assets;
    using scene::utils::AssetType;
    if (Assets::exists(*id, AssetType::SOUND) || Assets::exists(*id, AssetType::MUSIC)) return Assets::getSound(*id);
  }
  return nullptr;
}

std::shared_ptr<tweens::GxTween> GxTweenHandle::get() const {
  auto tween = _tween.lock();
  // The weak pointer alone is not enough: a tween that has ended may still be held elsewhere, so
  // its own flags are asked too.
  if (tween == nullptr || tween->isDestroyed() || tween->finished) return nullptr;
  return tween;
}

void GxTweenHandle::cancel() {
  if (auto tween = get()) tween->cancel();
  _tween.reset();
}

GxSound::GxSound() : _self(std::make_shared<GxSound*>(this)) {
  set_exists(false);
  set_active(false);
  set_visible(false);
  reset();
}

GxSound::~GxSound() {
  *_self = nullptr;
  // The completion handler holds a bare pointer to this sound, and channel() lets others keep the
  // channel alive, so the handler must be gone before the sound is.
  dropChannel();
  if (_group != nullptr) _group->remove(this);
}

void GxSound::reset() {
  // Comes first because destroy() drops _transform; the new one made below is what
  // updateTransform() needs, as it does nothing without one.
  destroy();
  x = y = 0;
  _time = 0;
  _paused = false;
  _volume = 1;
  _volumeAdjust = 1;
  looped = false;
  loopTime = 0;
  endTime = 0.0;
  _target = nullptr;
  _radius = 0;
  _proximityPan = false;
  set_visible(false);
  amplitude = amplitudeLeft = amplitudeRight = 0;
  autoDestroy = false;
  _transform = SoundTransform();
  _transform->pan = 0;
}

void GxSound::dropChannel() {
  if (_channel == nullptr) return;
  // Cleared before the stop, so that a deliberate stop cannot arrive in stopped() and run the
  // callback or start a repeat.
  _channel->setCompletionHandler(nullptr);
  _channel->stop();
  _channel.reset();
}

void GxSound::destroy() {
  _transform.reset();
  set_exists(false);
  set_active(false);
  _target = nullptr;
  name.reset();
  artist.reset();
  dropChannel();
  _sound.reset();
  onComplete = nullptr;
  GxBasic::destroy();
}

void GxSound::kill() {
  GxBasic::kill();
  cleanup(false, true);
}

GxSound* GxSound::loadEmbedded(const GxSoundAsset& asset, bool looped, bool autoDestroy, Callback onComplete) {
  // An empty asset leaves the sound as it was, still playing if it played; anything else resets it
  // first, even an id that then resolves to null.
  if (asset.empty()) return this;
  reset();
  _sound = asset.resolve();
  return init(looped, autoDestroy, std::move(onComplete));
}

namespace {

// Sound files larger than this are not read (a music track is a few megabytes).
constexpr std::uintmax_t kMaxSoundFileSize = 64u << 20;

// The local file a sound address names: a plain path, or a "file://" address on this machine
// ("file:///path" or "file://localhost/path"). Any other address (another scheme, another host)
// names no local file and is not fetched.
std::optional<std::filesystem::path> localSoundPath(const std::string& url) {
  constexpr std::string_view kFile = "file://", kLocalhost = "localhost";
  std::string_view rest = url;
  if (rest.substr(0, kFile.size()) == kFile) {
    rest.remove_prefix(kFile.size());
    if (rest.substr(0, kLocalhost.size()) == kLocalhost) rest.remove_prefix(kLocalhost.size());
    if (rest.empty() || rest.front() != '/') return std::nullopt;
  } else if (rest.find("://") != std::string_view::npos) {
    return std::nullopt;
  }
  if (rest.empty()) return std::nullopt;
  // The address is UTF-8: so is the path made of it, on every system.
  return std::filesystem::path(std::u8string(rest.begin(), rest.end()));
}

// The bytes of a regular file of at most the size bound; none for anything else (a folder, a
// device, a pipe, a file too large or unreadable).
std::optional<std::vector<uint8_t>> readSoundFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxSoundFileSize) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that became shorter after its size was taken gives fewer bytes than asked for and
  // counts as unreadable.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
  return bytes;
}

}  // namespace

GxSound* GxSound::loadStream(const std::string& url, bool looped, bool autoDestroy, Callback onComplete) {
  reset();
  std::optional<std::vector<uint8_t>> bytes;
  if (std::optional<std::filesystem::path> path = localSoundPath(url)) bytes = readSoundFile(*path);
  try {
    _sound = bytes ? Sound::fromBytes(*bytes) : std::make_shared<Sound>();
  } catch (const scene::media::SoundDecodeError&) {
    _sound = std::make_shared<Sound>();
  }
  // Must follow reset(), which clears name and artist; tags that are empty leave them unset.
  gotID3();
  return init(looped, autoDestroy, std::move(onComplete));
}

void GxSound::gotID3() {
  if (_sound == nullptr) return;
  const scene::media::ID3Info& tags = _sound->get_id3();
  if (!tags.songName.empty()) name = tags.songName;
  if (!tags.artist.empty()) artist = tags.artist;
}

GxSound* GxSound::init(bool looped, bool autoDestroy, Callback onComplete) {
  this->looped = looped;
  this->autoDestroy = autoDestroy;
  updateTransform();
  set_exists(true);
  this->onComplete = std::move(onComplete);
  _length = _sound ? _sound->get_length() : 0;
  endTime = _length;
  return this;
}

GxSound* GxSound::play(bool forceRestart, double startTime, std::optional<double> endTime) {
  if (!get_exists()) return this;
  if (forceRestart) {
    // This also clears _paused, so a forced restart begins at startTime. Without it, a sound
    // paused at 1500 goes on from 1500 whatever startTime says.
    cleanup(false, true);
  } else if (_channel != nullptr) {
    return this;
  }
  startSound(_paused ? _time : startTime);
  // Replaces the length that init() stored: with no end time given, update() stops checking and
  // the channel's own completion ends the sound.
  this->endTime = endTime;
  return this;
}

GxSound* GxSound::pause() {
  if (_channel == nullptr) return this;
  // Read before cleanup() drops the channel; the false for resetPosition then keeps both _time and
  // _paused for resume().
  _time = _channel->get_position();
  _paused = true;
  cleanup(false, false);
  return this;
}

GxSound* GxSound::resume() {
  if (_paused) startSound(_time);
  return this;
}

GxSound* GxSound::stop() {
  cleanup(autoDestroy, true);
  return this;
}

void GxSound::cleanup(bool destroySound, bool resetPosition) {
  if (destroySound) {
    // reset() also clears the position and the pause, so resetPosition has no say here.
    reset();
    return;
  }
  dropChannel();
  set_active(false);
  if (resetPosition) {
    _time = 0;
    _paused = false;
  }
}

void GxSound::startSound(double startTime) {
  if (_sound == nullptr) return;
  _time = startTime;
  _paused = false;
  _channel = _sound->play(_time, 0, _transform ? &*_transform : nullptr);
  if (_channel != nullptr) {
    _channel->setCompletionHandler([this] { stopped(); });
    set_active(true);
  } else {
    // The sound stays loaded: only the front end's reset may hand it out again.
    set_active(false);
  }
}

void GxSound::stopped() {
  if (onComplete) {
    // A copy is called because the callback may reset or reload this sound, which replaces
    // onComplete while it runs.
    Callback callback = onComplete;
    callback();
  }
  if (looped) {
    // The old channel must go first, or play() would see it and return; clearing the pause makes
    // loopTime the start.
    cleanup(false, true);
    play(false, loopTime, endTime);
  } else {
    cleanup(autoDestroy, true);
  }
}

void GxSound::update(double) {
  if (_channel == nullptr) return;
  _time = _channel->get_position();
  double radial = 1;
  if (_target != nullptr && _transform) {
    math::GxPoint* targetPosition = _target->getPosition();
    math::GxPoint* here = math::GxPoint::get(x, y);
    // The fade is linear: with radius 200, a target 50 away gives 0.25 and a factor of 0.75. From
    // the radius outwards, or with radius 0, the factor is 0.
    double distance = _radius != 0 ? here->distanceTo(targetPosition) / _radius : 1;
    radial = 1 - std::clamp(distance, 0.0, 1.0);
    if (_proximityPan && _radius != 0) _transform->pan = std::clamp((x - targetPosition->get_x()) / _radius, -1.0, 1.0);
    here->put();
    targetPosition->put();
  }
  _volumeAdjust = radial;
  updateTransform();
  if (_channel == nullptr || !_transform) return;
  double volume = _transform->volume;
  // The peaks are divided by the applied volume, so a peak of 0.2 at volume 0.5 reads 0.4; at
  // volume 0 the meters are zeroed instead of dividing by it.
  if (volume > 0) {
    amplitudeLeft = _channel->get_leftPeak() / volume;
    amplitudeRight = _channel->get_rightPeak() / volume;
    amplitude = (amplitudeRight + amplitudeLeft) * 0.5;
  } else {
    amplitude = amplitudeLeft = amplitudeRight = 0;
  }
  // Stays last, since stopped() may drop the channel or reset the sound.
  if (endTime && _time >= *endTime) stopped();
}

void GxSound::updateTransform() {
  if (!_transform) return;
  frontEnds::SoundFrontEnd* front = GxG::sound;
  double muted = front != nullptr && front->muted ? 0 : 1;
  double global = front != nullptr ? front->get_volume() : 1;
  double group = _group != nullptr ? _group->get_volume() : 1;
  // One zero factor silences the sound without stopping it. Global 0.5, group 0.8, own volume 1
  // and distance factor 0.75 give 0.3.
  _transform->volume = muted * global * group * _volume * _volumeAdjust;
  if (_channel != nullptr) _channel->set_soundTransform(*_transform);
}

double GxSound::set_volume(double value) {
  _volume = std::clamp(value, 0.0, 1.0);
  // NaN passes through the clamp, as its comparisons are false; only NaN differs from itself, and
  // it is stored as 0.
  if (value != value) _volume = 0;
  updateTransform();
  return value;
}

GxSoundGroup* GxSound::set_group(GxSoundGroup* group) {
  if (_group != group) {
    GxSoundGroup* old = _group;
    _group = group;
    // remove() calls back with a null group, which clears _group for a moment; add() below calls
    // back as well and sets it to the new group. Both recursions end because a group that already
    // matches changes nothing.
    if (old != nullptr) old->remove(this);
    if (group != nullptr) group->add(this);
    updateTransform();
  }
  return group;
}

GxSound* GxSound::fadeOut(double duration, double to, Callback onComplete) {
  fadeTween.cancel();
  // The tween may outlive the sound, so its steps go through _self, which the destructor sets to
  // null, and not through this.
  std::weak_ptr<GxSound*> self = _self;
  tweens::GxTweenOptions options;
  options.onComplete = [self, onComplete](tweens::GxTween*) {
    // The handle is emptied before the callback runs, so a new fade started by the callback keeps
    // its handle.
    if (auto sound = self.lock(); sound && *sound) (*sound)->fadeTween.clear();
    if (onComplete) onComplete();
  };
  fadeTween = tweens::GxTween::num(_volume, to, duration, options, [self](double value) {
    if (auto sound = self.lock(); sound && *sound) (*sound)->set_volume(value);
  });
  return this;
}

void GxSound::onFocusLost() {
  // Remembers a pause made before focus went away, so onFocus() restarts only what the loss of
  // focus itself paused.
  _alreadyPaused = _paused;
  pause();
}

void GxSound::onFocus() {
  if (!_alreadyPaused && _paused) startSound(_time);
}

GxSoundGroup::~GxSoundGroup() {
  // A copy is walked because remove() erases from sounds.
  std::vector<GxSound*> members = sounds;
  for (GxSound* sound : members) remove(sound);
}

bool GxSoundGroup::add(GxSound* sound) {
  if (sound == nullptr || std::find(sounds.begin(), sounds.end(), sound) != sounds.end()) return false;
  sounds.push_back(sound);
  sound->set_group(this);
  return true;
}

bool GxSoundGroup::remove(GxSound* sound) {
  auto it = std::find(sounds.begin(), sounds.end(), sound);
  if (it == sounds.end()) return false;
  sound->set_group(nullptr);
  // Looked up again because set_group(nullptr) may have called remove() for the same sound, which
  // erases the entry and invalidates the first iterator.
  it = std::find(sounds.begin(), sounds.end(), sound);
  if (it != sounds.end()) sounds.erase(it);
  return true;
}

double GxSoundGroup::set_volume(double value) {
  // Stored before the loop, as each member reads it back through get_volume().
  _volume = value;
  for (size_t i = 0; i < sounds.size(); ++i) sounds[i]->updateTransform();
  return value;
}

}  // namespace gx::system
