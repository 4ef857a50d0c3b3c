/*
 * Turns an account and its password digest into a signed-in browser page. OpenWebMail posts the
 * key request, CallBackSyncSync takes the account and digest back from the finished call, and
 * OnOpenKey derives the code and checksum from them and opens the URL.
 */
#include "LoginWeb.h"

#include <QUrl>

#include <memory>

#include "HttpHelpers.h"
#include "JsonValue.h"
#include "Md5.h"
#include "ShellHelpers.h"
#include "WebAnswer.h"
#include "WebHosts.h"

namespace {

QString Md5HexOf(const QString& text) {
  QString digest;
  Md5HexUtf8(text, digest);
  return digest;
}

// A path segment of the sign-in URL: every character but the unreserved ones is escaped.
QString PathSegment(const QString& text) {
  // '@' is exempt and stays readable; a slash becomes %2F and so cannot start another path
  // segment.
  return QString::fromLatin1(QUrl::toPercentEncoding(text, "@"));
}

}  // namespace

void CLoginWeb::OpenWebMail(const QString& account, const QString& passwordDigest) {
  if (account.isEmpty()) return;
  const QString domain = AccountDomain(account);
  StartWebPost(WebMailHost(domain), QStringLiteral("api/openkey/get"),
               QStringLiteral("&id=zq&format=json"), &CLoginWeb::CallBackSyncSync,
               new StringPair{account, passwordDigest});
}

void CLoginWeb::CallBackSyncSync(CWebCall* webCall) {
  const std::unique_ptr<StringPair> context = TakeWebCallContext<StringPair>(webCall, "LoginWeb");
  if (!context) return;
  FinishWebCall(webCall, "LoginWeb", context->first, [&context](JsonNodeRef& data) {
    OnOpenKey(&data, context->first, context->second);
  });
}

void CLoginWeb::OnOpenKey(JsonNodeRef* data, const QString& account,
                          const QString& passwordDigest) {
  if (!data || (*data)->kind != JsonKind::Object) return;
  QString kid;
  QString kvalue;
  for (JsonNodeRef* member = data->ChildrenBegin(); member != data->ChildrenEnd(); ++member) {
    const QString name = member->GetName();
    if (name == u"kid") {
      kid = member->GetString();
    } else if (name == u"kvalue") {
      kvalue = member->GetString();
    }
  }
  // The checksum needs kvalue, so the browser stays closed without it.
  if (kvalue.isEmpty()) return;
  const QString pcode = MakePcode(account, passwordDigest);
  const QString checksum = MakeChecksum(account, pcode, kid, kvalue);
  OpenWebUrl(MakeSignInUrl(account, pcode, kid, checksum));
}

QString CLoginWeb::MakePcode(const QString& account, const QString& passwordDigest) {
  return Md5HexOf(Md5HexOf(account) + passwordDigest);
}

QString CLoginWeb::MakeChecksum(const QString& account, const QString& pcode, const QString& kid,
                                const QString& kvalue) {
  // The order of the parts and the "cn" must match the sign-in URL, which names the same language.
  return Md5HexOf(account + pcode + QStringLiteral("cn") + kid + kvalue + WebSalt());
}

QString CLoginWeb::MakeSignInUrl(const QString& account, const QString& pcode, const QString& kid,
                                 const QString& checksum) {
  // One arg call fills the four markers in a single pass, so the %2 of an escaped %2F in the
  // account is not taken for a marker.
  const QString uri = QStringLiteral(
                          "webmail/site/loginVantorix/username/%1/pcode/%2/language/cn/"
                          "openkid/%3/checksum/%4")
                          .arg(PathSegment(account), pcode, PathSegment(kid), checksum);
  return WebUrl(WebMailHost(AccountDomain(account)), WebPort(), uri);
}
