// The account-binding interface's forms: the fields of each call in key order, the values
// url-encoded in the body and as typed under the checksum (the expected forms were made apart
// from the client), and an account without "@" sending empty ids.

#include <gtest/gtest.h>

#include "AccountBindCalls.h"
#include "Md5.h"

namespace {

using namespace Qt::StringLiterals;

QString DigestOf(const QString& password) {
  QString digest;
  Md5HexUtf8(password, digest);
  return digest;
}

}  // namespace

TEST(AccountBindCalls, FormsCarryTheirFieldsInKeyOrderUnderTheChecksum) {
  struct Case {
    BindCall call;
    QString account;
    BindValues values;
    QString path;
    QString form;
  };
  const Case cases[] = {
      {BindCall::kBindEmail,
       u"ann@x.cn"_qs,
       {u"a&b@x.cn"_qs, {}, {}},
       u"api/account/bindEmail"_qs,
       u"&email=a%26b%40x.cn&id=qor&ochecksum=fbb334305226f3331b02a47669bc9d3c&org_id=x.cn"
       "&pcode=4b971b5ad241c85666d7e38aaf4420dc&user_id=ann"_qs},
      {BindCall::kCheckCode,
       u"ann@x.cn"_qs,
       {{}, u"13812345678"_qs, u"123456"_qs},
       u"api/account/checkSmsAuthCode"_qs,
       u"&auth_code=123456&id=qor&mobile=13812345678&ochecksum=6fe474efa791d693528278db4c49e3df"
       "&org_id=x.cn&pcode=4b971b5ad241c85666d7e38aaf4420dc&user_id=ann"_qs},
      {BindCall::kBindMobile,
       u"ann"_qs,
       {{}, u"138-1234-567"_qs, {}},
       u"api/account/bindMobile"_qs,
       u"&id=qor&mobile=138-1234-567&ochecksum=a60dfa872cdfc3b8d536485ca3d270d3&org_id="
       "&pcode=18449a5c99e9c84eb8b0f4a00b9c6e38&user_id="_qs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BindCallPath(c.call), c.path);
    EXPECT_EQ(BuildBindForm(c.call, c.account, DigestOf(u"demo1234"_qs), c.values), c.form)
        << c.path.toStdString();
  }
  // The unbinding calls carry the same fields as the binding ones.
  EXPECT_EQ(BindCallPath(BindCall::kUnbindEmail), u"api/account/unbindEmail"_qs);
  EXPECT_EQ(BindCallPath(BindCall::kUnbindMobile), u"api/account/unbindMobile"_qs);
  EXPECT_EQ(BuildBindForm(BindCall::kUnbindMobile, u"ann"_qs, DigestOf(u"demo1234"_qs),
                          {{}, u"138-1234-567"_qs, {}}),
            cases[2].form);
}
