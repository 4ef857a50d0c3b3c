// Quitting a signed-in client against the stand-in service, and the file-id counter it saves.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

#include "AppPaths.h"
#include "CommandNumbers.h"
#include "FakeHotKeyBackend.h"
#include "FakeProcessExit.h"
#include "FileIdCounter.h"
#include "HotKeys.h"
#include "LoginSession.h"
#include "ProfileIni.h"
#include "QuitSequence.h"
#include "RecordingTrayBackend.h"
#include "RecvThread.h"
#include "ServiceFixture.h"
#include "SessionRequests.h"
#include "ShellHelpers.h"
#include "SignInValues.h"
#include "TestSupport.h"
#include "TrayIcon.h"
#include "UserSetup.h"

namespace {

// The end of the process, noting whether the connection had already sent the log-off and
// ended when it came.
class ExitAfterConnection : public FakeProcessExit {
 public:
  void Exit(int code) override {
    CRecvThread* receive = LoginSession::ReceiveThread();
    connectionEnded = receive && receive->ProcessThread() && !receive->ProcessThread()->m_bRunning;
    FakeProcessExit::Exit(code);
  }
  bool connectionEnded = false;
};

QString SavedStartId(const UserSetup& setup) {
  return ProfileIni::GetString(setup.filePath, QStringLiteral("FileId"), QStringLiteral("StartId"),
                               QStringLiteral("<none>"));
}

TEST(FileIdCounter, IsSavedWholeAndReadBackFromEveryFormItMayHave) {
  ScopedDataFolder data;
  UserSetup setup;
  setup.SetFilePath(data.file("setup.ini"));
  struct Case {
    std::uint64_t value;
    const char* text;
  };
  // Beyond 2^31 and 2^32 the whole number is kept, so no id is given twice after a restart.
  const Case saved[] = {{0, "0"},
                        {2147483648ULL, "2147483648"},
                        {4294967301ULL, "4294967301"},
                        {18446744073709551615ULL, "18446744073709551615"}};
  for (const Case& c : saved) {
    FileIdCounter::Set(c.value);
    FileIdCounter::Save(setup);
    EXPECT_EQ(SavedStartId(setup), QString::fromLatin1(c.text));
    EXPECT_EQ(FileIdCounter::ReadStartId(setup.filePath), c.value);
  }
  // What older versions wrote (the low 32 bits as a signed number) and what is no number.
  const Case read[] = {{4294967294ULL, "-2"}, {0, ""}, {0, "abc"}, {77, " 77 "}};
  for (const Case& c : read) {
    ProfileIni::WriteString(setup.filePath, QStringLiteral("FileId"), QStringLiteral("StartId"),
                            QString::fromLatin1(c.text));
    EXPECT_EQ(FileIdCounter::ReadStartId(setup.filePath), c.value) << c.text;
  }
  FileIdCounter::Set(0);
}

class QuitAgainstService : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    setup.SetFilePath(m_data.file("setup.ini"));
    ASSERT_EQ(hotKeys.RegisterHotKeys(m_main->handle(), setup, true), 0);
    tray.Add(nullptr);
    auto thread = std::make_unique<CRecvThread>();
    ASSERT_TRUE(SignIn(*thread));
    LoginSession::SetReceiveThread(std::move(thread));
    ASSERT_EQ(Hook(std::string("session ") + kDemoAccount).rfind("ok", 0), 0u);
    temp = GetTempFolder();
    ASSERT_FALSE(temp.isEmpty());
    ASSERT_TRUE(WriteFileBytes(temp + QStringLiteral("picture.png"), "x"));
  }
  void TearDown() override {
    LoginSession::StopReceiveThread();
    ProgramExitingFlag = false;
    FileIdCounter::Set(0);
    ServiceFixture::TearDown();
  }
  // Checks what every quit does, online or not.
  void ExpectCleanedUpAndEnded() {
    EXPECT_EQ(exit.codes, std::vector<int>{CQuitSequence::kExitCode});
    EXPECT_EQ(SavedStartId(setup), QStringLiteral("8589934593"));
    EXPECT_FALSE(QDir(temp).exists());
    EXPECT_TRUE(hotKeyBackend.registered.empty());
    ASSERT_FALSE(trayBackend.calls.empty());
    EXPECT_EQ(trayBackend.calls.back().op, 'D');
    EXPECT_FALSE(tray.added);
  }

  UserSetup setup;
  FakeHotKeyBackend hotKeyBackend;
  CHotKeys hotKeys{hotKeyBackend};
  RecordingTrayBackend trayBackend;
  CTrayIcon tray{trayBackend};
  ExitAfterConnection exit;
  // Time enough for the requests queued ahead of the log-off on a loaded machine.
  CQuitSequence quit{exit, hotKeys, tray, std::chrono::seconds(20)};
  QString temp;
};

TEST_F(QuitAgainstService, OnlineTheServiceHearsTheLogOffBeforeTheProcessEnds) {
  FileIdCounter::Set(8589934593ULL);
  // Requests still on their way: the log-off leaves after them, each one acknowledged first.
  constexpr int kAhead = 30;
  for (int i = 0; i < kAhead; ++i)
    SendU32(static_cast<std::uint32_t>(i), CMDG_GROUP_ADMINS_REQUEST);
  quit.Run(2, setup);
  EXPECT_TRUE(exit.connectionEnded);
  // The log-off has left before the end was asked for: the service ends the session on it.
  EXPECT_TRUE(WaitUntil(
      [&] { return Hook(std::string("session ") + kDemoAccount) == "error not signed in"; },
      10000));
  ExpectCleanedUpAndEnded();
}

TEST_F(QuitAgainstService, OfflineNoLogOffIsSent) {
  FileIdCounter::Set(8589934593ULL);
  quit.Run(0, setup);
  ExpectCleanedUpAndEnded();
  // The connection ends without a word once the program is exiting; the service still holds
  // the session, so no log-off reached it.
  CProcessThread* process = LoginSession::ReceiveThread()->ProcessThread();
  ASSERT_TRUE(process);
  EXPECT_TRUE(process->WaitForEnd(std::chrono::seconds(20)));
  EXPECT_EQ(Hook(std::string("session ") + kDemoAccount).rfind("ok", 0), 0u);
}

}  // namespace
