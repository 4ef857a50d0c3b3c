#pragma once
// Location messages of a conversation: the text "first coordinate,second coordinate,zoom,
// address" and the line a window shows for it, "我在这里(address)，点击查看：" followed by the
// map service's geocoder link (path "/uri/v1/geocoder", key coord = "second,first"). The link's
// host and port are [map] GeocoderHost and GeocoderPort of conf/server.ini; without a host the
// line ends after the colon.

#include <QString>

#include <optional>

#include "WinTypes.h"

struct LocationText {
  QString coord1;
  QString coord2;
  QString zoom;
  QString address;
};

// Exactly four comma-separated parts whose coordinates are decimal numbers; nothing otherwise
// (a coordinate that is no number would go into the link).
std::optional<LocationText> ParseLocationText(const QString& text);
QString LocationLine(const LocationText& location);
// Asks for the map picture of a received location text for the window, which is told when the
// fetch ends (kMapPictureMessage); any other text is ignored.
void RequestLocationMap(const QString& text, HWND window);
