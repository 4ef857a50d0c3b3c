// The password box: placeholder and masked characters, its messages, and that the password
// never leaves the edit.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QStringDecoder>

#include "GeneratedSkin.h"
#include "Log.h"
#include "PwdEditDlg.h"
#include "RecordingHolder.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "WcagContrast.h"

namespace {

// Drives a live password box, placed in a holder window that records posted messages, with
// synthetic clicks and keys, and checks its pixels as well as its messages. The fixture leaves the
// box shown, without focus and with an empty record, and each test then clicks it or sets its
// text. The leak test also gathers Qt's messages, the log file, the clipboard and the
// accessibility texts and searches them for this constant.
const QString kPassword = QStringLiteral("s3cret-Pw!");

// Every Qt message written while it lives.
class QtMessages {
 public:
  // A Qt message handler is a plain function pointer, so the lambda can capture nothing and the
  // texts go to a static list. Clearing it drops what an earlier object collected.
  QtMessages() {
    s_texts.clear();
    m_previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { s_texts << text; });
  }
  // Puts the previous handler back, so that later tests' messages go where they went before.
  ~QtMessages() { qInstallMessageHandler(m_previous); }
  static QString All() { return s_texts.join(u'\n'); }

 private:
  static inline QStringList s_texts;
  QtMessageHandler m_previous = nullptr;
};

class PwdEditTest : public ::testing::Test {
 protected:
  // The order matters: RestoreFocus follows the showing so that the box starts on its placeholder,
  // and Clear comes last to drop the messages that the setup itself caused.
  void SetUp() override {
    m_box = new CPwdEditDlg(&m_holder);
    m_box->setGeometry(70, 20, 220, 30);
    m_box->Create();
    m_holder.Create();
    ShowActive(&m_holder);
    m_holder.RestoreFocus();
    ProcessEvents();
    m_holder.Clear();
  }
  void ClickBox() {
    PressMouse(m_box, QPoint(150, 15));
    ReleaseMouse(m_box, QPoint(150, 15));
    ProcessEvents();
  }
  // The notice expected from this box. The tests meet code 0 for a changed text, 2 for Tab and 3
  // for Backtab.
  CRecordingHolder::Posted Notice(WPARAM code) const {
    return {WM_CHILD_NOTIFY, code, ChildParam(m_box)};
  }

  // Declared before the holder, so the skin is built before the windows and destroyed after them.
  GeneratedSkin m_skin;
  CRecordingHolder m_holder;
  CPwdEditDlg* m_box = nullptr;  // a child of the holder
  // The strip of the box searched for ink, in the box's own coordinates: x 6 to 155 of its 220
  // pixels.
  const QRect m_line{6, 0, 150, 30};
  const QColor m_grey = ColorFromRef(0x707070);
};

}  // namespace

TEST_F(PwdEditTest, PlaceholderUntilFocusedThenDots) {
  EXPECT_FALSE(m_box->m_bHasText);
  EXPECT_FALSE(m_box->Edit()->isVisible());
  QImage image = Grab(m_box);
  EXPECT_TRUE(HasInk(image, m_line, m_grey));
  // The placeholder reads as secondary text on the box's interior.
  const TextColours placeholder = MeasureText(image, m_line);
  // 4.5 is the WCAG AA minimum contrast for text of normal size.
  EXPECT_GE(placeholder.Contrast(), 4.5)
      << placeholder.ink.name().toStdString() << " on " << placeholder.paper.name().toStdString();
  SaveScreenshot(image, QStringLiteral("password_placeholder"));

  ClickBox();
  EXPECT_TRUE(m_box->Edit()->hasFocus());
  EXPECT_TRUE(m_box->m_bHasText);
  // The edit is still empty here: focus alone removes the placeholder.
  EXPECT_FALSE(HasInk(Grab(m_box), m_line, m_grey));
  TypeText(kPassword);
  EXPECT_EQ(m_box->GetText(), kPassword);
  EXPECT_EQ(m_box->Edit()->displayText(), QString(kPassword.size(), QChar(0x25CF)));
  image = Grab(m_box);
  EXPECT_TRUE(HasInk(image, m_line, Qt::black));
  SaveScreenshot(image, QStringLiteral("password_box"));
  // One notice for each typed character, ten for this password.
  EXPECT_EQ(m_holder.Of(WM_CHILD_NOTIFY),
            std::vector<CRecordingHolder::Posted>(kPassword.size(), Notice(0)));

  // Setting the same text again reports nothing; an empty text keeps a focused edit.
  m_holder.Clear();
  m_box->SetText(kPassword);
  m_box->SetText(QString());
  ProcessEvents();
  EXPECT_EQ(m_holder.Of(WM_CHILD_NOTIFY), std::vector<CRecordingHolder::Posted>{Notice(0)});
  EXPECT_TRUE(m_box->Edit()->isVisible());
  // Once focus leaves the emptied edit, the box counts as having no text again.
  m_holder.RestoreFocus();
  ProcessEvents();
  EXPECT_FALSE(m_box->m_bHasText);
}

