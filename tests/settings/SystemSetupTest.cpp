// The system settings frame over the generated skin on a signed-in account: opened at each
// page by the program's opener and reused by a second opening, every page drawn; OK checks
// every page before any page writes, then writes each page's keys, reloads the settings,
// registers the hot keys anew through a fake desktop and shows the hot-key warning only while
// it is wanted, and makes or removes the autostart entry; the key boxes take pressed keys.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

#include "CleanFolderDlg.h"
#include "FakeHotKeyBackend.h"
#include "GeneratedSkin.h"
#include "HotKeyEdit.h"
#include "HotKeys.h"
#include "NoWarningDlg.h"
#include "OemNames.h"
#include "ProfileIni.h"
#include "ProgramModule.h"
#include "QueuedRequests.h"
#include "RecordingPrompts.h"
#include "SetupBaseDlg.h"
#include "SetupChatDlg.h"
#include "SetupEffects.h"
#include "SetupFileDlg.h"
#include "SetupHotkeyDlg.h"
#include "SetupReplayDlg.h"
#include "SetupVoiceDlg.h"
#include "SkinTestSupport.h"
#include "StartSettings.h"
#include "StatementFixture.h"
#include "SystemSettingsForMainWindow.h"
#include "SystemSetupDlg.h"
#include "UserSetup.h"
#include "Wnd.h"

namespace {

using namespace Qt::StringLiterals;

// The main window's side of a confirmation, over the fake hot-key desktop.
class FakeEffects : public SetupEffects {
 public:
  int ReRegisterHotKeys() override {
    keys.UnregisterHotKeys(UserSetup::Instance());
    return keys.RegisterHotKeys(window.GetSafeHwnd(), UserSetup::Instance(), true);
  }
  void ApplyWindowStyle(bool front, bool autoHide) override { styles.push_back({front, autoHide}); }
  void UpdateTrayIcon() override { ++trayUpdates; }

  FakeHotKeyBackend backend;
  CHotKeys keys{backend};
  CWnd window;
  std::vector<std::pair<bool, bool>> styles;
  int trayUpdates = 0;
};

class SystemSetup : public StatementFixture {
 protected:
  void SetUp() override {
    StatementFixture::SetUp();
    ProgramModule::SetFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u"/Pelquardo"_qs);
    m_previousConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    m_previousKey = OemNames::KeyName();
    OemNames::SetKeyName(u"PelquardoSettingsTest"_qs);
    GetStartSettings() = StartSettings{};
    UserSetup::Instance().Load();
    // The message sound, on by default, names a file that exists.
    m_wave = UserFolder() + u"/msg.wav"_qs;
    ASSERT_TRUE(WriteFileBytes(m_wave, QByteArray("RIFF")));
    UserSetup::Instance().msgPath = m_wave;
    m_settings.SetEffects(&m_effects);
  }
  void TearDown() override {
    delete m_settings.Frame();
    qputenv("XDG_CONFIG_HOME", m_previousConfig.toUtf8());
    OemNames::SetKeyName(m_previousKey);
    GetStartSettings() = StartSettings{};
    StatementFixture::TearDown();
  }
  QString SetupIni() const { return UserFolder() + u"/setup.ini"_qs; }
  QString Key(const char* section, const char* key) const {
    return ProfileIni::GetString(SetupIni(), QLatin1String(section), QLatin1String(key),
                                 u"<none>"_qs);
  }
  QString AutostartFile() const {
    return m_config.path() + u"/autostart/PelquardoSettingsTest.desktop"_qs;
  }
  CSystemSetupDlg& Open(int page) {
    m_settings.OpenSystemSetupPage(page);
    EXPECT_NE(m_settings.Frame(), nullptr);
    return *m_settings.Frame();
  }
  template <typename Page>
  Page& PageOf(CSystemSetupDlg& frame) {
    return dynamic_cast<Page&>(frame.Page(Page::kNumber));
  }
  static void Click(QWidget* window, const CExControl& element) {
    const QPoint at = element.ClientRect().center();
    PressMouse(window, at);
    ReleaseMouse(window, at);
  }
  // Waits for the frame to go after OK.
  bool Confirmed(QPointer<CSystemSetupDlg> frame) {
    return WaitUntil([&] { return frame.isNull(); });
  }

