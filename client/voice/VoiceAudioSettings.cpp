/*
 * Turns the [VoiceAudio] section of an INI file into an audio back-end. Load reads plain values
 * and opens no device; MakeBackend later builds what they name.
 */
#include "VoiceAudioSettings.h"

#include <algorithm>

#include "FileAudioBackend.h"
#include "NullAudioBackend.h"
#include "ProfileIni.h"
#include "VoiceAudioModule.h"

VoiceAudioSettings VoiceAudioSettings::Load(const QString& iniPath) {
  const QString section = QStringLiteral("VoiceAudio");
  VoiceAudioSettings settings;
  const QString backend = ProfileIni::GetString(iniPath, section, QStringLiteral("backend"));
  // Any other text, a missing key included, leaves the Pulse default in place.
  if (backend == QLatin1String("file"))
    settings.backend = Backend::File;
  else if (backend == QLatin1String("null"))
    settings.backend = Backend::Null;
  settings.inputPath = ProfileIni::GetString(iniPath, section, QStringLiteral("input"));
  settings.outputPath = ProfileIni::GetString(iniPath, section, QStringLiteral("output"));
  // A missing key counts as 1 channel; numbers are held to 0..8 before the unsigned cast, so -3
  // gives 0 and 20 gives 8.
  const auto channels = [&](const char* key) {
    return static_cast<std::uint32_t>(
        std::clamp(ProfileIni::GetInt(iniPath, section, QLatin1String(key), 1), 0, 8));
  };
  settings.inputChannels = channels("inputchannels");
  settings.outputChannels = channels("outputchannels");
  return settings;
}

std::unique_ptr<AudioBackend> VoiceAudioSettings::MakeBackend() const {
  switch (backend) {
    case Backend::File:
      return std::make_unique<FileAudioBackend>(inputPath, outputPath);
    case Backend::Null:
      return std::make_unique<NullAudioBackend>(inputChannels, outputChannels);
    case Backend::Pulse:
      break;
  }
  // Without the module the calls have no devices, and say so as a missing microphone.
  std::unique_ptr<AudioBackend> server = VoiceAudioModule::MakeServerBackend();
  // Zero channels both ways keeps the result non-null while offering no usable device.
  return server ? std::move(server) : std::make_unique<NullAudioBackend>(0, 0);
}
