#pragma once
// The voice audio module's entry: the object the program's loader finds in the module, which
// makes the sound server's back-end (PulseAudioBackend).

#include <QObject>

#include "VoiceAudioFactory.h"

class VoiceAudioModulePlugin : public QObject, public IVoiceAudioFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID PQ_VOICE_AUDIO_FACTORY_IID)
  Q_INTERFACES(IVoiceAudioFactory)

 public:
  std::unique_ptr<AudioBackend> CreateServerBackend() override;
};
