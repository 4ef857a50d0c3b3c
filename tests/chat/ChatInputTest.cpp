// The message input and the message view of a conversation window as the user types, copies
// and pastes: typed and pasted text stop at the input's limit (2048 characters, 600 for a
// visitor); a pasted bitmap, and a picture copied from the conversation, become items of the
// input that the window records for sending; a received picture waits for its download, then
// shows, fitted to the view's width.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <map>

#include "AttachmentReceiver.h"
#include "AudioThread.h"
#include "ChatComposer.h"
#include "ChatDlg.h"
#include "ChatWindowsForMainWindow.h"
#include "ConnectionMessages.h"
#include "GeneratedSkin.h"
#include "ImageItem.h"
#include "KnownPeople.h"
#include "PendingChatItem.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

// The file table's states of the attachments being fetched.
class FetchingFiles final : public AttachmentReceiver {
 public:
  // Registered for the fixture's lifetime, so a window that asks about an attachment gets its
  // answer from the map below.
  FetchingFiles() { AttachmentReceiver::Register(this); }
  ~FetchingFiles() override { AttachmentReceiver::Register(nullptr); }
  // A path without an entry has state 0, so a test lists just the files that are still coming and
  // erases the entry once the file is there.
  int FileState(const QString& path) override {
    const auto found = states.find(path);
    return found == states.end() ? 0 : found->second;
  }
  std::map<QString, int> states;
};

// Writes PNG data whatever the path's ending and hands the path back for use in an expression. A
// failed save is reported with EXPECT because ASSERT cannot be used in a function that returns a
// value.
QString WritePicture(const QString& path, QSize size, const QColor& colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
  return path;
}

// The files the view's items show, in text order.
QStringList ShownPaths(const CRichEditCtrlEx& view) {
  QStringList paths;
  for (const auto& [position, id] : view.EmbeddedObjects()) {
    const auto item = view.m_items.find(id);
    // An object without an item record adds an empty string instead of being skipped, so the list
    // is as long as the number of embedded objects and a lost record shows up in the comparison.
    paths << (item == view.m_items.end() ? QString() : item->second.path);
  }
  return paths;
}

class ChatInputTest : public ::testing::Test {
 protected:
  // The clipboard is shared by the whole process, so it is emptied before and after each test;
  // otherwise a paste could bring in another test's content.
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override { QGuiApplication::clipboard()->clear(); }

  // Returns the window that belongs to the handle just created, or null, which the callers check.
  // With shown false the window is created hidden and left so.
  CChatDlg* Open(std::int32_t peer, bool shown = true) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = peer;
    setup.isVisitor = peer == kVisitor;
    setup.hidden = !shown;
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    if (window && shown) ShowActive(window);
    return window;
  }
  // Bob's window, opened with the stored message in it.
  CChatDlg* OpenWithStored(const QString& body) {
    // The window stays hidden until the message is queued, so the message is already waiting when
    // ShowAndActivate() runs.
    CChatDlg* window = Open(kBob, false);
    if (!window) return nullptr;
    window->QueueOfflineMessage(
        {PendingChatItem::kStoredMessage, 0, body, QStringLiteral("0,0,0,0,200,0,宋体"), 0});
    window->ShowAndActivate();
    ShowActive(window);
    return window;
  }
  // The key is pressed on the window, so the input takes the focus first; after a copy from the
  // conversation the focus would still be in the view.
  static void Paste(CChatDlg* window) {
    window->InputBox()->setFocus();
    PressKey(window, Qt::Key_V, Qt::ControlModifier);
    ProcessEvents();
  }
  static QString UserFile(const QString& relative) {
    return SessionPaths::UserFolder() + u'/' + relative;
  }

  // Members are destroyed in reverse order: the windows, declared last, go first, while the
  // account, skin, people and file states they may use still exist.
  SignedInAccount m_account;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  FetchingFiles m_files;
  ChatWindowsForMainWindow m_windows;
};

TEST_F(ChatInputTest, TypedAndPastedTextStopsAtTheInputsLimit) {
  struct Case {
    const char* what;
    std::int32_t peer;
    int limit;
  };
  const Case cases[] = {{"a colleague", kBob, 2048}, {"a visitor", kVisitor, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CChatDlg* window = Open(c.peer);
    ASSERT_NE(window, nullptr);
    CRichEditCtrlEx* input = window->InputBox();
    // Leaves room for two characters: 2046 + "abc" stops at 2048 for a colleague, 598 + "abc" at
    // 600 for a visitor, so "ab" goes in and "c" does not.
    input->setPlainText(QString(c.limit - 2, u'x'));
    // setPlainText() leaves the cursor at the start, where the typed letters would land in front
    // of the filling and the check of the ending would fail.
    input->moveCursor(QTextCursor::End);
    input->setFocus();
    TypeText(QStringLiteral("abc"));
    EXPECT_EQ(input->toPlainText().size(), c.limit);
    EXPECT_TRUE(input->toPlainText().endsWith(QStringLiteral("xab")));

    // Room for three this time: a paste that is too long is cut, not refused, so "123" of "12345"
    // arrives.
    input->setPlainText(QString(c.limit - 3, u'x'));
    input->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral("12345"));
    Paste(window);
    EXPECT_EQ(input->toPlainText().size(), c.limit);
    EXPECT_TRUE(input->toPlainText().endsWith(QStringLiteral("x123")));
    window->CloseChatWindow(true);
  }
}

