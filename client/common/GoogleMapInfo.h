#pragma once
// Clients of the two outside map services used for visitors of the service desk: a static map
// picture around a point, the street address of a coordinate pair, and the approximate place
// of an IP address.
//
// Hosts, ports and access keys are settings of [map] in conf/server.ini: StaticMapHost and
// StaticMapPort (pictures), GeocoderHost, GeocoderPort and MapKey (addresses), IpLocatorHost,
// IpLocatorPort and IpLocatorKey (IP places); ports default to 80. A service without a host
// is not asked. Coordinates must be decimal numbers and an IP address a numeric address
// before anything is sent.

#include <QString>

#include "Msg.h"
#include "WinTypes.h"

class CWebCall;

struct MapPictureRequest;
// Message posted to the requesting window: wParam 0 = the picture is at picturePath, 2 = no
// picture; the record is the MapPictureRequest in both cases.
inline constexpr Msg<MapPictureRequest> kMapPictureMessage{WM_USER + 2152};

struct MapPictureRequest {
  QString tag;     // the requester's value, carried through
  QString coord1;  // the point, in the order of the service's "center"
  QString coord2;
  QString zoom;
  HWND window{};        // receives kMapPictureMessage
  QString picturePath;  // filled on success
};

struct IpLocation {
  QString address;
  QString x;  // longitude
  QString y;  // latitude
};

// Results of the lookups.
constexpr int kMapLookupDone = 0;           // answered; the output is set when it was there
constexpr int kMapLookupFailed = -1;        // bad input, no service, no answer or not JSON
constexpr int kMapLookupServiceError = -2;  // the service answered with a status other than "0"

// Starts fetching a 300 x 200 picture with a marker at the point into the user folder's
// "http" folder; returns 0 at once. The window always gets kMapPictureMessage.
int RequestStaticMapPicture(const MapPictureRequest& request);
// Completion of the picture request, on the worker thread.
void CallBackSyncSync(CWebCall* webCall);

// Blocks for the exchange. address is set only when the service knows one.
int ReverseGeocode(const QString& coord1, const QString& coord2, QString& address);
// Blocks for the exchange, giving up a service that takes more than five seconds to connect or
// sends nothing for five; an empty ip asks for the caller's own public address. The place
// ("province,city,district,street" of the parts that are there) is appended to
// location.address, and x and y are set from the answer's point.
int LocateByIp(const QString& ip, IpLocation& location);

// True when the text is a finite decimal number ("-12.5", "116.397128").
bool IsCoordinateText(const QString& text);