  GeneratedSkin m_skin;
  QString m_wave;
  QTemporaryDir m_config;
  QString m_previousConfig;
  QString m_previousKey;
  FakeEffects m_effects;
  RecordingPrompts m_prompts;
  SystemSettingsForMainWindow m_settings;
};

// Each page number opens the frame at that page with its tab chosen; a second opening
// reuses the frame and switches the page; a tab click switches too. Every page is drawn.
TEST_F(SystemSetup, OpensAtEachPageAndReusesTheOpenFrame) {
  CSystemSetupDlg& frame = Open(3);
  EXPECT_EQ(frame.size(), QSize(632, 519));
  EXPECT_EQ(frame.windowTitle(), u"系统设置"_qs);
  const QPointer<CSystemSetupDlg> first = &frame;
  for (int page = 1; page <= CSystemSetupDlg::kPageCount; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(&Open(page), first.data());
    EXPECT_EQ(frame.CurrentPage(), page);
    EXPECT_EQ(frame.ShownPage(), &frame.Page(page).PageWindow());
    for (int tab = 1; tab <= CSystemSetupDlg::kPageCount; ++tab)
      EXPECT_EQ(frame.ElementAt(CSystemSetupDlg::kFirstTab + tab - 1).m_bSelected, tab == page);
    EXPECT_EQ(frame.Page(page).PageWindow().geometry(), QRect(190, 60, 427, 414));
    const QImage shot = Grab(&frame);
    SaveScreenshot(shot, u"settings-page-%1"_qs.arg(page));
    // The chosen tab is lighter than the others.
    const QColor chosen = shot.pixelColor(180, 60 + 35 * (page - 1) + 3);
    const QColor other = shot.pixelColor(180, 60 + 35 * (page % 7) + 3);
    EXPECT_GT(chosen.lightness(), other.lightness());
  }
  // A click on a tab shows its page; no second frame was made.
  ShowActive(&frame);
  Click(&frame, frame.ElementAt(CSystemSetupDlg::kFirstTab + 1));
  ASSERT_TRUE(WaitUntil([&] { return frame.CurrentPage() == 2; }));
  EXPECT_EQ(frame.ShownPage(), &frame.Page(2).PageWindow());
  // A number outside the pages shows none until a tab is clicked.
  frame.ShowPage(8);
  EXPECT_EQ(frame.ShownPage(), nullptr);
  EXPECT_EQ(frame.CurrentPage(), 8);
  // Cancel writes nothing and closes the frame.
  Click(&frame, frame.ElementAt(CSystemSetupDlg::kCancel));
  ASSERT_TRUE(Confirmed(first));
  EXPECT_FALSE(QFileInfo::exists(SetupIni()));
  EXPECT_EQ(m_settings.Frame(), nullptr);
  // The folder-size bubble's way to the cleaner: one cleaner, raised by a second opening.
  m_settings.OpenFolderCleaner();
  const QPointer<CCleanFolderDlg> cleaner = CCleanFolderDlg::Open();
  ASSERT_TRUE(cleaner);
  EXPECT_TRUE(cleaner->isVisible());
  m_settings.OpenFolderCleaner();
  EXPECT_EQ(CCleanFolderDlg::Open(), cleaner.data());
  Click(cleaner, cleaner->ElementAt(CCleanFolderDlg::kClose));
  ASSERT_TRUE(WaitUntil([&] { return cleaner.isNull(); }));
}

