// The main window's face as painted: the background bands from the skin picture, the search
// hint and the search box colour, the own name with its cut and the status button after it,
// the phone-terminal mark and the marked name, the signature text, the organisation name with
// the login places after it, and the counters under the tabs. Writes the screenshots of the
// main window.

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

#include "MainPanelFixture.h"
#include "MainWindowDesktop.h"
#include "MainWindowTabs.h"
#include "OwnPresence.h"
#include "RestrictionState.h"
#include "SharedFonts.h"
#include "SignInValues.h"
#include "SkinGlobals.h"
#include "WcagContrast.h"

namespace {

using KivDlgDrawingTest = MainPanelFixture;

// The skin's background picture as the window loaded it.
QImage Background(CKivDlg& window) {
  const QImage* picture = window.FindSkinImage(QStringLiteral("kiv_main_form.png"));
  return picture ? *picture : QImage();
}

TEST_F(KivDlgDrawingTest, TheBackgroundKeepsTheSkinsRightPartAtTheRightEdge) {
  Open();
  for (const QSize size : {QSize(309, 687), QSize(500, 760)}) {
    SCOPED_TRACE(size.width());
    m_window.resize(size);
    ProcessEvents();
    const QImage background = Background(m_window);
    ASSERT_EQ(background.width(), 329);
    const QImage shot = Grab(&m_window);
    const int w = size.width();
    const int h = size.height();
    const int shift = 329 - w;  // window x + shift = picture x in the right part
    // The right part of the header and of the bottom bar, and the right side strip.
    EXPECT_EQ(shot.pixel(w - 3, 110), background.pixel(w - 3 + shift, 110));
    EXPECT_EQ(shot.pixel(w - 100, h - 5), background.pixel(w - 100 + shift, 682));
    EXPECT_EQ(shot.pixel(w - 1, 400), background.pixel(328, 305));
    // The left edge keeps the picture's first column; a wide window stretches column 1.
    EXPECT_EQ(shot.pixel(0, 110), background.pixel(0, 110));
    if (w > 327) {
      EXPECT_EQ(shot.pixel(60, 175), background.pixel(1, 175));
    }
    // The search box colour comes from the painted search band.
    EXPECT_EQ(ColorFromRef(m_window.SearchBoxColor()).rgb(), shot.pixel(50, 135));
  }
}

TEST_F(KivDlgDrawingTest, TheSelectedTabIsUnderlinedAtItsPlaceInTheRow) {
  Open();
  m_window.Panes().Tabs().SelectTab(MainWindowTabs::kContactsTab);
  m_window.Panes().Tabs().SelectTab(MainWindowTabs::kRecentTab);
  const QImage shot = Grab(&m_window);
  const QRect recent = m_window.Element(6).ClientRect();
  ASSERT_EQ(recent.height(), 36);
  // The underline runs across the whole stretched tab, and only there.
  const int y = recent.bottom() - 1;
  const QRgb line = shot.pixel(recent.center().x(), y);
  EXPECT_EQ(shot.pixel(recent.left() + 1, y), line);
  EXPECT_EQ(shot.pixel(recent.right() - 1, y), line);
  EXPECT_NE(shot.pixel(recent.center().x(), recent.top() + 3), line);
  EXPECT_NE(shot.pixel(recent.left() - 2, y), line);
  // One tab at a time: the tab selected before and every other shown tab lose the line.
  int underlined = 0;
  for (int id : {4, 5, 6, 7, 47, 48}) {
    const CExControl& tab = m_window.Element(id);
    if (!tab.m_bVisible || tab.m_nWidth <= 0) continue;
    underlined += shot.pixel(tab.ClientRect().center().x(), y) == line ? 1 : 0;
    EXPECT_EQ(tab.m_bSelected, id == 6) << id;
  }
  EXPECT_EQ(underlined, 1);
  SaveScreenshot(shot, QStringLiteral("mainwindow-tab-selected"));
}

TEST_F(KivDlgDrawingTest, TheSearchHintShowsWhileThereIsNoSearchBox) {
  Open();
  const QImage shot = Grab(&m_window);
  const QColor band = QColor::fromRgb(shot.pixel(300, 150));
  EXPECT_TRUE(
      HasInk(shot, QRect(35, 129, 150, 29), ColorFromRef(m_window.Header().MainText()), band));
  // The hint reads at 4.5:1 or more on its band.
  const TextColours hint = MeasureText(shot, QRect(35, 129, 150, 29));
  EXPECT_GE(hint.Contrast(), 4.5) << qPrintable(hint.ink.name()) << " on "
                                  << qPrintable(hint.paper.name());
}

TEST_F(KivDlgDrawingTest, ALongOwnNameIsCutAndTheStatusButtonFollowsTheText) {
  Open();
  Grab(&m_window);
  const int shortEnd = m_window.Element(18).m_nX;
  EXPECT_GT(shortEnd, 109);
  EXPECT_LT(shortEnd, 309 - 145 + 109);
  EXPECT_EQ(m_window.Element(18).m_nY, 43);

  // On a phone terminal the name carries the phone mark and is wider.
  const std::int32_t savedSource = ClientSourceValue.load();
  ClientSourceValue = 3;
  Grab(&m_window);
  EXPECT_GT(m_window.Element(18).m_nX, shortEnd);
  ClientSourceValue = savedSource;

  m_window.OwnRecord().m_strName = QStringLiteral("一个非常非常非常非常长的名字用来看省略");
  const QImage shot = Grab(&m_window);
  // The name runs until the status button stands 12 px from the right edge.
  const CExControl& status = m_window.Element(18);
  EXPECT_EQ(status.m_nX, 309 - 145 + 109);
  EXPECT_EQ(status.m_nX + status.m_nWidth, 309 - 12);
  // Text up to the cut, ink in the last fifth of the room, nothing between the cut and the
  // status button.
  const QColor header = QColor::fromRgb(shot.pixel(200, 20));
  EXPECT_TRUE(HasInk(shot, QRect(104 + 164 * 4 / 5, 46, 164 / 5, 17), Qt::white, header));
  EXPECT_FALSE(HasInk(shot, QRect(104 + 164 + 1, 46, 3, 17), Qt::white, header));
  SaveScreenshot(shot, QStringLiteral("mainwindow-long-name"));
}

// A name that fits shows whole, letter for letter as the name font sets it, whatever part of
// a pixel its letters end on; the status button stands after the whole name.
TEST_F(KivDlgDrawingTest, AnOwnNameThatFitsShowsWhole) {
  Open();
  const QFont font = MakeSkinFont(18, 600, false, QStringLiteral("宋体"));
  const QFontMetricsF metrics(font);
  const int flags = Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter;
  CExControl& status = m_window.Element(18);
  for (const char* utf8 : {"alice", "bob", "carol", "dave", "erin", "ca中文", "Mallory Quinn"}) {
    const QString name = QString::fromUtf8(utf8);
    SCOPED_TRACE(utf8);
    const int room = static_cast<int>(std::ceil(metrics.horizontalAdvance(name))) + 3;
    ASSERT_LT(room, 309 - 104 - 5 - 24 - 12);
    // The header without a name and without the status button, then with the name.
    m_window.OwnRecord().m_strName.clear();
    status.m_bVisible = false;
    QImage expected = Grab(&m_window);
    m_window.OwnRecord().m_strName = name;
    const QImage shot = Grab(&m_window);
    status.m_bVisible = true;
    {
      QPainter painter(&expected);
      painter.setFont(font);
      painter.setPen(Qt::white);
      painter.drawText(QRect(104, 46, 200, 17), flags, name);
    }
    const QRect place(104, 46, room, 17);
    EXPECT_TRUE(shot.copy(place) == expected.copy(place));
    Grab(&m_window);
    EXPECT_GE(status.m_nX, 104 + metrics.horizontalAdvance(name) + 5);
    if (name == QStringLiteral("bob")) SaveScreenshot(shot, QStringLiteral("mainwindow-name-bob"));
  }
}

TEST_F(KivDlgDrawingTest, TheOwnAvatarShowsInItsRingAndTurnsGreyOffline) {
  Open();
  const QPoint centre = m_window.Element(25).ClientRect().center();
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <=
           24;
  };
  for (const int state : {2, 0}) {
    SCOPED_TRACE(state);
    m_window.OwnRecord().m_nAvatar = 3;
    m_window.OwnRecord().m_nState = state;
    ASSERT_TRUE(m_window.Desktop().OwnPresence().UpdateOwnAvatar());
    const QImage avatar = m_window.Desktop().OwnPresence().Avatar();
    ASSERT_FALSE(avatar.isNull());
    const QImage shot = Grab(&m_window);
    // The middle of the ring holds the avatar's middle, not the header behind it.
    EXPECT_TRUE(near(QColor::fromRgb(shot.pixel(centre)), avatar.pixelColor(37, 37)))
        << QColor::fromRgb(shot.pixel(centre)).name().toStdString() << " "
        << avatar.pixelColor(37, 37).name().toStdString();
    EXPECT_FALSE(near(QColor::fromRgb(shot.pixel(centre)), QColor::fromRgb(shot.pixel(200, 20))));
    if (state == 2) SaveScreenshot(shot, QStringLiteral("mainwindow-own-avatar"));
  }
}

