// The chat font and the keys of a conversation window: the size the font bar offers for a
// stored height, the font bar shown and hidden with its combos and effect buttons applied to
// the input, Escape, the send key and the double click on the caption band.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextDocument>

#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFont.h"
#include "ChatFontBar.h"
#include "ChatFrame.h"
#include "ChatWindowsForMainWindow.h"
#include "ComboxDlg.h"
#include "ExControl.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "UserSetup.h"

namespace {

using namespace ChatElement;

// A stored height is fifteen times the size shown in the combo, and the size is held to 12 through
// 22. So 200 gives 200 / 15 = 13 after dropping the fraction, and its height becomes 13 * 15 =
// 195. 400 would give 26 and is cut to 22, height 330, while 100 and 0 are raised to 12, height
// 180.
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
  // Text that is not a number yields 0, which lies outside the heights of the offered sizes.
  EXPECT_EQ(HeightOfSizeText(QStringLiteral("大")), 0);
}

// The settings are one shared object, so each case works on it directly and the copy taken in
// SetUp is put back in TearDown. Without that, a height or send key set here would leak into later
// tests.
class ChatFontWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kept = UserSetup::Instance();
    UserSetup::Instance().SetFilePath(QString());
  }
  void TearDown() override { UserSetup::Instance() = m_kept; }

  // Returns null when no window was made, so callers assert on the result before using it.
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
  // Declared last so that it is destroyed first, while the skin and the people are still alive.
  ChatWindowsForMainWindow m_windows;
};

TEST_F(ChatFontWindowTest, TheFontBarShowsItsCombosAndAppliesTheFontToTheInput) {
  // Set before the window opens, because the bar takes its font from the settings at that point.
  // 400 is above the range, so the bar shows 22 with height 330 while the setting itself must stay
  // 400.
  UserSetup::Instance().nHeight = 400;
  CChatDlg* window = OpenBob();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->FontBar().SizeCombo()->GetWindowText(), QStringLiteral("22"));
  EXPECT_EQ(window->FontBar().Font().height, 330);
  // Opening the window changes no setting.
  ProcessEvents();
  EXPECT_EQ(UserSetup::Instance().nHeight, 400);
  EXPECT_FALSE(window->FontBar().FaceCombo()->isVisible());
  // Height of the history with the bar closed, the baseline for both later checks: 34 less while
  // the bar is open, and the same again once it is closed.
  const int viewHeight = window->History()->height();

  // The font button is an element with a rectangle rather than a mouse target of its own, so the
  // press and release go to the window at the rectangle's centre.
  const QRect font = window->Element(kFont)->ClientRect();
  PressMouse(window, font.center());
  ReleaseMouse(window, font.center());
  ProcessEvents();
  ASSERT_TRUE(window->FontBar().Shown());
  EXPECT_TRUE(window->FontBar().FaceCombo()->isVisible());
  EXPECT_TRUE(window->FontBar().SizeCombo()->isVisible());
  EXPECT_EQ(window->FontBar().SizeCombo()->geometry(), window->Frame().Placed().sizeCombo);
  for (int id : {kBold, kItalic, kUnderline, kFontColour})
    EXPECT_TRUE(window->Element(id)->m_bVisible) << id;
  EXPECT_EQ(window->History()->height(), viewHeight - 34);

  // Typed text takes a new size and bold at once.
  window->InputBox()->setFocus();
  TypeText(QStringLiteral("hello"));
  // The list starts at 12, so index 4 is 16: height 16 * 15 = 240, and at twenty units to the
  // point the text becomes 12 points. The bar is not called here, so the window must pass the
  // combo's change on to it.
  window->FontBar().SizeCombo()->SetCurSel(4);  // "16"
  ProcessEvents();
  EXPECT_EQ(window->FontBar().Font().height, 240);
  EXPECT_EQ(UserSetup::Instance().nHeight, 240);
  window->OnControlClick(kBold);
  QTextCursor typed(window->InputBox()->document());
  // charFormat reports the character before the cursor, so the cursor steps over the first letter
  // to read its format.
  typed.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(typed.charFormat().fontPointSize(), 12.0);
  EXPECT_EQ(typed.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(UserSetup::Instance().nBold, 1);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-font-bar"));

  window->OnControlClick(kFont);
  EXPECT_FALSE(window->FontBar().FaceCombo()->isVisible());
  EXPECT_EQ(window->History()->height(), viewHeight);
}

