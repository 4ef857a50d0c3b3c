#pragma once
// The line of a stored file-result notice (a file sent to several people) in a message view:
// "<prefix>发送成功(n)", the link "详细" with the names of those who received it (only when
// there are some), "；发送失败(m)", the same link for the others, "；" and a line break. Each
// link's names, joined with "、", stay hidden until the link is clicked
// (CRichEditCtrlEx::ToggleClickedDetailLink). The conversation window's history page and the
// history window both write it. UI thread.

#include <QString>
#include <QStringList>

class CRichEditCtrlEx;
class QTextCharFormat;
class QTextCursor;

struct FileResultNames {
  QStringList received;
  QStringList failed;
};

// Writes the line at the cursor in the format; the cursor ends at the start of the next line.
void WriteFileResultLine(CRichEditCtrlEx& view, QTextCursor& cursor, const QString& prefix,
                         const FileResultNames& names, const QTextCharFormat& format);
