// What an accepted sign-in leaves running and how the login window's quit ends it: the
// session's worker threads, and the log-off request of a quit while signed in.

#include <QFile>
#include <QImage>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "AppTestSupport.h"
#include "AttachmentWorkerCalls.h"
#include "AudioThread.h"
#include "CompressThread.h"
#include "ConnectionMessages.h"
#include "LoginWindowFixture.h"
#include "RecordingWindow.h"
#include "Thread.h"

namespace {

// Stands in for a worker of the file transfer: runs until it is asked to stop.
class IdleWorker : public CThread {
 public:
  explicit IdleWorker(std::shared_ptr<std::atomic<int>> running) : m_running(std::move(running)) {}

 protected:
  void Run() override {
    ++*m_running;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_bStop.load(); });
    --*m_running;
  }
  void Stop() override {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
    m_changed.notify_all();
  }

 private:
  std::shared_ptr<std::atomic<int>> m_running;
  std::mutex m_mutex;
  std::condition_variable m_changed;
};

// The file transfer's side: two attachment workers per call.
class TwoAttachmentWorkers : public AttachmentWorkerCalls {
 public:
  std::vector<std::unique_ptr<CThread>> MakeWorkers() override {
    ++calls;
    std::vector<std::unique_ptr<CThread>> workers;
    workers.push_back(std::make_unique<IdleWorker>(running));
    workers.push_back(std::make_unique<IdleWorker>(running));
    return workers;
  }
  std::shared_ptr<std::atomic<int>> running = std::make_shared<std::atomic<int>>(0);
  int calls = 0;
};

class LoginSessionTest : public LoginWindowTest {
 protected:
  void SetUp() override {
    LoginWindowTest::SetUp();
    AttachmentWorkerCalls::Register(&m_transfer);
  }
  void TearDown() override {
    LoginWindowTest::TearDown();
    AttachmentWorkerCalls::Register(nullptr);
  }
  // Signs the account in through the window, which stays open afterwards (hidden).
  bool SignInThroughWindow(const QString& password, UINT statusCommand = CLoginDlg::kCmdOnline) {
    CLoginDlg& window = Open();
    FillForm(kAccount, password);
    window.OnStatusCommand(statusCommand);
    window.DoLogin();
    return WaitForOutcome() && window.isHidden();
  }
  bool SessionOpen() { return Hook("session " + std::string(kDemoAccount)).rfind("ok", 0) == 0; }

  TwoAttachmentWorkers m_transfer;
};

}  // namespace

TEST_F(LoginSessionTest, TheWorkersRunOnceASignInIsAcceptedAndStopCleanly) {
  // A refused sign-in starts none.
  EXPECT_FALSE(SignInThroughWindow(QStringLiteral("wrong")));
  EXPECT_EQ(LoginSession::RunningWorkers(), 0u);
  EXPECT_EQ(m_transfer.calls, 0);

  ASSERT_TRUE(SignInThroughWindow(kPassword));
  // The clip worker, the compression worker and the two of the file transfer.
  EXPECT_EQ(LoginSession::RunningWorkers(), 4u);
  EXPECT_EQ(m_transfer.calls, 1);
  ASSERT_TRUE(WaitUntil([&] { return *m_transfer.running == 2; }));

  // They do their work: a video clip is copied and announced, a picture is compressed.
  CRecordingWindow& clips = m_main->window();
  clips.Accept(kMsgVideoClipReady, [](RecordedMessage& record, WPARAM wParam, LPARAM lParam) {
    record.text = *kMsgVideoClipReady.Take(lParam);
    record.value = std::int64_t(wParam);
  });
  RegisterClipWindow(m_main->handle());
  const QString clip = m_temp.filePath(QStringLiteral("clip"));
  ASSERT_TRUE(WriteTextFile(clip, QStringLiteral("not really a film")));
  AudioQueueAdd(2, clip);
  const auto ready = clips.WaitFor(kMsgVideoClipReady, {}, 30000);
  UnregisterClipWindow(m_main->handle());
  ASSERT_TRUE(ready.has_value());
  EXPECT_EQ(ready->value, 1);
  EXPECT_TRUE(QFile::exists(clip + QStringLiteral(".mp4")));
  const QString picture = m_temp.filePath(QStringLiteral("photo.png"));
  QImage photo(1600, 1200, QImage::Format_RGB32);
  photo.fill(Qt::darkCyan);
  ASSERT_TRUE(photo.save(picture));
  EXPECT_TRUE(CCompressThread::WaitForTicket(CCompressThread::AddPicture(picture), 30000));

  // Another accepted sign-in of the process keeps them.
  EXPECT_EQ(LoginSession::StartWorkers(), 4u);
  EXPECT_EQ(m_transfer.calls, 1);
  LoginSession::StopWorkers();
  EXPECT_EQ(LoginSession::RunningWorkers(), 0u);
  EXPECT_EQ(*m_transfer.running, 0);
}

// A quit request while the account is signed in (away or online) sends the log-off before the
// connection ends, so the service sees the account leave; without a live connection nothing
// is sent and the session stays until the service gives it up.
TEST_F(LoginSessionTest, AQuitWhileSignedInLogsOff) {
  struct Case {
    UINT status;
    std::int32_t stateAtQuit;  // -1: as the sign-in left it
    bool loggedOff;
  };
  const Case cases[] = {
      {CLoginDlg::kCmdOnline, -1, true},
      {CLoginDlg::kCmdAway, -1, true},
      {CLoginDlg::kCmdOnline, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status * 10 + c.stateAtQuit);
    ProgramExitingFlag = false;
    ASSERT_TRUE(SignInThroughWindow(kPassword, c.status));
    EXPECT_EQ(ConnectionState.load(), c.status == CLoginDlg::kCmdAway ? 2 : 3);
    ASSERT_TRUE(SessionOpen());
    if (c.stateAtQuit >= 0) ConnectionState = c.stateAtQuit;
    // The quit ends the program's event loop with exit code 1.
    m_window->PostMessage(WM_USER + 1001, 0);
    EXPECT_EQ(QCoreApplication::exec(), 1);
    // It has ended the connection's threads and the workers first.
    EXPECT_TRUE(ProgramExitingFlag);
    EXPECT_EQ(LoginSession::ReceiveThread(), nullptr);
    EXPECT_EQ(LoginSession::RunningWorkers(), 0u);
    if (c.loggedOff) {
      EXPECT_TRUE(WaitUntil([&] { return !SessionOpen(); }, 30000));
    } else {
      EXPECT_TRUE(SessionOpen());
    }
    LoginSession::ReleaseLocks();
    m_window.reset();
  }
}
