#pragma once
// What the personal profile frame needs of the running program: the own contact id and
// whether the own presence is offline, and, after a save, the own record read anew and shown
// everywhere it appears. The program's are the main window's; tests give their own. UI thread.

#include <cstdint>

class ProfileEffects {
 public:
  virtual ~ProfileEffects() = default;
  virtual std::int32_t OwnId() const = 0;
  virtual bool OwnOffline() const = 0;
  // The own row of the contact table was written: the own record, avatar and list rows follow.
  virtual void OwnProfileSaved() = 0;
};

// The main window's (CKivDlg::Instance); offline and id 0 while no main window exists.
class MainWindowProfileEffects final : public ProfileEffects {
 public:
  std::int32_t OwnId() const override;
  bool OwnOffline() const override;
  void OwnProfileSaved() override;
};
