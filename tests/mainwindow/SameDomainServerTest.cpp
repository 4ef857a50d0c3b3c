// The same-domain step of the main window's start: which accounts conf/server.ini [domains]
// lists, and what a listed one takes from the server table.

#include <gtest/gtest.h>

#include <QDir>

#include "DirectTransfer.h"
#include "Log.h"
#include "SameDomainServer.h"
#include "SessionPaths.h"
#include "TestSupport.h"

namespace {

class SameDomainServerTest : public ::testing::Test {
 protected:
  SameDomainServerTest() {
    SessionPaths::SetAccount(QStringLiteral("alice@demo.pelquardo"));
    QDir().mkpath(SessionPaths::UserFolder());
    SetSameDomainServer(false);
    SetDirectTransferAddress(kEarlier);
  }
  ~SameDomainServerTest() override {
    CloseLogFile();
    SetSameDomainServer(false);
    SetDirectTransferAddress({});
    SessionPaths::SetAccount(QString());
  }
  QString Ini(const QByteArray& text) {
    const QString path = m_data.file(QStringLiteral("server.ini"));
    EXPECT_TRUE(WriteFileBytes(path, text));
    return path;
  }
  QString Log() {
    CloseLogFile();
    const QByteArray bytes =
        ReadFileBytes(SessionPaths::UserFolder() + QStringLiteral("/exe_log.txt"));
    return bytes.size() < 2
               ? QString()
               : QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2),
                                    (bytes.size() - 2) / 2);
  }

  static constexpr DirectTransferAddress kEarlier{0x0A000001, 7000, 7001};
  ScopedDataFolder m_data;
};

}  // namespace

TEST_F(SameDomainServerTest, OnlyAListedDomainTurnsTheModeOn) {
  struct Case {
    const char* ini;
    const char* account;
    bool listed;
  };
  const Case cases[] = {
      // The second entry matches in other letter case.
      {"[domains]\ncount=2\ndomain1=other.example\ndomain2=Demo.PELQUARDO\n",
       "alice@demo.pelquardo", true},
      // Without an at sign the whole account is the domain; the last at sign counts.
      {"[domains]\ncount=1\ndomain1=demo.pelquardo\n", "demo.pelquardo", true},
      {"[domains]\ncount=1\ndomain1=corp.example\n", "a@b@corp.example", true},
      {"[domains]\ncount=1\ndomain1=b\n", "a@b@corp.example", false},
      // Empty entries are skipped, also for an account with nothing after its at sign.
      {"[domains]\ncount=3\ndomain1=\ndomain2=\ndomain3=demo.pelquardo\n", "alice@", false},
      {"[domains]\ncount=3\ndomain1=\ndomain2=\ndomain3=demo.pelquardo\n", "alice@demo.pelquardo",
       true},
      // Only the counted entries are read.
      {"[domains]\ncount=1\ndomain1=other.example\ndomain2=demo.pelquardo\n",
       "alice@demo.pelquardo", false},
      {"[domains]\ndomain1=demo.pelquardo\n", "alice@demo.pelquardo", false},
      // No section, no file.
      {"[kiv]\nHost=127.0.0.1\n", "alice@demo.pelquardo", false},
      {nullptr, "alice@demo.pelquardo", false},
  };
  ServerTable servers;
  servers.relayTcpAddress = 0x7F000005;
  servers.relayTcpPort = 9004;
  servers.relayUdpPort = 0;  // not given: the earlier UDP port stays
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ini ? c.ini : "(no file)") + " / " + c.account);
    SetSameDomainServer(false);
    SetDirectTransferAddress(kEarlier);
    const QString ini = c.ini ? Ini(c.ini) : m_data.file(QStringLiteral("missing.ini"));
    const QString account = QString::fromUtf8(c.account);
    EXPECT_EQ(ListsAccountDomain(ini, account), c.listed);
    EXPECT_EQ(ApplySameDomainServer(ini, account, servers), c.listed);
    EXPECT_EQ(UsesSameDomainServer(), c.listed);
    const DirectTransferAddress expected =
        c.listed ? DirectTransferAddress{0x7F000005, 9004, 7001} : kEarlier;
    EXPECT_EQ(GetDirectTransferAddress(), expected);
  }
}

TEST_F(SameDomainServerTest, AnInvalidServerEntryKeepsTheEarlierAddressAndTheLogShowsIt) {
  OpenLogFile();
  ServerTable servers;  // the relay's address is not known
  servers.relayUdpPort = 9005;
  ASSERT_TRUE(ApplySameDomainServer(Ini("[domains]\ncount=1\ndomain1=demo.pelquardo\n"),
                                    QStringLiteral("alice@demo.pelquardo"), servers));
  EXPECT_EQ(GetDirectTransferAddress(), (DirectTransferAddress{0x0A000001, 7000, 9005}));
  EXPECT_EQ(Log().count(QStringLiteral("tcpip:167772161 tcpport:7000 udpport:9005 \r\n")), 1);
}
