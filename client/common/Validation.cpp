/*
 * Tests user input against regular expressions and finds or strips control characters. The phone
 * check picks a pattern by kind and, like the e-mail check, hands it to WholeTextMatches. The two
 * control character functions share one criterion, the Unicode category.
 */
#include "Validation.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Mobile numbers: 1, a second digit 3 to 9, and nine more digits.
const QString kMobile = QStringLiteral("1[3-9]\\d{9}");

// Landlines: 010 or 02x and eight digits, or 0[3-9]xx and seven or eight digits, with the
// given pattern between area code and number.
QString Landline(const QString& dash) {
  return QStringLiteral("(?:010|02[0-9])") + dash + QStringLiteral("\\d{8}|0[3-9]\\d\\d") + dash +
         QStringLiteral("\\d{7,8}");
}

bool WholeTextMatches(const QString& pattern, const QString& text) {
  // The group makes ^ and $ apply to every alternative; without it "^A|B$" would accept a text
  // that merely starts with A.
  const QRegularExpression expression(QStringLiteral("^(?:") + pattern + QStringLiteral(")$"));
  return expression.isValid() && expression.match(text).hasMatch();
}

}  // namespace

bool IsValidEmail(const QString& text) {
  static const QString kPattern = QStringLiteral(
      "((([-0-9a-zA-Z_.\\x{4E00}-\\x{9FA5}]+)@)|@)([-a-zA-Z0-9_\\x{4E00}-\\x{9FA5}]+)"
      "([.][-a-zA-Z0-9_\\x{4E00}-\\x{9FA5}]+)+");
  return WholeTextMatches(kPattern, text);
}

bool IsValidPhoneNumber(const QString& text, int kind) {
  if ((kind == kAnyPhone || kind == kMobilePhone) && text.size() < 11) return false;
  // A landline runs to 12 digits, 4 of area code and 8 of number; a mobile number has 11.
  const qsizetype longest = text.startsWith(u'0') ? 12 : 11;
  if (text.size() > longest) return false;
  switch (kind) {
    case kAnyPhone:
      return WholeTextMatches(kMobile + u'|' + Landline({}), text);
    case kMobilePhone:
      return WholeTextMatches(kMobile, text);
    case kLandlinePhone:
      return WholeTextMatches(Landline(QStringLiteral("-?")), text);
    default:
      return false;
  }
}

bool HasControlCharacters(QStringView text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString WithoutControlCharacters(QStringView text) {
  // The loop sees UTF-16 units; the halves of a surrogate pair have a category of their own and
  // are kept.
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text)
    if (c.category() != QChar::Other_Control) kept.append(c);
  return kept;
}
