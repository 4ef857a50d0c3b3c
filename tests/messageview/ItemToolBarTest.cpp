// The pointer over pictures: the item tool bar shows over pictures (not over voice items) with
// the buttons the view's flags do not allow greyed out, its "view full size" opens the viewer on
// the pictures in text order, and the history link reports a click that started and ended on
// it.

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "CallRecorder.h"
#include "EditImageDlg.h"
#include "EmoticonFixture.h"
#include "FakeAudioPlayer.h"
#include "FileItemCard.h"
#include "GraffitiEdit.h"
#include "ImageItem.h"
#include "MessageViewFixture.h"
#include "MessageViewMessages.h"
#include "PopupTimers.h"
#include "RichEditCtrlEx.h"
#include "RichToolBar.h"
#include "ShowSrcPic.h"
#include "SkinTestSupport.h"
#include "WavFixture.h"

namespace {

// Closes every add-emoticon dialog that shows and keeps the pictures it showed.
class DialogCloser final : public QObject {
 public:
  DialogCloser() { qApp->installEventFilter(this); }
  ~DialogCloser() override { qApp->removeEventFilter(this); }
  QStringList shownPaths;
  std::vector<int> shownFrames;  // the frames a drawing editor showed

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (auto* dialog = dynamic_cast<CEditImageDlg*>(watched)) {
      shownPaths << dialog->m_paths;
      QPointer<CEditImageDlg> shown = dialog;
      QTimer::singleShot(0, this, [shown] {
        if (shown) shown->EndDialogEx(IDCANCEL);
      });
    } else if (auto* editor = dynamic_cast<CGraffitiEdit*>(watched)) {
      shownPaths << editor->SourceFile();
      shownFrames.push_back(editor->FrameCount());
      QPointer<CGraffitiEdit> shown = editor;
      QTimer::singleShot(0, this, [shown] {
        if (shown) shown->ConfirmClose();
      });
    }
    return false;
  }
};

class ItemToolBar : public MessageViewFixture {
 protected:
  std::unique_ptr<CRichEditCtrlEx> MakeHistoryView() {
    auto view = MakeView(QSize(420, 300));
    view->m_keepPositionIndex = true;
    view->m_owner = m_owner.GetSafeHwnd();
    return view;
  }

  static ItemBox BoxOf(CRichEditCtrlEx& view, std::int32_t id) {
    view.grab();
    for (const auto& [position, itemId] : view.EmbeddedObjects())
      if (itemId == id) return view.DrawnItemBox(position).value_or(ItemBox{});
    ADD_FAILURE() << "no item " << id;
    return {};
  }

  static QPoint Centre(const ItemBox& box) {
    return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  }

  static CRichToolBar* Bar(const CRichEditCtrlEx& view) { return view.m_itemToolBar.get(); }

  PopupTimers::ManualScope m_manualTimers;
  OwnerWindow m_owner;
};

}  // namespace

TEST_F(ItemToolBar, ShowsOverPicturesWithTheAllowedButtonsOnly) {
  const auto device = FakeAudioDevice::Install();
  ASSERT_TRUE(WriteWavFile(UserFile(QStringLiteral("recvpic/4_4.wav")), 1000));
  const auto view = MakeHistoryView();
  const std::int32_t red =
      view->InsertPicture(WritePicture(QStringLiteral("recvpic/red.png"), QSize(80, 50), Qt::red));
  KnownCodes known;
  known.userFolder = m_userFolder;
  view->AppendMessageBody(QStringLiteral("\n"), known);
  view->AppendMessageBody(QStringLiteral("[\\INSAUDIOID:4_4.wav]"), known);
  const std::int32_t voice = view->m_lastItemId;

  struct Case {
    const char* name;
    bool addEmoticon;
    bool graffiti;
  };
  const std::vector<Case> cases = {
      {"neither", false, false},
      {"no emoticons", false, true},
      {"no drawing", true, false},
      {"all buttons", true, true},
  };
  const ItemBox picture = BoxOf(*view, red);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->m_allowAddEmoticon = c.addEmoticon;
    view->m_allowGraffiti = c.graffiti;
    MoveMouse(view->viewport(), QPoint(10, 280));  // off the picture
    MoveMouse(view->viewport(), Centre(picture));
    ASSERT_NE(Bar(*view), nullptr);
    EXPECT_TRUE(Bar(*view)->IsShown());
    const bool enabled[] = {false, c.addEmoticon, true, true, c.graffiti};
    for (int id = CRichToolBar::kAddEmoticon; id <= CRichToolBar::kGraffiti; ++id)
      EXPECT_EQ(Bar(*view)->Button(id).m_bEnabled, enabled[id]) << id;
    EXPECT_EQ(Bar(*view)->m_nItemPosition, view->EmbeddedObjects().front().first);
  }
  // The bar stands beside the picture's right edge, inside the view.
  const QRect bar = Bar(*view)->geometry();
  EXPECT_EQ(bar.left(),
            std::min(picture.right + view->viewport()->x(), view->width() - bar.width()));
  const QImage shot = view->grab().toImage();
  SaveViewScreenshot(shot, QStringLiteral("messageview-item-toolbar"));

  // Over the voice item the bar goes.
  MoveMouse(view->viewport(), Centre(BoxOf(*view, voice)));
  EXPECT_FALSE(Bar(*view)->IsShown());
  // And it does not come back there when the timer looks at the pointer.
  view->OnTimer(kViewTimer);
  EXPECT_FALSE(Bar(*view)->IsShown());
}

