/*
 * Converts a copied selection into the own XML, plain text and HTML, and reads the XML and foreign
 * HTML back into lists of parts. The three builders share WalkSelection, which cuts the text at
 * the placeholders and calls one function for runs and another for items, so they agree on order
 * and offsets. The XML reader keeps the elements read before the first bad one. The HTML reader
 * scans forward once by position and uses small helpers for tag names, attributes and local
 * picture addresses.
 */
#include "ClipboardText.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "TextHelpers.h"

namespace {

const QString kRoot = QStringLiteral("VantorixQReditFormat");
const QString kInfo = QStringLiteral("Info");
const QString kElement = QStringLiteral("EditElement");

// Walks the text runs and the items of a selection in order.
template <typename OnRun, typename OnItem>
void WalkSelection(const QString& text, const std::vector<ClipboardItem>& items, OnRun onRun,
                   OnItem onItem) {
  // Start of the text not yet handed out. In "ab*cd" with an item at offset 2, the run "ab" goes
  // out, then the item, from becomes 3, and "cd" follows after the loop.
  qsizetype from = 0;
  for (const ClipboardItem& item : items) {
    // Offsets must be ascending and distinct, since each item uses up one character. The clamp
    // keeps a stray offset inside the text not yet handed out.
    const qsizetype at = std::clamp<qsizetype>(item.offset, from, text.size());
    if (at > from) onRun(QStringView(text).mid(from, at - from));
    onItem(item);
    // The cap keeps from within the text when an item sits at its very end; std::clamp above needs
    // a lower bound no greater than the upper one.
    from = std::min<qsizetype>(at + 1, text.size());
  }
  if (from < text.size()) onRun(QStringView(text).mid(from));
}

// XML 1.0 carries tab, line feed, carriage return and the characters from U+0020 on, but not
// lone surrogates, U+FFFE and U+FFFF.
QString XmlSafe(QStringView run) {
  QString safe;
  safe.reserve(run.size());
  for (qsizetype i = 0; i < run.size(); ++i) {
    const QChar c = run[i];
    // A valid surrogate pair is copied whole and both halves are stepped over, so a surrogate that
    // reaches the test below is a lone one.
    if (c.isHighSurrogate() && i + 1 < run.size() && run[i + 1].isLowSurrogate()) {
      safe += c;
      safe += run[++i];
      continue;
    }
    const char16_t u = c.unicode();
    if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) continue;
    if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') continue;
    safe += c;
  }
  return safe;
}

QString EmoticonShortcut(const QString& path, const EmoticonSet& system) {
  // Bounded by the shorter of the two lists, as a file may have no shortcut. The first file that
  // matches wins.
  for (qsizetype i = 0; i < system.files.size() && i < system.shortcuts.size(); ++i)
    if (system.files[i].compare(path, Qt::CaseInsensitive) == 0) return system.shortcuts[i];
  return {};
}

}  // namespace

QString BuildClipboardXml(const QString& text, const std::vector<ClipboardItem>& items,
                          const EmoticonSet& systemEmoticons) {
  QString xml;
  QXmlStreamWriter writer(&xml);
  writer.writeStartElement(kRoot);
  writer.writeStartElement(kInfo);
  writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1001"));
  writer.writeCharacters(QString());  // an explicit end tag, as the format has it
  writer.writeEndElement();
  const auto element = [&writer](int type) {
    writer.writeStartElement(kElement);
    writer.writeAttribute(QStringLiteral("type"), QString::number(type));
  };
  WalkSelection(
      text, items,
      [&](QStringView run) {
        const QString safe = XmlSafe(run);
        // A run made up only of dropped characters gives no element at all.
        if (safe.isEmpty()) return;
        element(OwnFormatElement::Text);
        writer.writeCDATA(safe);
        writer.writeEndElement();
      },
      [&](const ClipboardItem& item) {
        // Leaves no element, yet the walk has already stepped over its placeholder, so that
        // character does not show up in a text run.
        if (item.type == ClipboardItem::NotCopied) return;
        const bool emoticon = item.type == ClipboardItem::Emoticon;
        element(emoticon ? OwnFormatElement::Emoticon : OwnFormatElement::Picture);
        writer.writeAttribute(QStringLiteral("filepath"), XmlSafe(item.path));
        // A picture gets the key attribute too, with an empty value.
        writer.writeAttribute(
            QStringLiteral("key"),
            emoticon ? XmlSafe(EmoticonShortcut(item.path, systemEmoticons)) : QString());
        writer.writeCharacters(QString());
        writer.writeEndElement();
      });
  writer.writeEndElement();
  return xml;
}

QString BuildClipboardPlainText(const QString& text, const std::vector<ClipboardItem>& items) {
  QString plain;
  plain.reserve(text.size());
  // Items marked NotCopied become a space as well, so "a*b" gives "a b" and the length stays that
  // of the selection.
  WalkSelection(
      text, items, [&plain](QStringView run) { plain += run; },
      [&plain](const ClipboardItem&) { plain += u' '; });
  return plain;
}

