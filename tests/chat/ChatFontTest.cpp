// The chat font and the keys of a conversation window: the size the font bar offers for a
// stored height, the font bar shown and hidden with its combos and effect buttons applied to
// the input, Escape, the send key and the double click on the caption band.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextDocument>

#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFont.h"
#include "ChatWindowsForMainWindow.h"
#include "ComboxDlg.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "UserSetup.h"

namespace {

using namespace ChatElement;

TEST(ChatFont, TheSizeComboShowsTheStoredHeightWithinItsRange) {
  struct Case {
    int stored;
    int size;
    int height;
  };
  const Case cases[] = {{100, 12, 180}, {400, 22, 330}, {200, 13, 195},
                        {180, 12, 180}, {0, 12, 180},   {330, 22, 330}};
  for (const Case& c : cases) {
    const ChatFontSize fitted = FitChatFontSize(c.stored);
    EXPECT_EQ(fitted.size, c.size) << c.stored;
    EXPECT_EQ(fitted.height, c.height) << c.stored;
  }
  EXPECT_EQ(HeightOfSizeText(QStringLiteral("12")), 180);
  EXPECT_EQ(HeightOfSizeText(QStringLiteral("22")), 330);
  EXPECT_EQ(HeightOfSizeText(QStringLiteral("大")), 0);
}

class ChatFontWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kept = UserSetup::Instance();
    UserSetup::Instance().SetFilePath(QString());
  }
  void TearDown() override { UserSetup::Instance() = m_kept; }

  CChatDlg* OpenBob() {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = kBob;
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    if (window) ShowActive(window);
    return window;
  }

  UserSetup m_kept;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  ChatWindowsForMainWindow m_windows;
};

TEST_F(ChatFontWindowTest, TheFontBarShowsItsCombosAndAppliesTheFontToTheInput) {
  UserSetup::Instance().nHeight = 400;
  CChatDlg* window = OpenBob();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->SizeCombo()->GetWindowText(), QStringLiteral("22"));
  EXPECT_EQ(window->Font().height, 330);
  // Opening the window changes no setting.
  ProcessEvents();
  EXPECT_EQ(UserSetup::Instance().nHeight, 400);
  EXPECT_FALSE(window->FaceCombo()->isVisible());
  const int viewHeight = window->History()->height();

  const QRect font = window->Element(kFont)->ClientRect();
  PressMouse(window, font.center());
  ReleaseMouse(window, font.center());
  ProcessEvents();
  ASSERT_TRUE(window->FontBarShown());
  EXPECT_TRUE(window->FaceCombo()->isVisible());
  EXPECT_TRUE(window->SizeCombo()->isVisible());
  EXPECT_EQ(window->SizeCombo()->geometry(), window->Placed().sizeCombo);
  for (int id : {kBold, kItalic, kUnderline, kFontColour})
    EXPECT_TRUE(window->Element(id)->m_bVisible) << id;
  EXPECT_EQ(window->History()->height(), viewHeight - 34);

  // Typed text takes a new size and bold at once.
  window->InputBox()->setFocus();
  TypeText(QStringLiteral("hello"));
  window->SizeCombo()->SetCurSel(4);  // "16"
  ProcessEvents();
  EXPECT_EQ(window->Font().height, 240);
  EXPECT_EQ(UserSetup::Instance().nHeight, 240);
  window->OnControlClick(kBold);
  QTextCursor typed(window->InputBox()->document());
  typed.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(typed.charFormat().fontPointSize(), 12.0);
  EXPECT_EQ(typed.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(UserSetup::Instance().nBold, 1);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-font-bar"));

  window->OnControlClick(kFont);
  EXPECT_FALSE(window->FaceCombo()->isVisible());
  EXPECT_EQ(window->History()->height(), viewHeight);
}

TEST_F(ChatFontWindowTest, EnterOrCtrlEnterSendsByTheSettingAndTheOtherBreaksTheLine) {
  struct Case {
    int sendKey;
    Qt::KeyboardModifiers modifiers;
    bool newLine;
  };
  const Case cases[] = {{1, Qt::NoModifier, false},
                        {1, Qt::ControlModifier, true},
                        {2, Qt::NoModifier, true},
                        {2, Qt::ControlModifier, false}};
  CChatDlg* window = OpenBob();
  ASSERT_NE(window, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sendKey << " " << c.modifiers.toInt());
    UserSetup::Instance().nSendKey = c.sendKey;
    window->InputBox()->clear();
    window->InputBox()->setFocus();
    TypeText(QStringLiteral("a"));
    PressKey(window, Qt::Key_Return, c.modifiers);
    EXPECT_EQ(window->InputBox()->document()->blockCount(), c.newLine ? 2 : 1);
  }
}

TEST_F(ChatFontWindowTest, TheCaptionBandMaximisesAndEscapeCloses) {
  CChatDlg* window = OpenBob();
  ASSERT_NE(window, nullptr);
  const QPoint band(300, 10);
  DoubleClickMouse(window, band);
  ProcessEvents();
  EXPECT_TRUE(window->isMaximized());
  DoubleClickMouse(window, band);
  ProcessEvents();
  EXPECT_FALSE(window->isMaximized());
  window->InputBox()->setFocus();
  PressKey(window, Qt::Key_Escape);
  EXPECT_TRUE(window->IsClosing());
}

}  // namespace
