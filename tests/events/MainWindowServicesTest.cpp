// The main window's small services: mail to contacts through a properly encoded "mailto:"
// address (unknown ids and the user skipped), the help desk's chat from its settings (nothing
// without a host), and the message manager opened on a conversation of the right kind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "CallRecorder.h"
#include "HistoryCalls.h"
#include "MainWindowServices.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RecordingOpener.h"
#include "SignedInAccount.h"

namespace {

ContactInfo Person(std::int32_t id, const char* account) {
  ContactInfo info;
  info.m_nId = id;
  info.m_strAccount = QString::fromUtf8(account);
  return info;
}

class RecordingHistory final : public HistoryCalls {
 public:
  RecordingHistory() { HistoryCalls::Register(this); }
  ~RecordingHistory() override { HistoryCalls::Register(nullptr); }
  void OpenHistoryFor(int kind, std::int32_t id, bool whole) override {
    opened.push_back({kind, id, whole});
  }
  struct Opened {
    int kind;
    std::int32_t id;
    bool whole;
    bool operator==(const Opened&) const = default;
  };
  std::vector<Opened> opened;
};

class MainWindowServicesTest : public ::testing::Test {
 protected:
  SignedInAccount m_account;
  RecordingOpener m_opener;
  CMainWindowServices m_services{[](std::int32_t id) {
                                   if (id == 1002) return Person(1002, "bob@corp.cn");
                                   if (id == 1003) return Person(1003, "c&d?x@corp.cn");
                                   if (id == 1000) return Person(1000, "alice@corp.cn");
                                   if (id == 1009) {
                                     ContactInfo visitor = Person(1009, "");
                                     visitor.m_bIsVisitor = 1;
                                     visitor.m_nVisitorType = 2;
                                     return visitor;
                                   }
                                   return ContactInfo{};
                                 },
                                 [] { return Person(1000, "alice@corp.cn"); }};
};

}  // namespace

TEST_F(MainWindowServicesTest, MailGoesToTheKnownOtherContactsFromTheUser) {
  ASSERT_TRUE(m_services.MailToContacts({1002, 66, 1000, 1003}));
  ASSERT_EQ(m_opener.opened.size(), 1u);
  const QUrl url = m_opener.opened[0];
  EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(url.path(), QStringLiteral("bob@corp.cn;c&d?x@corp.cn"));
  EXPECT_EQ(url.toString(QUrl::FullyEncoded),
            QStringLiteral("mailto:bob@corp.cn;c&d%3Fx@corp.cn?from=alice@corp.cn"));

  // Only the user: an empty list of recipients, the user as sender.
  ASSERT_TRUE(m_services.MailToContacts({1000}));
  EXPECT_EQ(m_opener.opened[1].toString(QUrl::FullyEncoded),
            QStringLiteral("mailto:?from=alice@corp.cn"));
  // An account cannot add query items of its own.
  EXPECT_EQ(MailToUrl({}, QStringLiteral("a&cc=x@y")).toString(QUrl::FullyEncoded),
            QStringLiteral("mailto:?from=a%26cc%3Dx@y"));
}

TEST_F(MainWindowServicesTest, TheHelpChatOpensOnlyOnItsConfiguredHost) {
  EXPECT_FALSE(m_services.OpenHelpChat());
  EXPECT_TRUE(m_opener.opened.empty());

  const QString file = ServerSettingsFile();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  ASSERT_TRUE(ProfileIni::WriteString(file, QStringLiteral("help"), QStringLiteral("HelpChatHost"),
                                      QStringLiteral("help.example.com:8443")));
  ASSERT_TRUE(ProfileIni::WriteString(file, QStringLiteral("help"), QStringLiteral("HelpAccountId"),
                                      QStringLiteral("42")));
  ASSERT_TRUE(m_services.OpenHelpChat());
  ASSERT_EQ(m_opener.opened.size(), 1u);
  EXPECT_EQ(
      m_opener.opened[0].toString(QUrl::FullyEncoded),
      QStringLiteral(
          "https://help.example.com:8443/chat/webChat?u_i=42&lang=0&sys_note=alice%40corp.cn"));
  // A host that tries to bring a path or a query of its own gives no address.
  EXPECT_FALSE(HelpChatUrl({}, QStringLiteral("evil.com/x?y"), 1, QStringLiteral("a")).isValid());
}

TEST_F(MainWindowServicesTest, TheMessageManagerOpensOnTheConversationsKind) {
  RecordingHistory history;
  m_services.OpenHistoryFor(1, 1002, false);
  m_services.OpenHistoryFor(1, 1009, false);
  m_services.OpenHistoryFor(2, 15, true);
  m_services.OpenHistoryFor(11, 1009, false);
  EXPECT_EQ(history.opened,
            (std::vector<RecordingHistory::Opened>{
                {1, 1002, false}, {9, 1009, false}, {2, 15, true}, {10, 1009, false}}));
}
