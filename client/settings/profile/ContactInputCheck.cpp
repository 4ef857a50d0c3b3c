/*
 * Filters typed phone text and validates the contact values before a save, stopping at the first
 * malformed one so that the user gets a single message.
 */
#include "ContactInputCheck.h"

#include "Validation.h"

// "(010) 12-34" becomes "01012-34" with the dash allowed and "0101234" without; full-width digits
// are dropped.
QString KeepPhoneCharacters(const QString& text, bool allowDash) {
  QString kept;
  for (const QChar c : text)
    if ((c >= u'0' && c <= u'9') || (allowDash && c == u'-')) kept.append(c);
  return kept;
}

ContactInputRefusal CheckContactInput(const QString& email, const QString& mobile,
                                      const QString& tel) {
  if (!email.isEmpty() && !IsValidEmail(email))
    return {ContactInputRefusal::kEmail, QStringLiteral("对不起，您输入的邮箱地址格式不正确！")};
  if (!mobile.isEmpty() && !IsValidPhoneNumber(mobile, kMobilePhone))
    return {ContactInputRefusal::kMobile, QStringLiteral("对不起，您输入的手机号码格式不正确！")};
  if (!tel.isEmpty() && !IsValidPhoneNumber(tel, kLandlinePhone))
    return {ContactInputRefusal::kTel, QStringLiteral("对不起，您输入的电话号码格式不正确！")};
  return {};
}