// A refusal of any page writes nothing of any page and shows the page that refused.
TEST_F(SystemSetup, ARefusingPageKeepsEveryPageUnwritten) {
  CSystemSetupDlg& frame = Open(1);
  PageOf<CSetupBaseDlg>(frame).ElementAt(CSetupBaseDlg::kFront).SetCheckState(0);
  CSetupReplayDlg& status = PageOf<CSetupReplayDlg>(frame);
  status.MinutesBox().setText(u"0"_qs);
  EXPECT_FALSE(frame.Confirm());
  EXPECT_EQ(m_prompts.told, QStringList{u"请输入大于0的自动切换状态时间！"_qs});
  EXPECT_EQ(frame.ShownPage(), &status.PageWindow());
  EXPECT_FALSE(QFileInfo::exists(SetupIni()));
  EXPECT_TRUE(m_effects.styles.empty());

  // Equal custom keys on the hot-key page, after the earlier pages agreed: nothing written.
  status.MinutesBox().setText(u"7"_qs);
  CSetupHotkeyDlg& keys = PageOf<CSetupHotkeyDlg>(frame);
  keys.ElementAt(CSetupHotkeyDlg::kMainCustom).SetCheckState(1);
  keys.ElementAt(CSetupHotkeyDlg::kMainDefault).SetCheckState(0);
  keys.ElementAt(CSetupHotkeyDlg::kCaptureCustom).SetCheckState(1);
  keys.ElementAt(CSetupHotkeyDlg::kCaptureDefault).SetCheckState(0);
  keys.MainBox().setText(u"ctrl+alt+q"_qs);
  keys.CaptureBox().setText(u"Ctrl+Alt+Q"_qs);
  m_prompts.told.clear();
  EXPECT_FALSE(frame.Confirm());
  EXPECT_EQ(m_prompts.told, QStringList{u"截图热键不可和主窗口热键一样！"_qs});
  EXPECT_EQ(frame.CurrentPage(), 5);
  EXPECT_FALSE(QFileInfo::exists(SetupIni()));

  // The sound page refuses a sound file that does not exist.
  keys.CaptureBox().setText(u"Ctrl+Alt+W"_qs);
  PageOf<CSetupVoiceDlg>(frame).MessageBox().setText(UserFolder() + u"/missing.wav"_qs);
  m_prompts.told.clear();
  EXPECT_FALSE(frame.Confirm());
  EXPECT_EQ(m_prompts.told, QStringList{u"文件 "_qs + UserFolder() + u"/missing.wav 不存在！"_qs});
  EXPECT_EQ(frame.CurrentPage(), 4);
  EXPECT_FALSE(QFileInfo::exists(SetupIni()));

  // The file page: the reminder on with no size.
  PageOf<CSetupVoiceDlg>(frame).ElementAt(CSetupVoiceDlg::kMessage).SetCheckState(0);
  PageOf<CSetupFileDlg>(frame).ElementAt(CSetupFileDlg::kAutoClean).SetCheckState(1);
  PageOf<CSetupFileDlg>(frame).SizeBox().setText(u"ab"_qs);
  EXPECT_EQ(PageOf<CSetupFileDlg>(frame).SizeBox().text(), QString());
  m_prompts.told.clear();
  EXPECT_FALSE(frame.Confirm());
  EXPECT_EQ(m_prompts.told, QStringList{u"请输入大于0的文件夹大小！"_qs});
  EXPECT_EQ(frame.CurrentPage(), 6);
  EXPECT_FALSE(QFileInfo::exists(SetupIni()));
}

