// File items of the data-line window: the rendered card, the button that starts and stops the
// transfer, items that arrive finished, and deleting an item's line.

#include <QFile>
#include <QFileInfo>

#include <vector>

#include "AppPaths.h"
#include "FileItemCard.h"
#include "ImageItem.h"
#include "MessageViewFixture.h"
#include "MessageViewMessages.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "TextColours.h"
#include "WcagContrast.h"

namespace {

class FileItems : public MessageViewFixture {
 protected:
  std::unique_ptr<CRichEditCtrlEx> MakeDataLineView() {
    auto view = MakeView(QSize(420, 260));
    view->m_viewRole = 2;
    view->m_keepPositionIndex = true;
    view->m_owner = m_owner.GetSafeHwnd();
    return view;
  }

  static ItemBox Box(CRichEditCtrlEx& view, std::int32_t fileId) {
    view.grab();
    for (const auto& [position, record] : view.m_filesByPosition)
      if (record.fileId == fileId) return view.DrawnItemBox(position).value_or(ItemBox{});
    ADD_FAILURE() << "no item of file " << fileId;
    return {};
  }

  OwnerWindow m_owner;
};

}  // namespace

// First in the suite: the card counter starts with the process.
TEST_F(FileItems, CardsAreNumberedFromOneAndShowNameSizeAndTime) {
  const QString file = UserFile(QStringLiteral("docs/report.pdf"));
  const QString first = RenderFileItemBitmap(file, 1'073'741'825, kNoCardTime);
  const QString second = RenderFileItemBitmap(file, 5LL << 30, 1'400'000'000);
  EXPECT_EQ(first, UserFile(QStringLiteral("tempbmp/FileTransBack_1.png")));
  EXPECT_EQ(second, UserFile(QStringLiteral("tempbmp/FileTransBack_2.png")));
  const QImage card(first);
  ASSERT_EQ(card.size(), QSize(180, 67));
  EXPECT_EQ(card.pixelColor(0, 0), QColor(206, 206, 206));
  EXPECT_EQ(card.pixelColor(179, 66), QColor(206, 206, 206));
  // The icon (the theme's or the program's own) is drawn at (10, 9).
  EXPECT_LT(CountPixels(card.copy(10, 9, 32, 32), QColor(250, 250, 250), 4), 32 * 32 / 2);
  // Black text in the name and size lines; grey text only on the card with a time, the
  // secondary grey at 4.5:1 or more on the card.
  EXPECT_GT(CountPixels(card.copy(52, 9, 120, 30), Qt::black, 100), 20);
  const QImage timed(second);
  const QColor grey = ColorFromRef(kSecondaryTextColor);
  EXPECT_EQ(CountPixels(card.copy(52, 46, 120, 16), grey, 30), 0);
  EXPECT_GT(CountPixels(timed.copy(52, 46, 120, 16), grey, 30), 10);
  const TextColours time = MeasureText(timed, QRect(52, 46, 120, 16));
  EXPECT_GE(time.Contrast(), 4.5) << qPrintable(time.ink.name()) << " on "
                                  << qPrintable(time.paper.name());
  SaveViewScreenshot(timed, QStringLiteral("messageview-file-card"));
}

// A file's card and the conversation's file list show the desktop's picture of its type, found
// by its name alone: different types differ, none is the program's plain fallback, and a file
// whose content says otherwise keeps the picture of its extension.
TEST_F(FileItems, EachFileTypeHasTheDesktopsPictureOfItsKind) {
  const QImage fallback = QImage(AppPaths::ProgramPath(QStringLiteral("skin/fileicon.png")))
                              .convertToFormat(QImage::Format_ARGB32);
  const QString disguised = UserFile(QStringLiteral("notes.txt"));
  QFile file(disguised);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));  // a PNG's header
  file.close();
  const QString names[] = {QStringLiteral("/nowhere/plan.txt"), QStringLiteral("图片.png"),
                           QStringLiteral("报告.docx"), QStringLiteral("数据.xlsx")};
  std::vector<QImage> icons;
  for (const QString& name : names) {
    const QImage icon = FileTypeIcon(name).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull()) << name.toStdString();
    EXPECT_NE(icon, fallback) << name.toStdString();
    for (const QImage& other : icons)
      EXPECT_NE(icon, other) << name.toStdString();
    icons.push_back(icon);
  }
  EXPECT_EQ(FileTypeIcon(disguised).convertToFormat(QImage::Format_ARGB32), icons[0]);
}

