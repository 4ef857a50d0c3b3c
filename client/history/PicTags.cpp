/*
 * Shortens each complete picture code in place; a start mark with no end mark after it stays, as
 * does the text behind it.
 */
#include "PicTags.h"

namespace {
const QString kPicStart = QStringLiteral("[PIC]");
const QString kPicEnd = QStringLiteral("[\\PIC]");
}  // namespace

void PicTagsToSummary(QString& content) {
  qsizetype from = 0;
  while (true) {
    const qsizetype start = content.indexOf(kPicStart, from);
    if (start < 0) return;
    const qsizetype end = content.indexOf(kPicEnd, start + kPicStart.size());
    if (end < 0) return;
    const QString code = content.mid(start, end + kPicEnd.size() - start);
    content.replace(code, QStringLiteral("[图片]"));
    // The text put in holds no start mark, so one step on is enough.
    from = start + 1;
  }
}
