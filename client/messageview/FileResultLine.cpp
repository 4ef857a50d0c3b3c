/*
 * Writes the text parts directly through the cursor and the name links through the view.
 */
#include "FileResultLine.h"

#include <QTextCursor>

#include "RichEditCtrlEx.h"

void WriteFileResultLine(CRichEditCtrlEx& view, QTextCursor& cursor, const QString& prefix,
                         const FileResultNames& names, const QTextCharFormat& format) {
  const auto part = [&](const QString& words, const QStringList& people) {
    cursor.insertText(words, format);
    if (people.isEmpty()) return;
    // The link goes in at the view's own cursor, so the position is handed over before and fetched
    // back after; otherwise the following text would be inserted at the old place.
    view.setTextCursor(cursor);
    view.InsertLink(QStringLiteral("详细"), people.join(QStringLiteral("、")));
    cursor = view.textCursor();
  };
  part(QStringLiteral("%1发送成功(%2)").arg(prefix).arg(names.received.size()), names.received);
  part(QStringLiteral("；发送失败(%1)").arg(names.failed.size()), names.failed);
  cursor.insertText(QStringLiteral("；"), format);
  cursor.insertBlock();
}
