// The new-feature slide show and the account-binding guide.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#include "AppPaths.h"
#include "GeneratedSkin.h"
#include "GuideBindAccountDlg.h"
#include "NewFeatureShowDlg.h"
#include "ProfileIni.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

// Opens the timer handler to the test, which plays the five-second ticks.
class TestSlides : public CNewFeatureShowDlg {
 public:
  using CNewFeatureShowDlg::CNewFeatureShowDlg;
  using CNewFeatureShowDlg::OnTimer;
};

// The window has gone; its deletion waits for the event loop, which the test runs here.
bool WaitGone(const QPointer<QWidget>& window) {
  return WaitUntil([&window] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
  });
}

// A click on an element; its posted click message is delivered before this returns.
void Click(QWidget* window, const QPoint& at) {
  MoveMouse(window, at);
  PressMouse(window, at);
  ReleaseMouse(window, at);
  ProcessEvents();
}

class FeatureSlides : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program folder of the test's own, with the generated skin: the slide show writes its
    // switch there.
    const QString program = m_data.file(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QFile::link(AppPaths::ProgramPath(QStringLiteral("skin")),
                            program + QStringLiteral("/skin")));
    m_previous = AppPaths::ProgramFolder();
    AppPaths::SetProgramFolder(program);
    ASSERT_TRUE(ProfileIni::WriteString(Switches(), QStringLiteral("systemswitch"),
                                        QStringLiteral("ShowNewFeature"), QStringLiteral("1")));
  }
  void TearDown() override { AppPaths::SetProgramFolder(m_previous); }

  static QString Switches() { return AppPaths::ProgramPath(QStringLiteral("systemswitch.ini")); }
  static QString Switch() {
    return ProfileIni::GetString(Switches(), QStringLiteral("systemswitch"),
                                 QStringLiteral("ShowNewFeature"));
  }

  TestSlides* Open() {
    auto* slides = new TestSlides([this] { ++m_closed; });
    m_window = slides;
    slides->Create();
    return slides;
  }

  ScopedDataFolder m_data;
  GeneratedSkin m_skin;
  QString m_previous;
  int m_closed = 0;
  QPointer<QWidget> m_window;
};

}  // namespace

// Every five seconds the next picture, round the three; the try-it-now button on the third.
TEST_F(FeatureSlides, TheSlidesAdvanceRoundTheThreePictures) {
  TestSlides* slides = Open();
  EXPECT_TRUE(slides->isVisible());
  EXPECT_TRUE(slides->Running());
  EXPECT_FALSE(slides->ElementAt(CNewFeatureShowDlg::kPrevious).m_bVisible);
  EXPECT_FALSE(slides->ElementAt(CNewFeatureShowDlg::kTryIt).m_bVisible);
  const QColor firstSky = Grab(slides).pixelColor(5, 470);
  const std::pair<int, bool> steps[] = {{1, false}, {2, true}, {0, false}};
  for (const auto& [index, tryIt] : steps) {
    slides->OnTimer(CNewFeatureShowDlg::kSlideTimer);
    EXPECT_EQ(slides->Index(), index);
    EXPECT_EQ(slides->ElementAt(CNewFeatureShowDlg::kTryIt).m_bVisible, tryIt) << index;
    if (index == 2) {
      const QImage shot = Grab(slides);
      SaveScreenshot(shot, QStringLiteral("feature_slides_last"));
      EXPECT_NE(shot.pixelColor(5, 470), firstSky);
    }
  }
  EXPECT_EQ(Grab(slides).pixelColor(5, 470), firstSky);
  delete slides;
}

