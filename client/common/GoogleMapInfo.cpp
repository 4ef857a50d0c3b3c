/*
 * Asks web map services for a picture, an address or the place of an IP address, with the hosts
 * read from the settings at each call. The picture runs asynchronously: RequestStaticMapPicture
 * hands a record to a web call, CallBackSyncSync takes it back, and PostPicture passes it on to
 * the window. The two lookups block instead; they fetch JSON, check its status member and copy out
 * the parts that are present. Input is checked before a URL is built from it.
 */
#include "GoogleMapInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "HttpHelpers.h"
#include "JsonValue.h"
#include "Log.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "SessionPaths.h"
#include "TextHelpers.h"
#include "UniqueNames.h"
#include "WebCall.h"
#include "Wnd.h"

namespace {

struct MapService {
  QString host;
  std::uint16_t port = 80;
  QString key;
};

MapService ReadService(const char* hostKey, const char* portKey, const char* accessKey) {
  const QString file = ServerSettingsFile();
  const QString section = QStringLiteral("map");
  MapService service;
  service.host = ProfileIni::GetString(file, section, QString::fromLatin1(hostKey)).trimmed();
  const int port = ProfileIni::GetInt(file, section, QString::fromLatin1(portKey), 80);
  // The range is checked before the cast, which would otherwise wrap: 70000 becomes 80, not 4464.
  service.port = static_cast<std::uint16_t>(port > 0 && port <= 65535 ? port : 80);
  // The picture service passes a null accessKey, and its key stays empty.
  if (accessKey) service.key = ProfileIni::GetString(file, section, QString::fromLatin1(accessKey));
  return service;
}

// Accepts one or two ASCII digits, so "0" to "99"; a sign or a space is refused.
bool IsZoomText(const QString& text) {
  if (text.isEmpty() || text.size() > 2) return false;
  for (const QChar ch : text) {
    if (ch < u'0' || ch > u'9') return false;
  }
  return true;
}

bool IsIpAddressText(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  // Sixteen bytes hold an IPv6 address, the larger of the two forms. The parsed value is not used,
  // only whether parsing succeeds.
  unsigned char address[16];
  return inet_pton(AF_INET, bytes.constData(), address) == 1 ||
         inet_pton(AF_INET6, bytes.constData(), address) == 1;
}

// Posts the picture message; the record is freed here when the window is gone.
void PostPicture(std::unique_ptr<MapPictureRequest> record, WPARAM outcome) {
  // The handle is read before the call, because the order in which arguments are evaluated is not
  // fixed and the move could empty record first.
  const HWND window = record->window;
  PostMessage(window, kMapPictureMessage, outcome, std::move(record));
}

// Copies the file to a new file of that name in folder, or of the next free name: a name of
// its own for every picture, also for two fetched within one second. Empty on failure.
QString CopyToNewFile(const QString& source, const QString& folder, const QString& name) {
  QFile input(source);
  if (!input.open(QIODevice::ReadOnly)) return QString();
  const QByteArray bytes = input.readAll();
  for (int attempt = 0; attempt < 100; ++attempt) {
    QString chosen;
    const QString target = MakeUniqueFileName(name, folder, chosen);
    QFile output(target);
    // Created only when no other thread took the name in the meantime.
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // An existing target means that another writer took the name, so the next free one is tried.
      // If the target does not exist, opening failed for another reason and a retry would not
      // help.
      if (QFileInfo::exists(target)) continue;
      return QString();
    }
    // QFile buffers its writes, so a full disk may show only at flush. A partly written file is
    // removed rather than left among the pictures.
    if (output.write(bytes) == bytes.size() && output.flush()) return target;
    output.remove();
    return QString();
  }
  return QString();
}

// The member of an object node, or null.
JsonNodeRef* Member(JsonNodeRef& object, QStringView name) {
  if (object->kind != JsonKind::Object) return nullptr;
  for (JsonNodeRef* child = object.ChildrenBegin(); child != object.ChildrenEnd(); ++child) {
    if (child->GetName() == name) return child;
  }
  return nullptr;
}

// A missing member and a JSON null both give an empty string, so callers cannot tell them apart.
QString MemberText(JsonNodeRef& object, QStringView name) {
  JsonNodeRef* member = Member(object, name);
  return member && (*member)->kind != JsonKind::Null ? member->GetString() : QString();
}