QString BuildClipboardHtml(const QString& text, const std::vector<ClipboardItem>& items,
                           const std::function<QString(const QString&)>& pictureCopy) {
  QString html = QStringLiteral("<html><body>\r\n<!--StartFragment --><DIV>\r\n");
  WalkSelection(
      text, items,
      [&html](QStringView run) {
        QString escaped = run.toString();
        html += EscapeText(kEscapeRichHtml, escaped);
      },
      [&](const ClipboardItem& item) {
        if (item.type == ClipboardItem::NotCopied) return;
        // pictureCopy runs once for each item written. The address is encoded twice, first as a
        // URL and then for the attribute: a space in the path becomes %20 and an & becomes &amp;.
        const QString address =
            QUrl::fromLocalFile(pictureCopy(item.path)).toString(QUrl::FullyEncoded);
        html += QStringLiteral("<IMG src=\"") + address.toHtmlEscaped() + QStringLiteral("\">");
      });
  html += QStringLiteral("\r\n</DIV><!--EndFragment-->\r\n</body>\r\n</html>");
  return html;
}

std::vector<OwnFormatElement> ParseClipboardXml(const QString& xml) {
  std::vector<OwnFormatElement> elements;
  QXmlStreamReader reader(xml);
  // A document type could declare entities: the own format has none.
  while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement)
    if (reader.tokenType() == QXmlStreamReader::DTD) return elements;
  if (!reader.isStartElement() || reader.name() != kRoot) return elements;
  // Moves from sibling to sibling, which works only if each pass leaves the reader on the end tag
  // of its element; readElementText and skipCurrentElement both do.
  while (reader.readNextStartElement()) {
    if (reader.name() == kInfo) {
      reader.skipCurrentElement();
      continue;
    }
    if (reader.name() != kElement) break;
    const QXmlStreamAttributes attributes = reader.attributes();
    bool numeric = false;
    // A missing or non-numeric type leaves numeric false and ends the reading below, rather than
    // passing as type 0, a text.
    const int type = attributes.value(QStringLiteral("type")).toInt(&numeric);
    OwnFormatElement element;
    element.type = type;
    if (numeric && type == OwnFormatElement::Text) {
      element.text = reader.readElementText();
    } else if (numeric &&
               (type == OwnFormatElement::Emoticon || type == OwnFormatElement::Picture)) {
      element.path = attributes.value(QStringLiteral("filepath")).toString();
      if (type == OwnFormatElement::Emoticon)
        element.text = attributes.value(QStringLiteral("key")).toString();
      reader.skipCurrentElement();
    } else {
      break;
    }
    // Tested before the element is stored, so a text broken off or holding a child element is not
    // kept in part.
    if (reader.hasError()) break;
    elements.push_back(std::move(element));
  }
  return elements;
}

// HTML ---------------------------------------------------------------------------------------

QString DecodeHtmlEntities(QStringView text) {
  static const std::pair<QStringView, QChar> kNamed[] = {
      {u"amp", u'&'},  {u"lt", u'<'},    {u"gt", u'>'},
      {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", u' '},
  };
  QString decoded;
  decoded.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const qsizetype end = c == u'&' ? text.indexOf(u';', i + 1) : -1;
    // The semicolon may stand at most 10 places after the '&'. The longest code point fits: in
    // "&#x10FFFF;" it stands at 9.
    if (end < 0 || end - i > 10) {
      decoded += c;
      continue;
    }
    const QStringView name = text.mid(i + 1, end - i - 1);
    bool done = false;
    if (name.startsWith(u'#')) {
      const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
      bool ok = false;
      // For "&#x41;" the name is "#x41", so "41" is read in base 16 and gives 65, the letter A.
      const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
      // Zero, surrogates and values past the last code point are refused, and the reference then
      // stays as written.
      if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
        decoded += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        done = true;
      }
    } else {
      for (const auto& [entity, character] : kNamed) {
        if (name == entity) {
          decoded += character;
          done = true;
          break;
        }
      }
    }
    // Going on from the semicolon means a decoded character is not decoded again: "&amp;lt;" gives
    // "&lt;".
    if (done)
      i = end;
    else
      decoded += c;
  }
  return decoded;
}