TEST_F(ChatInputTest, APastedBitmapBecomesAScreenPictureOfTheMessage) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  QImage bitmap(30, 20, QImage::Format_RGB32);
  bitmap.fill(QColor(200, 30, 30));
  // No delete is needed: the clipboard takes ownership of the data in setMimeData().
  auto* mime = new QMimeData;
  mime->setImageData(bitmap);
  QGuiApplication::clipboard()->setMimeData(mime);
  Paste(window);
  const QStringList shown = ShownPaths(*window->InputBox());
  ASSERT_EQ(shown.size(), 1);
  // The bitmap had no file of its own; the paste stores it in the user's screenpicture folder, and
  // reading it back below shows that the file holds a picture of the same size.
  EXPECT_TRUE(shown[0].startsWith(UserFile(QStringLiteral("screenpicture/"))))
      << shown[0].toStdString();
  EXPECT_EQ(QImage(shown[0]).size(), bitmap.size());
  ASSERT_EQ(window->Composer().InputItems().size(), 1u);
  const InputItem& item = window->Composer().InputItems().begin()->second;
  // The kind sets it apart from a picture copied out of the conversation, which the next test
  // finds recorded as kPicture.
  EXPECT_EQ(item.kind, InputItem::kScreenShot);
  EXPECT_EQ(item.text, shown[0]);
}

TEST_F(ChatInputTest, APictureCopiedFromTheConversationPastesAsThePictureWithItsText) {
  // The file is written before the window opens and has no entry in the file states, so the view
  // shows it at once instead of a waiting picture.
  const QString picture = WritePicture(UserFile(QStringLiteral("recvpic/seen.png")), QSize(40, 30),
                                       QColor(30, 30, 200));
  CChatDlg* window = OpenWithStored(QStringLiteral("look [PIC]%1[\\PIC] here").arg(picture));
  ASSERT_NE(window, nullptr);
  CRichEditCtrlEx* view = window->History();
  ASSERT_EQ(ShownPaths(*view), QStringList{picture});
  view->setFocus();
  view->selectAll();
  PressKey(window, Qt::Key_C, Qt::ControlModifier);
  Paste(window);
  CRichEditCtrlEx* input = window->InputBox();
  EXPECT_EQ(ShownPaths(*input), QStringList{picture});
  // The raw text is compared because toPlainText() would turn no-break spaces into ordinary ones
  // and hide a difference. Trimming drops white space at the ends, and the picture counts as one
  // replacement character between the words.
  EXPECT_EQ(input->document()->toRawText().trimmed(),
            QStringLiteral("look %1 here").arg(QChar(QChar::ObjectReplacementCharacter)));
  ASSERT_EQ(window->Composer().InputItems().size(), 1u);
  EXPECT_EQ(window->Composer().InputItems().begin()->second.kind, InputItem::kPicture);
  // The record names the received file itself, not a copy in another folder.
  EXPECT_EQ(window->Composer().InputItems().begin()->second.text, picture);
}

TEST_F(ChatInputTest, AReceivedPictureShowsOnceFetchedAndFitsTheView) {
  const QString coming = UserFile(QStringLiteral("recvpic/coming.png"));
  // State 1 marks the file as still being fetched; it is not on disk yet either, so the view shows
  // the waiting picture in its place.
  m_files.states[coming] = 1;
  CChatDlg* window = OpenWithStored(QStringLiteral("[PIC]%1[\\PIC]").arg(coming));
  ASSERT_NE(window, nullptr);
  CRichEditCtrlEx* view = window->History();
  const QStringList waiting = ShownPaths(*view);
  ASSERT_EQ(waiting.size(), 1);
  EXPECT_EQ(QFileInfo(waiting[0]).fileName(), QStringLiteral("downpic.gif"));

  // Wider than the view: it is shown scaled down to the view's width.
  WritePicture(coming, QSize(1600, 200), QColor(30, 160, 30));
  // The file is written and its state cleared before the notice goes out, so the window finds the
  // finished picture when it handles the message.
  m_files.states.erase(coming);
  NotifyClipWindows(kMsgPictureFetched, coming, true);
  ASSERT_TRUE(DrainPostedMessages());
  const auto objects = view->EmbeddedObjects();
  // Still one object: the picture takes the place of the waiting one and is not added beside it.
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(ShownPaths(*view), QStringList{coming});
  const CImageItem* item = view->ItemObject(objects[0].second);
  ASSERT_NE(item, nullptr);
  // The upper bound alone would also pass for an item of no width, so the width has to be above 0
  // as well as within the viewport.
  EXPECT_GT(item->Size().width(), 0);
  EXPECT_LE(item->Size().width(), view->viewport()->width());
}

}  // namespace
