/*
 * Builds web interface URLs and runs GET requests through libcurl. Each request takes the same
 * path: the URL is checked, NewCurlHandle makes a handle, a write callback and its context are
 * attached, and Perform feeds the callback with the body. A callback ends the transfer by
 * returning fewer bytes than it was given, which libcurl reports as an error. The status is read
 * from the handle, so the handle has to live until then.
 */
#include "HttpHelpers.h"

#include <QFile>
#include <QUrl>

#include "CurlHandle.h"
#include "FileCook.h"
#include "ProfileIni.h"
#include "ProxySettings.h"

namespace {

// Strict parsing with the scheme and host tests turns away relative paths and file URLs before a
// handle is made.
bool IsWebUrl(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

long ResponseCode(CURL* curl) {
  long status = 0;
  CurlLibrary::Instance().GetInfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// The state of one download: the file is created with the first bytes of a 200 answer.
struct Download {
  CURL* curl = nullptr;
  QString path;
  CFileCook file{QString()};
  bool created = false;
  bool fileError = false;

  // Runs for each block but opens the file just once. The status is known by the time body bytes
  // arrive, so an answer other than 200 leaves the path untouched.
  bool Begin() {
    if (file.IsOpen()) return true;
    if (ResponseCode(curl) != 200) return false;
    if (!file.Open(path, CFileCook::modeCreate | CFileCook::modeWrite | CFileCook::typeBinary)) {
      fileError = true;
      return false;
    }
    created = true;
    return true;
  }

  static size_t Write(char* data, size_t size, size_t count, void* context) {
    auto* self = static_cast<Download*>(context);
    const size_t bytes = size * count;
    if (!self->Begin()) return 0;
    self->file.Write(data, static_cast<UINT>(bytes));
    // Write gives no result here; a failed write shows in the disk-full state, which has to be
    // asked after each block.
    if (self->file.IsDiskFull()) {
      self->fileError = true;
      return 0;
    }
    return bytes;
  }
};

struct BodyBuffer {
  QByteArray* body;
  std::size_t maxBytes;
  static size_t Write(char* data, size_t size, size_t count, void* context) {
    auto* self = static_cast<BodyBuffer*>(context);
    const size_t bytes = size * count;
    // Tested before the append, so the body stays within maxBytes: with a limit of 10 and 8 bytes
    // held, a block of 3 ends the transfer.
    if (static_cast<std::size_t>(self->body->size()) + bytes > self->maxBytes) return 0;
    self->body->append(data, static_cast<qsizetype>(bytes));
    return bytes;
  }
};

}  // namespace

bool IsHttpsHost(const QString& host) {
  const QString list = ProfileIni::GetString(ServerSettingsFile(), QStringLiteral("web"),
                                             QStringLiteral("HttpsHosts"));
  // Blanks around a name do not matter: "alpha, beta" matches the host "beta".
  for (const QString& entry : list.split(u',', Qt::SkipEmptyParts)) {
    if (entry.trimmed().compare(host, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

QString WebUrl(const QString& host, std::uint16_t port, const QString& uri) {
  const QString scheme = IsHttpsHost(host) ? QStringLiteral("https") : QStringLiteral("http");
  return scheme + QStringLiteral("://") + host + u':' + QString::number(port) + u'/' + uri;
}

QString RedactedUrl(const QString& url) {
  const qsizetype query = url.indexOf(u'?');
  return query < 0 ? url : url.left(query) + QStringLiteral("?...");
}

int DownloadUrlToFile(const QString& url, const QString& path) {
  if (url.isEmpty()) return 1;
  if (path.isEmpty()) return 3;
  if (!IsWebUrl(url)) return 1;
  CurlHandle curl = NewCurlHandle(url);
  if (!curl) return 2;
  Download download;
  download.curl = curl.get();
  download.path = path;
  CurlLibrary::Instance().SetOption(curl.get(), CURLOPT_WRITEFUNCTION, &Download::Write);
  CurlLibrary::Instance().SetOption(curl.get(), CURLOPT_WRITEDATA, &download);
  const CURLcode code = CurlLibrary::Instance().Perform(curl.get());
  // A 200 answer without a body still makes its (empty) file.
  const bool ok = code == CURLE_OK && download.Begin();
  // Closed before the removal below, so that the file is no longer in use when it goes.
  download.file.Close();
  if (ok) return 0;
  // Only a file that this download made is removed; a part of a body is never left behind.
  if (download.created) QFile::remove(path);
  // fileError tells a local failure (3) from a network one (2); both reach libcurl as the same
  // short write.
  return download.fileError ? 3 : 2;
}

bool HttpGetBody(const QString& url, QByteArray& body, std::size_t maxBytes) {
  HttpGetOptions options;
  options.maxBytes = maxBytes;
  return HttpGetBody(url, body, options);
}

bool HttpGetBody(const QString& url, QByteArray& body, const HttpGetOptions& options) {
  body.clear();
  if (!IsWebUrl(url)) return false;
  CurlHandle curl = NewCurlHandle(url);
  if (!curl) return false;
  const CurlLibrary& library = CurlLibrary::Instance();
  if (options.proxy) UseProxy(curl.get(), *options.proxy);
  if (options.connectTimeoutMs > 0)
    library.SetOption(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  if (options.stallTimeoutSeconds > 0) {
    // Fails the transfer when it stays below 1 byte per second for the given seconds; a slow
    // transfer that still moves goes on.
    library.SetOption(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    library.SetOption(curl.get(), CURLOPT_LOW_SPEED_TIME, options.stallTimeoutSeconds);
  }
  BodyBuffer buffer{&body, options.maxBytes};
  CurlLibrary::Instance().SetOption(curl.get(), CURLOPT_WRITEFUNCTION, &BodyBuffer::Write);
  CurlLibrary::Instance().SetOption(curl.get(), CURLOPT_WRITEDATA, &buffer);
  // After a failure body may hold the part that arrived, and after a bad status the text of the
  // error page, so callers go by the result.
  if (CurlLibrary::Instance().Perform(curl.get()) != CURLE_OK) return false;
  const long status = ResponseCode(curl.get());
  return status >= 200 && status < 400;
}
