// The main window's opening: where it is placed (the first time at the right screen edge, then
// where it was), the limits of its size, what it asks of the subsystems above it, and how it
// looks with empty panes.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "CallRecorder.h"
#include "MainWindowFixture.h"
#include "MainWindowGeometry.h"
#include "ProfileIni.h"

namespace {

int ScreenWidth() {
  return QGuiApplication::primaryScreen()->geometry().width();
}

QRect ScreenArea() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

using KivDlgOpeningTest = MainWindowFixture;

TEST_F(KivDlgOpeningTest, TheFirstOpeningStandsAtTheRightEdgeAndIsRemembered) {
  ASSERT_EQ(ProfileIni::GetString(SetupPath(), "kivdlg", "IsFirstOpen", "none"), "none");
  CKivDlg& window = Open();
  EXPECT_EQ(window.geometry(), QRect(ScreenWidth() - 319, 20, 309, 687));
  EXPECT_EQ(ProfileIni::GetString(SetupPath(), "kivdlg", "IsFirstOpen", "none"), "0");
  EXPECT_TRUE(window.IsInitialised());
  m_window.reset();
  // The next opening takes the saved place (none saved yet: the defaults).
  EXPECT_EQ(Open().geometry(), QRect(0, 0, 309, 687));
}

TEST_F(KivDlgOpeningTest, ASavedPlaceIsHeldToTheLimits) {
  const int screen = ScreenWidth();
  const struct {
    int xpos, ypos, xlen, ylen;
    QRect expected;
  } cases[] = {
      {10, 30, 400, 700, QRect(10, 30, 400, 700)},
      {10, 30, 100, 200, QRect(10, 30, 309, 600)},
      {10, 30, 900, 650, QRect(10, 30, 574, 650)},
      {screen + 5, 30, 320, 700, QRect(screen - 320, 30, 320, 700)},
      // Off the screen, as a hand-edited file or another screen left it: back on it.
      {-3000, -700, 309, 687, QRect(100 - 309, 0, 309, 687)},
      {10, 90000, 309, 687, QRect(10, ScreenArea().bottom() + 1 - 100, 309, 687)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xpos << "," << c.ypos);
    const QString path = SetupPath();
    ProfileIni::WriteString(path, "kivdlg", "IsFirstOpen", "0");
    ProfileIni::WriteString(path, "kivdlg", "xpos", QString::number(c.xpos));
    ProfileIni::WriteString(path, "kivdlg", "ypos", QString::number(c.ypos));
    ProfileIni::WriteString(path, "kivdlg", "xlen", QString::number(c.xlen));
    ProfileIni::WriteString(path, "kivdlg", "ylen", QString::number(c.ylen));
    EXPECT_EQ(Open().geometry(), c.expected);
    m_window.reset();
  }
}

TEST_F(KivDlgOpeningTest, TheWindowKeepsItsSizeLimits) {
  CKivDlg& window = Open();
  window.resize(100, 200);
  EXPECT_EQ(window.size(), QSize(309, 600));
  window.resize(900, 800);
  EXPECT_EQ(window.size(), QSize(574, 800));
}

TEST_F(KivDlgOpeningTest, SubsystemsNotBuiltYetAreToldWhatToDoInOrder) {
  m_window = std::make_unique<CKivDlg>();
  m_window->RegisterClick(47, [] { CallRecorder::Record(u"visitor tab", u"be clicked"); });
  m_window->Create();
  const QStringList lines = CallRecorder::Lines();
  const QStringList expected = {
      "the contact model will clear the avatar-refresh mark",
      "the contact model will load the organisation configuration",
      // The requests go out first, the presence request right after this mark; the list of
      // visitor sessions among them carries the recent visitors, loaded before it.
      "the contact model will clear the full-list mark",
      "the incoming events will send the visitor session list",
      "the application tools will create the data-line window hidden",
      "the contact panes will create the pane of list type 0",
      "the contact panes will create the pane of list type 5",
      "the contact panes will create the pane of list type 4",
      "the contact panes will create the pane of list type 2",
      "the contact panes will create the pane of list type 3",
      "the contact panes will create the pane of list type 6",
      "the contact panes will create the pane of list type 7",
      "the contact model will read the own row of 0",
      "the contact panes will refresh the visitor pane",
      "the contact panes will refresh the customer-service staff pane",
      "the contact panes will build the recent-conversation list",
      // An organisation without the colleague circle: the tab row's layout hides its windows.
      "the activity feed will hide the feed windows",
      "the incoming events will load the message box",
  };
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(lines.mid(0, expected.size()), expected) << lines.join('\n').toStdString();
  // The saved tab (8 when none is saved) is clicked at the end of the initialisation.
  const qsizetype newMailTip = lines.indexOf("the tips will create the new-mail tip");
  ASSERT_NE(newMailTip, -1);
  EXPECT_EQ(lines.indexOf("the visitor tab will be clicked"), newMailTip + 1)
      << lines.join('\n').toStdString();
}

TEST_F(KivDlgOpeningTest, EmptyPanesShowTheSkinBackground) {
  CKivDlg& window = Open();
  const QImage picture = window.grab().toImage();
  picture.save(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + "/screenshots/CKivDlg.png");
  ASSERT_EQ(picture.size(), QSize(309, 687));
  // The background picture covers the window: no pixel is left black.
  int black = 0;
  for (int y = 0; y < picture.height(); y += 7)
    for (int x = 0; x < picture.width(); x += 7)
      black += picture.pixel(x, y) == qRgb(0, 0, 0);
  EXPECT_EQ(black, 0);
}

// Saved places against the available area of the screen: a place off or almost off it comes
// back with its top edge on the area and at least 100 pixels of each side on it.
TEST(MainWindowGeometryTest, OpeningPlaces) {
  const QRect whole(0, 0, 1600, 900);
  const QRect belowPanel(0, 27, 1600, 873);
  const QRect secondScreen(1600, 0, 1280, 1024);
  const struct {
    SavedWindowPlace saved;
    QRect available;
    QRect expected;
  } cases[] = {
      {{true, 5, 5, 400, 700}, whole, QRect(1600 - 319, 20, 309, 687)},
      {{false, 0, 0, 309, 687}, whole, QRect(0, 0, 309, 687)},
      {{false, 1601, 40, 309, 600}, whole, QRect(1600 - 309, 40, 309, 600)},
      {{false, 1600, 40, 309, 600}, whole, QRect(1500, 40, 309, 600)},
      {{false, 1450, 40, 309, 600}, whole, QRect(1450, 40, 309, 600)},
      {{false, 1700, 40, 900, 100}, whole, QRect(1600 - 574, 40, 574, 600)},
      {{false, -20, -5, 308, 599}, whole, QRect(-20, 0, 309, 600)},
      {{false, 0, -618, 309, 687}, whole, QRect(0, 0, 309, 687)},
      {{false, -5000, 3000, 309, 687}, whole, QRect(100 - 309, 800, 309, 687)},
      {{false, 0, 0, 309, 687}, belowPanel, QRect(0, 27, 309, 687)},
      {{false, 200, 850, 309, 687}, belowPanel, QRect(200, 800, 309, 687)},
      {{false, 0, 0, 309, 687}, secondScreen, QRect(1600 + 100 - 309, 0, 309, 687)},
      {{false, -20, -5, 309, 687}, QRect(), QRect(-20, -5, 309, 687)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.saved.xpos << "," << c.saved.ypos << " on "
                                    << c.available.width() << "x" << c.available.height());
    EXPECT_EQ(MainWindowOpenRect(c.saved, 1600, c.available), c.expected);
  }
}

TEST(MainWindowGeometryTest, SizingGivesWayAtTheDraggedEdges) {
  // A window 309 x 600 at (100, 50) dragged smaller or larger than its limits.
  const struct {
    SizingEdge edge;
    QRect dragged;
    QRect expected;
  } cases[] = {
      {SizingEdge::Left, QRect(150, 50, 259, 600), QRect(100, 50, 309, 600)},
      {SizingEdge::Right, QRect(100, 50, 700, 600), QRect(100, 50, 574, 600)},
      {SizingEdge::Bottom, QRect(100, 50, 309, 400), QRect(100, 50, 309, 600)},
      {SizingEdge::Top, QRect(100, 250, 309, 400), QRect(100, 50, 309, 600)},
      {SizingEdge::TopLeft, QRect(0, 0, 700, 300), QRect(126, -300, 574, 600)},
      {SizingEdge::TopRight, QRect(100, 300, 200, 350), QRect(100, 50, 309, 600)},
      {SizingEdge::BottomLeft, QRect(300, 50, 109, 100), QRect(100, 50, 309, 600)},
      {SizingEdge::BottomRight, QRect(100, 50, 500, 900), QRect(100, 50, 500, 900)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.edge));
    EXPECT_EQ(HoldSizingRect(c.edge, c.dragged), c.expected);
  }
}

}  // namespace
