#pragma once
// Strength rules for a new password.

#include <QString>

// The caller's record: the account (input) and the message of a failed rule (output).
struct StringPair {
  QString account;
  QString message;
};

enum PasswordVerdict : int { kPasswordRejected = 1, kPasswordFair = 2, kPasswordStrong = 3 };

// Applies the rules in order: length, account name, weak-password dictionary, character
// classes, distinct characters, alphabetic runs, keyboard runs. Returns kPasswordRejected
// with record.message saying why, or kPasswordFair / kPasswordStrong with the message
// cleared.
int CheckPasswordStrength(StringPair& record, const QString& password);

// Verdict of each rule.
enum RuleCode : int { kRuleGood = 1, kRuleFair = 2, kRuleFailed = 3 };

// More than 7 characters good, fewer than 6 failed, else fair.
int PasswordLengthClass(const QString& password);
bool IsWeakPassword(const QString& password);
// How many of lower case, upper case, digits and ASCII punctuation occur: 3 or 4 good, 2
// fair, fewer failed.
int CountCharClasses(const QString& password);
// Whether a run of the password (lower-cased, shifted keys as their unshifted keys) occurs in
// the sequence text: a run of 45% of the length (+1) fails, one of 30% (+1) is fair.
int HasLongSequence(const QString& password, const QString& sequences);
