/*
 * Builds the map link of a place from the configured host and the two coordinates.
 */
#include "LocationPageLink.h"

#include "ProfileIni.h"
#include "ProxySettings.h"

QString LocationPageLink(const QString& longitude, const QString& latitude) {
  const QString host = ProfileIni::GetString(ServerSettingsFile(), QStringLiteral("map"),
                                             QStringLiteral("LocationPageHost"))
                           .trimmed();
  // A slash, "?" or "@" would change where the link leads, so such a host gives no link; the colon
  // admits a port.
  for (QChar c : host)
    if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':')) return {};
  if (host.isEmpty()) return {};
  return QStringLiteral("https://%1/uri/v1/geocoder?coord=%2,%3").arg(host, longitude, latitude);
}
