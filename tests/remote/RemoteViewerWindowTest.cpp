// The viewer's remote-desktop window over a whole session on loopback (the stand-in's relay, a
// helped side over a scripted screen and a recording input sink): the window shows the helped
// side's picture on its surface, the pointer and keys on the surface reach the helped side,
// the tool bar comes at the top edge and goes again, full screen hides the title buttons, and
// closing asks first and tells the conversation window only once the user confirms.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

#include <cstdlib>
#include <vector>

#include "AssistRelay.h"
#include "ChatDlgMessages.h"
#include "GeneratedSkin.h"
#include "HelperSession.h"
#include "LoopbackParts.h"
#include "RemoteAssistDlg.h"
#include "RemoteAssistSubDlg.h"
#include "RemoteSockets.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "ViewerSession.h"
#include "Wnd.h"

namespace {

using namespace RemoteWire;

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint64_t kKey = 0x0102030405060708ull;
constexpr int kWidth = 120;
constexpr int kHeight = 75;

// The conversation window: records what the viewer posts it.
class ChatRecorder : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER + 100 && message <= WM_USER + 102) messages.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> messages;
};

class ViewerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoteSockets::SetHostAddress(kLoopback);
    m_port = m_relay.Start(0);
    m_relay.Admit(kKey);
    m_helper = std::make_unique<HelperSession>(RemoteEndpoint{kLoopback, m_port}, kKey, m_source,
                                               m_sink, HelperSession::Events{});
    ASSERT_TRUE(m_helper->Start());
    m_window =
        std::make_unique<RemoteAssistDlg>(m_chat.GetSafeHwnd(), RemoteEndpoint{kLoopback, m_port});
    m_window->resize(700, 520);
    ShowActive(m_window.get(), QPoint(0, 0));
    m_window->StartClient(kKey);
    ASSERT_TRUE(WaitUntil([&] { return Surface()->Showing(); }, 30000))
        << "state " << m_window->Session()->State();
  }
  void TearDown() override {
    m_window.reset();
    m_helper->Close();
    RemoteSockets::SetHostAddress(0);
  }
  RemoteAssistSubDlg* Surface() { return m_window->Surface(); }
  // The surface's point over the helped side's point.
  QPoint Over(QPoint remote) { return remote + Surface()->Offset(); }
  void Mouse(QEvent::Type type, QPoint at) {
    QWidget* view = Surface()->viewport();
    QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
  }
  void Key(QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(Surface(), &event);
  }

  Signals m_signals;
  AssistRelay m_relay;
  std::uint16_t m_port = 0;
  ScriptedSource m_source{kWidth, kHeight, {Picture(kWidth, kHeight, 1)}};
  RecordingSink m_sink{m_signals};
  std::unique_ptr<HelperSession> m_helper;
  ChatRecorder m_chat;
  std::unique_ptr<RemoteAssistDlg> m_window;
};

