/*
 * Wraps the text in % signs and escapes as it copies: a_b becomes %a\_b%, an empty text %%.
 */
#include "LikePattern.h"

QString LikeContainsPattern(const QString& text) {
  QString escaped;
  escaped.reserve(text.size() + 2);
  escaped += QLatin1Char('%');
  for (const QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('%'))
      escaped += QLatin1Char('\\');
    escaped += c;
  }
  escaped += QLatin1Char('%');
  return escaped;
}
