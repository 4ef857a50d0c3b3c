// The main panel's own server notices, posted to the opened main window as the connection
// posts them: the service's answer to the help-chat query shows the help-chat button, a log-off
// has the own name and status drawn again, and the organisation name the fetch stored replaces
// the title logo (an empty name brings the logo back, the login-places link after it).

#include <QPaintEvent>
#include <QRegion>

#include "ConnectionMessages.h"
#include "MainPanelElements.h"
#include "MainPanelFixture.h"
#include "OrgLogo.h"

namespace {

// The regions the window was painted in since the last Take.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget* window) : m_window(window) { window->installEventFilter(this); }
  ~PaintRecorder() override { m_window->removeEventFilter(this); }
  QRegion Take() {
    ProcessEvents();
    return std::exchange(m_painted, QRegion());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window && event->type() == QEvent::Paint)
      m_painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }

 private:
  QWidget* m_window;
  QRegion m_painted;
};

class KivDlgServerNoticesTest : public MainPanelFixture {
 protected:
  void TearDown() override {
    COrgLogo::SetOrgName(QString());
    MainPanelFixture::TearDown();
  }
  void PostNotice(WPARAM subCode) {
    PostMessage(m_window.GetSafeHwnd(), kMsgServerNotice, subCode, 0);
    ASSERT_TRUE(DrainPostedMessages());
  }
};

TEST_F(KivDlgServerNoticesTest, TheHelpChatAnswerShowsTheHelpChatButton) {
  Open();
  CExControl& button = m_window.Element(MainElement::kHelpChat);
  ASSERT_FALSE(button.m_bVisible);
  const QRect place = button.ClientRect();
  ASSERT_FALSE(place.isEmpty());
  const QImage before = Grab(&m_window);
  PostNotice(kNoticeSignal);
  EXPECT_TRUE(button.m_bVisible);
  const QImage after = Grab(&m_window);
  SaveScreenshot(after, QStringLiteral("mainwindow-help-chat-button"));
  // The button is drawn where it stands, nothing else changes.
  EXPECT_NE(after.copy(place), before.copy(place));
  QImage outside = after;
  QImage outsideBefore = before;
  for (QImage* image : {&outside, &outsideBefore}) {
    QPainter painter(image);
    painter.fillRect(place, Qt::black);
  }
  EXPECT_EQ(outside, outsideBefore);
}

TEST_F(KivDlgServerNoticesTest, ALogOffHasTheOwnNameAndStatusDrawnAgain) {
  Open();
  PaintRecorder paints(&m_window);
  paints.Take();
  PostNotice(kNoticeLoggedOff);
  const QRegion painted = paints.Take();
  const QRect ownName(QPoint(72, 28), QPoint(m_window.width() - 10, 88));
  EXPECT_TRUE(painted.contains(ownName))
      << painted.boundingRect().x() << "," << painted.boundingRect().y() << " "
      << painted.boundingRect().width() << "x" << painted.boundingRect().height();
}

TEST_F(KivDlgServerNoticesTest, TheFetchedOrganisationNameReplacesTheTitleLogo) {
  Open();
  CExControl& logo = m_window.Element(MainElement::kLogo);
  const int logoWidth = logo.m_nFrameWidth;
  ASSERT_TRUE(logo.m_bVisible);
  ASSERT_GT(logoWidth, 0);
  const QRect nameArea(QPoint(12, 12), QPoint(m_window.width() - 121, 27));
  PaintRecorder paints(&m_window);
  paints.Take();
  const QImage withLogo = Grab(&m_window);

  COrgLogo::SetOrgName(QStringLiteral("星河科技有限公司"));
  PostNotice(kNoticeOrgName);
  EXPECT_EQ(m_window.Header().OrgName(), QStringLiteral("星河科技有限公司"));
  EXPECT_FALSE(logo.m_bVisible);
  EXPECT_TRUE(paints.Take().contains(QRect(0, 0, m_window.width(), 35)));
  const QImage named = Grab(&m_window);
  SaveScreenshot(named, QStringLiteral("mainwindow-organisation-name"));
  // The name stands at the top left in place of the logo.
  EXPECT_NE(named.copy(nameArea), withLogo.copy(nameArea));

  COrgLogo::SetOrgName(QString());
  PostNotice(kNoticeOrgName);
  EXPECT_TRUE(m_window.Header().OrgName().isEmpty());
  EXPECT_TRUE(logo.m_bVisible);
  EXPECT_TRUE(paints.Take().contains(QRect(0, 0, m_window.width(), 35)));
  // The login-places link stands after the logo again.
  EXPECT_EQ(m_window.Element(MainElement::kLoginPlaces).m_nX, logoWidth + 5);
  const QImage unnamed = Grab(&m_window);
  SaveScreenshot(unnamed, QStringLiteral("mainwindow-organisation-logo"));
  EXPECT_EQ(unnamed.copy(nameArea), withLogo.copy(nameArea));
}

}  // namespace
