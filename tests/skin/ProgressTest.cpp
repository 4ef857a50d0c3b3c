// The progress dialog driven by posted messages and by the real folder cleaner, the windowless
// progress bar and the three-colour slider.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "FolderCleaner.h"
#include "GeneratedSkin.h"
#include "ProgressBar.h"
#include "ProgressDlg.h"
#include "ProgressFigure.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "SliderCtrlEx.h"
#include "TestSupport.h"
#include "WcagContrast.h"

static_assert(WM_PROGRESS_NOTIFY == kFolderProgressMessage);

namespace {

QColor Edge() {
  return ColorFromRef(GetSkinColorValue(u"progress"_qs, u"clredge"_qs, u"107,165,213"_qs));
}
QColor Centre() {
  return ColorFromRef(GetSkinColorValue(u"progress"_qs, u"clrcenter"_qs, u"194,221,248"_qs));
}

void ShowProgress(CProgressDlg& dlg) {
  dlg.m_strTitle = QStringLiteral("正在清理接收的图片");
  dlg.Create();
  ShowActive(&dlg, QPoint(120, 120));
  ASSERT_TRUE(WaitUntil([&] { return dlg.isAncestorOf(QApplication::focusWidget()); }));
}

}  // namespace

TEST(ProgressDlg, PercentIsClampedAndDrawnAsABar) {
  GeneratedSkin skin;
  CProgressDlg dlg;
  ShowProgress(dlg);
  ASSERT_EQ(dlg.size(), QSize(270, 155));
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("正在清理接收的图片"));
  ASSERT_TRUE(PostMessage(dlg.GetSafeHwnd(), kProgressStatus, 0,
                          std::make_unique<QString>(QStringLiteral("\r\n正在删除文件：a.jpg"))));
  PostMessage(dlg.GetSafeHwnd(), WM_PROGRESS_NOTIFY, 0, 0);  // no text: nothing changes
  struct Case {
    LPARAM posted;
    const char* shown;
    int fill;  // pixels of the done part, of 226
  };
  const Case cases[] = {{40, "40%", 90}, {150, "100%", 226}, {-5, "0%", 0}, {100, "100%", 226}};
  // The done part is the darker one.
  EXPECT_LT(RelativeLuminance(Centre()), RelativeLuminance(Edge()));
  for (const Case& c : cases) {
    PostMessage(dlg.GetSafeHwnd(), WM_PROGRESS_NOTIFY, 1, c.posted);
    ASSERT_TRUE(DrainPostedMessages());
    EXPECT_EQ(dlg.m_strPercent, QString::fromLatin1(c.shown)) << c.posted;
    const QImage shot = Grab(&dlg);
    // The track from x 20 to 249, the done part from x 22 for fill pixels (row 76 is inside
    // both, left of the percent text).
    EXPECT_EQ(QColor(shot.pixel(20, 70)), Edge()) << c.posted;
    if (c.fill > 0) {
      EXPECT_EQ(QColor(shot.pixel(22 + c.fill - 1, 72)), Centre()) << c.posted;
    }
    EXPECT_EQ(QColor(shot.pixel(22 + c.fill, 72)), Edge()) << c.posted;
    // The figure in white over the fill, in the text colour over the track, legible on both.
    const bool onFill = c.fill > 120;
    EXPECT_TRUE(HasInk(shot, QRect(133, 68, 90, 16),
                       onFill ? QColor(Qt::white) : ColorFromRef(g_skinColors.qcolor[10]),
                       onFill ? Centre() : Edge()))
        << c.posted;
    EXPECT_GE(MeasureText(shot, QRect(133, 71, 60, 10)).Contrast(), 4.5) << c.posted;
    if (c.posted == 40) {
      SaveScreenshot(shot, QStringLiteral("progress-dialog-40"));
      // The title on the caption band.
      EXPECT_TRUE(HasInk(shot, dlg.m_lblTitle.ClientRect(), ColorFromRef(g_skinColors.qcolor[5]),
                         shot.pixelColor(5, 5)));
      EXPECT_TRUE(
          HasInk(shot, dlg.m_lblStatus.ClientRect(), ColorFromRef(g_skinColors.qcolor[10])));
    }
  }
  EXPECT_EQ(dlg.m_lblStatus.m_strText, QStringLiteral("正在删除文件：a.jpg"));
}

