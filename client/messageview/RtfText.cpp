/*
 * Converts between RTF source and a list of runs, each a piece of text with one character format.
 * ReadRtf makes a single pass: RtfReader::Read splits the source into braces, control words and
 * characters, and the current GroupState decides whether a character becomes text, part of a font
 * name, a colour separator or nothing. Bytes written as \'hh wait in m_bytes and are decoded
 * together at the next flush. WriteRtf goes over the runs twice, first to collect fonts and
 * colours for the header tables, then to write the body with indexes into them.
 */
#include "RtfText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <map>
#include <memory>
#include <optional>

namespace {

// Destinations whose content is no text of the document.
constexpr QStringView kSkippedDestinations[] = {
    u"stylesheet",        u"info",          u"pict",       u"object",
    u"objdata",           u"fldinst",       u"header",     u"headerl",
    u"headerr",           u"headerf",       u"footer",     u"footerl",
    u"footerr",           u"footerf",       u"footnote",   u"listtable",
    u"listoverridetable", u"rsidtbl",       u"generator",  u"themedata",
    u"datastore",         u"latentstyles",  u"xmlnstbl",   u"colorschememapping",
    u"nonshppict",        u"shp",           u"bkmkstart",  u"bkmkend",
    u"template",          u"revtbl",        u"annotation", u"atnid",
    u"atnauthor",         u"private",       u"filetbl",    u"pgdsctbl",
    u"mmathPr",           u"wgrffmtfilter", u"xe",         u"tc"};

// The code page of a font's character set.
int CodePageOfCharset(int charset, int fallback) {
  static const std::map<int, int> kPages = {
      {0, 1252},   {128, 932},  {129, 949},  {134, 936},  {136, 950},  {161, 1253}, {162, 1254},
      {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}};
  const auto found = kPages.find(charset);
  return found == kPages.end() ? fallback : found->second;
}

QByteArray DecoderName(int codePage) {
  switch (codePage) {
    case 936:
      return "GBK";
    case 950:
      return "Big5";
    case 932:
      return "Shift_JIS";
    case 949:
      return "EUC-KR";
    case 65001:
      return "UTF-8";
    default:
      return "windows-" + QByteArray::number(codePage);
  }
}

enum class Destination { Text, FontTable, ColourTable, Skip };

// What a closing brace undoes: OpenGroup pushes a copy and CloseGroup restores it, so the bold of
// {\b x} ends with its group, and so does a skipped destination. Fonts, colours and runs belong to
// the whole document and stay outside.
struct GroupState {
  RtfCharFormat format;
  Destination destination = Destination::Text;
  int unicodeSkip = 1;
  int codePage = 0;  // of the current font; 0: the document's
  bool starred = false;
};

struct FontEntry {
  QString name;
  int codePage = 0;
};

// Good for one Read, which moves the runs out. It keeps only a view of the source, so the source
// must outlive it; anything past kMaxRtfLength is ignored.
class RtfReader {
 public:
  explicit RtfReader(QStringView rtf) : m_rtf(rtf.left(kMaxRtfLength)) {}

  std::vector<RtfRun> Read() {
    while (m_at < m_rtf.size() && !m_stopped) {
      const QChar c = m_rtf[m_at];
      if (c == u'{') {
        ++m_at;
        OpenGroup();
      } else if (c == u'}') {
        ++m_at;
        CloseGroup();
      } else if (c == u'\\') {
        ++m_at;
        ReadControl();
      } else if (c == u'\r' || c == u'\n') {
        // Raw line breaks are layout of the source, not text. They leave m_bytes pending, so a
        // two-byte character split over two lines still decodes.
        ++m_at;
      } else if (m_skipLeft == 0 && m_bytes.isEmpty() && m_state.destination == Destination::Text) {
        // A stretch of plain text at once.
        const qsizetype start = m_at;
        while (m_at < m_rtf.size() && !IsSpecial(m_rtf[m_at]))
          ++m_at;
        AppendText(m_rtf.mid(start, m_at - start));
      } else {
        ++m_at;
        Character(c);
      }
    }
    FlushBytes();
    return std::move(m_runs);
  }

