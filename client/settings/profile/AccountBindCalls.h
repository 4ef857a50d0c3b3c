#pragma once
// The calls of the account-binding web interface (AccountApiHost, WebHosts.h): bind or unbind
// the account's login e-mail or mobile number, the mobile one confirmed by an SMS code. Each
// is an url-encoded POST of the identification fields and the call's own, every field as
// "&key=value" in ascending order of the keys:
//
//   user_id, org_id  the signed-in account before and after its first "@" (empty without one)
//   pcode            md5hex(md5hex(user_id) + the sign-in password's digest)
//   id               "qor"
//   ochecksum        md5hex(WebSalt + every other field as "&key=value" in key order)
//
// The checksum covers the values as typed; the body carries them url-encoded, so that a value
// holding "&" or "=" stays one value. The answer {"ret", "msg", "data"} goes back to the page
// window as posted messages (kMsgAccountBind with the call's result kind, kMsgAccountBindError
// with ret and msg); a post to a page that is gone is dropped.

#include <QString>

#include <cstdint>

#include "Msg.h"
#include "WinTypes.h"

// To the binding page: wparam 0 e-mail, 1 mobile, 2 SMS code (each with its text), 3 resend,
// 6 a call's success (lparam the result kind), 9 the code dialog's handle (lparam), 10 the
// e-mail the contact list reports as bound. To the code dialog: wparam an answer code (2002,
// 2007, 2008-2010, with the server's text or none), kResendAccepted or kCloseCodeDialog.
inline constexpr Msg<QString> kMsgAccountBind{WM_USER + 2117};
inline constexpr WPARAM kResendAccepted = 9111111;
inline constexpr WPARAM kCloseCodeDialog = 9111112;
// To the binding page: a refusal, wparam the answer's ret, the server's msg as the text.
inline constexpr Msg<QString> kMsgAccountBindError{WM_USER + 2118};

enum class BindCall : int {
  kBindEmail = 0,
  kBindMobile = 1,
  kCheckCode = 2,
  kUnbindEmail = 4,
  kUnbindMobile = 5,
};

// The value of the call's own field (the e-mail, the mobile number, or for kCheckCode the
// number and the code).
struct BindValues {
  QString email;
  QString mobile;
  QString authCode;
};

// "api/account/bindEmail" and so on.
QString BindCallPath(BindCall call);

// The form body of the call for the account signed in with the password digest.
QString BuildBindForm(BindCall call, const QString& account, const QString& passwordDigest,
                      const BindValues& values);

// Starts the call on a worker thread; the answer is posted to the page window.
void StartBindCall(BindCall call, const QString& form, HWND page);
