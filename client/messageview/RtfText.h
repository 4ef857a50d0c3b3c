#pragma once
// Rich text in RTF, the form in which broadcasts, notes and message-box notices travel between
// clients and are stored: a small reader and writer of runs of formatted text.
//
// The reader takes \rtf1, \ansicpg, the font and colour tables, \f, \fs, \cf, \b, \i, \ul,
// \strike, \plain, \par, \line, \tab, \'hh (in the code page of the run's font or of the
// document) and \uN with \ucN. It skips {\*...} destinations, pictures, objects, field
// instructions and the other destinations that hold no text, and it never loads anything a
// text names. Nesting and length are bounded: a deeper group ends the reading, a longer text
// is read only up to the bound.
//
// The writer emits plain ASCII RTF that RichEdit 2.0 reads: every other character as \uN with
// "?" as its stand-in, font names in the GBK code page.

#include <QColor>
#include <QString>
#include <QStringView>

#include <vector>

struct RtfCharFormat {
  QString face;        // empty: the document's default font
  int halfPoints = 0;  // 0: the default size
  QColor colour;       // invalid: the automatic colour
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool operator==(const RtfCharFormat&) const = default;
};

// Text in one format. '\n' ends a paragraph, U+2028 is a line break inside one, '\t' a tab.
struct RtfRun {
  QString text;
  RtfCharFormat format;
  bool operator==(const RtfRun&) const = default;
};

inline constexpr int kMaxRtfDepth = 100;
inline constexpr qsizetype kMaxRtfLength = 32 * 1024 * 1024;

// The runs of the text, adjacent runs of the same format joined. Text after the outermost
// group, or without any group, is read as well.
std::vector<RtfRun> ReadRtf(QStringView rtf);
// The RTF document of the runs.
QString WriteRtf(const std::vector<RtfRun>& runs);
