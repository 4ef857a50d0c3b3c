#include "CurlHandle.h"

namespace {

constexpr long kTimeoutSeconds = 290;
constexpr long kMaxRedirects = 10;

}  // namespace

CurlHandle NewCurlHandle(const QString& url) {
  const CurlLibrary& library = CurlLibrary::Instance();
  CurlHandle handle(library.Init());
  if (!handle) return handle;
  CURL* curl = handle.get();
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
