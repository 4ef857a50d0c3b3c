#pragma once
// The texts a message view puts on the clipboard and reads back from it: the own XML format
// with text runs, emoticons and pictures, HTML with one <IMG> per picture, plain text with one
// space per item; and the reading of an HTML fragment into text, line breaks and pictures.
//
// A selection text holds '\n' for each line break and one placeholder character for each
// embedded item; the items give the placeholders' offsets in that text.

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

#include "EmoticonShortcuts.h"

// One embedded object inside a copied selection.
struct ClipboardItem {
  enum Type { Emoticon = 0, Picture = 1, NotCopied = 3 };
  int offset = 0;  // of the object's placeholder in the selection text
  int type = NotCopied;
  QString path;  // the picture file; empty for NotCopied
  bool operator==(const ClipboardItem&) const = default;
};

// The own format's XML: the root with its Info element, then a text run, an emoticon (its
// picture and the shortcut of the system emoticon showing that picture, empty when none does)
// or a picture per piece, in text order. A run holding "]]>" is split over CDATA sections;
// characters that XML cannot carry are dropped.
QString BuildClipboardXml(const QString& text, const std::vector<ClipboardItem>& items,
                          const EmoticonSet& systemEmoticons);
// The text with each item replaced by one space.
QString BuildClipboardPlainText(const QString& text, const std::vector<ClipboardItem>& items);
// The HTML document: the text runs escaped (spaces as &nbsp;, line breaks as <br>) and an
// <IMG> for each picture and emoticon whose src is the file address of
// pictureCopy(picture path).
QString BuildClipboardHtml(const QString& text, const std::vector<ClipboardItem>& items,
                           const std::function<QString(const QString&)>& pictureCopy);

// One element read from the own format.
struct OwnFormatElement {
  enum Type { Text = 0, Emoticon = 1, Picture = 2 };
  int type = Text;
  QString text;  // a text run's text; an emoticon's shortcut
  QString path;  // the picture of an emoticon or a picture
  bool operator==(const OwnFormatElement&) const = default;
};
// The elements of the own format's XML in order. Reading stops at the first element that is
// not well formed or not of a known type, keeping what came before; a text that is not the
// own format gives nothing.
std::vector<OwnFormatElement> ParseClipboardXml(const QString& xml);

// One part of an HTML fragment.
struct HtmlPart {
  enum Type { Text = 0, LineBreak = 1, Picture = 2 };
  int type = Text;
  QString text;  // the text (still HTML-escaped), "\r\n", or the picture's path
  bool operator==(const HtmlPart&) const = default;
};
struct HtmlFragment {
  QString plainText;
  std::vector<HtmlPart> parts;
  int pictureCount = 0;
};
// Reads the fragment tag by tag, at most kMaxHtmlSteps tags and text runs. <br> gives a line
// break, </p> a space, <img src> a picture when the source is a local file (a file: address or
// an absolute path) for which isPicture is true; any other source (web addresses above all)
// is ignored and no file is read for it. The content of head, style, script and title is left
// out, and every other tag is dropped.
HtmlFragment ParseHtmlFragment(QStringView html,
                               const std::function<bool(const QString&)>& isPicture);
inline constexpr int kMaxHtmlSteps = 1201;

// Decodes &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric character references in one pass;
// any other '&' stays.
QString DecodeHtmlEntities(QStringView text);
