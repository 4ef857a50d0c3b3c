#pragma once
// The checks of the bulletin editor's input. The system has no bulletin request or store: the
// editor checks what the user entered and sends nothing. Stateless.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The most the attachments of a bulletin may hold together, and one of them alone: 300 MB.
inline constexpr std::int64_t kMaxAttachmentBytes = 314572800;
// The longest bulletin title, in characters.
inline constexpr int kMaxBulletinTitle = 50;

// The first failing check of a bulletin to publish, as its message; empty when it passes. The
// receivers are the chosen ones followed by the own id, so fewer than two means none chosen.
QString BulletinInputError(const QString& title, const std::vector<std::int32_t>& receivers);

struct AttachmentRefusal {
  QString text;  // empty: every file may be added
  int icon = 1;
};
// Checks files the user chose, in order, against the attachments already listed: a missing or
// empty file, one above the limit, a running total above it or a path listed already stops
// at that file and refuses all of them.
AttachmentRefusal CheckAttachments(const QStringList& paths, const QStringList& listed,
                                   std::int64_t listedTotal);
// The size an attachment's row shows after its name: "(1.50M)" above one megabyte, else
// "(12.00KB)".
QString AttachmentSizeText(std::int64_t size);
// The HTML font size 1 to 7 of an entry of the size list ("8" to "36"), by its position.
inline int HtmlFontSize(int position) {
  return position + 1;
}
