#pragma once
// Plain HTTP requests of the common services and the URLs of the program's web interfaces.
//
// A web interface is reached over http unless its host is listed in [web] HttpsHosts of
// conf/server.ini (host names separated by commas, compared without case); then https with
// certificate checks is used.

#include <QByteArray>
#include <QString>

#include <cstdint>

struct ProxySettings;

// True when the host is configured for https.
bool IsHttpsHost(const QString& host);
// "http://host:port/uri" (https for a host configured so); uri has no leading '/'.
QString WebUrl(const QString& host, std::uint16_t port, const QString& uri);
// The URL for a log line: the query (which may carry keys or digests) is replaced by "?...".
QString RedactedUrl(const QString& url);

// Downloads the URL into the file. 0 success; 1 empty or unusable URL (only http and https);
// 2 no connection, a failed request or a status other than 200; 3 empty file path or a file
// error. On any failure no file is left behind.
int DownloadUrlToFile(const QString& url, const QString& path);

// Fetches the body of a GET request. False when the request fails, the status is outside
// 200-399 or the body exceeds maxBytes.
bool HttpGetBody(const QString& url, QByteArray& body, std::size_t maxBytes = 4 * 1024 * 1024);

// What a GET may change of the shared handle settings: the proxy (the program's own, instead of
// the environment's; none means the environment's), the connect time-out, and the time after
// which a transfer that receives nothing fails (both 0: the shared time-outs).
struct HttpGetOptions {
  std::size_t maxBytes = 4 * 1024 * 1024;
  const ProxySettings* proxy = nullptr;
  long connectTimeoutMs = 0;
  long stallTimeoutSeconds = 0;
};
// HttpGetBody with those options. A body beyond maxBytes ends the transfer as it arrives.
bool HttpGetBody(const QString& url, QByteArray& body, const HttpGetOptions& options);