// OK writes every page's keys, reloads the settings, registers the hot keys anew, applies the
// window style and tray icon, writes the start settings with the autostart entry, and shows
// the hot-key warning only while startset.ini [HotKey] warn is 0.
TEST_F(SystemSetup, ConfirmWritesEveryPageAndAppliesIt) {
  // The program was started hidden by its autostart entry: the entry keeps its switch.
  GetStartSettings().startHidden = true;
  QPointer<CSystemSetupDlg> frame = &Open(1);
  CSetupBaseDlg& base = PageOf<CSetupBaseDlg>(*frame);
  base.ElementAt(CSetupBaseDlg::kFront).SetCheckState(0);
  base.ElementAt(CSetupBaseDlg::kStartWithDesktop).SetCheckState(1);
  base.StatusList().setCurrentIndex(1);
  PageOf<CSetupChatDlg>(*frame).ElementAt(CSetupChatDlg::kPopUp).SetCheckState(1);
  PageOf<CSetupReplayDlg>(*frame).MinutesBox().setText(u"15"_qs);
  PageOf<CSetupReplayDlg>(*frame).StatusList().setCurrentIndex(1);
  CSetupHotkeyDlg& keys = PageOf<CSetupHotkeyDlg>(*frame);
  keys.ElementAt(CSetupHotkeyDlg::kCaptureCustom).SetCheckState(1);
  keys.ElementAt(CSetupHotkeyDlg::kCaptureDefault).SetCheckState(0);
  keys.CaptureBox().setText(u"Shift+Alt+P"_qs);
  const QString receive = UserFolder() + u"/incoming"_qs;
  PageOf<CSetupFileDlg>(*frame).FolderBox().setText(receive);
  // The main window's key is taken by another program.
  m_effects.backend.taken.insert({MOD_CONTROL | MOD_ALT, 'Y'});
  std::vector<int> warnings;
  frame->SetRunWarning([&](int kind) {
    warnings.push_back(kind);
    return 2;
  });
  TakeQueuedPackets();
  ASSERT_TRUE(frame->Confirm());
  ASSERT_TRUE(Confirmed(frame));
  // The missing receive folder was asked about and made.
  EXPECT_EQ(m_prompts.told, QStringList{u"路径 "_qs + receive + u"/ 不存在！是否创建该目录？"_qs});
  EXPECT_TRUE(QFileInfo(receive).isDir());
  const struct {
    const char* section;
    const char* key;
    QString value;
  } written[] = {
      {"BaseSetup", "front", u"0"_qs},
      {"BaseSetup", "autohide", u"1"_qs},
      {"BaseSetup", "loginstate", u"1"_qs},
      {"BaseSetup", "ishide", u"1"_qs},
      {"Tray", "ntray", u"0"_qs},
      {"Tray", "nselect", u"<none>"_qs},
      {"BaseSetup", "pop", u"1"_qs},
      {"ChatSetup", "shake", u"1"_qs},
      {"ReplaySetup", "autostate", u"1"_qs},
      {"ReplaySetup", "replaytime", u"15"_qs},
      {"ReplaySetup", "leavestate", u"0"_qs},
      {"VoiceSetup", "isopen", u"1"_qs},
      {"VoiceSetup", "msgopen", u"1"_qs},
      {"VoiceSetup", "onlineopen", u"0"_qs},
      {"BaseSetup", "usekey", u"1"_qs},
      {"BaseSetup", "ismaindef", u"1"_qs},
      {"BaseSetup", "ismapdef", u"0"_qs},
      {"BaseSetup", "mapkey", u"Shift+Alt+P"_qs},
      {"FileSetup", "savepath", receive + u'/'},
      {"FileSetup", "autoclean", u"1"_qs},
      {"FileSetup", "foldersize", u"500"_qs},
      {"BookMark", "opentype", u"0"_qs},
  };
  for (const auto& w : written)
    EXPECT_EQ(Key(w.section, w.key), w.value) << w.section << w.key;
  // The settings were reloaded; the chat page told the server its temporary-session choice.
  EXPECT_EQ(UserSetup::Instance().front, 0);
  EXPECT_EQ(UserSetup::Instance().replayTime, 15);
  EXPECT_EQ(UserSetup::Instance().savePath, receive + u'/');
  bool sentSettings = false;
  for (const QueuedRequest& request : TakeQueuedRequests())
    sentSettings = sentSettings || request.command == CMDG_PERSONAL_SETTINGS;
  EXPECT_TRUE(sentSettings);
  // The hot keys: the capture key is registered, the taken one failed and was warned about.
  const FakeHotKeyBackend::Combination capture{MOD_SHIFT | MOD_ALT, 'P'};
  bool captureRegistered = false;
  for (const auto& [where, combination] : m_effects.backend.registered)
    captureRegistered = captureRegistered || combination == capture;
  EXPECT_TRUE(captureRegistered);
  EXPECT_EQ(warnings, std::vector<int>{1});
  EXPECT_EQ(m_effects.styles, (std::vector<std::pair<bool, bool>>{{false, true}}));
  EXPECT_EQ(m_effects.trayUpdates, 1);
  // The autostart entry starts the program.
  QFile entry(AutostartFile());
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QByteArray desktopEntry = entry.readAll();
  EXPECT_TRUE(desktopEntry.contains(OemNames::ExePath().toUtf8()));
  EXPECT_TRUE(desktopEntry.contains(" /hide")) << desktopEntry.toStdString();
  entry.close();

  // Again with the warning switched off and the autostart box cleared.
  WriteStartSetValue(u"HotKey"_qs, u"warn"_qs, u"1"_qs);
  frame = &Open(1);
  frame->SetRunWarning([&](int kind) {
    warnings.push_back(kind);
    return 2;
  });
  EXPECT_EQ(PageOf<CSetupBaseDlg>(*frame).ElementAt(CSetupBaseDlg::kStartWithDesktop).m_nCheck, 1);
  EXPECT_EQ(PageOf<CSetupReplayDlg>(*frame).MinutesBox().text(), u"15"_qs);
  PageOf<CSetupBaseDlg>(*frame).ElementAt(CSetupBaseDlg::kStartWithDesktop).SetCheckState(0);
  ASSERT_TRUE(frame->Confirm());
  ASSERT_TRUE(Confirmed(frame));
  EXPECT_EQ(warnings, std::vector<int>{1});
  EXPECT_FALSE(QFileInfo::exists(AutostartFile()));

  // Hot keys switched off: nothing registered again and no warning even when it is wanted.
  WriteStartSetValue(u"HotKey"_qs, u"warn"_qs, u"0"_qs);
  frame = &Open(5);
  frame->SetRunWarning([&](int kind) {
    warnings.push_back(kind);
    return 2;
  });
  PageOf<CSetupHotkeyDlg>(*frame).ElementAt(CSetupHotkeyDlg::kUseKey).SetCheckState(0);
  const int unregisters = m_effects.backend.unregisterCalls;
  ASSERT_TRUE(frame->Confirm());
  ASSERT_TRUE(Confirmed(frame));
  EXPECT_EQ(Key("BaseSetup", "usekey"), u"0"_qs);
  EXPECT_EQ(Key("BaseSetup", "mapkey"), u"Shift+Alt+P"_qs);  // kept for the next time
  EXPECT_EQ(m_effects.backend.unregisterCalls, unregisters);
  EXPECT_EQ(warnings, std::vector<int>{1});
}

