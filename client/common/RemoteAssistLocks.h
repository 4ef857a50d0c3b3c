#pragma once
// The names of the remote-assistance locks (NamedMutex): one while a remote assistance of the
// computer's user is asked for or runs, and one per signed-in account, whose holder shows that
// the account is signed in on this computer.

#include <QString>

namespace RemoteAssistLocks {

inline const QString kSessionName = QStringLiteral("IsRemoteAssist_201404091118.MUTEX");

inline QString SignedInCheckName(const QString& account) {
  return account + QStringLiteral("RemoteAssistCheck.MUTEX");
}

}  // namespace RemoteAssistLocks