TEST(ProgressDlg, CancellingHidesAndTheWindowEndsOnlyWithTheWorker) {
  GeneratedSkin skin;
  enum How { Escape, Enter, CancelButton, CloseButton, WindowClose };
  for (How how : {Escape, Enter, CancelButton, CloseButton, WindowClose}) {
    QPointer<CProgressDlg> dlg = new CProgressDlg;
    dlg->m_bSelfDelete = true;
    ShowProgress(*dlg);
    const std::shared_ptr<std::atomic<bool>> flag = dlg->CancelFlag();
    const HWND handle = dlg->GetSafeHwnd();
    EXPECT_FALSE(flag->load());
    switch (how) {
      case Escape:
        PressKey(dlg, Qt::Key_Escape);
        break;
      case Enter:
        PressKey(dlg, Qt::Key_Return);
        break;
      case CancelButton:
      case CloseButton: {
        const QPoint at =
            (how == CancelButton ? dlg->m_btnCancel : dlg->m_btnClose).ClientRect().center();
        MoveMouse(dlg, at);
        PressMouse(dlg, at);
        ReleaseMouse(dlg, at);
        break;
      }
      case WindowClose:
        dlg->close();
        break;
    }
    ASSERT_TRUE(DrainPostedMessages()) << how;
    EXPECT_TRUE(flag->load()) << how;
    ASSERT_TRUE(dlg) << how;
    EXPECT_FALSE(dlg->isVisible()) << how;
    EXPECT_TRUE(IsWindow(handle)) << how;
    // The worker still reports until it ends.
    PostMessage(handle, WM_PROGRESS_NOTIFY, 1, 70);
    PostMessage(handle, WM_PROGRESS_NOTIFY, 2, 0);
    EXPECT_TRUE(WaitUntil([&] { return dlg.isNull(); })) << how;
    EXPECT_FALSE(IsWindow(handle)) << how;
    // The worker's share of the flag outlives the dialog.
    EXPECT_TRUE(flag->load());
  }
}

namespace {

// The cleaner's owner window: hears of every deleted entry and of the end.
class CleanerOwner : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  std::function<void()> onEntry;
  int entries = 0;
  bool cleaned = false;

 private:
  LRESULT OnRemaining(WPARAM, LPARAM) {
    ++entries;
    if (onEntry) onEntry();
    return 0;
  }
  LRESULT OnCleaned(WPARAM, LPARAM) {
    cleaned = true;
    return 0;
  }
};

BEGIN_MESSAGE_MAP(CleanerOwner, CWnd)
ON_MESSAGE(kFolderRemainingMessage, OnRemaining)
ON_MESSAGE(kFolderCleanedMessage, OnCleaned)
END_MESSAGE_MAP()

