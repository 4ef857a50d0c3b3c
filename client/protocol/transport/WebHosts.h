#pragma once
// The hosts and keys of the web interfaces that the client reaches beside the session: the
// web-mail server of a mail domain and the organisation API server. All are settings of [web]
// in conf/server.ini, so that a deployment (or a test) points them elsewhere:
//
//   WebMailHost      the web-mail server of a domain, "%1" standing for the domain
//                    (default "mail.%1"); a host without "%1" serves every domain
//   ProductMailHost  the same for organisations of product type 1 (default "qmail.%1")
//   OrgApiHost       the organisation API server (default "api.vantorix.cn")
//   AccountApiHost   the account-binding interface (default "account.vantorix.cn")
//   WebPort          the port of all four (default 80)
//   WebSalt          the shared text appended to the checksums of the web-mail and the
//                    organisation-name interfaces, and put before those of the
//                    account-binding interface (default: the deployment's value)
//
// Whether a host is reached over https is the common setting [web] HttpsHosts.

#include <QString>

#include <cstdint>

// The domain of an account: the text after the first '@', empty without one.
QString AccountDomain(const QString& account);

QString WebMailHost(const QString& domain);
QString ProductMailHost(const QString& domain);
QString OrgApiHost();
QString AccountApiHost();
std::uint16_t WebPort();
QString WebSalt();
