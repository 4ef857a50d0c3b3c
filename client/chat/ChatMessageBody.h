#pragma once
// Received message bodies in a conversation's message view: the character format of a style
// text ("bold,italic,underline,strikeout,size,colour,face") and the body written in it, its
// picture items shown when they name a picture of the user's folders.

#include <QString>
#include <QTextCharFormat>

class CRichEditCtrlEx;

QTextCharFormat MessageBodyFormat(const QString& style);
// Appends the body as a new line at the end of the view.
void AppendStyledBody(CRichEditCtrlEx& view, const QString& text, const QString& style);
