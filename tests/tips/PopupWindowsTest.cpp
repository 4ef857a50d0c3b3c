// The tray corner's other pop-ups on the fake clock, and the skin chooser: the new-mail tip
// shows each event for ten seconds (the close button brings the next one no earlier) and drains
// silently while switched off; the timed tip closes after ten seconds and plays the message
// sound as the settings say; the offer pop-up lays its links out by kind, names a folder by
// its last part and hides ten seconds after its last offer; the skin chooser lists the
// installed skins with a preview and switches every open window to the chosen one.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>

#include "AppCenterDlg.h"
#include "AppChannel.h"
#include "AppPaths.h"
#include "AppTipDlg.h"
#include "BubbleTipDlg.h"
#include "ConnectionMessages.h"
#include "EventSoundPlayer.h"
#include "FakeTimerClock.h"
#include "GeneratedSkin.h"
#include "MainWindowMessages.h"
#include "MessageRoutes.h"
#include "NewMailTipDlg.h"
#include "PopupCorner.h"
#include "ProfileIni.h"
#include "RcvFileTipDlg.h"
#include "SelSkinDlg.h"
#include "SkinChange.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "UserSetup.h"
#include "Wnd.h"

namespace {

QRect WorkArea() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

class RecordingSound final : public EventSoundPlayer {
 public:
  RecordingSound() { Register(this); }
  ~RecordingSound() override { Register(nullptr); }
  void Play(const QString& path, bool) override { played.append(path); }
  void Stop() override { ++stops; }
  QStringList played;
  int stops = 0;
};

// The user's settings the tips read, put back afterwards.
class SetupValues {
 public:
  SetupValues() : m_saved(UserSetup::Instance()) {}
  ~SetupValues() { UserSetup::Instance() = m_saved; }

 private:
  UserSetup m_saved;
};

class PopupWindowsTest : public ::testing::Test {
 protected:
  // The clock runs the timers of the window while it lives.
  template <typename Window>
  void RunTimersOf(const QPointer<Window>& window) {
    m_clock.onTimer = [window](UINT_PTR id) {
      if (window) window->OnTimer(id);
    };
  }