TEST_F(ChatFontWindowTest, EnterOrCtrlEnterSendsByTheSettingAndTheOtherBreaksTheLine) {
  struct Case {
    int sendKey;
    Qt::KeyboardModifiers modifiers;
    bool newLine;
  };
  // With 1 a plain Enter sends and Ctrl+Enter breaks the line; with 2 the roles are swapped.
  const Case cases[] = {{1, Qt::NoModifier, false},
                        {1, Qt::ControlModifier, true},
                        {2, Qt::NoModifier, true},
                        {2, Qt::ControlModifier, false}};
  CChatDlg* window = OpenBob();
  ASSERT_NE(window, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sendKey << " " << c.modifiers.toInt());
    // Changed while the window is open, so the key handling has to read the setting at each press.
    UserSetup::Instance().nSendKey = c.sendKey;
    window->InputBox()->clear();
    window->InputBox()->setFocus();
    TypeText(QStringLiteral("a"));
    PressKey(window, Qt::Key_Return, c.modifiers);
    // A line break after "a" makes two blocks. An empty document still counts one, so an input
    // emptied by sending also gives 1.
    EXPECT_EQ(window->InputBox()->document()->blockCount(), c.newLine ? 2 : 1);
  }
}

TEST_F(ChatFontWindowTest, TheCaptionBandMaximisesAndEscapeCloses) {
  CChatDlg* window = OpenBob();
  ASSERT_NE(window, nullptr);
  // A point within the caption band; the same double click maximises the window and then restores
  // it.
  const QPoint band(300, 10);
  DoubleClickMouse(window, band);
  ProcessEvents();
  EXPECT_TRUE(window->isMaximized());
  DoubleClickMouse(window, band);
  ProcessEvents();
  EXPECT_FALSE(window->isMaximized());
  window->InputBox()->setFocus();
  PressKey(window, Qt::Key_Escape);
  // The window is still read after Escape, so closing must not destroy it within the key press.
  EXPECT_TRUE(window->IsClosing());
}

// The font bar alone over an input and buttons of its own, as a window hands them to it.
class ChatFontBarAlone : public ::testing::Test {
 protected:
  // Known start values for every case: only bold is on, and the height lies above the range so
  // that fitting it can be told apart from storing it.
  void SetUp() override {
    m_kept = UserSetup::Instance();
    UserSetup& setup = UserSetup::Instance();
    setup.SetFilePath(QString());
    setup.nBold = 1;
    setup.nItalic = 0;
    setup.nUnderline = 0;
    setup.nHeight = 400;
    setup.strFont = QStringLiteral("宋体");
  }
  void TearDown() override { UserSetup::Instance() = m_kept; }
  // The combos are created before the bar is attached, and the buttons go in the order bold,
  // italic, underline. Cases set their text and settings beforehand, since attaching applies the
  // stored font to what is already in the input.
  void Attach(ChatFontBar& bar) {
    bar.CreateCombos(&m_window);
    bar.Attach(m_input, {&m_bold, &m_italic, &m_underline});
  }
  // The format of the input's first character.
  QTextCharFormat Typed() const {
    QTextCursor cursor(m_input.document());
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat();
  }

  UserSetup m_kept;
  QWidget m_window;
  // A child of m_window that is also a member: declared after it, it is destroyed first and leaves
  // its parent, which would otherwise try to delete it.
  CRichEditCtrlEx m_input{&m_window};

 public:  // the cases name the buttons
  // Public because a test body is a derived class, and C++ does not let it form
  // &ChatFontBarAlone::m_bold from a protected member.
  CExControl m_bold;
  CExControl m_italic;
  CExControl m_underline;
};

