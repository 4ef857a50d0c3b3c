#pragma once
// What the contact data page accepts: the number boxes keep only what a number may hold, and
// the three values are checked in order before a save, the first refusal naming its box.

#include <QString>

// The digits of the text, with its '-' characters when a dash is allowed, in their order.
QString KeepPhoneCharacters(const QString& text, bool allowDash);

struct ContactInputRefusal {
  enum Field : int { kNone = 0, kEmail, kMobile, kTel };
  Field field = kNone;
  QString message;  // empty when the input is accepted
};
// An empty value always passes; a non-empty e-mail, mobile number (mobile form) or office
// number (landline form) that is malformed refuses, the e-mail first.
ContactInputRefusal CheckContactInput(const QString& email, const QString& mobile,
                                      const QString& tel);
