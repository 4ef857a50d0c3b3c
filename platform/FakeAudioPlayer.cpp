/*
 * Feeds test players from one shared device: the installed factory hands each player the device,
 * and players log to it and read its switches. Open must succeed before Play can, since Play needs
 * the path that Open stores.
 */
#include "FakeAudioPlayer.h"

#include "WavHeader.h"

std::shared_ptr<FakeAudioDevice> FakeAudioDevice::Install() {
  auto device = std::make_shared<FakeAudioDevice>();
  std::weak_ptr<FakeAudioDevice> weak = device;
  // The weak pointer keeps the factory from holding the device alive. Players hold it strongly, so
  // the factory stays installed until the last of them is gone too.
  AudioPlayer::InstallFactory([weak]() -> std::unique_ptr<AudioPlayer> {
    const std::shared_ptr<FakeAudioDevice> live = weak.lock();
    if (!live || !live->canCreate) return nullptr;
    return std::make_unique<FakeAudioPlayer>(live);
  });
  return device;
}

FakeAudioDevice::~FakeAudioDevice() {
  AudioPlayer::InstallFactory({});
}

FakeAudioPlayer::FakeAudioPlayer(std::shared_ptr<FakeAudioDevice> device)
    : m_device(std::move(device)) {
  ++m_device->livePlayers;
}

FakeAudioPlayer::~FakeAudioPlayer() {
  --m_device->livePlayers;
}

bool FakeAudioPlayer::Open(const QString& path) {
  const std::optional<WavClip> clip = ReadWavFile(path);
  if (!clip) return false;
  m_path = path;
  m_lengthMs = clip->format.LengthMs();
  return true;
}

bool FakeAudioPlayer::Play() {
  if (m_path.isEmpty() || !m_device->canPlay) return false;
  m_playing = true;
  m_device->played.append(m_path);
  return true;
}

void FakeAudioPlayer::Stop() {
  // A clip ended through the device still counts as playing here, so stopping it is recorded once.
  if (!m_playing) return;
  m_playing = false;
  m_device->stopped.append(m_path);
}

bool FakeAudioPlayer::IsPlaying() const {
  return m_playing && !m_device->ended;
}

std::int64_t FakeAudioPlayer::PositionMs() const {
  return m_playing ? m_device->positionMs : 0;
}