TEST_F(ChatFontBarAlone, AttachingShowsTheStoredFontWithoutChangingASetting) {
  ChatFontBar bar;
  m_input.setPlainText(QStringLiteral("typed before"));
  Attach(bar);
  EXPECT_EQ(bar.Font().height, 330);
  EXPECT_EQ(UserSetup::Instance().nHeight, 400);
  EXPECT_EQ(bar.SizeCombo()->GetWindowText(), QStringLiteral("22"));
  EXPECT_EQ(bar.SizeCombo()->GetCount(), 11);
  EXPECT_EQ(bar.FaceCombo()->GetWindowText(), QStringLiteral("宋体"));
  EXPECT_TRUE(m_bold.m_bSelected);
  EXPECT_FALSE(m_italic.m_bSelected);
  EXPECT_EQ(Typed().fontWeight(), QFont::Bold);
  // Heights are in twentieths of a point, so 330 is 16.5 points.
  EXPECT_EQ(Typed().fontPointSize(), 330 / 20.0);
  // The combos show only while the bar is open.
  bar.Place(QRect(10, 10, 100, 20), QRect(120, 10, 50, 20));
  // m_window is never shown, so isVisible would be false in either state; isVisibleTo asks whether
  // the combo would appear if its parent did.
  EXPECT_FALSE(bar.FaceCombo()->isVisibleTo(&m_window));
  bar.Toggle();
  bar.Place(QRect(10, 10, 100, 20), QRect(120, 10, 50, 20));
  EXPECT_TRUE(bar.FaceCombo()->isVisibleTo(&m_window));
  EXPECT_EQ(bar.SizeCombo()->geometry(), QRect(120, 10, 50, 20));
}

TEST_F(ChatFontBarAlone, EachEffectFlipsItsButtonItsSettingAndTheTypedText) {
  struct Case {
    int id;
    // Pointers to members let one loop reach the button and the setting of each effect in the
    // running fixture.
    CExControl ChatFontBarAlone::*button;
    std::int32_t UserSetup::*setting;
    bool (*shown)(const QTextCharFormat&);
  };
  const Case cases[] = {
      {kBold, &ChatFontBarAlone::m_bold, &UserSetup::nBold,
       [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; }},
      {kItalic, &ChatFontBarAlone::m_italic, &UserSetup::nItalic,
       [](const QTextCharFormat& f) { return f.fontItalic(); }},
      {kUnderline, &ChatFontBarAlone::m_underline, &UserSetup::nUnderline,
       [](const QTextCharFormat& f) { return f.fontUnderline(); }},
  };
  ChatFontBar bar;
  m_input.setPlainText(QStringLiteral("hello"));
  Attach(bar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const bool before = (this->*c.button).m_bSelected;
    // Two toggles per effect, ending where it began: bold goes off and on, italic and underline go
    // on and off. Each case therefore leaves the others' state untouched.
    for (const bool expected : {!before, before}) {
      bar.ToggleEffect(c.id);
      EXPECT_EQ((this->*c.button).m_bSelected, expected);
      EXPECT_EQ(UserSetup::Instance().*c.setting, expected ? 1 : 0);
      EXPECT_EQ(c.shown(Typed()), expected);
    }
  }
  // Every effect is back as it was: only bold.
  EXPECT_TRUE(bar.Font().bold);
  EXPECT_FALSE(bar.Font().italic || bar.Font().underline);
}

TEST_F(ChatFontBarAlone, ACombosChoiceBecomesTheFontAndOtherChildrenAreNotTheBars) {
  ChatFontBar bar;
  m_input.setPlainText(QStringLiteral("hello"));
  Attach(bar);
  bar.SizeCombo()->SetCurSel(4);  // "16"
  // No chat window is here to forward the change, so the case calls the handler itself. True means
  // that the combo belongs to the bar.
  EXPECT_TRUE(bar.OnSelChanged(bar.SizeCombo()));
  EXPECT_EQ(bar.Font().height, 240);
  EXPECT_EQ(UserSetup::Instance().nHeight, 240);
  EXPECT_EQ(Typed().fontPointSize(), 12.0);
  // The last face is used because the list's contents are not fixed here; an empty list would give
  // -1 and stops the case.
  const int last = bar.FaceCombo()->GetCount() - 1;
  ASSERT_GE(last, 0);
  bar.FaceCombo()->SetCurSel(last);
  EXPECT_TRUE(bar.OnSelChanged(bar.FaceCombo()));
  EXPECT_EQ(bar.Font().face, bar.FaceCombo()->GetWindowText());
  EXPECT_EQ(UserSetup::Instance().strFont, bar.Font().face);

  QWidget other(&m_window);
  const ChatFont kept = bar.Font();
  // A widget that is neither combo is refused with false, and the font chosen above must survive
  // the call.
  EXPECT_FALSE(bar.OnSelChanged(&other));
  EXPECT_EQ(bar.Font().height, kept.height);
  EXPECT_EQ(bar.Font().face, kept.face);
}

}  // namespace
