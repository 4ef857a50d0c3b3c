#pragma once
// What the sound page holds: the sounds on or off, and the message sound and the online sound,
// each switched on or off with its wave file ([VoiceSetup] isopen, msgopen, msgpath,
// onlineopen, onlinepath).

#include <QString>

class UserSetup;

class SoundSetupModel {
 public:
  bool soundOn = true;
  bool messageOn = true;
  QString messagePath;
  bool onlineOn = false;
  QString onlinePath;

  void Load(const UserSetup& setup);
  // "文件 %s 不存在！" for the first sound switched on whose file does not exist (the online
  // sound before the message sound), empty when the sounds can be written; nothing is checked
  // while the sounds are off.
  QString Refusal() const;
  // With the sounds off only isopen = "0" is written; a sound switched off keeps its path.
  void Save(UserSetup& setup) const;
};
