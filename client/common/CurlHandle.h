#pragma once
// One libcurl easy handle with the settings every HTTP request of the program shares: http
// and https only (redirects too), redirects followed, certificates checked, no signals, and
// the connect and overall time-outs of 290 seconds. The proxy comes from the environment.

#include "CurlLibrary.h"

#include <QString>

#include <memory>

struct CurlHandleDeleter {
  void operator()(CURL* handle) const { CurlLibrary::Instance().Cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;

struct CurlHeaderListDeleter {
  void operator()(curl_slist* list) const { CurlLibrary::Instance().FreeHeaders(list); }
};
using CurlHeaderList = std::unique_ptr<curl_slist, CurlHeaderListDeleter>;

// A handle for this URL, or null when libcurl cannot make one (or is not installed).
CurlHandle NewCurlHandle(const QString& url);

struct ProxySettings;
// Sends the handle's requests through the program's proxy as the connection to the service
// does: a SOCKS5 proxy (which resolves the host name) or an HTTP proxy by CONNECT, with the
// user and password when both are set. No proxy leaves the environment's.
void UseProxy(CURL* handle, const ProxySettings& proxy);