namespace {

// The value of the attribute in a lower-cased tag text, read from the original tag text.
QString AttributeValue(QStringView tag, QStringView lowerTag, QStringView name) {
  qsizetype at = 0;
  while ((at = lowerTag.indexOf(name, at)) >= 0) {
    // The name must begin a word, so the end of "data-src" does not pass for "src".
    const bool wordStart = at == 0 || lowerTag[at - 1].isSpace();
    qsizetype i = at + name.size();
    // Moved on before the tests, so that each continue searches behind this match and the loop
    // ends.
    at = i;
    if (!wordStart) continue;
    while (i < tag.size() && tag[i].isSpace())
      ++i;
    if (i >= tag.size() || tag[i] != u'=') continue;
    ++i;
    while (i < tag.size() && tag[i].isSpace())
      ++i;
    if (i >= tag.size()) return {};
    const QChar quote = tag[i];
    if (quote == u'"' || quote == u'\'') {
      const qsizetype close = tag.indexOf(quote, i + 1);
      // Without a closing quote the value runs to the end of the tag.
      return tag.mid(i + 1, (close < 0 ? tag.size() : close) - i - 1).toString();
    }
    qsizetype stop = i;
    while (stop < tag.size() && !tag[stop].isSpace() && tag[stop] != u'/')
      ++stop;
    return tag.mid(i, stop - i).toString();
  }
  return {};
}

// The local file an <img> source names; empty for any other address.
QString LocalPictureSource(const QString& source) {
  const QString value = DecodeHtmlEntities(source).trimmed();
  if (value.startsWith(u'/')) return value;
  const QUrl url(value);
  if (url.scheme().compare(u"file", Qt::CaseInsensitive) != 0) return {};
  return url.toLocalFile();
}

bool IsTagNamed(QStringView tag, QStringView name) {
  // The character after the name must end it: "br", "br/" and "br clear" are br, while "header" is
  // not head.
  return tag.startsWith(name, Qt::CaseInsensitive) &&
         (tag.size() == name.size() || tag[name.size()].isSpace() || tag[name.size()] == u'/' ||
          tag[name.size()] == u'>');
}

}  // namespace

HtmlFragment ParseHtmlFragment(QStringView html,
                               const std::function<bool(const QString&)>& isPicture) {
  HtmlFragment fragment;
  const QStringView input = html.trimmed();
  const auto addText = [&fragment](QStringView text) {
    fragment.plainText += text;
    if (!text.isEmpty()) fragment.parts.push_back({HtmlPart::Text, text.toString()});
  };
  qsizetype at = 0;
  // Each pass takes one tag, comment or text run; whatever is left when the steps run out is not
  // read.
  for (int step = 0; step < kMaxHtmlSteps && at < input.size(); ++step) {
    if (input[at] != u'<') {
      const qsizetype open = input.indexOf(u'<', at);
      const qsizetype end = open < 0 ? input.size() : open;
      addText(input.mid(at, end - at));
      at = end;
      continue;
    }
    if (input.mid(at).startsWith(u"<!--")) {
      const qsizetype close = input.indexOf(u"-->", at + 4);
      // A comment that is never closed swallows the rest of the input.
      at = close < 0 ? input.size() : close + 3;
      continue;
    }
    const qsizetype close = input.indexOf(u'>', at + 1);
    // A '<' without any '>' after it cannot be a tag, so the rest is kept as text.
    if (close < 0) {
      addText(input.mid(at));
      break;
    }
    const QStringView rawTag = input.mid(at + 1, close - at - 1).trimmed();
    const QString tag = rawTag.toString().toLower();
    at = close + 1;
    if (IsTagNamed(tag, u"br")) {
      fragment.plainText += u'\n';
      fragment.parts.push_back({HtmlPart::LineBreak, QStringLiteral("\r\n")});
    } else if (tag == u"/p") {
      fragment.plainText += u' ';
      fragment.parts.push_back({HtmlPart::Text, QStringLiteral(" ")});
    } else if (IsTagNamed(tag, u"img")) {
      const QString path = LocalPictureSource(AttributeValue(rawTag, tag, u"src"));
      if (path.isEmpty()) continue;
      fragment.plainText += path;
      if (isPicture(path)) {
        fragment.parts.push_back({HtmlPart::Picture, path});
        // Counted together with the part, so pictureCount equals the number of Picture parts.
        ++fragment.pictureCount;
      }
    } else {
      // Head, style, script and title hold no text of the fragment.
      for (const QStringView skipped : {u"head", u"style", u"script", u"title"}) {
        if (!IsTagNamed(tag, skipped)) continue;
        const QString end = QStringLiteral("</") + skipped.toString();
        qsizetype found = at;
        // Skips look-alikes such as "</header" when looking for "</head"; the + 2 steps over "</"
        // before the name is compared.
        while ((found = input.indexOf(end, found, Qt::CaseInsensitive)) >= 0 &&
               !IsTagNamed(input.mid(found + 2), skipped))
          found += end.size();
        const qsizetype after = found < 0 ? -1 : input.indexOf(u'>', found);
        // In "<style>p{}</style>x" the end tag starts at 10 and closes at 17, so reading goes on
        // at 18 with "x". Without an end tag the rest is dropped.
        at = after < 0 ? input.size() : after + 1;
        break;
      }
    }
  }
  return fragment;
}