TEST_F(KivDlgDrawingTest, AMarkedOwnNameIsRedWhileOnline) {
  Open();
  RestrictionState::SetMarked(kOwnId, 1);
  const QColor red(220, 0, 0);
  const QRect name(104, 46, 30, 17);
  QImage shot = Grab(&m_window);
  const QColor header = QColor::fromRgb(shot.pixel(200, 20));
  EXPECT_TRUE(HasInk(shot, name, red, header));
  m_window.OwnRecord().m_nState = 0;
  shot = Grab(&m_window);
  EXPECT_FALSE(HasInk(shot, name, red, header));
  EXPECT_TRUE(HasInk(shot, name, Qt::white, header));
  RestrictionState::ReplaceMarked({});
}

TEST_F(KivDlgDrawingTest, TheSignatureOrItsInvitationIsShown) {
  Open();
  Grab(&m_window);
  EXPECT_EQ(m_window.Element(35).m_strText, "编辑个人签名");
  EXPECT_TRUE(m_window.Element(34).m_strTip.isEmpty());
  SaveScreenshot(Grab(&m_window), QStringLiteral("mainwindow-empty-signature"));
  m_window.OwnRecord().m_strDescription = QStringLiteral("R&D 部门");
  Grab(&m_window);
  EXPECT_EQ(m_window.Element(35).m_strText, "R&D 部门");
  EXPECT_EQ(m_window.Element(34).m_strTip, "R&&D 部门");
}

