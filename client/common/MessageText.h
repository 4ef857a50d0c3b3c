#pragma once
// Rewriting of chat message text: picture codes into local picture items for the HTML view,
// and the one-line summary for lists, tips and the tray.
//
// Codes in message text: "[\INSPICID:<file name>]" a picture sent with the message,
// "[\INSPIC2ID:<number>]" a picture of the public store, "[\INSAUDIOID:...]" a voice clip,
// "[/:...]" an emoticon. Picture items: "[PIC]<path>[\PIC]".

#include <QString>
#include <QStringList>

#include <cstdint>

// Replaces every picture code by an item for <pictureFolder>/<name> (ownerId -1) or
// <pictureFolder>/<ownerId>_<name>. The name comes from received text: a code whose name is
// not a plain file name (see ConfineFileName) is left as it stands.
QString ConvertInsPicTags(const QString& pictureFolder, const QString& text, std::int32_t ownerId);
// Received text with every picture item the sender typed ("[PIC]") broken by a zero-width
// space, so that only the items made from the message's own picture codes show a file.
QString EscapeTypedPictureTags(const QString& text);
// Replaces every public-picture code by an item for <user folder>/public/<number>.
QString ConvertInsPic2Tags(const QString& text);
// The text with every item replaced by "[图片]", "[语音]" or "[表情]", and the emoticon
// shortcut texts by "[表情]".
QString MessageToPlainSummary(const QString& text);

// The shortcut texts of the emoticons, which the main window loads from the skin.
QStringList EmoticonShortcuts();
void SetEmoticonShortcuts(const QStringList& shortcuts);
