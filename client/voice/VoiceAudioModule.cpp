/*
 * Loads the voice audio library through ProgramModule and passes on the back-end its factory
 * makes, or a null pointer with a log line.
 */
#include "VoiceAudioModule.h"

#include "Log.h"
#include "ProgramModule.h"
#include "VoiceAudioFactory.h"

std::unique_ptr<AudioBackend> VoiceAudioModule::MakeServerBackend() {
  QString failure;
  auto* factory = ProgramModule::Get<IVoiceAudioFactory>(QStringLiteral(PQ_VOICE_AUDIO_MODULE_FILE),
                                                         "voice audio", &failure);
  if (!failure.isEmpty())
    LogError(__FILE__, __LINE__, u"voice calls have no sound devices: voice audio %s\r\n", failure);
  // A null result is an accepted outcome; VoiceAudioSettings::MakeBackend replaces it.
  return factory ? factory->CreateServerBackend() : nullptr;
}

QString VoiceAudioModule::Path() {
  return ProgramModule::Path(QStringLiteral(PQ_VOICE_AUDIO_MODULE_FILE));
}
