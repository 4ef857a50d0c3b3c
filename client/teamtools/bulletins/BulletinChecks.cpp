/*
 * Judges the editor's input with stateless functions that hand back the message to show, an empty
 * text meaning a pass, so the caller alone decides how to tell the user.
 */
#include "BulletinChecks.h"

#include <QFileInfo>

QString BulletinInputError(const QString& title, const std::vector<std::int32_t>& receivers) {
  if (title.isEmpty()) return QStringLiteral("公告不能为空！");
  if (title.size() > kMaxBulletinTitle) return QStringLiteral("公告主题不能超过50个字。");
  if (receivers.size() < 2) return QStringLiteral("请选择公告的接收者。");
  return {};
}

AttachmentRefusal CheckAttachments(const QStringList& paths, const QStringList& listed,
                                   std::int64_t listedTotal) {
  std::int64_t total = listedTotal;
  for (const QString& path : paths) {
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile()) return {QStringLiteral("文件不存在！"), 1};
    const std::int64_t size = file.size();
    if (size == 0) return {QStringLiteral("附件不能为空！"), 1};
    if (size > kMaxAttachmentBytes) return {QStringLiteral("单个附件不能大于300M！"), 2};
    total += size;
    // The total starts from what is listed: with 200 MB there, two chosen files of 60 MB reach 260
    // and then 320 MB, so the second one refuses both.
    if (total > kMaxAttachmentBytes) return {QStringLiteral("附件总大小不能多于300M！"), 2};
    if (listed.contains(path)) return {QStringLiteral("已有相同附件！"), 1};
  }
  return {};
}

QString AttachmentSizeText(std::int64_t size) {
  // Exactly 1048576 bytes still reads "(1024.00KB)".
  if (size > 1048576) return QString::asprintf("(%.2fM)", size / 1048576.0);
  return QString::asprintf("(%.2fKB)", size / 1024.0);
}