 private:
  void OpenGroup() {
    FlushBytes();
    // Too deep a nesting ends the reading; the runs collected so far are still returned.
    if (m_stack.size() >= std::size_t(kMaxRtfDepth)) {
      m_stopped = true;
      return;
    }
    m_stack.push_back(m_state);
    m_state.starred = false;
    m_skipLeft = 0;
  }

  void CloseGroup() {
    // Must come before the state is restored: the pending bytes belong to the inner group's font
    // and destination.
    FlushBytes();
    if (m_state.destination == Destination::FontTable && m_fontName) FinishFontName();
    if (m_stack.empty()) return;
    m_state = m_stack.back();
    m_stack.pop_back();
    m_formatChanged = true;
    m_skipLeft = 0;
  }

  // For "\fs24 Hi" the word is fs and the parameter 24; the one space after it is a delimiter and
  // is dropped, so the text starts at H.
  void ReadControl() {
    if (m_at >= m_rtf.size()) return;
    const QChar c = m_rtf[m_at];
    if (!IsAsciiLetter(c)) {
      ++m_at;
      ReadSymbol(c);
      return;
    }
    // A control word ends a stretch of \'hh bytes. A symbol must not flush here, because \' is
    // itself one and a character's second byte would be cut off from its first.
    FlushBytes();
    const qsizetype start = m_at;
    while (m_at < m_rtf.size() && m_at - start < 32 && IsAsciiLetter(m_rtf[m_at]))
      ++m_at;
    const QStringView word = m_rtf.mid(start, m_at - start);
    std::optional<int> parameter;
    bool negative = false;
    if (m_at < m_rtf.size() && m_rtf[m_at] == u'-') {
      negative = true;
      ++m_at;
    }
    // Every digit belongs to the parameter; beyond ten of them the value is clamped.
    qint64 value = 0;
    const qsizetype digits = m_at;
    for (; m_at < m_rtf.size() && m_rtf[m_at] >= u'0' && m_rtf[m_at] <= u'9'; ++m_at)
      if (m_at - digits < 10) value = value * 10 + (m_rtf[m_at].unicode() - u'0');
    if (m_at > digits)
      parameter = int(std::clamp<qint64>(negative ? -value : value, INT32_MIN, INT32_MAX));
    if (m_at < m_rtf.size() && m_rtf[m_at] == u' ') ++m_at;
    ControlWord(word, parameter);
  }

  void ReadSymbol(QChar c) {
    switch (c.unicode()) {
      case u'\'': {
        const int high = m_at < m_rtf.size() ? HexValue(m_rtf[m_at]) : -1;
        const int low = m_at + 1 < m_rtf.size() ? HexValue(m_rtf[m_at + 1]) : -1;
        // With a bad or missing hex digit nothing more is consumed, so what follows is read as
        // ordinary input.
        if (high < 0 || low < 0) return;
        // d6 gives 13 * 16 + 6 = 214. \'d6\'d0 collects two bytes that code page 936 decodes to
        // the one character 中. During a skip, each \'hh counts as one character.
        m_at += 2;
        if (Skipping()) return;
        m_bytes.append(char(high * 16 + low));
        return;
      }
      case u'*':
        // Whatever word follows \*, the rest of the group is dropped; the closing brace brings the
        // old destination back.
        m_state.starred = true;
        m_state.destination = Destination::Skip;
        return;
      case u'\\':
      case u'{':
      case u'}':
        Character(c);
        return;
      case u'~':
        Character(QChar(0xA0));
        return;
      case u'_':
        Character(QChar(0x2011));
        return;
      case u'\r':
      case u'\n':
        ControlWord(u"par", std::nullopt);
        return;
      default:
        return;  // \- (optional hyphen), \: and unknown symbols
    }
  }