  ScopedDataFolder m_data;
  GeneratedSkin m_skin;
  SetupValues m_setup;
  RecordingSound m_sound;
  FakeTimerClock m_clock;
};

const QString kOneMail = QStringLiteral("li@x.cn\r您有\r1\r封新邮件\r主题：周会纪要\r发件人张三");

TEST_F(PopupWindowsTest, EachMailEventHoldsTheTipTenSeconds) {
  UserSetup::Instance().popNewMail = 1;
  int opened = 0;
  CNewMailTipDlg tip([&] { ++opened; }, &m_clock);
  m_clock.onTimer = [&](UINT_PTR id) { tip.OnTimer(id); };
  tip.Create();
  EXPECT_EQ(tip.size(), QSize(310, 130));
  tip.QueueEvent(8, kOneMail);
  tip.QueueEvent(9, QStringLiteral("li@x.cn\r您有\r3\r封新邮件"));
  EXPECT_FALSE(tip.isVisible());
  m_clock.Advance(100);
  ASSERT_TRUE(tip.isVisible());
  EXPECT_EQ(tip.geometry(), CornerPlace(WorkArea(), {310, 130}, 3));
  EXPECT_EQ(tip.ElementAt(CNewMailTipDlg::kSubject).m_strText, QStringLiteral("周会纪要"));
  EXPECT_EQ(tip.ElementAt(CNewMailTipDlg::kFourthLine).GetText(), QStringLiteral("发件人张三"));
  EXPECT_FALSE(tip.ElementAt(CNewMailTipDlg::kViewAll).m_bVisible);
  m_clock.Advance(100);
  SaveScreenshot(Grab(&tip), QStringLiteral("newmail_one"));

  // The close button hides it; the next event still waits for the ten seconds.
  const QPoint close = tip.ElementAt(CNewMailTipDlg::kClose).ClientRect().center();
  MoveMouse(&tip, close);
  PressMouse(&tip, close);
  ReleaseMouse(&tip, close);
  ASSERT_TRUE(WaitUntil([&] { return !tip.isVisible(); }));
  // Shown at 100 ms, the event's time runs out at 10100 ms.
  m_clock.Advance(9900 - 1);
  EXPECT_FALSE(tip.isVisible());
  EXPECT_EQ(m_sound.stops, 0);
  m_clock.Advance(1);  // the hundredth tick: the sound stops
  EXPECT_EQ(m_sound.stops, 1);
  m_clock.Advance(100);  // the next event 100 ms later
  ASSERT_TRUE(tip.isVisible());
  EXPECT_EQ(tip.Queue().Current().kind, 9);
  EXPECT_TRUE(tip.ElementAt(CNewMailTipDlg::kViewAll).m_bVisible);
  EXPECT_FALSE(tip.ElementAt(CNewMailTipDlg::kSubject).m_bVisible);
  m_clock.Advance(100);
  SaveScreenshot(Grab(&tip), QStringLiteral("newmail_several"));
  // "查看全部" opens the web mail and hides the tip.
  const QPoint all = tip.ElementAt(CNewMailTipDlg::kViewAll).ClientRect().center();
  MoveMouse(&tip, all);
  PressMouse(&tip, all);
  ReleaseMouse(&tip, all);
  ASSERT_TRUE(WaitUntil([&] { return !tip.isVisible(); }));
  EXPECT_EQ(opened, 1);
}

TEST_F(PopupWindowsTest, SwitchedOffTheMailEventsDrainWithoutShowing) {
  UserSetup::Instance().popNewMail = 0;
  CNewMailTipDlg tip({}, &m_clock);
  m_clock.onTimer = [&](UINT_PTR id) { tip.OnTimer(id); };
  tip.Create();
  tip.QueueEvent(8, kOneMail);
  tip.QueueEvent(8, kOneMail);
  m_clock.Advance(100);
  EXPECT_EQ(tip.Queue().Waiting(), 1u);
  m_clock.Advance(10000);
  EXPECT_EQ(tip.Queue().Waiting(), 1u);
  m_clock.Advance(100);  // one event per ten seconds
  EXPECT_EQ(tip.Queue().Waiting(), 0u);
  m_clock.Advance(10000);
  EXPECT_FALSE(tip.Queue().Showing());
  EXPECT_FALSE(tip.isVisible());
}

// The tip's tick runs only while a mail event waits or holds the tip: made, or with the last
// event's ten seconds over, the tip wakes the program no more.
TEST_F(PopupWindowsTest, TheMailTipTicksOnlyWhileAnEventWaitsOrShows) {
  UserSetup::Instance().popNewMail = 1;
  CNewMailTipDlg tip({}, &m_clock);
  m_clock.onTimer = [&](UINT_PTR id) { tip.OnTimer(id); };
  tip.Create();
  EXPECT_FALSE(m_clock.Armed(CNewMailTipDlg::kTickTimer));
  tip.QueueEvent(8, kOneMail);
  EXPECT_EQ(m_clock.Period(CNewMailTipDlg::kTickTimer), 100u);
  m_clock.Advance(100);
  ASSERT_TRUE(tip.isVisible());
  // A second event queued while the first shows keeps the tick where it was.
  m_clock.Advance(50);
  tip.QueueEvent(9, QStringLiteral("li@x.cn\r您有\r3\r封新邮件"));
  m_clock.Advance(9950);  // the hundredth tick of the first event, at 10100 ms
  EXPECT_FALSE(tip.isVisible());
  EXPECT_TRUE(m_clock.Armed(CNewMailTipDlg::kTickTimer));
  m_clock.Advance(100);
  ASSERT_TRUE(tip.isVisible());
  EXPECT_EQ(tip.Queue().Current().kind, 9);
  m_clock.Advance(10000);  // the hundredth tick of the second event, at 20200 ms
  EXPECT_FALSE(tip.isVisible());
  EXPECT_FALSE(m_clock.Armed(CNewMailTipDlg::kTickTimer));
  // A later event starts it again.
  tip.QueueEvent(8, kOneMail);
  m_clock.Advance(100);
  EXPECT_TRUE(tip.isVisible());
}

TEST_F(PopupWindowsTest, TheTimedTipClosesAfterTenSecondsAndSoundsAsTheSettingsSay) {
  struct Case {
    int voiceOn;
    int msgOpen;
    bool sound;
  };
  const Case cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msgOpen);
    UserSetup::Instance().voiceOn = c.voiceOn;
    UserSetup::Instance().msgOpen = c.msgOpen;
    m_sound.played.clear();
    QPointer<CAppTipDlg> tip =
        new CAppTipDlg(nullptr, CAppTipDlg::kVotes, QStringLiteral("您有新的投票。"), &m_clock);
    RunTimersOf(tip);
    tip->Create();
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->geometry(), CornerPlace(WorkArea(), {370, 190}, 2));
    EXPECT_EQ(m_sound.played.size(), c.sound ? 1 : 0);
    SaveScreenshot(Grab(tip), QStringLiteral("timed_tip"));
    m_clock.Advance(CAppTipDlg::kLifeMs - 1);
    ProcessEvents();
    ASSERT_FALSE(tip.isNull());
    EXPECT_TRUE(tip->isVisible());
    m_clock.Advance(1);
    EXPECT_TRUE(WaitUntil([&] { return tip.isNull(); }));
  }
}