void MakeFiles(const QString& folder, int count) {
  QDir().mkpath(folder + QStringLiteral("/sub"));
  for (int i = 0; i < count; ++i) {
    QFile file(folder + (i % 2 ? QStringLiteral("/sub") : QString()) +
               QStringLiteral("/picture%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100, 'x'));
  }
}

int CountFiles(const QString& folder) {
  int count = 0;
  for (const QString& sub : {QString(), QStringLiteral("/sub")})
    count += int(QDir(folder + sub).entryList(QDir::Files).size());
  return count;
}

// Runs the dialog modally with the folder cleaner as its worker; returns the dialog's result.
INT_PTR RunCleaner(CProgressDlg& dlg, CleanerOwner& owner, const QString& folder) {
  dlg.m_strTitle = QStringLiteral("正在清理接收的图片");
  QTimer::singleShot(0, &dlg, [&] {
    ShowActive(&dlg, QPoint(120, 120));
    EXPECT_TRUE(WaitUntil([&] { return dlg.isAncestorOf(QApplication::focusWidget()); }));
    auto job = std::make_unique<FolderCleaner>();
    job->progressWnd = dlg.GetSafeHwnd();
    job->ownerWnd = owner.GetSafeHwnd();
    job->cancelFlag = dlg.CancelFlag();
    StartDeleteFolderThread(std::move(job), folder);
  });
  return dlg.DoModal();
}

}  // namespace

TEST(ProgressDlg, TheFolderCleanerDrivesItToTheEnd) {
  GeneratedSkin skin;
  QTemporaryDir dir;
  MakeFiles(dir.path(), 12);
  CleanerOwner owner;
  CProgressDlg dlg;
  std::vector<int> percents;
  owner.onEntry = [&] { percents.push_back(dlg.m_nPercent); };
  EXPECT_EQ(RunCleaner(dlg, owner, dir.path()), IDOK);
  EXPECT_EQ(CountFiles(dir.path()), 0);
  EXPECT_EQ(dlg.m_nPercent, 100);
  EXPECT_EQ(dlg.m_strPercent, QStringLiteral("100%"));
  // At the end the button no longer offers to cancel.
  EXPECT_EQ(dlg.m_btnCancel.m_strText, QStringLiteral("关闭"));
  EXPECT_TRUE(dlg.m_lblStatus.m_strText.contains(QStringLiteral("正在删除")));
  EXPECT_FALSE(dlg.CancelFlag()->load());
  EXPECT_TRUE(owner.cleaned);
  // The percentages shown never went back.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  SaveScreenshot(Grab(&dlg), QStringLiteral("progress-dialog-done"));
}

TEST(ProgressDlg, EscapeStopsTheFolderCleanerBeforeItsNextEntry) {
  GeneratedSkin skin;
  QTemporaryDir dir;
  MakeFiles(dir.path(), 12);
  CleanerOwner owner;
  CProgressDlg dlg;
  // The worker waits for this handler after its first entry.
  owner.onEntry = [&] {
    if (owner.entries == 1) PressKey(&dlg, Qt::Key_Escape);
  };
  EXPECT_EQ(RunCleaner(dlg, owner, dir.path()), IDOK);
  EXPECT_TRUE(dlg.CancelFlag()->load());
  EXPECT_EQ(owner.entries, 1);
  EXPECT_GE(CountFiles(dir.path()), 10);
}

TEST(ProgressBar, SlicesOfNarrowAndWideBars) {
  const QRect src(20, 0, 20, 14);  // frame 1 of a 40 x 14 image
  auto pieces = [&](int width) {
    return CProgressBar::ThreeSlices(QRect(5, 3, width, 14), src, 7, 7);
  };
  // 11 pixels: the first 6 and the last 5 of the frame.
  EXPECT_EQ(pieces(11), (std::vector<SlicePiece>{{QRect(5, 3, 6, 14), QRect(20, 0, 6, 14)},
                                                 {QRect(11, 3, 5, 14), QRect(35, 0, 5, 14)}}));
  // As wide as both edges: the two edges.
  EXPECT_EQ(pieces(14), (std::vector<SlicePiece>{{QRect(5, 3, 7, 14), QRect(20, 0, 7, 14)},
                                                 {QRect(12, 3, 7, 14), QRect(33, 0, 7, 14)}}));
  // Wider: the edges copied, the middle stretched.
  EXPECT_EQ(pieces(100), (std::vector<SlicePiece>{{QRect(5, 3, 7, 14), QRect(20, 0, 7, 14)},
                                                  {QRect(12, 3, 86, 14), QRect(27, 0, 6, 14)},
                                                  {QRect(98, 3, 7, 14), QRect(33, 0, 7, 14)}}));
  EXPECT_EQ(pieces(1), (std::vector<SlicePiece>{{QRect(5, 3, 1, 14), QRect(20, 0, 1, 14)}}));
  EXPECT_TRUE(pieces(0).empty());
}

TEST(ProgressBar, DrawsTrackDonePartAndPercent) {
  // Frame 0: columns in shades of blue; frame 1: columns in shades of red (column i = 10 i).
  QImage image(40, 14, QImage::Format_ARGB32);
  for (int x = 0; x < 40; ++x) {
    const QColor c = x < 20 ? QColor(0, 0, 10 * x + 5) : QColor(10 * (x - 20) + 5, 0, 0);
    for (int y = 0; y < 14; ++y)
      image.setPixelColor(x, y, c);
  }
  QImage canvas(120, 20, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  CProgressBar bar;
  bar.m_nX = 2;
  bar.m_nY = 3;
  bar.m_nWidth = 100;
  bar.SetImage(&image);
  EXPECT_EQ(bar.m_nHeight, 14);
  EXPECT_EQ(bar.m_nFrameWidth, 20);
  bar.m_nPercent = 11;  // done part 11 pixels: first 6 and last 5 pixels of frame 1
  bar.m_clrText = RGB(0, 160, 0);
  {
    QPainter painter(&canvas);
    bar.Draw(&painter);
  }
  for (int x = 0; x < 6; ++x)
    EXPECT_EQ(canvas.pixelColor(2 + x, 5), QColor(10 * x + 5, 0, 0)) << x;
  for (int x = 0; x < 5; ++x)
    EXPECT_EQ(canvas.pixelColor(8 + x, 5), QColor(10 * (15 + x) + 5, 0, 0)) << x;
  // The track's right edge: the last 7 columns of frame 0.
  EXPECT_EQ(canvas.pixelColor(101, 5), QColor(0, 0, 195));
  EXPECT_TRUE(HasInk(canvas, QRect(30, 3, 60, 14), QColor(0, 160, 0), QColor(0, 0, 75)) ||
              HasInk(canvas, QRect(30, 3, 60, 14), QColor(0, 160, 0), QColor(0, 0, 95)));

  // Hidden: nothing; without an image: only the percentage.
  QImage blank(120, 20, QImage::Format_RGB32);
  blank.fill(Qt::white);
  bar.m_bHidden = true;
  {
    QPainter painter(&blank);
    bar.Draw(&painter);
  }
  EXPECT_FALSE(HasInk(blank, blank.rect(), QColor(0, 160, 0)));
  bar.m_bHidden = false;
  bar.m_pImage = nullptr;
  {
    QPainter painter(&blank);
    bar.Draw(&painter);
  }
  EXPECT_TRUE(HasInk(blank, QRect(2, 3, 100, 14), QColor(0, 160, 0)));
  EXPECT_EQ(blank.pixelColor(3, 4), QColor(Qt::white));
}

TEST(ProgressBar, TheFigureReadsOnTheTrackAndOnTheDonePart) {
  GeneratedSkin skin;
  const QImage image = LoadImageFromPack(u"process.png"_qs, g_strSkinIndexPath, g_strSkinDataPath);
  ASSERT_FALSE(image.isNull());
  const QColor text(50, 50, 50);
  const QColor track = image.pixelColor(image.width() / 4, image.height() / 2);
  const QColor fill = image.pixelColor(image.width() * 3 / 4, image.height() / 2);
  // The generated done part is dark: the figure turns white over it, and stays in the text
  // colour over a light one.
  ASSERT_EQ(FigureColourOnFill(fill, text), QColor(Qt::white));
  EXPECT_EQ(FigureColourOnFill(QColor(194, 221, 248), text), text);
  const int percents[] = {0, 50, 100};
  QImage canvas(240, 72, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  for (int i = 0; i < 3; ++i) {
    CProgressBar bar;
    bar.m_nX = 10;
    bar.m_nY = 5 + 22 * i;
    bar.m_nWidth = 220;
    bar.SetImage(&image);
    bar.m_nPercent = percents[i];
    bar.m_clrText = RefFromColor(text);
    bar.Draw(&painter);
    const int doneEnd = bar.m_nX + bar.m_nWidth * percents[i] / 100;
    // The figure's middle rows, inside the bar's band, left and right of the bar's centre
    // (at 50 % the done part ends between them).
    for (const QRect& half : {QRect(104, bar.m_nY + 5, 14, 5), QRect(122, bar.m_nY + 5, 14, 5)}) {
      const bool onFill = half.right() < doneEnd;
      const QColor ink = onFill ? QColor(Qt::white) : text;
      // The figure is drawn in its colour there, and that colour reads on what lies under it.
      const TextColours measured = MeasureText(canvas, half);
      EXPECT_EQ(measured.paper, onFill ? fill : track) << percents[i] << " " << half.x();
      EXPECT_TRUE(HasInk(canvas, half, ink, measured.paper)) << percents[i] << " " << half.x();
      EXPECT_GE(ContrastRatio(ink, measured.paper), 4.5) << percents[i] << " " << half.x();
    }
  }
  painter.end();
  SaveScreenshot(canvas, QStringLiteral("progress-bar"));
}

TEST(SliderCtrlEx, PaintsThreeColoursInARoundedWindow) {
  QWidget host;
  host.resize(80, 160);
  auto* slider = new CSliderCtrlEx(Qt::Vertical, &host);
  slider->setGeometry(20, 20, 24, 120);
  slider->setRange(0, 100);
  slider->setValue(60);
  slider->m_clrBackground = RGB(240, 244, 250);
  slider->m_clrLine = RGB(120, 160, 210);
  slider->m_clrThumb = RGB(255, 255, 255);
  slider->SetRoundRegion();
  ShowActive(&host);
  const QImage shot = Grab(slider);
  SaveScreenshot(shot, QStringLiteral("slider"));
  const QRect thumb = slider->ThumbRect();
  ASSERT_TRUE(thumb.isValid());
  EXPECT_EQ(shot.pixelColor(2, 2), QColor(240, 244, 250));                  // background
  EXPECT_EQ(shot.pixelColor(12, thumb.top() - 10), QColor(120, 160, 210));  // channel
  EXPECT_EQ(shot.pixelColor(thumb.center().x() + 1, thumb.center().y()), QColor(Qt::white));
  // The thumb is round: its corner shows the channel or the background, not the fill.
  EXPECT_NE(shot.pixelColor(thumb.left() + 2, thumb.top()), QColor(Qt::white));
  // Rounded 5 x 5 corners, kept after a resize.
  EXPECT_FALSE(slider->mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(slider->mask().contains(QPoint(12, 60)));
  slider->resize(24, 200);
  EXPECT_TRUE(slider->mask().contains(QPoint(12, 190)));
  EXPECT_GE(slider->mask().boundingRect().bottom(), 199);
}