// A key box takes what is pressed in it while its custom radio is chosen, and nothing while
// the default is; Enter and Esc in a page are the frame's OK and close.
TEST_F(SystemSetup, TheKeyBoxesTakePressedKeys) {
  QPointer<CSystemSetupDlg> frame = &Open(5);
  ShowActive(frame);
  CSetupHotkeyDlg& keys = PageOf<CSetupHotkeyDlg>(*frame);
  HotKeyEdit& box = keys.MainBox();
  EXPECT_FALSE(box.Captures());
  Click(&keys, keys.ElementAt(CSetupHotkeyDlg::kMainCustom));
  ASSERT_TRUE(WaitUntil([&] { return box.Captures(); }));
  EXPECT_EQ(keys.ElementAt(CSetupHotkeyDlg::kMainDefault).m_nCheck, 0);
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  } presses[] = {{Qt::Key_Control, Qt::ControlModifier, ""},
                 {Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, ""},
                 {Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+Y"},
                 {Qt::Key_Y, Qt::NoModifier, ""},
                 {Qt::Key_F5, Qt::NoModifier, "F5"},
                 {Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, ""}};
  for (const auto& press : presses) {
    PressKey(&box, press.key, press.modifiers);
    EXPECT_EQ(box.text(), QString::fromLatin1(press.text)) << press.key;
  }
  SaveScreenshot(Grab(frame), u"settings-hotkey-custom"_qs);
  // The default radio again: the box takes nothing.
  Click(&keys, keys.ElementAt(CSetupHotkeyDlg::kMainDefault));
  ASSERT_TRUE(WaitUntil([&] { return !box.Captures(); }));
  PressKey(&box, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(box.text(), QString());
  // Esc in a page closes the frame without writing.
  PressKey(&keys.PageWindow(), Qt::Key_Escape);
  ASSERT_TRUE(Confirmed(frame));
  EXPECT_FALSE(QFileInfo::exists(SetupIni()));
}

// The hot-key warning: the message of its kind, and its box "以后不再提示" writes
// [HotKey] warn = 1 when it is closed ticked.
TEST_F(SystemSetup, TheHotKeyWarningCanBeSwitchedOff) {
  for (int kind : {1, 2, 3})
    EXPECT_FALSE(CNoWarningDlg::MessageOf(kind).isEmpty());
  EXPECT_EQ(CNoWarningDlg::MessageOf(3), u"热键注册失败！"_qs);
  EXPECT_TRUE(CNoWarningDlg::WarningWanted());
  for (bool tick : {false, true}) {
    CNoWarningDlg warning(nullptr, 2);
    QTimer::singleShot(0, &warning, [&] {
      ShowActive(&warning);
      SaveScreenshot(Grab(&warning), u"settings-hotkey-warning"_qs);
      if (tick) Click(&warning, warning.ElementAt(CNoWarningDlg::kNeverAgain));
      QTimer::singleShot(0, &warning,
                         [&] { Click(&warning, warning.ElementAt(CNoWarningDlg::kCloseButton)); });
    });
    EXPECT_EQ(warning.DoModal(), 2);
    EXPECT_EQ(ShownText(warning.ElementAt(CNoWarningDlg::kMessage)), u"截图热键注册失败！"_qs);
    EXPECT_EQ(CNoWarningDlg::WarningWanted(), !tick);
  }
}

}  // namespace