// "去看看" has the application centre open the votes window for the votes tip; the bulletin
// tip only closes.
TEST_F(PopupWindowsTest, GoAndSeeOpensTheVotesOnlyFromTheVotesTip) {
  MessageRoutes routes;
  CWnd panel;
  routes.ServeWindow(panel.GetSafeHwnd());
  MessageRouteSet taken(routes);
  std::vector<WPARAM> asked;
  taken.On(kMsgVoteEvent, [&](WPARAM code, LPARAM) { asked.push_back(code); });
  SetAppCenterWindowHandle(panel.GetSafeHwnd());
  for (int kind : {CAppTipDlg::kBulletin, CAppTipDlg::kVotes}) {
    QPointer<CAppTipDlg> tip = new CAppTipDlg(nullptr, kind, QStringLiteral("x"), &m_clock);
    RunTimersOf(tip);
    tip->Create();
    const QPoint go = tip->ElementAt(CAppTipDlg::kGoSee).ClientRect().center();
    MoveMouse(tip, go);
    PressMouse(tip, go);
    ReleaseMouse(tip, go);
    EXPECT_TRUE(WaitUntil([&] { return tip.isNull(); }));
    ASSERT_TRUE(DrainPostedMessages());
  }
  SetAppCenterWindowHandle(HWND{});
  EXPECT_EQ(asked, std::vector<WPARAM>{CAppCenterDlg::kOpenVotesEvent});
}

TEST_F(PopupWindowsTest, TheOfferPopupLaysOutItsLinksByKind) {
  std::vector<int> answers;
  CRcvFileTipDlg tip([&](int link, const IncomingTipOffer&) { answers.push_back(link); }, &m_clock);
  m_clock.onTimer = [&](UINT_PTR id) { tip.OnTimer(id); };
  tip.Create();
  struct Case {
    int kind;
    bool folder;
    QString accept;
    int acceptX;
    bool saveAs;
    bool refuse;
    const char* shot;
  };
  const Case cases[] = {
      {0, false, QStringLiteral("接收"), 124, true, true, "offer_file"},
      {0, true, QStringLiteral("接收"), 124, true, true, "offer_folder"},
      {1, false, QStringLiteral("接受"), 184, false, true, "offer_voice"},
      {2, false, QStringLiteral("加入"), 232, false, false, "offer_meeting"},
      {5, false, QStringLiteral("接受"), 184, false, true, "offer_assist_request"},
      {6, false, QStringLiteral("接受"), 184, false, true, "offer_assist_invitation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    IncomingTipOffer offer;
    offer.kind = c.kind;
    offer.sessionKey = QStringLiteral("1000_1_2");
    offer.senderText = QStringLiteral("张三(市场部)");
    offer.file.folder = c.folder;
    offer.file.path =
        c.folder ? QStringLiteral("/home/u/收到/报告资料/") : QStringLiteral("/tmp/季度报告.pdf");
    tip.ShowOffer(offer);
    tip.PlaceAtWorkArea();
    ASSERT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.geometry(), CornerPlace(WorkArea(), {270, 138}, 2));
    const CExControl& accept = tip.ElementAt(CRcvFileTipDlg::kAccept);
    EXPECT_EQ(accept.m_strText, c.accept);
    EXPECT_EQ(accept.ClientRect().x(), c.acceptX);
    EXPECT_EQ(tip.ElementAt(CRcvFileTipDlg::kSaveAs).m_bVisible, c.saveAs);
    EXPECT_EQ(tip.ElementAt(CRcvFileTipDlg::kRefuse).m_bVisible, c.refuse);
    if (c.kind == 0)
      EXPECT_EQ(tip.FileName(),
                c.folder ? QStringLiteral("报告资料") : QStringLiteral("季度报告.pdf"));
    SaveScreenshot(Grab(&tip), QString::fromLatin1(c.shot));
  }

  // Accepting leaves it up; a second offer restarts its ten seconds; a refusal hides it.
  const auto click = [&](int element) {
    const QPoint at = tip.ElementAt(element).ClientRect().center();
    MoveMouse(&tip, at);
    PressMouse(&tip, at);
    ReleaseMouse(&tip, at);
    ProcessEvents();
  };
  click(CRcvFileTipDlg::kAccept);
  EXPECT_TRUE(tip.isVisible());
  m_clock.Advance(6000);
  IncomingTipOffer second;
  second.kind = 1;
  tip.ShowOffer(second);
  tip.PlaceAtWorkArea();
  m_clock.Advance(9999);
  EXPECT_TRUE(tip.isVisible());
  m_clock.Advance(1);
  EXPECT_FALSE(tip.isVisible());
  tip.ShowOffer(second);
  tip.PlaceAtWorkArea();
  click(CRcvFileTipDlg::kRefuse);
  EXPECT_TRUE(WaitUntil([&] { return !tip.isVisible(); }));
  EXPECT_EQ(answers, (std::vector<int>{CRcvFileTipDlg::kAccept, CRcvFileTipDlg::kRefuse}));
}

