/*
 * Prepares libcurl easy handles for the program's HTTP requests. NewCurlHandle creates an owning
 * handle and applies the common options; UseProxy then adds the proxy options to that same handle,
 * so it must run before the request is performed. Both go through the process-wide CurlLibrary.
 */
#include "CurlHandle.h"

#include "ProxySettings.h"

namespace {

constexpr long kTimeoutSeconds = 290;
constexpr long kMaxRedirects = 10;

}  // namespace

CurlHandle NewCurlHandle(const QString& url) {
  const CurlLibrary& library = CurlLibrary::Instance();
  CurlHandle handle(library.Init());
  // This test must stay ahead of the options: SetOption is a null pointer when libcurl could not
  // be loaded.
  if (!handle) return handle;
  CURL* curl = handle.get();
  // libcurl copies string options, so the temporary byte array may end with this statement.
  library.SetOption(curl, CURLOPT_URL, url.toUtf8().constData());
  library.SetOption(curl, CURLOPT_NOSIGNAL, 1L);
  library.SetOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  library.SetOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  library.SetOption(curl, CURLOPT_FOLLOWLOCATION, 1L);
  library.SetOption(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  library.SetOption(curl, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
  library.SetOption(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
  return handle;
}

void UseProxy(CURL* handle, const ProxySettings& proxy) {
  if (proxy.kind != ProxySettings::kSocks5 && proxy.kind != ProxySettings::kHttp) return;
  const CurlLibrary& library = CurlLibrary::Instance();
  library.SetOption(handle, CURLOPT_PROXY, proxy.host.toUtf8().constData());
  // setopt is variadic and reads numeric options as long, hence the casts here and below.
  library.SetOption(handle, CURLOPT_PROXYPORT, static_cast<long>(proxy.port));
  // Every host goes through it, whatever the environment's no_proxy says.
  library.SetOption(handle, CURLOPT_NOPROXY, "");
  if (proxy.kind == ProxySettings::kSocks5) {
    library.SetOption(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS5_HOSTNAME));
  } else {
    library.SetOption(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    // Makes plain http requests use CONNECT as well, not only https ones.
    library.SetOption(handle, CURLOPT_HTTPPROXYTUNNEL, 1L);
  }
  if (proxy.useAuthentication) {
    library.SetOption(handle, CURLOPT_PROXYUSERNAME, proxy.user.toUtf8().constData());
    library.SetOption(handle, CURLOPT_PROXYPASSWORD, proxy.password.toUtf8().constData());
  }
}
