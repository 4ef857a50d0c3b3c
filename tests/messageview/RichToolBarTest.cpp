// The picture tool bar over the generated skin: each button posts its command to the owner and
// hides the bar, the bar hides at the first tick with the pointer elsewhere and stays while the
// pointer is over it or its view, greyed buttons neither look nor act like buttons; and the
// view's own bar: command 3 opens the viewer on the view's pictures in text order.

#include <QCursor>

#include "ImageItem.h"
#include "MessageViewFixture.h"
#include "PopupTimers.h"
#include "RichEditCtrlEx.h"
#include "RichToolBar.h"
#include "ShowSrcPic.h"
#include "SkinTestSupport.h"

namespace {

class RichToolBarTest : public MessageViewFixture {
 protected:
  void SetUp() override {
    MessageViewFixture::SetUp();
    m_view.resize(320, 200);
    ShowActive(&m_view);
    m_bar = std::make_unique<CRichToolBar>(&m_view);
    m_bar->m_hOwner = m_owner.GetSafeHwnd();
    m_bar->CreateHidden();
    m_bar->ShowAt(150, 60);
    ProcessEvents();
  }
  void TearDown() override {
    m_bar.reset();
    MessageViewFixture::TearDown();
  }
  void Click(int id) {
    const QPoint centre = m_bar->Button(id).ClientRect().center();
    PressMouse(m_bar.get(), centre);
    ReleaseMouse(m_bar.get(), centre);
    ProcessEvents();
    ProcessEvents();
  }

