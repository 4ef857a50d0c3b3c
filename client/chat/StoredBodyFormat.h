#pragma once
// How a stored message body is shown in a message view: the character format of its font
// style string, and the codes its text may hold (the system and custom emoticons, and display
// tags of pictures in the user's folders). The conversation window and its history pane share
// them. UI thread.

#include <QString>
#include <QTextCharFormat>

#include "MessageCodes.h"

// The message view's format of a style string's font; a record without a height takes the
// default one.
QTextCharFormat StyleFormat(const QString& style);

// The emoticon codes of the shared pictures, and display tags when displayTags is set.
KnownCodes StoredBodyCodes(bool displayTags);
