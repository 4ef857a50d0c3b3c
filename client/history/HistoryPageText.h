#pragma once
// The text transformations of a history page: the message style as CSS, voice and video clip
// codes, picture and emoticon codes as img elements, and the escaping of every value for the
// place it goes (element text, attribute, link). Pictures and clips are shown only from the
// user's picture folders (recvpic, sendpic, public, customemos); a path elsewhere counts as
// missing.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// "font-family:..;font-size:..px;color:#RRGGBB;" and the style's flags. The face is kept only
// when it holds nothing but letters, digits, blanks, "_" and "-"; otherwise the default face.
// A sans face that has Chinese characters and the generic sans-serif follow it.
QString StyleToCss(const QString& style);

// Text for an attribute value in double quotes: & < > " ' escaped.
QString HtmlAttribute(const QString& text);
// The link of the page's private scheme: pqhistory://<action>?<name>=<value percent-encoded>.
QString HistoryLink(const QString& action, const QString& name, const QString& value);

// The canonical path when the file exists inside one of the user's picture folders.
std::optional<QString> ConfinedPicturePath(const QString& path);
// The file, or else the file of that name in the user's folder (recvpic, then sendpic when
// alsoSent), when it is confined; nothing otherwise.
std::optional<QString> FindUserPicture(const QString& path, bool alsoSent);

// Cuts every voice clip code "[\INSAUDIOID:path]" out of the content and returns the clip's
// confined file (or that name in recvpic); empty when there is none.
QString ResolveAudioTags(QString& content);

// What PicTagsToHtml needs: the emoticon codes with their picture files, the placeholder
// picture, and whether a picture's download is pending or given up.
struct PictureSources {
  QStringList emoticonCodes;
  QStringList emoticonFiles;
  QString nullPicture;
  std::function<bool(const QString&)> unavailable;
};

// The content escaped as element text, with emoticon codes and "[PIC]path[\PIC]" codes as img
// elements (a missing, unavailable or unconfined picture as the placeholder).
QString PicTagsToHtml(const QString& content, const PictureSources& sources);
