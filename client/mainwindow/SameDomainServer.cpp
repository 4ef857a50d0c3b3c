/*
 * Compares the account's domain with a numbered list in an ini file and, on a match, turns on the
 * same-domain mode before it takes the transfer address.
 */
#include "SameDomainServer.h"

#include "DirectTransfer.h"
#include "Log.h"
#include "ProfileIni.h"

namespace {

QString DomainPartOfAccount(const QString& account) {
  // Searching from the end makes "a@b@corp" give "corp".
  const qsizetype at = account.lastIndexOf(u'@');
  return at < 0 ? account : account.mid(at + 1);
}

}  // namespace

bool ListsAccountDomain(const QString& serverIni, const QString& account) {
  const QString section = QStringLiteral("domains");
  const int count = ProfileIni::GetInt(serverIni, section, QStringLiteral("count"), 0);
  const QString domain = DomainPartOfAccount(account);
  // The keys count from 1, and a missing count reads as 0, so the loop does not run.
  for (int i = 1; i <= count; ++i) {
    const QString listed = ProfileIni::GetString(
        serverIni, section, QStringLiteral("domain%1").arg(i), QString(), 2048);
    // The empty test matters for an account ending in '@': its domain is empty and would otherwise
    // equal a missing entry.
    if (!listed.isEmpty() && listed.compare(domain, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool ApplySameDomainServer(const QString& serverIni, const QString& account,
                           const ServerTable& servers) {
  if (!ListsAccountDomain(serverIni, account)) return false;
  SetSameDomainServer(true);
  const DirectTransferAddress address = TakeDirectTransferAddress(servers);
  LogInfo(u"tcpip:%lu tcpport:%u udpport:%u \r\n", address.address, address.tcpPort,
          address.udpPort);
  return true;
}