TEST_F(ViewerWindow, ShowsTheHelpedScreenAndSendsThePointerAndKeysThere) {
  const QImage shown = Grab(m_window.get());
  SaveScreenshot(shown, QStringLiteral("ViewerWindow-session"));
  const std::vector<std::uint8_t> sent = Picture(kWidth, kHeight, 1);
  // The surface lies below the 40-pixel title band; a few points of the picture, as JPEG
  // leaves them.
  for (const QPoint remote : {QPoint(5, 5), QPoint(60, 30), QPoint(110, 70)}) {
    const QColor seen = shown.pixelColor(Over(remote) + Surface()->geometry().topLeft());
    const std::uint8_t* p =
        sent.data() + RowBytes(kWidth) * (kHeight - 1 - remote.y()) + 3 * remote.x();
    EXPECT_LE(std::abs(seen.blue() - p[0]), 24) << remote.x() << "," << remote.y();
    EXPECT_LE(std::abs(seen.green() - p[1]), 24) << remote.x() << "," << remote.y();
    EXPECT_LE(std::abs(seen.red() - p[2]), 24) << remote.x() << "," << remote.y();
  }
  EXPECT_EQ(Surface()->geometry(), QRect(1, 40, 698, 479));

  Mouse(QEvent::MouseButtonPress, Over(QPoint(60, 30)));
  Mouse(QEvent::MouseButtonRelease, Over(QPoint(60, 30)));
  Key(QEvent::KeyPress, Qt::Key_B);
  Key(QEvent::KeyRelease, Qt::Key_B);
  ASSERT_TRUE(m_signals.WaitFor([&] { return m_sink.Calls().size() >= 4; }));
  using C = RecordingSink::Call;
  constexpr std::uint32_t A = InputSink::kAbsolute;
  const std::int32_t x = static_cast<std::int32_t>(60 * 65535.0 / (kWidth - 1));
  const std::int32_t y = static_cast<std::int32_t>(30 * 65535.0 / (kHeight - 1));
  EXPECT_EQ(m_sink.Calls(),
            (std::vector<C>{{false, A | InputSink::kMove | InputSink::kLeftDown, x, y, 0},
                            {false, A | InputSink::kLeftUp, x, y, 0},
                            {true, 0, 'B', 0, 0},
                            {true, 1, 'B', 0, 0}}));
  EXPECT_TRUE(m_chat.messages.empty());
}

TEST_F(ViewerWindow, TheToolBarComesAtTheTopEdgeAndGoesOnceThePointerStaysAway) {
  ASSERT_FALSE(Surface()->ToolBarShown());
  const QPoint top = Surface()->mapToGlobal(QPoint(Surface()->width() / 2, 0));
  m_window->FollowPointer(top + QPoint(0, 12));  // below the hot zone
  EXPECT_FALSE(Surface()->ToolBarShown());
  m_window->FollowPointer(top + QPoint(0, 5));
  ASSERT_TRUE(Surface()->ToolBarShown());
  SaveScreenshot(Grab(m_window.get()), QStringLiteral("ViewerWindow-tool-bar"));
  const QPoint away = Surface()->mapToGlobal(QPoint(10, 300));
  m_window->FollowPointer(away);
  EXPECT_TRUE(Surface()->ToolBarShown()) << "hidden at once";
  EXPECT_TRUE(WaitUntil(
      [&] {
        m_window->FollowPointer(away);
        return !Surface()->ToolBarShown();
      },
      10000));

  // Locked, it stays whatever the pointer does.
  m_window->FollowPointer(top + QPoint(0, 5));
  ASSERT_TRUE(Surface()->ToolBarShown());
  auto* lock = Surface()->findChildren<QToolButton*>().at(0);
  ASSERT_EQ(lock->toolTip(), QStringLiteral("任务栏锁定"));
  lock->click();
  EXPECT_EQ(lock->toolTip(), QStringLiteral("任务栏解锁"));
  EXPECT_FALSE(WaitUntil(
      [&] {
        m_window->FollowPointer(away);
        return !Surface()->ToolBarShown();
      },
      2500));
}

// The window made with the skin's pictures: its frame, its caption buttons and its tool bar's
// face and buttons are the skin's.
class SkinnedViewerWindow : public ViewerWindow {
 protected:
  const GeneratedSkin m_skin;
};

