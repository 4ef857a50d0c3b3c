/*
 * Checks loading and saving of the sign-in's connection settings without a window. server.ini
 * holds the server list, the chosen server and the proxy; startset.ini holds the transport.
 * Loading cases write these files as text and compare the resulting LoginSetupValues. The save
 * test changes a loaded set of values, saves it and reads single keys back through ProfileIni, so
 * a mistake shared by loading and saving cannot hide.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "LoginSetupValues.h"
#include "ProfileIni.h"
#include "TestSupport.h"

namespace {

class LoginSetupValuesTest : public ::testing::Test {
 protected:
  QString Server() const { return m_dir.filePath(QStringLiteral("server.ini")); }
  QString Start() const { return m_dir.filePath(QStringLiteral("startset.ini")); }
  // A failed ASSERT returns only from this helper; the test is marked as failed but goes on with
  // whatever the file holds.
  void WriteServer(const QByteArray& text) const { ASSERT_TRUE(WriteFileBytes(Server(), text)); }

  QTemporaryDir m_dir;
};

// Reading starts at the unnumbered Host and Port and counts up from Host1. In the first case
// Host1=b has no Port1, so the list ends with a:1 and the complete pair 2 is never reached.
TEST_F(LoginSetupValuesTest, ServerListStopsAtTheFirstGapAndMergesHostsInCodeUnitOrder) {
  struct Case {
    const char* name;
    QByteArray kiv;
    // Maps a host to its ports. QMap sorts its QString keys by UTF-16 code unit, so "A" (65) comes
    // before "b" (98) although the file has b first.
    QMap<QString, QStringList> servers;
  };
  const Case cases[] = {
      {"pair 1 without a port ends the list",
       "Host=a\nPort=1\nHost1=b\nHost2=c\nPort2=3\n",
       {{QStringLiteral("a"), {QStringLiteral("1")}}}},
      {"no unnumbered host: empty", "Host1=b\nPort1=2\n", {}},
      {"a host twice keeps its ports in file order",
       "Host=s\nPort=8000\nHost1=s\nPort1=8001\n",
       {{QStringLiteral("s"), {QStringLiteral("8000"), QStringLiteral("8001")}}}},
      {"upper case before lower case",
       "Host=b\nPort=1\nHost1=A\nPort1=2\n",
       {{QStringLiteral("A"), {QStringLiteral("2")}},
        {QStringLiteral("b"), {QStringLiteral("1")}}}},
  };
  for (const Case& c : cases) {
    WriteServer("[kiv]\n" + c.kiv);
    const LoginSetupValues values = LoadLoginSetup(Server(), Start());
    EXPECT_EQ(values.servers, c.servers) << c.name;
    EXPECT_EQ(values.servers.keys(), c.servers.keys()) << c.name;
  }
}

TEST_F(LoginSetupValuesTest, LoadsChosenServerProxyAndTransport) {
  struct Case {
    const char* name;
    QByteArray server;
    QByteArray start;
    QString host, port;
    int proxyType;
    // Loading fills only the fields of the active proxy type: the HTTP case has Socks5Host=s in
    // the file but expects an empty socks5, and type 5 leaves both empty although HttpHost is set.
    ProxyFields http, socks5;
    bool tcp;
  };
  // The SOCKS5 case spells its key proxytype, so key names must match without regard to case.
  const Case cases[] = {
      {"nothing: defaults", "", "", {}, {}, LoginSetupValues::kNoProxy, {}, {}, false},
      {"port without host is not read",
       "[kiv]\nPort0=9\n",
       "",
       {},
       {},
       LoginSetupValues::kNoProxy,
       {},
       {},
       false},
      {"HTTP proxy, TCP",
       "[kiv]\nHost0=im.example\nPort0=8000\n[ProxyServer]\nProxyType=1\nHttpHost=p\n"
       "HttpPort=3128\nHttpUser=u\nHttpPassword=pw\nSocks5Host=s\n",
       "[Login]\nLinkType=1\n",
       QStringLiteral("im.example"),
       QStringLiteral("8000"),
       LoginSetupValues::kHttp,
       {QStringLiteral("p"), QStringLiteral("3128"), QStringLiteral("u"), QStringLiteral("pw")},
       {},
       true},
      {"SOCKS5 proxy, any non-zero LinkType is TCP",
       "[ProxyServer]\nproxytype=2\nSocks5Host=s\nSocks5Port=1080\n",
       "[Login]\nLinkType=7\n",
       {},
       {},
       LoginSetupValues::kSocks5,
       {},
       {QStringLiteral("s"), QStringLiteral("1080"), {}, {}},
       true},
      {"unknown proxy type is none",
       "[ProxyServer]\nProxyType=5\nHttpHost=p\n",
       "[Login]\nLinkType=0\n",
       {},
       {},
       LoginSetupValues::kNoProxy,
       {},
       {},
       false},
  };
  for (const Case& c : cases) {
    WriteServer(c.server);
    // Written for each case, even as an empty file, so a LinkType from the case before cannot leak
    // in.
    ASSERT_TRUE(WriteFileBytes(Start(), c.start));
    const LoginSetupValues v = LoadLoginSetup(Server(), Start());
    EXPECT_EQ(v.host, c.host) << c.name;
    EXPECT_EQ(v.port, c.port) << c.name;
    EXPECT_EQ(v.proxyType, c.proxyType) << c.name;
    EXPECT_EQ(v.http.host, c.http.host) << c.name;
    EXPECT_EQ(v.http.password, c.http.password) << c.name;
    EXPECT_EQ(v.socks5.host, c.socks5.host) << c.name;
    EXPECT_EQ(v.socks5.port, c.socks5.port) << c.name;
    EXPECT_EQ(v.tcp, c.tcp) << c.name;
  }
}

TEST_F(LoginSetupValuesTest, ValuesAreCutTo259Characters) {
  WriteServer("[kiv]\nHost0=" + QByteArray(300, 'h') + "\n");
  // The excess is dropped without losing the key: 300 characters load as 259.
  EXPECT_EQ(LoadLoginSetup(Server(), Start()).host.size(), 259);
}

TEST_F(LoginSetupValuesTest, SaveWritesTheChosenProxyAndTransportAndKeepsTheRest) {
  WriteServer(
      "[kiv]\nHost0=old\nPort0=1\n[ProxyServer]\nProxyType=2\nSocks5Host=keep\nHttpHost=old\n");
  LoginSetupValues v = LoadLoginSetup(Server(), Start());
  v.host = QStringLiteral("  ");      // empty after trimming: old value stays
  v.port = QStringLiteral(" 8000 ");  // trimmed
  v.proxyType = LoginSetupValues::kHttp;
  v.http = {QStringLiteral("p"), QStringLiteral("3128"), QStringLiteral("u"), QStringLiteral("pw")};
  v.tcp = false;  // an HTTP proxy forces TCP
  SaveLoginSetup(v, Server(), Start());

  auto server = [&](const char* section, const char* key) {
    return ProfileIni::GetString(Server(), QString::fromLatin1(section), QString::fromLatin1(key));
  };
  // Host and port are judged separately: the blank host keeps "old" while the port beside it
  // becomes 8000.
  EXPECT_EQ(server("kiv", "Host0"), QStringLiteral("old"));
  EXPECT_EQ(server("kiv", "Port0"), QStringLiteral("8000"));
  EXPECT_EQ(server("ProxyServer", "ProxyType"), QStringLiteral("1"));
  EXPECT_EQ(server("ProxyServer", "HttpHost"), QStringLiteral("p"));
  EXPECT_EQ(server("ProxyServer", "HttpPassword"), QStringLiteral("pw"));
  EXPECT_EQ(server("ProxyServer", "Socks5Host"), QStringLiteral("keep"));
  EXPECT_EQ(ProfileIni::GetString(Start(), QStringLiteral("Login"), QStringLiteral("LinkType")),
            QStringLiteral("1"));

  // No proxy: only the type changes; UDP is written as 0.
  v.proxyType = LoginSetupValues::kNoProxy;
  // With no proxy the emptied fields must not reach the file, so HttpHost stays p. tcp is still
  // false and no HTTP proxy overrides it now, so LinkType goes from 1 to 0.
  v.http = {};
  SaveLoginSetup(v, Server(), Start());
  EXPECT_EQ(server("ProxyServer", "ProxyType"), QStringLiteral("0"));
  EXPECT_EQ(server("ProxyServer", "HttpHost"), QStringLiteral("p"));
  EXPECT_EQ(ProfileIni::GetString(Start(), QStringLiteral("Login"), QStringLiteral("LinkType")),
            QStringLiteral("0"));
}

TEST_F(LoginSetupValuesTest, LoadingWritesNothing) {
  const QByteArray server = "[kiv]\nHost=a\nPort=1\n[ProxyServer]\nProxyType=1\nHttpHost=p\n";
  WriteServer(server);
  const LoginSetupValues v = LoadLoginSetup(Server(), Start());
  // A missing LinkType loads as UDP even with an HTTP proxy; TCP is forced when saving, not when
  // loading.
  EXPECT_TRUE(v.tcp == false);
  EXPECT_EQ(ReadFileBytes(Server()), server);
  EXPECT_FALSE(QFile::exists(Start()));  // an HTTP proxy does not write LinkType on opening
}

}  // namespace