// The units differ: the connect limit is in milliseconds, the stall limit in seconds.
constexpr long kIpLocatorConnectMs = 5000;
constexpr long kIpLocatorStallSeconds = 5;

// Fetches and parses the answer of a lookup; false when there is none or it is not JSON.
bool FetchJson(const QString& url, std::unique_ptr<JsonNodeRef>& root,
               const HttpGetOptions& options = {}) {
  QByteArray body;
  if (!HttpGetBody(url, body, options)) return false;
  QString text;
  Utf8ToCString(body.constData(), text);
  try {
    // The parser reports bad JSON by throwing; here that becomes a plain false, and root stays as
    // it was.
    root = std::make_unique<JsonNodeRef>(JsonValue::FromText(text));
  } catch (const std::invalid_argument&) {
    return false;
  }
  return true;
}

// Empty parts leave no stray comma: a province and a street alone give "province,street". Without
// a point, x and y keep their values; with a point that lacks one of them, that one becomes empty.
void ParseIpLocation(JsonNodeRef& content, IpLocation& location) {
  if (JsonNodeRef* detail = Member(content, u"address_detail")) {
    QStringList parts;
    for (const char16_t* name : {u"province", u"city", u"district", u"street"}) {
      const QString part = MemberText(*detail, name);
      if (!part.isEmpty()) parts << part;
    }
    location.address += parts.join(u',');
  }
  if (JsonNodeRef* point = Member(content, u"point")) {
    location.x = MemberText(*point, u"x");
    location.y = MemberText(*point, u"y");
  }
}

}  // namespace

bool IsCoordinateText(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  // toLatin1 turns characters outside Latin-1 into '?', which the loop below refuses.
  if (bytes.isEmpty() || text.size() > 32) return false;
  for (const char ch : bytes) {
    if (!(ch == '-' || ch == '.' || (ch >= '0' && ch <= '9'))) return false;
  }
  double value = 0;
  const char* end = bytes.constData() + bytes.size();
  const auto [last, error] =
      std::from_chars(bytes.constData(), end, value, std::chars_format::fixed);
  // The whole text has to be one number: "1.2.3" passes the character check, but parsing stops
  // after "1.2", so last is not end.
  return error == std::errc() && last == end && std::isfinite(value);
}

int RequestStaticMapPicture(const MapPictureRequest& request) {
  auto record = std::make_unique<MapPictureRequest>(request);
  const MapService service = ReadService("StaticMapHost", "StaticMapPort", nullptr);
  const QString folder = SessionPaths::UserFolder() + QStringLiteral("/http");
  // The order matters: an empty user folder would make folder "/http", and the test for it comes
  // before mkpath could create that.
  if (service.host.isEmpty() || SessionPaths::UserFolder().isEmpty() ||
      !IsCoordinateText(record->coord1) || !IsCoordinateText(record->coord2) ||
      !IsZoomText(record->zoom) || !QDir().mkpath(folder)) {
    // Refused input is also answered by message, so the caller has a single place to handle the
    // outcome.
    PostPicture(std::move(record), 2);
    return 0;
  }
  auto call = std::make_unique<CWebCall>();
  call->m_method = CWebCall::kGet;
  call->m_path = folder;
  call->m_host = service.host;
  call->m_port = service.port;
  // The three-argument arg() replaces all markers in one pass, so the repeated %1 and %2 are both
  // filled: points 1.5 and 2.5 give "center=1.5,2.5" and "markers=1.5,2.5".
  call->m_uri = QStringLiteral("api?size=300*200&center=%1,%2&zoom=%3&markers=%1,%2")
                    .arg(record->coord1, record->coord2, record->zoom);
  call->m_request = new WebRequest;
  call->m_callback = &CallBackSyncSync;
  // From here the record belongs to the call until CallBackSyncSync wraps it in a unique_ptr
  // again, as it does with m_request.
  call->m_userData = record.release();
  call->m_bAutoDelete = true;
  call.release()->Start();
  return 0;
}

