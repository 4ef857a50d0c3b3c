#pragma once
// The service fixture with the client working in a signed-in account's user folder: the
// folder set up with its databases at their newest schema, as after a sign-in, and the shared
// database handles closed again afterwards.

#include <QString>

#include <functional>

#include "ServiceFixture.h"

class CContactModel;
class CContactStore;

class UserFolderFixture : public ServiceFixture {
 protected:
  // The account whose user folder the client works in.
  virtual QString FolderAccount() const { return QString::fromLatin1(kDemoAccount); }

  void SetUp() override;
  void TearDown() override;

  // Signs the account in on the thread and asks for its lists as the main window does at
  // sign-in; true once the model holds the own record and the directory, nothing waits to be
  // rebuilt and `ready` (when given) holds of the store.
  bool SignInWithContacts(CRecvThread& thread, CContactModel& model,
                          const std::function<bool(const CContactStore&)>& ready = {});

 private:
  QString m_previousAccount;
  QString m_previousProgramFolder;
};
