#pragma once
// What the installer did on its first system and has no meaning here: the older product that
// its own outside installer removed, the registration of the image component, the "send to"
// link. The program uses NullLegacySystem (nothing is found, nothing needs registering); tests
// put a recording fake in its place to drive those branches.

#include <QString>

class LegacySystem {
 public:
  virtual ~LegacySystem() = default;
  // The older product's install folder, or an empty text when it is not installed.
  virtual QString OlderProductFolder() const = 0;
  // Deletes the older product's record and runs its own uninstaller to its end.
  virtual void RemoveOlderProduct() = 0;
  // Registers the image component of the install folder; false when it could not be started.
  virtual bool RegisterImageComponent(const QString& installFolder) = 0;
};

class NullLegacySystem : public LegacySystem {
 public:
  QString OlderProductFolder() const override { return QString(); }
  void RemoveOlderProduct() override {}
  // The picture items are objects of the program itself: nothing to register.
  bool RegisterImageComponent(const QString& /*installFolder*/) override { return true; }
};