TEST_F(PwdEditTest, KeysPostTheirMessagesAndEscapeStaysInside) {
  ClickBox();
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    std::vector<CRecordingHolder::Posted> posted;
  };
  // The whole record is compared, so one extra message fails a case. Escape's empty list means
  // that the holder hears nothing of it.
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, {{WM_CHILD_ACTIVATE, 0, 0}}},
      {Qt::Key_Tab, Qt::NoModifier, {Notice(2)}},
      {Qt::Key_Backtab, Qt::ShiftModifier, {Notice(3)}},
      {Qt::Key_Escape, Qt::NoModifier, {}},
  };
  for (const Case& c : cases) {
    m_holder.Clear();
    // Focus is set anew for each key, because an earlier one such as Tab may have moved it.
    m_box->Edit()->setFocus();
    PressKey(&m_holder, c.key, c.modifiers);
    ProcessEvents();
    EXPECT_EQ(m_holder.m_posted, c.posted) << c.key;
  }
  EXPECT_TRUE(m_holder.isVisible());
  EXPECT_TRUE(m_box->isVisible());
}

TEST_F(PwdEditTest, PasswordNeverLeavesTheEdit) {
  ScopedDataFolder data;
  // The account comes first, since the folder made next and the log read below are looked up
  // through SessionPaths.
  SessionPaths::SetAccount(QStringLiteral("pwd"));
  ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder()));
  OpenLogFile();
  QtMessages messages;

  QClipboard* clipboard = QGuiApplication::clipboard();
  // A marker text: if it is still there after the copy and cut keys, nothing was put on the
  // clipboard.
  clipboard->setText(QStringLiteral("before"));
  ClickBox();
  TypeText(kPassword);
  m_box->Edit()->selectAll();
  for (const int key : {Qt::Key_C, Qt::Key_X, Qt::Key_Insert}) {
    PressKey(&m_holder, key, Qt::ControlModifier);
    ProcessEvents();
  }
  m_box->Edit()->copy();
  EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
  // Some platforms, X11 among them, have a second clipboard that selecting text alone can fill,
  // hence the check after selectAll.
  if (clipboard->supportsSelection()) {
    EXPECT_FALSE(clipboard->text(QClipboard::Selection).contains(kPassword));
  }
  // Ctrl+X must not remove the text either.
  EXPECT_EQ(m_box->GetText(), kPassword);
  EXPECT_FALSE(m_box->Edit()->dragEnabled());
  EXPECT_EQ(m_box->Edit()->contextMenuPolicy(), Qt::NoContextMenu);

  MoveMouse(m_box->Edit(), QPoint(10, 5));
  EXPECT_TRUE(m_box->toolTip().isEmpty());
  EXPECT_TRUE(m_box->Edit()->toolTip().isEmpty());

  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_box->Edit());
  ASSERT_NE(accessible, nullptr);
  for (const auto role : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
    EXPECT_FALSE(accessible->text(role).contains(kPassword)) << role;

  // Closed before it is read, so that the check covers the complete log.
  CloseLogFile();
  const QByteArray log = ReadFileBytes(SessionPaths::UserFolder() + QStringLiteral("/exe_log.txt"));
  // A search of the raw UTF-16 bytes would miss the password, so they are decoded first.
  QStringDecoder decoder(QStringDecoder::Utf16LE);
  EXPECT_FALSE(QString(decoder(log)).contains(kPassword));
  EXPECT_FALSE(QtMessages::All().contains(kPassword));
  // The account is static state and would otherwise carry over into later tests.
  SessionPaths::SetAccount(QString());
}

TEST_F(PwdEditTest, ADisabledOrReadOnlyBoxKeepsItsDotsLegible) {
  m_box->SetText(kPassword);
  ProcessEvents();
  for (bool disable : {true, false}) {
    SCOPED_TRACE(disable ? "disabled" : "read-only");
    if (disable)
      m_box->Edit()->setEnabled(false);
    else
      m_box->Edit()->setReadOnly(true);
    ProcessEvents();
    const QImage image = Grab(m_box);
    const TextColours dots = MeasureText(image, m_line);
    // Equal colours would mean that no dots were drawn at all.
    EXPECT_NE(dots.ink, dots.paper);
    EXPECT_GE(dots.Contrast(), 4.5)
        << dots.ink.name().toStdString() << " on " << dots.paper.name().toStdString();
    if (disable) SaveScreenshot(image, QStringLiteral("password_box_disabled"));
    // Both states are undone, so the read-only pass starts from an enabled edit.
    m_box->Edit()->setEnabled(true);
    m_box->Edit()->setReadOnly(false);
  }
}