TEST_F(SkinnedViewerWindow, TheFrameTitleButtonsAndToolBarWearTheSkinsPictures) {
  const QPoint top = Surface()->mapToGlobal(QPoint(Surface()->width() / 2, 0));
  m_window->FollowPointer(top + QPoint(0, 5));
  ASSERT_TRUE(Surface()->ToolBarShown());
  const QImage shown = Grab(m_window.get());
  SaveScreenshot(shown, QStringLiteral("ViewerWindow-tool-bar-skinned"));
  const QRect bar(Surface()->mapTo(m_window.get(), Surface()->ToolBarRect().topLeft()),
                  Surface()->ToolBarRect().size());
  // The face: white inside its frame, not the plain band colour.
  EXPECT_EQ(shown.pixelColor(bar.topLeft() + QPoint(4, 2)), QColor(Qt::white));
  const QList<QToolButton*> buttons = Surface()->findChildren<QToolButton*>();
  ASSERT_EQ(buttons.size(), 4);
  for (QToolButton* button : buttons) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
  }
  // The title band is the skin's frame, its buttons the skin's caption buttons.
  const QImage form = LoadImageFromPack(QStringLiteral("kiv_msgbox_form.gif"), g_strSkinIndexPath,
                                        g_strSkinDataPath);
  ASSERT_FALSE(form.isNull());
  EXPECT_EQ(shown.pixelColor(300, 20), form.pixelColor(form.width() / 2, 20));
  for (QToolButton* button : m_window->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_FALSE(button->icon().isNull());
  }
  // Lock: a dark disc; hang up: red.
  const QColor lock = shown.pixelColor(bar.topLeft() + QPoint(8 + 13, 5 + 6));
  EXPECT_LT(lock.lightness(), 160) << lock.name().toStdString();
  const QColor hangUp = shown.pixelColor(bar.topLeft() + QPoint(113 + 8, 5 + 13));
  EXPECT_GT(hangUp.red(), hangUp.blue() + 60) << hangUp.name().toStdString();
}

TEST_F(ViewerWindow, FullScreenHidesTheTitleButtonsAndEscapeOnTheSurfaceLeavesIt) {
  QList<QToolButton*> titleButtons;
  for (QToolButton* button : m_window->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
    titleButtons << button;
  ASSERT_EQ(titleButtons.size(), 3);
  m_window->SetFullScreenMode(true);
  ASSERT_TRUE(WaitUntil([&] { return Surface()->geometry() == m_window->rect(); }));
  for (QToolButton* button : titleButtons)
    EXPECT_FALSE(button->isVisible());
  Key(QEvent::KeyPress, Qt::Key_Escape);
  EXPECT_FALSE(m_window->FullScreenMode());
  for (QToolButton* button : titleButtons)
    EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(Surface()->geometry().top(), RemoteAssistDlg::kTitleHeight);
}

TEST_F(ViewerWindow, ClosingAsksAndOnlyAConfirmationEndsTheSession) {
  m_window->close();
  ASSERT_TRUE(WaitUntil([&] { return m_window->CloseQuestion() != nullptr; }));
  EXPECT_EQ(m_window->CloseQuestion()->text(), QStringLiteral("您确定要关闭远程桌面吗？"));
  EXPECT_EQ(m_window->CloseQuestion()->windowTitle(), QStringLiteral("提示"));
  SaveScreenshot(Grab(m_window->CloseQuestion()), QStringLiteral("ViewerWindow-close-question"));
  m_window->CloseQuestion()->button(QMessageBox::No)->click();
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(m_window->isVisible());
  EXPECT_EQ(m_window->Session()->State(), ViewerSession::kStateRunning);
  EXPECT_TRUE(m_chat.messages.empty());

  m_window->close();
  ASSERT_TRUE(WaitUntil([&] { return m_window->CloseQuestion() != nullptr; }));
  m_window->CloseQuestion()->button(QMessageBox::Yes)->click();
  ASSERT_TRUE(WaitUntil([&] { return !m_chat.messages.empty(); }));
  EXPECT_EQ(m_chat.messages, std::vector<UINT>{kMsgRemoteAssistUserEnded});
  // The conversation window ends it: the helped side sees the end.
  m_window->CloseSubWindows();
  m_window->EndSession(true);
  EXPECT_EQ(m_window->Session(), nullptr);
  EXPECT_TRUE(m_signals.WaitFor([&] { return m_helper->Closed(); }));
}

}  // namespace
