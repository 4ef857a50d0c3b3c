// The emoticon button of a conversation window: it opens the shared picker above itself, and
// the emoticon picked there goes into the window's input, a system one recorded with its code
// and a custom one as a picture.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include "ChatComposer.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatWindowsForMainWindow.h"
#include "EmoticonFile.h"
#include "GeneratedSkin.h"
#include "ImageDlg.h"
#include "KnownPeople.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

using namespace ChatElement;

class ChatEmoticonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionPaths::SetAccount(QStringLiteral("alice"));
    const QString user = SessionPaths::UserFolder();
    ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("/customemos")));
    ASSERT_TRUE(
        EmoticonFile::Rewrite(user + QStringLiteral("/emoticon.ini"),
                              {{"e01.png", "微笑", "[/:微笑]"}, {"e02.png", "大笑", "[/:大笑]"}}));
    QImage mine(12, 12, QImage::Format_RGB32);
    mine.fill(Qt::magenta);
    ASSERT_TRUE(mine.save(user + QStringLiteral("/customemos/mine.png")));
    ASSERT_TRUE(EmoticonFile::Rewrite(user + QStringLiteral("/customemos/emoticon.ini"),
                                      {{"mine.png", "mine", "/m"}}));
  }
  void TearDown() override {
    CImageDlg::Destroy();
    SessionPaths::SetAccount({});
  }
  CChatDlg* Open() {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = kBob;
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    if (window) ShowActive(window);
    return window;
  }
  // Clicks the picker's cell (index on the page) and lets the notice reach the window.
  static void Pick(int cell) {
    CImageDlg* picker = CImageDlg::Picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible());
    const QPoint at((cell % 10) * 24 + 12, (cell / 10) * 24 + 12);
    PressMouse(picker, at);
    ReleaseMouse(picker, at);
    ASSERT_TRUE(DrainPostedMessages());
    ASSERT_TRUE(DrainPostedMessages());
  }

  ScopedDataFolder m_data;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  ChatWindowsForMainWindow m_windows;
};

TEST_F(ChatEmoticonsTest, APickedEmoticonGoesIntoTheInput) {
  CChatDlg* window = Open();
  ASSERT_NE(window, nullptr);
  window->OnControlClick(kEmoticons);
  CImageDlg* picker = CImageDlg::Picker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_FALSE(picker->IsSystemOnly());
  // The popup's lower left corner is at the button's top left.
  QRect button;
  window->Element(kEmoticons)->GetRect(button);
  EXPECT_EQ(picker->geometry().bottomLeft() + QPoint(0, 1), button.topLeft());

  Pick(1);
  EXPECT_FALSE(picker->isVisible());
  ASSERT_EQ(window->Composer().InputItems().size(), 1u);
  const InputItem& system = window->Composer().InputItems().begin()->second;
  EXPECT_EQ(system.kind, InputItem::kEmoticon);
  EXPECT_EQ(system.text, QStringLiteral("[/:大笑]"));

  window->OnControlClick(kEmoticons);
  PressMouse(picker, QPoint(60, 157));  // the custom tab
  ReleaseMouse(picker, QPoint(60, 157));
  ASSERT_TRUE(DrainPostedMessages());
  Pick(0);
  ASSERT_EQ(window->Composer().InputItems().size(), 2u);
  const InputItem& custom = window->Composer().InputItems().rbegin()->second;
  EXPECT_EQ(custom.kind, InputItem::kPicture);
  EXPECT_EQ(custom.text, SessionPaths::UserFolder() + QStringLiteral("/customemos/mine.png"));
  EXPECT_EQ(window->InputBox()->EmbeddedObjects().size(), 2u);
  EXPECT_TRUE(window->InputBox()->hasFocus());

  // The custom emoticon in the input offers to be saved and added (again) to the emoticons,
  // and the input offers a plain paste while text is on the clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
  CRichEditCtrlEx* input = window->InputBox();
  QTextCursor cursor = input->textCursor();
  cursor.setPosition(1);
  cursor.setPosition(2, QTextCursor::KeepAnchor);
  input->setTextCursor(cursor);
  std::vector<int> ids;
  for (const ViewMenuEntry& entry : BuildViewContextMenu(input->ContextMenuInput()))
    ids.push_back(entry.id);
  EXPECT_EQ(ids, (std::vector<int>{102, 103, 104, 109, 0, 107, 108}));
}

}  // namespace