TEST_F(ItemToolBar, FullSizeViewListsPicturesInTextOrder) {
  const auto device = FakeAudioDevice::Install();
  ASSERT_TRUE(WriteWavFile(UserFile(QStringLiteral("recvpic/6_6.wav")), 1000));
  const auto view = MakeHistoryView();
  view->InsertLocalPicture(Skin(QStringLiteral("historymore.png")), true);
  const QString first = WritePicture(QStringLiteral("recvpic/a.png"), QSize(40, 30), Qt::red);
  const QString second = WritePicture(QStringLiteral("recvpic/b.png"), QSize(40, 30), Qt::blue);
  KnownCodes known;
  known.userFolder = m_userFolder;
  view->moveCursor(QTextCursor::End);
  view->InsertPicture(first);
  view->AppendMessageBody(QStringLiteral("\n[\\INSAUDIOID:6_6.wav]"), known);
  view->moveCursor(QTextCursor::End);
  view->InsertFileItem(UserFile(QStringLiteral("f.txt")), 5, 0, 10, kNoCardTime);
  const std::int32_t blue = view->InsertPicture(second);

  const ItemBox box = BoxOf(*view, blue);
  MoveMouse(view->viewport(), Centre(box));
  ASSERT_NE(Bar(*view), nullptr);
  ASSERT_TRUE(Bar(*view)->IsShown());
  DoubleClickMouse(view->viewport(), Centre(box));
  ASSERT_TRUE(DrainPostedMessages());
  ASSERT_NE(g_ShowSrcPic, nullptr);
  EXPECT_TRUE(g_ShowSrcPic->isVisible());
  EXPECT_EQ(g_ShowSrcPic->m_pictures, (QStringList{first, second}));
  EXPECT_EQ(g_ShowSrcPic->m_nIndex, 1);
  g_ShowSrcPic->HideViewer();
}

TEST_F(ItemToolBar, ButtonCommandsActOnThePictureUnderTheBar) {
  const auto view = MakeHistoryView();
  view->m_readOnly = 0;
  const QString path = WritePicture(QStringLiteral("recvpic/c.png"), QSize(60, 40), Qt::green);
  view->InsertPicture(path);
  // No bar yet: the commands do nothing.
  view->OnItemCommand(2);
  EXPECT_TRUE(CallRecorder::Lines().isEmpty());
  MoveMouse(view->viewport(), Centre(BoxOf(*view, view->m_lastItemId)));
  ASSERT_TRUE(Bar(*view) && Bar(*view)->IsShown());
  // 2 offers to save the picture under its own name (cancelled here); 1 opens the add dialog
  // on it (closed here); 4 opens the drawing editor on it (closed here).
  ScriptedFileDialogs dialogs;
  ::PostMessage(view->GetSafeHwnd(), kMsgItemCommand, WPARAM(2), 0);
  ASSERT_TRUE(DrainPostedMessages());
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].proposed, QStringLiteral("c.png"));
  EXPECT_EQ(view->m_menuPicturePath, path);
  DialogCloser closer;
  ::PostMessage(view->GetSafeHwnd(), kMsgItemCommand, WPARAM(1), 0);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(closer.shownPaths, QStringList{path});
  closer.shownPaths.clear();
  ::PostMessage(view->GetSafeHwnd(), kMsgItemCommand, WPARAM(4), 0);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(closer.shownPaths, QStringList{path});  // the drawing editor on the picture
  EXPECT_EQ(closer.shownFrames, std::vector<int>{1});
  // The drawing command selects the picture in the message input.
  EXPECT_EQ(view->textCursor().selectionStart(), 0);
  EXPECT_EQ(view->textCursor().selectionEnd(), 1);
}

TEST_F(ItemToolBar, HistoryLinkReportsAClickThatStartsAndEndsOnIt) {
  const auto view = MakeHistoryView();
  view->InsertLocalPicture(Skin(QStringLiteral("historymore.png")), true);
  view->insertPlainText(QStringLiteral("\nsome text of the history"));
  const QString path = view->m_items.at(view->m_historyLinkItemId).path;
  const ItemBox link = BoxOf(*view, view->m_historyLinkItemId);
  QPoint words;
  QPoint beside;
  for (int x = link.left; x <= link.right; ++x) {
    const QPoint point(x, (link.top + link.bottom) / 2);
    (InHistoryLinkZone(link, path, point) ? words : beside) = point;
    if (!words.isNull() && !beside.isNull()) break;
  }
  ASSERT_FALSE(words.isNull());
  ASSERT_FALSE(beside.isNull());

  PressMouse(view->viewport(), words);
  ReleaseMouse(view->viewport(), words);
  // Pressed on the text, released on the link: nothing.
  PressMouse(view->viewport(), QPoint(30, link.bottom + 8));
  ReleaseMouse(view->viewport(), words);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(m_owner.posted, (std::vector<OwnerWindow::Posted>{{kMsgHistoryLinkClicked, 0}}));

  // Clicking the picture beside its words does not move the caret.
  view->moveCursor(QTextCursor::End);
  const int end = view->textCursor().position();
  PressMouse(view->viewport(), beside);
  ReleaseMouse(view->viewport(), beside);
  EXPECT_EQ(view->textCursor().position(), end);
}