TEST_F(FileItems, ButtonStartsAndStopsTheTransferAndTellsTheOwner) {
  const auto view = MakeDataLineView();
  view->InsertFileItem(UserFile(QStringLiteral("a.txt")), 77, 30, 2048, kNoCardTime);
  view->insertPlainText(QStringLiteral("\n"));
  view->InsertFileItem(UserFile(QStringLiteral("b.zip")), 78, 100, 4096, kNoCardTime);
  ASSERT_EQ(view->m_filesByPosition.size(), 2u);
  EXPECT_EQ(view->m_filePercent.at(77), 30);
  const QRect running = FileButtonRect(Box(*view, 77), 0);
  const QRect finished = FileButtonRect(Box(*view, 78), 0);

  MoveMouse(view->viewport(), running.center());
  EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
  for (int click = 0; click < 2; ++click) {
    PressMouse(view->viewport(), running.center());
    ReleaseMouse(view->viewport(), running.center());
  }
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(m_owner.posted, (std::vector<OwnerWindow::Posted>{{kMsgFileItemAction, 77, 1},
                                                              {kMsgFileItemAction, 77, 0}}));
  EXPECT_TRUE(view->m_fileStarted.empty());

  // The item that arrived at 100 % has no active button.
  m_owner.posted.clear();
  MoveMouse(view->viewport(), finished.center());
  EXPECT_NE(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
  PressMouse(view->viewport(), finished.center());
  ReleaseMouse(view->viewport(), finished.center());
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(m_owner.posted.empty());
  EXPECT_TRUE(view->m_fileStarted.empty());

  // A started transfer reaching 100 % finishes its item: no button any more.
  PressMouse(view->viewport(), running.center());
  ReleaseMouse(view->viewport(), running.center());
  view->m_filePercent[77] = 60;
  view->OnTimer(kViewTimer);
  const QImage shot = view->grab().toImage();
  SaveViewScreenshot(shot, QStringLiteral("messageview-file-items"));
  // The running item draws its button; the finished one has none.
  const int paper = running.width() * running.height();
  EXPECT_LT(
      CountPixels(shot.copy(running.translated(view->viewport()->pos())), QColor(250, 250, 250), 4),
      paper / 2);
  EXPECT_EQ(CountPixels(shot.copy(finished.translated(view->viewport()->pos())),
                        QColor(250, 250, 250), 4),
            paper);
  view->m_filePercent[77] = 100;
  view->OnTimer(kViewTimer);
  EXPECT_TRUE(view->m_fileStarted.empty());
  for (const auto& [position, record] : view->m_filesByPosition)
    EXPECT_EQ(record.finished, 1) << record.fileId;
}

TEST_F(FileItems, DeletingARecordRemovesItsLine) {
  struct Case {
    const char* name;
    QString before;
    QString after;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"no line break before it", QStringLiteral("me 10:00 "), QStringLiteral(" rest"),
       QStringLiteral("rest")},
      {"after an earlier line", QStringLiteral("first\nme "), QStringLiteral(" rest"),
       QStringLiteral("firstrest")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto view = MakeDataLineView();
    view->insertPlainText(c.before);
    view->InsertFileItem(UserFile(QStringLiteral("c.txt")), 91, 0, 10, kNoCardTime);
    view->insertPlainText(c.after);
    view->m_currentFileRecord.fileid = 91;
    view->m_currentFileRecord.filestate = 2;
    view->m_currentFileRecord.filename = UserFile(QStringLiteral("c.txt"));
    view->OnFileCommand(112);
    ASSERT_TRUE(DrainPostedMessages());
    EXPECT_EQ(view->toPlainText(), c.expected);
    EXPECT_TRUE(view->m_filesByPosition.empty());
    EXPECT_EQ(view->m_currentFileRecord.filestate, 0);
    EXPECT_EQ(m_owner.posted.back(), (OwnerWindow::Posted{kMsgDataLineRecordDeleted, 0, 91}));
  }
}
