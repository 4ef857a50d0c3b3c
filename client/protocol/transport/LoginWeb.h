#pragma once
// Opening the web mailbox of the signed-in account without typing the password again: the
// client asks the web-mail server of the account's domain for a one-time key pair (kid,
// kvalue), derives a sign-in code and a checksum from the account, the password digest and the
// pair, and opens the browser at the sign-in URL. The exchange runs on an HTTP worker thread;
// nothing is shown to the user on failure (it is logged).
//
//   pcode    = md5hex(md5hex(account) + password digest)
//   checksum = md5hex(account + pcode + "cn" + kid + kvalue + salt)

#include <QString>

class CWebCall;
class JsonNodeRef;

// The context of a web-mail call: the account and the password digest.
struct StringPair {
  QString first;
  QString second;
};

class CLoginWeb {
 public:
  // Starts the key request for the account (nothing for an empty account).
  static void OpenWebMail(const QString& account, const QString& passwordDigest);
  // The completion of that request, on the worker thread.
  static void CallBackSyncSync(CWebCall* webCall);
  // With the "data" node of a successful answer: builds the sign-in URL and opens it.
  static void OnOpenKey(JsonNodeRef* data, const QString& account, const QString& passwordDigest);

  static QString MakePcode(const QString& account, const QString& passwordDigest);
  static QString MakeChecksum(const QString& account, const QString& pcode, const QString& kid,
                              const QString& kvalue);
  // The sign-in URL of the account's web mailbox.
  static QString MakeSignInUrl(const QString& account, const QString& pcode, const QString& kid,
                               const QString& checksum);
};