void CallBackSyncSync(CWebCall* webCall) {
  if (!webCall) {
    LogError(__FILE__, __LINE__,
             u"void CallBackSyncSync(CWebCall *t_webCall) t_webCall == NULL \r\n");
    return;
  }
  std::unique_ptr<WebRequest> request(webCall->m_request);
  std::unique_ptr<MapPictureRequest> record(static_cast<MapPictureRequest*>(webCall->m_userData));
  // Both objects are now owned by the local pointers and freed on return, so the call must not
  // keep their addresses.
  webCall->m_request = nullptr;
  webCall->m_userData = nullptr;
  const QString content = request ? request->m_content : QString();
  QString picture;
  // A cancelled call skips the copy and the log, but its response file is still removed and the
  // window still gets outcome 2.
  if (!webCall->m_cancelled) {
    if (!webCall->m_result) {
      LogError(__FILE__, __LINE__, u"m_host: %s ,m_port:%d , m_uri:%s , m_path:%s, \r\n",
               webCall->m_host, webCall->m_port, webCall->m_uri, webCall->m_path);
    } else if (!content.isEmpty()) {
      const QString name =
          QStringLiteral("qq_map_%1.png").arg(static_cast<std::int32_t>(std::time(nullptr)));
      picture = CopyToNewFile(content, webCall->m_path + u'/', name);
      if (picture.isEmpty()) LogError(__FILE__, __LINE__, u"copy %s %s\r\n", content, name);
    } else {
      LogError(__FILE__, __LINE__, u" void CallBackSyncShare webData->m_content.IsEmpty()\r\n");
    }
  }
  // The response file goes before the window hears of the picture: what the window finds in
  // the folder then is the pictures alone.
  if (!content.isEmpty()) QFile::remove(content);
  if (!record) return;
  if (!picture.isEmpty()) record->picturePath = picture;
  PostPicture(std::move(record), picture.isEmpty() ? 2 : 0);
}

int ReverseGeocode(const QString& coord1, const QString& coord2, QString& address) {
  const MapService service = ReadService("GeocoderHost", "GeocoderPort", "MapKey");
  if (service.host.isEmpty() || !IsCoordinateText(coord1) || !IsCoordinateText(coord2))
    return kMapLookupFailed;
  const QString url = WebUrl(service.host, service.port,
                             QStringLiteral("ws/geocoder/v1/?location=%1,%2&key=%3")
                                 .arg(coord1, coord2, UrlEncodeUtf8(service.key)));
  std::unique_ptr<JsonNodeRef> root;
  if (!FetchJson(url, root)) return kMapLookupFailed;
  const QString status = MemberText(*root, u"status");
  // An answer without a status gives an empty text here and so counts as a service error.
  if (status != u"0") {
    LogError(__FILE__, __LINE__, u"获取反向地址编码失败:status:%s--message:%s\r\n", status,
             MemberText(*root, u"message"));
    return kMapLookupServiceError;
  }
  JsonNodeRef* result = Member(*root, u"result");
  if (result && Member(*result, u"address")) address = MemberText(*result, u"address");
  return kMapLookupDone;
}

int LocateByIp(const QString& ip, IpLocation& location) {
  const MapService service = ReadService("IpLocatorHost", "IpLocatorPort", "IpLocatorKey");
  if (service.host.isEmpty() || (!ip.isEmpty() && !IsIpAddressText(ip))) return kMapLookupFailed;
  // The key is free text from the settings and has to be encoded to stay one query value.
  QString uri = QStringLiteral("location/ip?ak=") + UrlEncodeUtf8(service.key);
  if (!ip.isEmpty()) uri += QStringLiteral("&ip=") + ip;
  uri += QStringLiteral("&coor=bd09ll");
  // A post waits for its place: a service that does not answer soon is given up.
  HttpGetOptions quick;
  quick.connectTimeoutMs = kIpLocatorConnectMs;
  quick.stallTimeoutSeconds = kIpLocatorStallSeconds;
  std::unique_ptr<JsonNodeRef> root;
  if (!FetchJson(WebUrl(service.host, service.port, uri), root, quick)) return kMapLookupFailed;
  if (MemberText(*root, u"status") != u"0") {
    LogError(__FILE__, __LINE__, u"获取反向地址编码失败\r\n");
    return kMapLookupServiceError;
  }
  // location is touched only after status "0", so a failed lookup leaves the caller's values as
  // they were.
  if (JsonNodeRef* content = Member(*root, u"content")) ParseIpLocation(*content, location);
  return kMapLookupDone;
}
