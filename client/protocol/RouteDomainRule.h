#pragma once
// The route-server domain rule, applied to every route host read from the configuration
// (unless fordebug.ini [debug] resetserver is 1): accounts of the provider's own mail domains
// always use route host A; every other account that is configured with host A uses host B.

#include <QString>

inline constexpr const char* kProviderDomains[] = {"vantorix.com", "vantorix.cn"};
inline constexpr const char* kRouteHostA = "route.vantorix.com";
inline constexpr const char* kRouteHostB = "route2.vantorix.com";

// The host to query for a configured host and the account's mail domain (lower case).
QString ApplyDomainRule(const QString& host, const QString& mailDomain);