  PopupTimers::ManualScope m_manualTimers;
  QWidget m_view;
  OwnerWindow m_owner;
  std::unique_ptr<CRichToolBar> m_bar;
};

TEST_F(RichToolBarTest, EachButtonPostsItsCommandAndHidesTheBar) {
  EXPECT_EQ(m_bar->size(), QSize(107, 29));
  const struct {
    int id;
    QString tip;
  } cases[] = {{1, QStringLiteral("点击添加到表情")},
               {2, QStringLiteral("点击另存为")},
               {3, QStringLiteral("点击查看原图")},
               {4, QStringLiteral("点击涂鸦")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    m_owner.posted.clear();
    m_bar->ShowAt(150, 60);
    ProcessEvents();
    ASSERT_TRUE(m_bar->isVisible());
    EXPECT_EQ(m_bar->Button(c.id).m_strTip, c.tip);
    Click(c.id);
    EXPECT_EQ(m_owner.posted, (std::vector<OwnerWindow::Posted>{{kMsgItemCommand, WPARAM(c.id)}}));
    EXPECT_FALSE(m_bar->isVisible());
    EXPECT_FALSE(m_bar->IsShown());
  }
}

TEST_F(RichToolBarTest, HidesAtTheFirstTickWithThePointerElsewhere) {
  const struct {
    const char* where;
    QPoint point;  // in global coordinates
    bool stays;
  } cases[] = {
      {"over the bar", m_bar->mapToGlobal(QPoint(50, 10)), true},
      {"over its view", m_view.mapToGlobal(QPoint(20, 150)), true},
      {"outside both", m_view.mapToGlobal(QPoint(-40, -40)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    m_bar->ShowAt(150, 60);
    QCursor::setPos(c.point);
    ProcessEvents();
    m_bar->OnTimer(CRichToolBar::kAwayTimer);
    EXPECT_EQ(m_bar->isVisible(), c.stays);
    EXPECT_EQ(m_bar->IsShown(), c.stays);
  }
}

// The bar watches the pointer every 600 ms while it shows, and not at all while it is hidden.
TEST_F(RichToolBarTest, ItsTimerRunsOnlyWhileItShows) {
  CRichToolBar made(&m_view);
  made.CreateHidden();
  EXPECT_FALSE(PopupTimers::IsRunning(made, CRichToolBar::kAwayTimer));
  EXPECT_EQ(PopupTimers::Period(*m_bar, CRichToolBar::kAwayTimer), 600u);
  m_bar->HideBar();
  EXPECT_FALSE(PopupTimers::IsRunning(*m_bar, CRichToolBar::kAwayTimer));
  // Hidden by its tick with the pointer away, it stops watching too.
  m_bar->ShowAt(150, 60);
  QCursor::setPos(m_view.mapToGlobal(QPoint(-40, -40)));
  ProcessEvents();
  m_bar->OnTimer(CRichToolBar::kAwayTimer);
  ASSERT_FALSE(m_bar->IsShown());
  EXPECT_FALSE(PopupTimers::IsRunning(*m_bar, CRichToolBar::kAwayTimer));
}

TEST_F(RichToolBarTest, GreyedButtonsLookGreyAndDoNothing) {
  const QImage before = Grab(m_bar.get());
  m_bar->EnableButton(CRichToolBar::kAddEmoticon, false);
  m_bar->EnableButton(CRichToolBar::kGraffiti, false);
  ProcessEvents();
  const QImage after = Grab(m_bar.get());
  SaveScreenshot(before, QStringLiteral("richtoolbar"));
  SaveScreenshot(after, QStringLiteral("richtoolbar-greyed"));
  // The greyed buttons changed, the others did not.
  for (int id = 1; id <= 4; ++id) {
    const QRect button = m_bar->Button(id).ClientRect();
    const bool greyed = id == 1 || id == 4;
    EXPECT_EQ(before.copy(button) != after.copy(button), greyed) << id;
  }
  // Each button draws its glyph on the white face.
  for (int id = 1; id <= 4; ++id)
    EXPECT_TRUE(
        HasInk(before, m_bar->Button(id).ClientRect().adjusted(4, 4, -4, -4), QColor(80, 86, 92)))
        << id;
  Click(CRichToolBar::kGraffiti);
  EXPECT_TRUE(m_owner.posted.empty());
  Click(CRichToolBar::kShowSource);
  EXPECT_EQ(m_owner.posted, (std::vector<OwnerWindow::Posted>{{kMsgItemCommand, 3}}));
}

class ViewToolBarTest : public MessageViewFixture {};

TEST_F(ViewToolBarTest, TheBarShowsOverThePictureUnderThePointer) {
  PopupTimers::ManualScope manualTimers;
  const auto view = MakeView(QSize(460, 300));
  view->m_keepPositionIndex = true;
  const QString picture = WritePicture(QStringLiteral("sendpic/h"), QSize(80, 60), Qt::red);
  view->AppendMessageBody(QStringLiteral("x [PIC]%1[\\PIC]\ny").arg(picture),
                          KnownCodes{.displayTags = true, .userFolder = m_userFolder});
  view->RebuildPositionIndex();
  Grab(view.get());  // painted: the items know where they are drawn
  const auto objects = view->EmbeddedObjects();
  ASSERT_EQ(objects.size(), 1u);
  const QRect drawn = view->ItemObject(objects[0].second)->LastDrawnRect().toAlignedRect();
  ASSERT_FALSE(drawn.isEmpty());
  MoveMouse(view->viewport(), drawn.center());
  ASSERT_NE(view->m_itemToolBar, nullptr);
  EXPECT_TRUE(view->m_itemToolBar->isVisible());
  // At the picture's right edge, its bottom edge 29 pixels below the bar's top.
  const QPoint origin = view->viewport()->mapTo(view.get(), QPoint());
  EXPECT_EQ(view->m_itemToolBar->pos(),
            origin + QPoint(drawn.right() + 1, drawn.bottom() + 1 - CRichToolBar::kHeight));
  EXPECT_EQ(view->m_itemToolBar->m_nItemPosition, objects[0].first);
  const QImage shot = Grab(view.get());
  SaveScreenshot(shot, QStringLiteral("messageview-picture-toolbar"));
  EXPECT_EQ(shot.pixelColor(view->m_itemToolBar->geometry().topLeft() + QPoint(1, 14)),
            QColor(Qt::white));
  MoveMouse(view->viewport(), QPoint(400, 250));
  EXPECT_FALSE(view->m_itemToolBar->isVisible());
}

TEST_F(ViewToolBarTest, ShowSourceOpensTheViewerOnTheViewsPicturesInTextOrder) {
  PopupTimers::ManualScope manualTimers;
  const auto view = MakeView(QSize(460, 300));
  view->m_keepPositionIndex = true;
  const QString first = WritePicture(QStringLiteral("sendpic/a"), QSize(40, 30), Qt::red);
  const QString second = WritePicture(QStringLiteral("sendpic/b"), QSize(30, 40), Qt::green);
  const QString third = WritePicture(QStringLiteral("sendpic/c"), QSize(20, 20), Qt::blue);
  view->AppendMessageBody(QStringLiteral("x [PIC]%1[\\PIC] y [PIC]%2[\\PIC]\nz [PIC]%3[\\PIC]")
                              .arg(first, second, third),
                          KnownCodes{.displayTags = true, .userFolder = m_userFolder});
  view->RebuildPositionIndex();
  const auto objects = view->EmbeddedObjects();
  ASSERT_EQ(objects.size(), 3u);
  view->EnsureItemToolBar();
  // The tool bar stands for the second picture.
  view->m_itemToolBar->m_nItemPosition = objects[1].first;
  ASSERT_TRUE(::PostMessage(view->GetSafeHwnd(), kMsgItemCommand, CRichToolBar::kShowSource, 0));
  ProcessEvents();
  ASSERT_NE(g_ShowSrcPic, nullptr);
  EXPECT_EQ(g_ShowSrcPic->m_pictures, (QStringList{first, second, third}));
  EXPECT_EQ(g_ShowSrcPic->m_nIndex, 1);
  EXPECT_TRUE(g_ShowSrcPic->isVisible());
  EXPECT_EQ(g_ShowSrcPic->Picture().Size(), QSize(30, 40));
  g_ShowSrcPic->HideViewer();
}

}  // namespace
