/*
 * Starts scripted clients as separate processes for voice tests and talks to them by text
 * commands. Start launches the process, writes its audio settings and then waits for "ready"; the
 * other functions send a command and evaluate the answer, with percent-encoded words decoded on
 * the way.
 */
#include "VoiceClients.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "StandinProcess.h"

namespace VoiceClients {

std::unique_ptr<ClientProcess> Start(const QString& root, const StandinProcess& service,
                                     const char* account, std::int32_t peer) {
  const QString name = QString::fromLatin1(account).section(u'@', 0, 0);
  const QString folder = QDir(root).filePath(name);
  const QString program = qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                          QStringLiteral("/tests/integration/pq_scripted_client");
  auto client = std::make_unique<ClientProcess>(
      program, QStringList{QLatin1String(account), QString::number(peer), root}, folder,
      service.RoutePort(), QStringLiteral("demo1234"));
  if (!client->Started()) return nullptr;
  // The engine reads its back-end when the first call starts.
  QFile ini(folder + QStringLiteral("/conf/voice.ini"));
  // QFile creates no folders, so conf must exist by now. Returning null here destroys the client
  // object too.
  if (!ini.open(QIODevice::WriteOnly)) return nullptr;
  ini.write(QStringLiteral("[VoiceAudio]\nbackend=file\ninput=%1\noutput=%2\naddress=127.0.0.1\n")
                .arg(QDir(root).filePath(name + "-in.wav"), QDir(root).filePath(name + "-out.wav"))
                .toUtf8());
  ini.close();
  ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (!client->WaitFor("ready", -1, kReadyMs)) return nullptr;
  return client;
}

bool Do(ClientProcess& client, const QByteArray& command) {
  // An empty answer still counts as done; just a missing one is a failure.
  const bool done = client.Ask(command, {}, kAnswerMs).has_value();
  EXPECT_TRUE(done) << command.constData() << ": " << qPrintable(client.LastFailure());
  return done;
}

QString Decoded(const QByteArray& text) {
  return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// Returns 0 also when the client gives no answer, so a 0 alone does not prove the text absent.
int LinesWith(ClientProcess& client, const QString& text) {
  const auto lines = client.Ask("lines", "line", kAnswerMs);
  int count = 0;
  if (lines)
    for (const QList<QByteArray>& words : *lines)
      count += Decoded(words.value(0)).contains(text) ? 1 : 0;
  return count;
}

}  // namespace VoiceClients
