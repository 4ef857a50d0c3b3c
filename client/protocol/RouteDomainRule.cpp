/*
 * Tests the mail domain first, by exact case-sensitive match, so a subdomain falls through to the
 * host test.
 */
#include "RouteDomainRule.h"

QString ApplyDomainRule(const QString& host, const QString& mailDomain) {
  for (const char* domain : kProviderDomains) {
    if (mailDomain == QLatin1String(domain)) return QString::fromLatin1(kRouteHostA);
  }
  if (host == QLatin1String(kRouteHostA)) return QString::fromLatin1(kRouteHostB);
  return host;
}
