#pragma once
// Which audio back-end the voice engine uses, from section [VoiceAudio] of an INI file:
//   backend=pulse (the default), file or null
//   input=, output=                  the WAV files of the file back-end
//   inputchannels=, outputchannels=  the channel counts of the null back-end's device (1, 1)

#include <QString>

#include <cstdint>
#include <memory>

#include "AudioBackend.h"

struct VoiceAudioSettings {
  enum class Backend { Pulse, File, Null };
  Backend backend = Backend::Pulse;
  QString inputPath;
  QString outputPath;
  std::uint32_t inputChannels = 1;
  std::uint32_t outputChannels = 1;

  static VoiceAudioSettings Load(const QString& iniPath);
  std::unique_ptr<AudioBackend> MakeBackend() const;
};