// Pausing shows the previous and next buttons, each disabled at its end; the buttons step and
// the advance starts again from the picture shown when the pointer leaves.
TEST_F(FeatureSlides, APausedShowStepsByItsButtons) {
  TestSlides* slides = Open();
  slides->SetSlideTimer(true);
  EXPECT_FALSE(slides->Running());
  EXPECT_FALSE(slides->HasTimer(CNewFeatureShowDlg::kSlideTimer));
  const CExControl& previous = slides->ElementAt(CNewFeatureShowDlg::kPrevious);
  const CExControl& next = slides->ElementAt(CNewFeatureShowDlg::kNext);
  EXPECT_TRUE(previous.m_bVisible && next.m_bVisible);
  EXPECT_FALSE(previous.m_bEnabled);
  EXPECT_TRUE(next.m_bEnabled);
  ShowActive(slides, QPoint(0, 0));
  const QPoint nextAt = next.ClientRect().center();
  Click(slides, nextAt);
  Click(slides, nextAt);
  EXPECT_EQ(slides->Index(), 2);
  EXPECT_TRUE(previous.m_bEnabled);
  EXPECT_FALSE(next.m_bEnabled);
  EXPECT_TRUE(slides->ElementAt(CNewFeatureShowDlg::kTryIt).m_bVisible);
  SaveScreenshot(Grab(slides), QStringLiteral("feature_slides_paused"));
  Click(slides, previous.ClientRect().center());
  EXPECT_EQ(slides->Index(), 1);
  slides->SetSlideTimer(false);
  EXPECT_TRUE(slides->Running());
  EXPECT_TRUE(slides->HasTimer(CNewFeatureShowDlg::kSlideTimer));
  EXPECT_FALSE(previous.m_bVisible || next.m_bVisible);
  slides->OnTimer(CNewFeatureShowDlg::kSlideTimer);
  EXPECT_EQ(slides->Index(), 2);
  delete slides;
}

// Escape, Enter, the close button and try it now close the show, tell its owner and leave the
// switch at 0.
TEST_F(FeatureSlides, EachWayOutClosesTheShowAndKeepsTheSwitchOff) {
  const std::function<void(TestSlides&)> ways[] = {
      [](TestSlides& s) { PressKey(&s, Qt::Key_Escape); },
      [](TestSlides& s) { PressKey(&s, Qt::Key_Return); },
      [](TestSlides& s) {
        Click(&s, s.ElementAt(CNewFeatureShowDlg::kClose).ClientRect().center());
      },
      [](TestSlides& s) {
        s.OnTimer(CNewFeatureShowDlg::kSlideTimer);
        s.OnTimer(CNewFeatureShowDlg::kSlideTimer);
        Click(&s, s.ElementAt(CNewFeatureShowDlg::kTryIt).ClientRect().center());
      },
  };
  int closes = 0;
  for (const auto& way : ways) {
    ASSERT_TRUE(ProfileIni::WriteString(Switches(), QStringLiteral("systemswitch"),
                                        QStringLiteral("ShowNewFeature"), QStringLiteral("1")));
    TestSlides* slides = Open();
    ShowActive(slides, QPoint(0, 0));
    way(*slides);
    ASSERT_TRUE(WaitGone(m_window)) << closes;
    EXPECT_EQ(m_closed, ++closes);
    EXPECT_EQ(Switch(), QStringLiteral("0")) << closes;
  }
}

// The guide's bind-now button is the picture's own, drawn where the picture shows it; it asks
// for the binding page and closes the guide; the close button only closes it.
TEST_F(FeatureSlides, TheGuidesButtonOpensTheBindingPage) {
  for (const bool bind : {true, false}) {
    int pages = 0;
    auto* guide = new CGuideBindAccountDlg([&pages] { ++pages; });
    QPointer<QWidget> window = guide;
    guide->Create();
    ShowActive(guide, QPoint(0, 0));
    const QImage shot = Grab(guide);
    if (bind) SaveScreenshot(shot, QStringLiteral("account_binding_guide"));
    // The accent-filled button at (198, 362): its pixels are the picture's.
    EXPECT_NE(shot.pixelColor(348, 382), shot.pixelColor(348, 420));
    Click(guide, bind ? CGuideBindAccountDlg::kBindButton.center()
                      : QPoint(CGuideBindAccountDlg::kWidth - 20, 20));
    ASSERT_TRUE(WaitGone(window));
    EXPECT_EQ(pages, bind ? 1 : 0);
  }
}
