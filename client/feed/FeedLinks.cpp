/*
 * Builds the command links of the feed pages and the paths of their templates, images and received
 * pictures.
 */
#include "FeedLinks.h"

#include <QUrl>

#include "AppPaths.h"
#include "StatementSupport.h"

QString FeedCommandLink(int pageType,
                        std::initializer_list<std::pair<const char16_t*, QString>> keys) {
  QString link = QStringLiteral("%1://%2?navigatetype=1&pagetype=%3")
                     .arg(QStringView(kFeedCommandScheme), QStringView(kFeedCommandHost))
                     .arg(pageType);
  for (const auto& [key, value] : keys) {
    link += u'&' + QString::fromUtf16(key);
    // An empty value leaves the bare key without "=". Encoding keeps a "&" or "=" inside a value
    // from starting a new key.
    if (!value.isEmpty()) link += u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
  }
  return link;
}

QString LocalFileUrl(const QString& path) {
  return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QString FeedTemplateFolder() {
  return AppPaths::ProgramPath(QStringLiteral("kivtpl"));
}

QString FeedImagePath(const QString& name) {
  return AppPaths::ProgramPath(QStringLiteral("kivtpl/images/") + name);
}

QString ReceivedPicturePath(std::uint32_t owner, std::uint32_t fileId) {
  // RenderFeedPictures reads owner and file id back from this name, so both must change together.
  return QStringLiteral("%1/recvpic/%2_%3").arg(UserFolderPath()).arg(owner).arg(fileId);
}

QString FeedDetailPagePath() {
  return UserFolderPath() + QStringLiteral("/tpltemp/tsq_tpl.html");
}