  void ControlWord(QStringView word, std::optional<int> parameter) {
    m_formatChanged = true;
    const int value = parameter.value_or(1);
    RtfCharFormat& format = m_state.format;
    // Inside a skipped group no word has an effect, so a nested destination cannot switch the text
    // back on.
    if (m_state.destination == Destination::Skip) return;
    if (word == u"fonttbl") {
      m_state.destination = Destination::FontTable;
    } else if (word == u"colortbl") {
      m_state.destination = Destination::ColourTable;
      m_colour = QColor(0, 0, 0);
      m_colourSet = false;
    } else if (std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), word) !=
               std::end(kSkippedDestinations)) {
      m_state.destination = Destination::Skip;
    } else if (m_state.destination == Destination::FontTable) {
      if (word == u"f") {
        // A new \f completes a name that had no semicolon and starts its own entry afresh;
        // characters before the first \f belong to no name and are dropped.
        if (m_fontName) FinishFontName();
        m_fontIndex = value;
        m_fonts[m_fontIndex] = FontEntry{};
        m_fontName = QString();
      } else if (word == u"fcharset") {
        // An unknown charset gives 0, which leaves the choice to the document's code page. The
        // charset has to precede the name, because the name's bytes are decoded with it.
        m_fonts[m_fontIndex].codePage = CodePageOfCharset(value, 0);
      } else if (word == u"u") {
        UnicodeCharacter(value);
      }
    } else if (m_state.destination == Destination::ColourTable) {
      if (word == u"red") m_colour.setRed(std::clamp(value, 0, 255));
      if (word == u"green") m_colour.setGreen(std::clamp(value, 0, 255));
      if (word == u"blue") m_colour.setBlue(std::clamp(value, 0, 255));
      if (word == u"red" || word == u"green" || word == u"blue") m_colourSet = true;
    } else if (word == u"ansicpg") {
      m_documentCodePage = value;
    } else if (word == u"f") {
      // Looked up at once and copied into the format, so the font table has to come before its
      // use. An unlisted number gives an empty face and the document's code page.
      const auto font = m_fonts.find(value);
      format.face = font == m_fonts.end() ? QString() : font->second.name;
      m_state.codePage = font == m_fonts.end() ? 0 : font->second.codePage;
    } else if (word == u"fs") {
      format.halfPoints = std::clamp(value, 0, 3276);
    } else if (word == u"cf") {
      format.colour =
          value > 0 && std::size_t(value) < m_colours.size() ? m_colours[value] : QColor();
    } else if (word == u"b") {
      format.bold = value != 0;
    } else if (word == u"i") {
      format.italic = value != 0;
    } else if (word == u"ul") {
      format.underline = value != 0;
    } else if (word == u"ulnone") {
      format.underline = false;
    } else if (word == u"strike") {
      format.strike = value != 0;
    } else if (word == u"plain") {
      format = RtfCharFormat{};
      m_state.codePage = 0;
    } else if (word == u"par") {
      Character(u'\n');
    } else if (word == u"line") {
      Character(QChar::LineSeparator);
    } else if (word == u"tab") {
      Character(u'\t');
    } else if (word == u"uc") {
      m_state.unicodeSkip = std::clamp(value, 0, 16);
    } else if (word == u"u") {
      UnicodeCharacter(value);
    }
  }

  void UnicodeCharacter(int value) {
    FlushBytes();
    // Units above 32767 are written as negatives: -29708 + 65536 = 35828, the character 说. Values
    // that do not fit 16 bits are dropped, but their fallback characters are still skipped.
    const char16_t unit = char16_t(value < 0 ? value + 65536 : value);
    if (value >= -32768 && value <= 65535) Append(QChar(unit));
    m_skipLeft = m_state.unicodeSkip;
  }

  bool Skipping() {
    if (m_skipLeft <= 0) return false;
    --m_skipLeft;
    return true;
  }

  void Character(QChar c) {
    if (Skipping()) return;
    FlushBytes();
    if (m_state.destination == Destination::ColourTable) {
      if (c == u';') {
        // A semicolon without components stores an invalid colour. The usual leading one thus
        // fills entry 0, and \cf1 finds the first real colour.
        m_colours.push_back(m_colourSet ? m_colour : QColor());
        m_colour = QColor(0, 0, 0);
        m_colourSet = false;
      }
      return;
    }
    Append(c);
  }

  void Append(QChar c) {
    switch (m_state.destination) {
      case Destination::Text:
        AppendText(QStringView(&c, 1));
        return;
      case Destination::FontTable:
        if (c == u';') {
          FinishFontName();
        } else if (m_fontName) {
          *m_fontName += c;
        }
        return;
      default:
        return;
    }
  }

  void AppendText(QStringView text) {
    if (text.isEmpty()) return;
    // Formats are compared only after something may have changed them. A run is added just when
    // the format differs, so \b\b0 between two words leaves them in one run.
    if (m_formatChanged || m_runs.empty()) {
      m_formatChanged = false;
      if (m_runs.empty() || !(m_runs.back().format == m_state.format))
        m_runs.push_back({QString(), m_state.format});
    }
    m_runs.back().text += text;
  }

  void FinishFontName() {
    if (!m_fontName) return;
    m_fonts[m_fontIndex].name = m_fontName->trimmed();
    m_fontName.reset();
  }

  // \'hh bytes stay pending until a run of them ends, so that two-byte characters decode.
  void FlushBytes() {
    if (m_bytes.isEmpty()) return;
    const QByteArray bytes = std::exchange(m_bytes, {});
    const int fontPage = m_state.destination == Destination::FontTable
                             ? m_fonts[m_fontIndex].codePage
                             : m_state.codePage;
    const int page = fontPage != 0 ? fontPage : (m_documentCodePage ? m_documentCodePage : 1252);
    QStringDecoder& decoder = Decoder(page);
    const QString text = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
    // Append, not Character: the bytes were already counted against the skip when read.
    for (const QChar c : text)
      Append(c);
  }

  QStringDecoder& Decoder(int page) {
    auto& decoder = m_decoders[page];
    // One decoder is kept per page. Stateless makes each flush independent, so half a character at
    // the end of one does not affect the next.
    if (!decoder)
      decoder = std::make_unique<QStringDecoder>(DecoderName(page).constData(),
                                                 QStringConverter::Flag::Stateless);
    return *decoder;
  }

  static bool IsSpecial(QChar c) {
    return c == u'{' || c == u'}' || c == u'\\' || c == u'\r' || c == u'\n';
  }
  static bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  }
  static int HexValue(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
  }

  QStringView m_rtf;
  qsizetype m_at = 0;
  bool m_stopped = false;
  bool m_formatChanged = false;
  GroupState m_state;
  std::vector<GroupState> m_stack;
  std::vector<RtfRun> m_runs;
  QByteArray m_bytes;
  int m_skipLeft = 0;
  int m_documentCodePage = 0;
  std::map<int, FontEntry> m_fonts;
  int m_fontIndex = 0;
  std::optional<QString> m_fontName;
  std::vector<QColor> m_colours;
  QColor m_colour;
  bool m_colourSet = false;
  std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