TEST_F(KivDlgDrawingTest, TheLoginPlacesFollowTheOrganisationName) {
  Open();
  m_window.Header().SetOrgName(QStringLiteral("示例科技"));
  Grab(&m_window);
  const int shortX = m_window.Element(28).m_nX;
  EXPECT_EQ(m_window.Element(29).m_nX, shortX - 11);
  m_window.Header().SetOrgName(QStringLiteral("一个名字很长很长很长很长很长很长的组织"));
  Grab(&m_window);
  // Cut at the limit: 120 pixels from the right while the login places are hidden.
  EXPECT_EQ(m_window.Element(28).m_nX, (309 - 120 - 10) + 25);
  EXPECT_GT(m_window.Element(28).m_nX, shortX);
}

TEST_F(KivDlgDrawingTest, TheWaitingVisitorsAreCountedUnderTheVisitorTab) {
  Open();
  m_window.m_paneCounters = [] { return PaneCounterState{5, 0, std::nullopt, 4}; };
  const QImage shot = Grab(&m_window);
  EXPECT_TRUE(HasInk(shot, QRect(200, 205, 99, 17), QColor(255, 0, 0),
                     QColor::fromRgb(shot.pixel(200, 228))));
  EXPECT_EQ(m_window.WaitingVisitorArea().right(), 309 - 11);
}

TEST_F(KivDlgDrawingTest, Screenshots) {
  m_window.OwnRecord().m_strDescription = QStringLiteral("今天也要加油");
  m_window.Header().SetOrgName(QString());
  const struct {
    QSize size;
    const char* name;
  } shots[] = {{QSize(309, 687), "mainwindow-default"},
               {QSize(309, 600), "mainwindow-narrow"},
               {QSize(574, 800), "mainwindow-wide"}};
  Open();
  for (const auto& s : shots) {
    m_window.resize(s.size);
    ProcessEvents();
    const QImage shot = Grab(&m_window);
    ASSERT_EQ(shot.size(), s.size);
    SaveScreenshot(shot, QString::fromLatin1(s.name));
  }
}

}  // namespace
