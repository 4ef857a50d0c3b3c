// The built program: port lines, an answer on the printed route port, exit 0 on SIGTERM.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QTemporaryDir>
#include <cstring>

#include "ByteOrder.h"
#include "ServiceTestClient.h"
#include "StandinProcess.h"

TEST(StandinProcessTest, PrintsPortsAnswersAndStopsOnSigterm) {
  QTemporaryDir dir;
  StandinProcess process(dir.filePath("directory.db").toStdString());
  ASSERT_TRUE(process.Started()) << StandinProcess::ProgramPath();

  UdpTestClient client;
  client.Send(process.LoginPort(),
              LoginRequest("carol@demo.pelquardo", PasswordCredential("demo1234")));
  const auto reply = client.Receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(LoadU32BE(reply->data() + 12), 1u);
  EXPECT_EQ(HookCommand(process.PhonePort(), "session carol@demo.pelquardo").substr(0, 6),
            "ok udp");

  const int status = process.Stop();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
