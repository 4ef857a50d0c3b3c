/*
 * Turns a location text into its parts, and from them builds either the line shown in the
 * conversation or a request for the map picture. Host and port are read from the settings again
 * for each line.
 */
#include "ChatLocations.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include "GoogleMapInfo.h"
#include "HttpHelpers.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "TextLists.h"

std::optional<LocationText> ParseLocationText(const QString& text) {
  QStringList parts;
  SplitStringList(text, parts);
  // The size is tested first, so the indexing that follows stays within the list.
  if (parts.size() != 4 || !IsCoordinateText(parts[0]) || !IsCoordinateText(parts[1]))
    return std::nullopt;
  return LocationText{parts[0], parts[1], parts[2], parts[3]};
}

QString LocationLine(const LocationText& location) {
  QString line = QStringLiteral("我在这里(%1)，点击查看：").arg(location.address);
  const QString file = ServerSettingsFile();
  const QString host =
      ProfileIni::GetString(file, QStringLiteral("map"), QStringLiteral("GeocoderHost")).trimmed();
  if (host.isEmpty()) return line;
  const int port =
      ProfileIni::GetInt(file, QStringLiteral("map"), QStringLiteral("GeocoderPort"), 80);
  QUrlQuery query;
  // The order is swapped for the link: a text starting "31.2,121.5" gives coord=121.5,31.2.
  query.addQueryItem(QStringLiteral("coord"), location.coord2 + u',' + location.coord1);
  const QString uri = QStringLiteral("uri/v1/geocoder?") + query.toString(QUrl::FullyEncoded);
  // A port outside 1 to 65535 falls back to 80 before the narrowing cast could wrap it.
  return line +
         WebUrl(host, static_cast<std::uint16_t>(port > 0 && port <= 65535 ? port : 80), uri);
}

void RequestLocationMap(const QString& text, HWND window) {
  const std::optional<LocationText> location = ParseLocationText(text);
  if (!location) return;
  MapPictureRequest request;
  // The address serves as the request's tag.
  request.tag = location->address;
  request.coord1 = location->coord1;
  request.coord2 = location->coord2;
  request.zoom = location->zoom;
  request.window = window;
  RequestStaticMapPicture(request);
}
