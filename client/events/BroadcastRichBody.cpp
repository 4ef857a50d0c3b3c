/*
 * Turns the last picture of a broadcast into its body text: the path is checked, the file read
 * whole and then removed; a refusal or failed open gives an empty string.
 */
#include "BroadcastRichBody.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "Log.h"

namespace {

// The names the connection gives received pictures: sender id, "_", picture id.
bool IsReceivedPictureName(const QString& name) {
  static const QRegularExpression kName(QStringLiteral("^[0-9]{1,10}_[0-9]{1,10}$"));
  return kName.match(name).hasMatch();
}

}  // namespace

QString TakeBroadcastRichBody(const std::map<std::uint32_t, QString>& pictures,
                              const QString& receivedPictureFolder) {
  if (pictures.empty()) return {};
  const QString& path = pictures.rbegin()->second;
  if (path.isEmpty()) return {};
  const QFileInfo file(path);
  const QString folder = QDir(receivedPictureFolder).canonicalPath();
  // canonicalPath is empty for a missing folder, so without the first test two missing folders
  // would compare equal. The folder comparison does not resolve the file itself, hence the
  // separate link test.
  if (folder.isEmpty() || !IsReceivedPictureName(file.fileName()) ||
      QDir(file.absolutePath()).canonicalPath() != folder || file.isSymLink()) {
    LogInfo(u"broadcast body %s refused: not a received picture\r\n", path);
    return {};
  }
  QFile body(path);
  if (!body.open(QIODevice::ReadOnly)) {
    LogInfo(u"file open: %s %s\r\n", path, body.errorString());
    return {};
  }
  const QString text = QString::fromUtf8(body.readAll());
  body.close();
  if (!body.remove()) LogInfo(u"broadcast body %s not deleted: %s\r\n", path, body.errorString());
  return text;
}
