/*
 * Loads the module by the same file name that Path reports; a failure text left by the load
 * becomes a warning, and the caller gets the pointer either way.
 */
#include "SoundModule.h"

#include "ProgramModule.h"

ISoundPlayerFactory* SoundModule::Factory() {
  QString failure;
  auto* factory = ProgramModule::Get<ISoundPlayerFactory>(QStringLiteral(PQ_SOUND_MODULE_FILE),
                                                          "sound players", &failure);
  if (!failure.isEmpty()) qWarning("Sounds stay silent: sound %s", qUtf8Printable(failure));
  return factory;
}

QString SoundModule::Path() {
  return ProgramModule::Path(QStringLiteral(PQ_SOUND_MODULE_FILE));
}