// Writer -------------------------------------------------------------------------------------

void AppendUnicode(QString& rtf, char16_t unit) {
  rtf += QStringLiteral("\\u%1?").arg(int(std::int16_t(unit)));
}

QString EscapedText(const QString& text) {
  QString rtf;
  rtf.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\\' || u == u'{' || u == u'}') {
      rtf += u'\\';
      rtf += c;
    } else if (u == u'\n') {
      // The line break after \par ends the word, so a following letter or digit does not merge
      // into it; ReadRtf ignores the break itself.
      rtf += QStringLiteral("\\par\r\n");
    } else if (u == 0x2028) {
      rtf += QStringLiteral("\\line ");
    } else if (u == u'\t') {
      rtf += QStringLiteral("\\tab ");
    } else if (u < 0x20) {
      continue;
    } else if (u < 0x80) {
      rtf += c;
    } else {
      AppendUnicode(rtf, u);
    }
  }
  return rtf;
}

QString FontName(const QString& name) {
  QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless);
  QString rtf;
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x80 && u != u'\\' && u != u'{' && u != u'}' && u != u';') {
      rtf += c;
      continue;
    }
    const QByteArray bytes =
        gbk.isValid() && !c.isSurrogate() ? gbk.encode(QString(c)) : QByteArray();
    if (!gbk.hasError() && !bytes.isEmpty() && bytes != "?" && u >= 0x80) {
      for (const char byte : bytes)
        rtf += QStringLiteral("\\'%1").arg(std::uint8_t(byte), 2, 16, QLatin1Char('0'));
    } else if (u >= 0x20) {
      AppendUnicode(rtf, u);
    }
  }
  return rtf;
}

}  // namespace

