#pragma once
// The service fixture with the client working in a signed-in account's user folder: the
// folder set up with its databases at their newest schema, as after a sign-in, and the shared
// database handles closed again afterwards.

#include <QString>

#include "ServiceFixture.h"

class UserFolderFixture : public ServiceFixture {
 protected:
  // The account whose user folder the client works in.
  virtual QString FolderAccount() const { return QString::fromLatin1(kDemoAccount); }

  void SetUp() override;
  void TearDown() override;

 private:
  QString m_previousAccount;
  QString m_previousProgramFolder;
};
