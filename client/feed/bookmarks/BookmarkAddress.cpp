/*
 * Turns a stored address into an http or https URL, or into nothing, and passes URLs to the shell
 * helper that opens them.
 */
#include "BookmarkAddress.h"

#include <QRegularExpression>

#include "ShellHelpers.h"

std::optional<QUrl> BookmarkWebAddress(const QString& stored) {
  const QString address = stored.trimmed();
  if (address.isEmpty()) return std::nullopt;
  // A scheme is letters before a colon that no port number follows ("host:8080" has none).
  static const QRegularExpression scheme(
      QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(/|$))"));
  const QRegularExpressionMatch match = scheme.match(address);
  QString web = address;
  if (match.hasMatch()) {
    const QString name = match.captured(1).toLower();
    if (name != u"http" && name != u"https") return std::nullopt;
  } else {
    web = QStringLiteral("http://") + address;
  }
  // Strict mode makes a malformed address invalid, where Qt's tolerant default would try to repair
  // it.
  const QUrl url(web, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !IsWebUrl(url.toString())) return std::nullopt;
  return url;
}

bool DesktopUrlOpener::Open(const QUrl& url) {
  return OpenWebUrl(url.toString());
}