std::vector<RtfRun> ReadRtf(QStringView rtf) {
  return RtfReader(rtf).Read();
}

QString WriteRtf(const std::vector<RtfRun>& runs) {
  QStringList faces;
  std::vector<QColor> colours;
  for (const RtfRun& run : runs) {
    if (!run.format.face.isEmpty() && !faces.contains(run.format.face)) faces << run.format.face;
    // Colours are reduced to rgb() here and in the lookup below, so transparency is lost and both
    // sides compare alike.
    if (run.format.colour.isValid() &&
        std::find(colours.begin(), colours.end(), run.format.colour.rgb()) == colours.end())
      colours.push_back(QColor(run.format.colour.rgb()));
  }
  // The table needs an entry 0: runs without a face refer to it, and so does \deff0.
  if (faces.isEmpty()) faces << QStringLiteral("宋体");
  QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl");
  for (qsizetype i = 0; i < faces.size(); ++i)
    rtf += QStringLiteral("{\\f%1\\fnil\\fcharset134 %2;}").arg(i).arg(FontName(faces[i]));
  // The lone semicolon is entry 0, no colour; the collected colours therefore count from 1.
  rtf += QStringLiteral("}\r\n{\\colortbl ;");
  for (const QColor& colour : colours)
    rtf += QStringLiteral("\\red%1\\green%2\\blue%3;")
               .arg(colour.red())
               .arg(colour.green())
               .arg(colour.blue());
  rtf += QStringLiteral("}\r\n\\viewkind4\\uc1\\pard");
  for (const RtfRun& run : runs) {
    const RtfCharFormat& format = run.format;
    const qsizetype face = format.face.isEmpty() ? 0 : faces.indexOf(format.face);
    const auto colour = format.colour.isValid()
                            ? std::find(colours.begin(), colours.end(), QColor(format.colour.rgb()))
                            : colours.end();
    // \plain clears the previous run's format, so only what this run sets has to be written.
    rtf += QStringLiteral("\\plain\\f%1").arg(face);
    if (format.halfPoints > 0) rtf += QStringLiteral("\\fs%1").arg(format.halfPoints);
    if (colour != colours.end()) rtf += QStringLiteral("\\cf%1").arg(colour - colours.begin() + 1);
    if (format.bold) rtf += QStringLiteral("\\b");
    if (format.italic) rtf += QStringLiteral("\\i");
    if (format.underline) rtf += QStringLiteral("\\ul");
    if (format.strike) rtf += QStringLiteral("\\strike");
    // This space ends the last control word and is not text; without it, the text "5" after \b
    // would read as \b5.
    rtf += u' ';
    rtf += EscapedText(run.text);
  }
  rtf += QStringLiteral("}\r\n");
  return rtf;
}
