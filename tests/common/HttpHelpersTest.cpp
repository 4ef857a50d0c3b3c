/*
 * Checks downloads from a local HTTP server into a file, and the shortening of URLs for display.
 * The return code tells where a download failed: 0 is success, 1 a URL that can't be used, 2 a
 * failed transfer and 3 a target that can't be written.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "HttpHelpers.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

namespace {

class DownloadTest : public ::testing::Test {
 protected:
  QString Url(const char* path) const {
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(m_server.port())
        .arg(QString::fromLatin1(path));
  }
  // The marker text keeps an absent file apart from an empty one, which the download of an empty
  // body relies on.
  QByteArray Read() const {
    QFile file(m_target);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  ScopedDataFolder m_data;
  TestHttpServer m_server;
  QTemporaryDir m_dir;
  // Must stay below m_dir, whose path it needs when it is initialised.
  QString m_target = m_dir.filePath(QStringLiteral("down.bin"));
};

TEST_F(DownloadTest, SuccessWithAndWithoutLength) {
  m_server.Serve("/a", CannedResponse{200, QByteArray(70000, 'z'), true, {}, 0, 0});
  m_server.Serve("/b", CannedResponse{200, "no length", false, {}, 0, 0});
  m_server.Serve("/empty", CannedResponse{200, "", true, {}, 0, 0});
  // The three downloads share one target, so each has to replace the former contents: 70000 bytes,
  // then 9, then none.
  EXPECT_EQ(DownloadUrlToFile(Url("/a"), m_target), 0);
  EXPECT_EQ(Read(), QByteArray(70000, 'z'));
  EXPECT_EQ(DownloadUrlToFile(Url("/b"), m_target), 0);
  EXPECT_EQ(Read(), QByteArray("no length"));
  EXPECT_EQ(DownloadUrlToFile(Url("/empty"), m_target), 0);
  EXPECT_EQ(Read(), QByteArray());
}

TEST_F(DownloadTest, FailuresLeaveNoFile) {
  m_server.Serve("/moved", CannedResponse{302, "", true, {"Location: /nowhere"}, 0, 0});
  EXPECT_EQ(DownloadUrlToFile(Url("/missing"), m_target), 2);  // 404
  EXPECT_EQ(DownloadUrlToFile(Url("/moved"), m_target), 2);    // redirected to a 404
  EXPECT_FALSE(QFileInfo::exists(m_target));
  EXPECT_EQ(DownloadUrlToFile(QString(), m_target), 1);
  EXPECT_EQ(DownloadUrlToFile(QStringLiteral("ftp://127.0.0.1/x"), m_target), 1);
  EXPECT_EQ(DownloadUrlToFile(QStringLiteral("not a url"), m_target), 1);
  // No answer is set for this path yet, and the result is still 3 rather than 2: an empty target
  // counts before anything the server says.
  EXPECT_EQ(DownloadUrlToFile(Url("/a"), QString()), 3);
  m_server.Serve("/a", CannedResponse{200, "data", true, {}, 0, 0});
  EXPECT_EQ(DownloadUrlToFile(Url("/a"), m_dir.filePath(QStringLiteral("no/folder/x"))), 3);
  // A server that is started and deleted again leaves a port with no listener, so the connection
  // itself fails. The port has to be read before the delete.
  TestHttpServer* closed = new TestHttpServer;
  const std::uint16_t port = closed->port();
  delete closed;
  EXPECT_EQ(DownloadUrlToFile(QStringLiteral("http://127.0.0.1:%1/a").arg(port), m_target), 2);
  EXPECT_FALSE(QFileInfo::exists(m_target));
}

TEST(HttpHelpersTest, RedactedUrlHidesTheQuery) {
  // The question mark stays, to show that there was a query.
  EXPECT_EQ(RedactedUrl(QStringLiteral("http://h:80/p?key=SECRET")),
            QStringLiteral("http://h:80/p?..."));
  EXPECT_EQ(RedactedUrl(QStringLiteral("http://h:80/p")), QStringLiteral("http://h:80/p"));
}

}  // namespace