// The generated program folder, linked into a temporary one whose skin.ini the test may
// change; the default skin in use.
class WritableSkinChoice {
 public:
  WritableSkinChoice() : m_previous(AppPaths::ProgramFolder()) {
    const QString built = AppPaths::ProgramFolder();
    const auto entries = [](const QString& folder) {
      return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    for (const QString& entry : entries(built))
      if (entry != u"skin") QFile::link(built + '/' + entry, m_dir.filePath(entry));
    QDir().mkpath(m_dir.filePath("skin"));
    for (const QString& entry : entries(built + "/skin")) {
      const QString from = built + "/skin/" + entry;
      const QString to = m_dir.filePath("skin/" + entry);
      if (entry == u"skin.ini") {
        QFile::copy(from, to);
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
      } else {
        QFile::link(from, to);
      }
    }
    AppPaths::SetProgramFolder(m_dir.path());
    SetSkinFolder(QStringLiteral("default"));
    LoadSkinColors();
  }
  ~WritableSkinChoice() {
    AppPaths::SetProgramFolder(m_previous);
    SetSkinFolder(QStringLiteral("default"));
    LoadSkinColors();
  }

 private:
  QTemporaryDir m_dir;
  QString m_previous;
};

// The chooser of the generated skins; the choice reaches the owner, which switches the skin as
// the main window does, and an open bubble draws in the new skin.
TEST_F(PopupWindowsTest, TheChosenSkinReachesEveryOpenWindow) {
  MessageRoutes routes;
  CWnd owner;
  routes.ServeWindow(owner.GetSafeHwnd());
  MessageRouteSet taken(routes);
  QStringList chosen;
  taken.On(kMsgSkinChosen, [&](WPARAM, std::unique_ptr<QString> name) {
    chosen.append(*name);
    ApplyChosenSkin(*name, QString());
  });
  WritableSkinChoice program;
  const QString skinIni = AppPaths::ProgramPath(QStringLiteral("skin/skin.ini"));

  auto* bubble = new CBubbleTipDlg(nullptr, CBubbleTipDlg::kNotice, &m_clock);
  QPointer<CBubbleTipDlg> open = bubble;
  bubble->SetMessage(QStringLiteral("提示"), QStringLiteral("提示"));
  bubble->Create();
  const QColor band = Grab(bubble).pixelColor(100, 5);

  QPointer<CSelSkinDlg> chooser =
      new CSelSkinDlg(nullptr, owner.GetSafeHwnd(), {200, 100}, &m_clock);
  RunTimersOf(chooser);
  chooser->Create();
  ASSERT_TRUE(WaitUntil([&] { return chooser->isActiveWindow(); }));
  EXPECT_EQ(chooser->SkinNames(), QStringList({"default", "green", "pink", "purple"}));
  EXPECT_EQ(chooser->CurrentIndex(), 0);
  EXPECT_TRUE(chooser->Preview(0)->m_bSelected);
  SaveScreenshot(Grab(chooser), QStringLiteral("skin_chooser"));
  // The current skin's preview only closes.
  m_clock.Advance(100);
  ASSERT_FALSE(chooser.isNull());
  const QPoint green = chooser->Preview(1)->ClientRect().center();
  MoveMouse(chooser, green);
  PressMouse(chooser, green);
  ReleaseMouse(chooser, green);
  EXPECT_TRUE(WaitUntil([&] { return chooser.isNull(); }));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(chosen, QStringList{"green"});
  EXPECT_EQ(ProfileIni::GetString(skinIni, "SKINSET", "vantorixq", ""), "green");
  EXPECT_TRUE(WaitUntil([&] { return Grab(bubble).pixelColor(100, 5) != band; }));
  SaveScreenshot(Grab(bubble), QStringLiteral("bubble_after_skin_change"));
  delete open.data();
}

// A program folder of its own with the skins the case lists: skin.ini names the current one,
// skindata.ini the list, and each skin with a preview gets its view.gif.
TEST_F(PopupWindowsTest, TheChooserShowsAtMostFourSkinsThatHaveAPreview) {
  struct Case {
    const char* what;
    QStringList listed;  // in skindata.ini ("" for no file)
    QStringList withoutPreview;
    QStringList shown;
    int current;
  };
  const Case cases[] = {
      {"no list", {}, {}, {}, -1},
      {"a skin without its preview is left out", {"a", "b", "c"}, {"b"}, {"a", "c"}, 1},
      {"six skins", {"a", "b", "c", "d", "e", "f"}, {}, {"a", "b", "c", "d", "e", "f"}, 2},
      {"a name that is a path", {"../a", "c"}, {}, {"c"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestSkin skin;
    const QString root = skin.ProgramFolder() + QStringLiteral("/skin/");
    ProfileIni::WriteString(root + "skin.ini", "SKINSET", "vantorixq", "c");
    if (!c.listed.isEmpty()) {
      ProfileIni::WriteString(root + "skindata.ini", "COUNT", "tarnqcount",
                              QString::number(c.listed.size()));
    }
    QImage preview(128, 65, QImage::Format_ARGB32);
    preview.fill(Qt::darkCyan);
    for (qsizetype i = 0; i < c.listed.size(); ++i) {
      const QString name = c.listed[i];
      ProfileIni::WriteString(root + "skindata.ini", QStringLiteral("qindex%1").arg(i + 1), "name",
                              name);
      // A name that leaves the skin folder finds its picture there, and is still refused.
      if (c.withoutPreview.contains(name)) continue;
      ASSERT_TRUE(QDir().mkpath(root + name));
      ASSERT_TRUE(preview.save(root + name + "/view.gif", "PNG"));
    }
    QPointer<CSelSkinDlg> chooser = new CSelSkinDlg(nullptr, HWND{}, {10, 10}, &m_clock);
    chooser->Create();
    EXPECT_EQ(chooser->SkinNames(), c.shown);
    EXPECT_EQ(chooser->CurrentIndex(), c.current);
    for (qsizetype i = 0; i < c.shown.size(); ++i) {
      const CExControl* element = chooser->Preview(int(i));
      ASSERT_NE(element, nullptr);
      // Those that follow a left-out skin move up by one place; page 0 only.
      EXPECT_EQ(element->ClientRect().topLeft(), QPoint(int(i % 4) * 69 + 18, 57));
      EXPECT_EQ(element->m_bVisible, i < 4) << i;
    }
    EXPECT_EQ(chooser->Preview(int(c.shown.size())), nullptr);
    delete chooser.data();
  }
}

TEST_F(PopupWindowsTest, TheChooserClosesOnceAnotherWindowIsInFront) {
  QPointer<CSelSkinDlg> chooser = new CSelSkinDlg(nullptr, HWND{}, {10, 10}, &m_clock);
  RunTimersOf(chooser);
  chooser->Create();
  ASSERT_TRUE(WaitUntil([&] { return chooser->isActiveWindow(); }));
  m_clock.Advance(1000);
  ProcessEvents();
  ASSERT_FALSE(chooser.isNull());
  QWidget other;
  ShowActive(&other, QPoint(600, 400));
  m_clock.Advance(100);
  EXPECT_TRUE(WaitUntil([&] { return chooser.isNull(); }));
}

}  // namespace
