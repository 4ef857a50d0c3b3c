#pragma once
// What the voice audio module offers (the library that alone links the sound server's client
// library, see audiomodule/CMakeLists.txt): the back-end of the desktop's sound server. The
// program reaches it through VoiceAudioModule when a call first needs the real devices.

#include <QObject>

#include <memory>

#include "AudioBackend.h"

class IVoiceAudioFactory {
 public:
  virtual ~IVoiceAudioFactory() = default;
  // The sound server's back-end (no devices where there is no server).
  virtual std::unique_ptr<AudioBackend> CreateServerBackend() = 0;
};

#define PQ_VOICE_AUDIO_FACTORY_IID "org.pelquardo.VoiceAudioFactory/1"
Q_DECLARE_INTERFACE(IVoiceAudioFactory, PQ_VOICE_AUDIO_FACTORY_IID)
