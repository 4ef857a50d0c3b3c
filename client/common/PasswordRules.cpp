/*
 * Grades a password by separate rules and folds the grades into one verdict. CheckPasswordStrength
 * applies the rules in order and returns at the first failure it tests, with the reason left in
 * the caller's record. The rule functions keep no state and can be called alone. Their codes rise
 * with severity, which lets the last step take the maximum.
 */
#include "PasswordRules.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace {

// Common passwords that are refused outright.
const std::array<const char16_t*, 7> kWeakPasswords = {
    u"123456", u"12345678", u"password", u"abc123", u"qwerty", u"1qaz2wsx", u"abc+123"};

// Both directions are listed, and the space parts them so that a window without a space cannot run
// from one into the other.
const QString kAlphabeticSequences =
    QStringLiteral("abcdefghijklmnopqrstuvwxyz zyxwvutsrqponmlkjihgfedcba");
const QString kKeyboardSequences = QStringLiteral(
    "`1234567890 qwertyuiop asdfghjkl; zxcvbnm,./ 1qaz 2wsx 3edc 4rfv 5tgb 6yhn 7ujm 8ik, "
    "9ol. 0p;/ /;p0 .lo9 ,ki8 mju7 nhy6 bgt5 vfr4 cde3 xsw2 zaq1 /.,mnbvcxz ;lkjhgfdsa "
    "poiuytrewq 0987654321");

bool IsAsciiPunctuation(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
         (u >= 0x7B && u <= 0x7E);
}

// Each shifted digit-row or punctuation key as the key's unshifted character.
QString ShiftSymbolsToDigits(QString text) {
  static const char16_t kShifted[] = u"!@#$%^&*()_+|<>?:~";
  static const char16_t kUnshifted[] = u"1234567890-=\\,./;`";
  // No replacement is itself in kShifted, so going on through the table after a hit cannot change
  // the character twice.
  for (QChar& c : text) {
    for (std::size_t i = 0; kShifted[i] != 0; ++i) {
      if (c == kShifted[i]) c = kUnshifted[i];
    }
  }
  return text;
}

int DistinctCharClass(const QString& password) {
  // Case counts: 'a' and 'A' are two characters here.
  const qsizetype distinct = QSet<QChar>(password.begin(), password.end()).size();
  return distinct > 4 ? kRuleGood : distinct == 4 ? kRuleFair : kRuleFailed;
}

bool ContainsAccount(const QString& password, const QString& account) {
  if (password.contains(account)) return true;
  const qsizetype at = account.indexOf(u'@');
  // An '@' in first place is left out, since the part before it would be empty and an empty string
  // is contained in every password.
  return at > 0 && password.contains(account.left(at));
}

}  // namespace

int PasswordLengthClass(const QString& password) {
  const qsizetype n = password.size();
  return n > 7 ? kRuleGood : n < 6 ? kRuleFailed : kRuleFair;
}

bool IsWeakPassword(const QString& password) {
  return std::any_of(kWeakPasswords.begin(), kWeakPasswords.end(),
                     [&password](const char16_t* weak) { return password == QStringView(weak); });
}

int CountCharClasses(const QString& password) {
  bool lower = false, upper = false, digit = false, symbol = false;
  for (QChar c : password) {
    lower = lower || (c >= u'a' && c <= u'z');
    upper = upper || (c >= u'A' && c <= u'Z');
    digit = digit || (c >= u'0' && c <= u'9');
    // A space or a non-ASCII letter adds to no class.
    symbol = symbol || IsAsciiPunctuation(c);
  }
  const int classes = int(lower) + int(upper) + int(digit) + int(symbol);
  return classes >= 3 ? kRuleGood : classes == 2 ? kRuleFair : kRuleFailed;
}

int HasLongSequence(const QString& password, const QString& sequences) {
  const QString keys = ShiftSymbolsToDigits(password.toLower());
  const qsizetype n = keys.size();
  // For 8 keys the windows are 8 * 30 / 100 + 1 = 3 and 8 * 45 / 100 + 1 = 4: a run "abcd" fails,
  // "abc" alone is fair.
  const qsizetype shortWindow = n * 30 / 100 + 1;
  const qsizetype longWindow = n * 45 / 100 + 1;
  int result = kRuleGood;
  for (qsizetype i = 0; i + shortWindow <= n; ++i) {
    if (!sequences.contains(QStringView(keys).mid(i, shortWindow))) continue;
    if (i + longWindow <= n && sequences.contains(QStringView(keys).mid(i, longWindow))) {
      return kRuleFailed;
    }
    // A fair hit does not end the search, because a later start may still have the long run.
    result = kRuleFair;
  }
  return result;
}

int CheckPasswordStrength(StringPair& record, const QString& password) {
  auto reject = [&record](const QString& message) {
    record.message = message;
    return kPasswordRejected;
  };
  const int length = PasswordLengthClass(password);
  if (length == kRuleFailed) return reject(QStringLiteral("密码太短"));
  // Without the test for an empty account every password would be refused, as each contains the
  // empty string.
  if (!record.account.isEmpty() && ContainsAccount(password, record.account)) {
    return reject(QStringLiteral("密码不能包含帐号名称"));
  }
  if (IsWeakPassword(password)) return reject(QStringLiteral("您的密码在弱口令字典中"));
  const int classes = CountCharClasses(password);
  if (classes == kRuleFailed) return reject(QStringLiteral("密码至少需要包含2种不同的字符类型"));
  const int distinct = DistinctCharClass(password);
  if (distinct == kRuleFailed) return reject(QStringLiteral("密码至少需要包含4个不同的字符"));

  const int alphabetic = HasLongSequence(password, kAlphabeticSequences);
  const int keyboard = HasLongSequence(password, kKeyboardSequences);
  // Both runs are graded first; when both fail, the keyboard message is the one given.
  if (keyboard == kRuleFailed) {
    return reject(QStringLiteral("密码中按键盘相邻顺序连续字符串长度不能超出总长度的45%"));
  }
  if (alphabetic == kRuleFailed) {
    return reject(QStringLiteral("密码中按（a-z, z-a）顺序连续字符串长度不能超出总长度的45%"));
  }
  // Tests 2 and 3 passed with the code 1.
  const bool anyFair = std::max({length, classes, distinct, alphabetic, keyboard}) == kRuleFair;
  // Clears a reason left by an earlier refusal of the same record.
  record.message.clear();
  return anyFair ? kPasswordFair : kPasswordStrong;
}
