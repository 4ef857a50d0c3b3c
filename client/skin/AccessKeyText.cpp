#include "AccessKeyText.h"

#include <vector>

namespace {

// The drawn form and, for each of its characters, whether it is an access key.
struct DrawnCaption {
  QString shown;
  std::vector<bool> accessKey;
};

DrawnCaption ParseCaption(const QString& text) {
  DrawnCaption caption;
  for (qsizetype i = 0; i < text.size(); ++i) {
    bool key = false;
    if (text.at(i) == u'&') {
      if (++i == text.size()) break;
      key = text.at(i) != u'&';
    }
    caption.shown += text.at(i);
    caption.accessKey.push_back(key);
  }
  return caption;
}

}  // namespace

QString StripAccessKeys(const QString& text) {
  return ParseCaption(text).shown;
}

QString ElideAccessKeyText(const QString& text, const QFontMetrics& metrics, int width) {
  const DrawnCaption caption = ParseCaption(text);
  if (metrics.horizontalAdvance(caption.shown) <= width) return text;
  const QString elided = metrics.elidedText(caption.shown, Qt::ElideRight, width);
  // The cut keeps a beginning of the drawn form; what follows it is the ellipsis.
  qsizetype kept = 0;
  while (kept < elided.size() && kept < caption.shown.size() &&
         elided.at(kept) == caption.shown.at(kept)) {
    ++kept;
  }
  QString marked;
  for (qsizetype i = 0; i < elided.size(); ++i) {
    const QChar c = elided.at(i);
    if (c == u'&') {
      marked += QStringLiteral("&&");
    } else {
      if (i < kept && caption.accessKey[size_t(i)]) marked += u'&';
      marked += c;
    }
  }
  return marked;
}
