/*
 * Builds the signed form of a binding call, posts it and turns the answer into window messages.
 * StartBindCall hands a small heap context to the web call, and OnBindCallDone takes it back to
 * learn which call ended and which window to tell. The context carries a window handle rather than
 * a pointer to the page, so the page need not outlive the call.
 */
#include "AccountBindCalls.h"

#include <QUrl>

#include <map>
#include <memory>

#include "Md5.h"
#include "WebAnswer.h"
#include "WebHosts.h"
#include "Wnd.h"

namespace {

struct BindCallContext {
  BindCall call;
  HWND page;
};

QString Md5HexOf(const QString& text) {
  QString digest;
  Md5HexUtf8(text, digest);
  return digest;
}

void OnBindCallDone(CWebCall* webCall) {
  const std::unique_ptr<BindCallContext> context =
      TakeWebCallContext<BindCallContext>(webCall, "AccountBindCalls");
  if (!context) return;
  const HWND page = context->page;
  const auto kind = static_cast<WPARAM>(context->call);
  FinishWebCall(
      webCall, "AccountBindCalls", BindCallPath(context->call),
      [page, kind](JsonNodeRef&) {
        // wparam 6 marks the success and lparam tells which call it was, for instance 5 for
        // kUnbindMobile.
        PostMessage(page, kMsgAccountBind.id, 6, static_cast<LPARAM>(kind));
      },
      {},
      [page](std::int32_t ret, const QString& msg) {
        // An answer without a text is posted without one: the page then shows nothing.
        if (msg.isEmpty())
          PostMessage(page, kMsgAccountBindError.id, static_cast<WPARAM>(ret), 0);
        else
          PostMessage(page, kMsgAccountBindError, static_cast<WPARAM>(ret),
                      std::make_unique<QString>(msg));
      });
}

}  // namespace

QString BindCallPath(BindCall call) {
  switch (call) {
    case BindCall::kBindEmail:
      return QStringLiteral("api/account/bindEmail");
    case BindCall::kBindMobile:
      return QStringLiteral("api/account/bindMobile");
    case BindCall::kCheckCode:
      return QStringLiteral("api/account/checkSmsAuthCode");
    case BindCall::kUnbindEmail:
      return QStringLiteral("api/account/unbindEmail");
    case BindCall::kUnbindMobile:
      return QStringLiteral("api/account/unbindMobile");
  }
  return QString();
}

QString BuildBindForm(BindCall call, const QString& account, const QString& passwordDigest,
                      const BindValues& values) {
  // Splits at the first "@": "12@3" gives user_id "12" and org_id "3", while "12" alone leaves
  // both empty.
  const qsizetype at = account.indexOf(u'@');
  const QString userId = at < 0 ? QString() : account.left(at);
  const QString orgId = at < 0 ? QString() : account.mid(at + 1);
  // The map sorts by key, and both the checksum and the body depend on that order. For kCheckCode
  // it runs auth_code, id, mobile, org_id, pcode, user_id.
  std::map<QString, QString> fields{
      {QStringLiteral("id"), QStringLiteral("qor")},
      {QStringLiteral("org_id"), orgId},
      {QStringLiteral("pcode"), Md5HexOf(Md5HexOf(userId) + passwordDigest)},
      {QStringLiteral("user_id"), userId},
  };
  if (call == BindCall::kBindEmail || call == BindCall::kUnbindEmail) {
    fields.emplace(QStringLiteral("email"), values.email);
  } else {
    fields.emplace(QStringLiteral("mobile"), values.mobile);
    if (call == BindCall::kCheckCode) fields.emplace(QStringLiteral("auth_code"), values.authCode);
  }
  QString checked = WebSalt();
  for (const auto& [key, value] : fields)
    checked += u'&' + key + u'=' + value;
  // Added only after the digest is taken, so the checksum does not cover itself; in the body it
  // falls just before org_id.
  fields.emplace(QStringLiteral("ochecksum"), Md5HexOf(checked));
  QString body;
  // Percent-encoding yields plain ASCII, so fromLatin1 loses nothing.
  for (const auto& [key, value] : fields)
    body += u'&' + key + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
  return body;
}

void StartBindCall(BindCall call, const QString& form, HWND page) {
  // Ownership of the context passes through a raw pointer until OnBindCallDone puts it into a
  // unique_ptr.
  StartWebPost(AccountApiHost(), BindCallPath(call), form, &OnBindCallDone,
               new BindCallContext{call, page});
}
