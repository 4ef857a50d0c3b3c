/*
 * Recognises a file-result notice and rewrites its marker and number as readable lists of who
 * received the file and who did not. The number after the marker is split into two id lists by
 * GetFileResultMembers, and nameOf supplies each name.
 */
#include "FileResultText.h"

#include <QStringList>

#include <vector>

#include "ContactSettings.h"
#include "TextHelpers.h"

namespace {

const QString kFileResultMarker = QStringLiteral("[fileResultId]");

}  // namespace

bool IsFileResultNotice(std::int32_t sender, const QString& content) {
  return sender == -2 && content.contains(kFileResultMarker);
}

QString FileResultText(const QString& content, const std::function<QString(std::int32_t)>& nameOf) {
  const qsizetype marker = content.indexOf(kFileResultMarker);
  // Content without the marker comes back unchanged; the sender is not checked here.
  if (marker < 0) return content;
  std::vector<std::int32_t> succeed;
  std::vector<std::int32_t> failed;
  GetFileResultMembers(ParseDecimalPrefix(content.mid(marker + kFileResultMarker.size())), succeed,
                       failed);
  const auto names = [&nameOf](const std::vector<std::int32_t>& ids) {
    QStringList list;
    for (const std::int32_t id : ids)
      list << nameOf(id);
    return list.join(QStringLiteral("、"));
  };
  QString notice = QStringLiteral("发送成功(%1)：%2；发送失败(%3)：%4；")
                       .arg(succeed.size())
                       .arg(names(succeed))
                       .arg(failed.size())
                       .arg(names(failed));
  // An empty list would leave a colon with nothing after it. With A and B reached and nobody
  // failed, the result is "发送成功(2)：A、B；发送失败(0)；".
  notice.replace(QStringLiteral("发送成功(0)：；"), QStringLiteral("发送成功(0)；"));
  notice.replace(QStringLiteral("发送失败(0)：；"), QStringLiteral("发送失败(0)；"));
  return content.left(marker) + notice + QStringLiteral("\r\n");
}
