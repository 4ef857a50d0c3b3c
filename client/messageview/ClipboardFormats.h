#pragma once
// The program's own clipboard formats: the copied selection of a message view as XML with its
// pictures and emoticons. Two MIME types named after the two registered formats carry the same
// UTF-8 XML (ClipboardText.h); the message views and the data-line window write and read them.

#include <QString>

inline const QString kOwnClipboardMime = QStringLiteral("application/x-vantorixq-custom-format");
inline const QString kOwnClipboardUtf8Mime =
    QStringLiteral("application/x-vantorixq-custom-format-utf8");
