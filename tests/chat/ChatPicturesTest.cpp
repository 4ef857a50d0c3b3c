// The capture of a conversation window's pictures part alone, over a plain window with an input
// of its own and a fake capture window: what each way of starting a capture asks of the window
// (hiding it first, bringing it back, the focus), a cancelled capture, and a capture whose
// window went while the capture window ran. The window's own capture tests drive the menu and
// the one capture at a time across windows.

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "CaptureWindowCalls.h"
#include "ChatConversation.h"
#include "ChatInputBox.h"
#include "ChatPictures.h"
#include "CompressThread.h"
#include "RichEditCtrlEx.h"
#include "SignedInAccount.h"
#include "TestSupport.h"
#include "UserSetup.h"

namespace {

// A capture window that finishes with a small picture (none when empty is set), counting its
// runs and running the hook while "open".
class FakeCapture : public CaptureWindowCalls {
 public:
  FakeCapture() { CaptureWindowCalls::Register(this); }
  ~FakeCapture() override { CaptureWindowCalls::Register(nullptr); }
  QImage RunCapture(QWidget* parent) override {
    ++runs;
    lastParent = parent;
    parentMinimised = parent && parent->isMinimized();
    if (whileOpen) whileOpen();
    if (empty) return {};
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    return picture;
  }
  int runs = 0;
  QWidget* lastParent = nullptr;
  bool parentMinimised = false;
  bool empty = false;
  std::function<void()> whileOpen;
};

// One window with its input and its pictures part; the calls the part makes are counted.
struct PictureWindow {
  explicit PictureWindow(ChatKind kind = ChatKind::OneToOne) : chat(kind, 1) {
    box.Attach(input);
    pictures = std::make_unique<ChatPictures>(
        window, chat, box,
        ChatPictures::WindowCalls{[this](const QString& text) { tips << text; },
                                  [this](const QString& text) { notices << text; },
                                  [this] {
                                    ++activations;
                                    window.showNormal();
                                  },
                                  [this] { ++focused; }, [] { return QRect(); }});
    window.resize(200, 120);
    window.show();
  }
  std::size_t ScreenShots() const {
    std::size_t count = 0;
    for (const auto& [id, item] : box.Items())
      if (item.kind == InputItem::kScreenShot) ++count;
    return count;
  }

  QWidget window;
  ChatConversation chat;
  CRichEditCtrlEx input;
  ChatInputBox box;
  std::unique_ptr<ChatPictures> pictures;
  QStringList tips;
  QStringList notices;
  int activations = 0;
  int focused = 0;
};

class ChatPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    m_keptSetup = UserSetup::Instance();
  }
  void TearDown() override {
    UserSetup::Instance() = m_keptSetup;
    CCompressThread::ClearQueue();
  }

  SignedInAccount m_account;
  FakeCapture m_capture;
  UserSetup m_keptSetup;
};

TEST_F(ChatPicturesTest, EachWayOfCapturingAsksTheWindowForWhatItNeeds) {
  struct Case {
    const char* what;
    int mode;
    int hide;
    bool hidesFirst;  // the window is minimised and the capture runs on the part's timer
    int activations;  // the window brought back after the capture
  };
  const Case cases[] = {
      {"the button, showing", 0, 0, false, 0}, {"the hot key, showing", 1, 0, false, 0},
      {"the button, hiding", 0, 1, true, 1},   {"the hot key, hiding", 1, 1, true, 1},
      {"after hiding", 2, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserSetup::Instance().nHideKey = c.hide;
    PictureWindow w;
    const int runs = m_capture.runs;
    w.pictures->StartScreenCapture(c.mode);
    if (c.hidesFirst) {
      EXPECT_EQ(m_capture.runs, runs);
      EXPECT_TRUE(w.window.isMinimized());
      ASSERT_TRUE(WaitUntil([&] { return m_capture.runs == runs + 1; }, 10000));
      EXPECT_TRUE(m_capture.parentMinimised);
    }
    ASSERT_EQ(m_capture.runs, runs + 1);
    EXPECT_EQ(m_capture.lastParent, &w.window);
    EXPECT_EQ(w.ScreenShots(), 1u);
    EXPECT_EQ(w.activations, c.activations);
    EXPECT_EQ(w.focused, 1);
    EXPECT_TRUE(w.notices.isEmpty());
  }
}

TEST_F(ChatPicturesTest, NothingIsAskedOfAWindowThatWentWhileTheCaptureWindowRan) {
  UserSetup::Instance().nHideKey = 0;
  auto w = std::make_unique<PictureWindow>();
  m_capture.whileOpen = [&] { w.reset(); };
  w->pictures->StartScreenCapture(2);
  EXPECT_EQ(w, nullptr);
  EXPECT_FALSE(ChatPictures::CaptureRunning());
  // A cancelled capture puts nothing in, and the input still takes the focus.
  m_capture.whileOpen = nullptr;
  m_capture.empty = true;
  PictureWindow again;
  again.pictures->StartScreenCapture(1);
  EXPECT_EQ(m_capture.runs, 2);
  EXPECT_EQ(again.ScreenShots(), 0u);
  EXPECT_EQ(again.focused, 1);
}

}  // namespace
