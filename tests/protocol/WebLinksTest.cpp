/*
 * Checks the text rules behind the web links: how JSON values become numbers, how the web mail
 * sign-in address and its checksums are put together, and how an organisation name is cached and
 * announced. Expected hashes are rebuilt with the local Md5 helper from the same parts in the same
 * order, so a changed order or separator fails. COrgLogo keeps its current name in static state,
 * which the fixture clears around each test, while its saved entries go to the settings file.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRegularExpression>

#include "ConnectionMessages.h"
#include "JsonValue.h"
#include "LoginWeb.h"
#include "OrgLogo.h"
#include "ProfileIni.h"
#include "RecordingWindow.h"
#include "StartSettings.h"
#include "TestSupport.h"
#include "WebAnswer.h"
#include "WebHosts.h"

namespace {

// Hashes the UTF-8 bytes and returns 32 lowercase hex digits. Case matters, because these digits
// are themselves hashed again in the pcode check.
QString Md5(const QString& text) {
  return QString::fromLatin1(
      QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The result is a number, not just a yes or no: 3.9 is cut to 3, "12abc" gives its leading 12, and
// text without leading digits gives 0, as null does.
TEST(WebAnswer, JsonIsTrueReadsNumbersTextsAndBooleans) {
  const struct {
    const char* document;
    std::int32_t value;
  } cases[] = {{R"({"ret":0})", 0},        {R"({"ret":"0"})", 0},   {R"({"ret":true})", 1},
               {R"({"ret":false})", 0},    {R"({"ret":null})", 0},  {R"({"ret":3.9})", 3},
               {R"({"ret":"12abc"})", 12}, {R"({"ret":"-4"})", -4}, {R"({"ret":"x"})", 0}};
  for (const auto& c : cases) {
    JsonNodeRef root = JsonValue::FromText(QString::fromUtf8(c.document));
    // The first child is dereferenced next, so a document that failed to parse has to stop the
    // test here.
    ASSERT_NE(root.ChildrenBegin(), root.ChildrenEnd()) << c.document;
    EXPECT_EQ(JsonIsTrue(*root.ChildrenBegin()), c.value) << c.document;
  }
}

TEST(WebMailLink, CodesAndUrlFollowTheirDefinitions) {
  ScopedDataFolder data;
  const QString account = QStringLiteral("alice@demo.pelquardo");
  const QString digest = Md5(QStringLiteral("demo1234"));
  const QString pcode = CLoginWeb::MakePcode(account, digest);
  // MakePcode takes text that is already hashed, joins it to the hash of the account and hashes
  // the pair again.
  EXPECT_EQ(pcode, Md5(Md5(account) + digest));
  EXPECT_EQ(CLoginWeb::MakeChecksum(account, pcode, QStringLiteral("k1"), QStringLiteral("v1")),
            Md5(account + pcode + QStringLiteral("cnk1v1") + WebSalt()));
  EXPECT_EQ(WebSalt().size(), 20);
  EXPECT_EQ(CLoginWeb::MakeSignInUrl(account, pcode, QStringLiteral("k1"), QStringLiteral("c")),
            QStringLiteral("http://mail.demo.pelquardo:80/webmail/site/loginVantorix/username/"
                           "alice@demo.pelquardo/pcode/%1/language/cn/openkid/k1/checksum/c")
                .arg(pcode));
  // A kid cannot add path segments.
  EXPECT_TRUE(
      CLoginWeb::MakeSignInUrl(account, pcode, QStringLiteral("a/../b"), QStringLiteral("c"))
          .contains(QStringLiteral("openkid/a%2F..%2Fb/")));
  // An account without '@' has an empty domain: the host label alone.
  EXPECT_EQ(AccountDomain(QStringLiteral("alice")), QString());
  EXPECT_EQ(WebMailHost(AccountDomain(QStringLiteral("alice"))), QStringLiteral("mail."));
}

class OrgNameTest : public ::testing::Test {
 protected:
  // Cleared before as well as after, since a name left by another test would make the first answer
  // look like a repeat and post no notice.
  void SetUp() override { COrgLogo::SetOrgName(QString()); }
  void TearDown() override { COrgLogo::SetOrgName(QString()); }
  QString Stored(const QString& key) {
    return ProfileIni::GetString(StartSettingsFile(), QStringLiteral("logo"), key, QString());
  }
  // Hands the JSON over as a web answer would arrive, then drains the post queue so that posted
  // work is done before the caller checks anything.
  void Answer(const QString& domain, const char* data) {
    JsonNodeRef node = JsonValue::FromText(QString::fromUtf8(data));
    COrgLogo::OnOrgName(domain, &node);
    EXPECT_TRUE(DrainPostQueue());
  }

  ScopedDataFolder m_data;
  ScopedMainWindow m_main;
};

TEST_F(OrgNameTest, ANewNameIsCachedScrambledAndAnnounced) {
  Answer(QStringLiteral("demo.pelquardo"), R"({"name":"Demo Organisation"})");
  EXPECT_EQ(COrgLogo::OrgName(), QStringLiteral("Demo Organisation"));
  ASSERT_TRUE(m_main.window().WaitFor(kMsgServerNotice, kNoticeOrgName));
  EXPECT_EQ(m_main.window().Count(kMsgServerNotice), 1u);
  // Reads the raw entry, which must not show the name in plain text; LoadOrgName below has to
  // restore it.
  EXPECT_FALSE(Stored(QStringLiteral("demo.pelquardo")).contains(QStringLiteral("Demo")));
  // Another user of the same domain gets the name, so the entry belongs to the domain and not to
  // the account. An empty account reads the entry of the last sign-in instead.
  EXPECT_EQ(COrgLogo::LoadOrgName(QStringLiteral("bob@demo.pelquardo")),
            QStringLiteral("Demo Organisation"));
  EXPECT_EQ(COrgLogo::LoadOrgName(QString()), QStringLiteral("Demo Organisation"));

  // The same name again rewrites only the last sign-in's entry and posts nothing.
  ProfileIni::WriteString(StartSettingsFile(), QStringLiteral("logo"),
                          QStringLiteral("lastlogin@domain"), QString());
  Answer(QStringLiteral("demo.pelquardo"), R"({"name":"Demo Organisation"})");
  EXPECT_EQ(m_main.window().Count(kMsgServerNotice), 1u);
  EXPECT_EQ(COrgLogo::LoadOrgName(QString()), QStringLiteral("Demo Organisation"));

  // The product's own name counts as none: the title shows the default logo again.
  Answer(QStringLiteral("demo.pelquardo"), R"({"name":"VANTORIX"})");
  EXPECT_EQ(COrgLogo::OrgName(), QString());
  // Waits for a count of 2, because the first notice is still recorded and waiting for the message
  // alone would succeed at once.
  EXPECT_TRUE(WaitUntil([&] { return m_main.window().Count(kMsgServerNotice) == 2; }));
  EXPECT_EQ(COrgLogo::LoadOrgName(QStringLiteral("x@demo.pelquardo")), QString());
}

TEST_F(OrgNameTest, AnAccountWithoutDomainIsItsOwnKey) {
  // Without an '@' there is no domain to file the name under, so the whole account text serves as
  // the key.
  COrgLogo::SaveOrgName(QStringLiteral("plainname"), QStringLiteral("组织"));
  EXPECT_EQ(COrgLogo::LoadOrgName(QStringLiteral("plainname")), QStringLiteral("组织"));
  EXPECT_FALSE(Stored(QStringLiteral("plainname")).isEmpty());
  // An empty account stores the last sign-in's entry only.
  COrgLogo::SaveOrgName(QString(), QStringLiteral("其他"));
  // Saving under an empty account leaves the current name as it was.
  EXPECT_EQ(COrgLogo::OrgName(), QStringLiteral("组织"));
  EXPECT_EQ(COrgLogo::LoadOrgName(QString()), QStringLiteral("其他"));
}

TEST(OrgNameQuery, ChecksumCoversSaltDomainAndTime) {
  ScopedDataFolder data;
  const QString otime = COrgLogo::CurrentOtime();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                  .match(otime)
                  .hasMatch());
  // A fixed time keeps the expected hash independent of the clock. The salt comes first here,
  // whereas the sign-in checksum puts it last.
  EXPECT_EQ(COrgLogo::MakeChecksum(QStringLiteral("d.cn"), QStringLiteral("2024-01-02 03:04:05")),
            Md5(WebSalt() + QStringLiteral("&domainname=d.cn&id=zq&otime=2024-01-02 03:04:05")));
}

}  // namespace
