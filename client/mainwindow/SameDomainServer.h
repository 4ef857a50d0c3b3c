#pragma once
// The same-domain step of the main window's start: an account whose mail domain is listed in
// conf/server.ini [domains] ("count", then "domain1" ... "domain<count>") turns the
// same-domain mode on and takes the direct-transfer address from the connection's server
// table (DirectTransfer.h).

#include <QString>

#include "ServerTable.h"

// True when the server file lists the account's domain (the text after its last '@', the
// whole account without one) among its count entries, ignoring case; empty entries never
// match.
bool ListsAccountDomain(const QString& serverIni, const QString& account);
// For an account of a listed domain: turns the same-domain mode on, takes the direct-transfer
// address from the servers and logs it ("tcpip:%lu tcpport:%u udpport:%u \r\n"); true then.
// Otherwise nothing changes.
bool ApplySameDomainServer(const QString& serverIni, const QString& account,
                           const ServerTable& servers);
