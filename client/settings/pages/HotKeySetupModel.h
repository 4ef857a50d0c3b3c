#pragma once
// What the hot-key page holds: whether the two global hot keys are on, and for each of them
// the default or a custom key text ([BaseSetup] usekey, ismaindef, mainkey, ismapdef, mapkey).

#include <QString>

class UserSetup;

class HotKeySetupModel {
 public:
  bool useKey = true;
  bool mainDefault = true;
  QString mainKey;
  bool captureDefault = true;
  QString captureKey;

  void Load(const UserSetup& setup);
  // The message that refuses the choices, empty when they can be written: two custom keys
  // that are equal ignoring case.
  QString Refusal() const;
  // With the keys off only usekey = "0" is written; the stored keys stay for the next time.
  void Save(UserSetup& setup) const;
};
