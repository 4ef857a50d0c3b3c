// The commands of the main window's menus: what each one asks of the main window and of the
// subsystems above it, the checks before a presence change, the confirmations before going
// offline, quitting and changing the account, and what they store.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>

#include "../common/RecordingOpener.h"
#include "AppGlobals.h"
#include "AppPaths.h"
#include "BroadcastWindowCalls.h"
#include "CallRecorder.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "DataLineCalls.h"
#include "DataLineStatements.h"
#include "KnownContacts.h"
#include "MainCommandIds.h"
#include "MainCommands.h"
#include "MainWindowGlobals.h"
#include "MainWindowStandIns.h"
#include "ProfileIni.h"
#include "RecordingCommandCalls.h"
#include "SignedInAccount.h"
#include "TestSupport.h"
#include "UserSetup.h"

namespace {

using namespace MainCommand;

// The data line with the transfers a test gives it; records what it is told.
class TestDataLine : public DataLineCalls {
 public:
  // Registering makes this object the data line that the commands reach, and the destructor
  // withdraws it, so it has to stay alive while a command runs.
  TestDataLine() { Register(this); }
  ~TestDataLine() override { Register(nullptr); }
  // Returned by value, so nothing done with the result changes the list the test prepared.
  std::vector<DataLineTransfer> Transfers() override { return transfers; }
  void MarkFinished(std::int32_t fileId, bool sending) override {
    told << QStringLiteral("finished %1 %2").arg(fileId).arg(sending ? "sending" : "receiving");
  }
  void ShowItemState(std::int32_t fileId) override {
    told << QStringLiteral("show %1").arg(fileId);
  }
  std::vector<DataLineTransfer> transfers;
  // Both kinds of notes go into one list, so a test can check their order as well as their
  // content.
  QStringList told;
};

// Gives each test its own data folder, account, settings and command object. What the commands ask
// of the main window lands in m_calls and what they ask of the subsystems in CallRecorder, so the
// two can be checked apart.
class MainCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The product name and the avatar size are globals; they are saved here and put back in
    // TearDown, so other tests find them unchanged.
    m_previousTitle = g_strTitleName;
    g_strTitleName = QStringLiteral("Pelquardo");
    m_previousLarge = g_bLargeAvatars;
    g_bLargeAvatars = false;
    m_setup.SetFilePath(m_data.file("setup.ini"));
    CallRecorder::Clear();
  }
  void TearDown() override {
    g_strTitleName = m_previousTitle;
    g_bLargeAvatars = m_previousLarge;
    CallRecorder::Clear();
  }
  // Reads the file itself instead of m_setup, so it shows what was really stored. The default "-"
  // marks a missing key, which is different from a key stored with an empty value.
  QString Setting(const char* section, const char* key) {
    return ProfileIni::GetString(m_data.file("setup.ini"), section, key, QStringLiteral("-"));
  }

  // Declared first, so the folder is built before the members below and destroyed after them.
  ScopedDataFolder m_data;
  // The commands look at the account's own databases (unfinished files, for one).
  SignedInAccount m_account{QStringLiteral("tester@demo.pelquardo"), false};
  MainWindowStandIns m_standIns;
  UserSetup m_setup;
  RecordingCommandCalls m_calls;
  // Has to stay below m_calls and m_setup, because it is built from them.
  CMainCommands m_commands{m_calls, m_setup};
  QString m_previousTitle;
  bool m_previousLarge = false;
};

TEST_F(MainCommandsTest, EachCommandReachesItsWindowOrSubsystem) {
  struct Case {
    UINT command;
    QStringList calls;     // on the main window
    QStringList recorded;  // by the subsystems' stand-ins
    bool ends;             // the command ends the handling
  };
  // A true result ends the handling of the command, and in this table only kHelpKey and
  // kCheckUpdate give it. The number 12345 stands for an unknown command, which must call nothing
  // and leave the handling open.
  const Case cases[] = {
      {kHelpKey, {}, {}, true},
      {kShowMainWindow, {"ShowMainWindow"}, {}, false},
      {kPersonalSetup, {"OpenPersonalSetup"}, {}, false},
      {kPersonalSetupFromAvatar, {"OpenPersonalSetup"}, {}, false},
      {kSystemSetup, {"OpenSystemSetup 1"}, {}, false},
      {kSystemSetupFromAvatar, {"OpenSystemSetup 1"}, {}, false},
      {kMessageManager, {"OpenMessageManager"}, {}, false},
      {kMessageBox, {}, {"the incoming events will open the message box (mode 0)"}, false},
      {kCheckUpdate, {}, {"the incoming events will look for a newer version"}, true},
      {kAbout, {"ShowAboutBox"}, {}, false},
      {kChatWithEntered, {"StartChatFromSearch"}, {}, false},
      {kRefreshContacts, {"RequestSync"}, {}, false},
      {kAddContactGroup, {}, {"the contact panes will ask for a new contact group"}, false},
      {kAddContact, {"OpenFindDialog"}, {}, false},
      {kOrderFriendGroups,
       {},
       {"the contact panes will edit the order of the friend groups"},
       false},
      {kCreatePublicGroup, {"CreatePublicGroup"}, {}, false},
      {kCreateFriendGroup,
       {},
       {"the contact panes will ask for the name of a new friend group (not yet: no pane)"},
       false},
      {kMoreAccounts, {"RestartProgram changeuser"}, {}, false},
      {12345, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The fixture's objects live through the whole table, so both recorders are emptied for each
    // row.
    m_calls.calls.clear();
    CallRecorder::Clear();
    EXPECT_EQ(m_commands.Run(c.command), c.ends);
    EXPECT_EQ(m_calls.calls, c.calls);
    EXPECT_EQ(CallRecorder::Lines(), c.recorded);
  }
}

TEST_F(MainCommandsTest, PresenceCommandsCheckTheModeSwitchAndTheAccountFirst) {
  const QString modeSwitch = "Ask0 由于管理员切换了组织模式，您需要关闭并重新启动Pelquardo。";
  struct Case {
    const char* name;
    UINT command;
    // 2 is online, 1 is away and 0 is offline. For kAway, 2 therefore sets the status, 0 signs in
    // again, and 1 has no status to change.
    int presence;
    bool modeSwitched;
    int accountChanged;
    bool signInRunning;
    // Handed out to the questions in turn; 1 agrees, and 2 declines or closes the box.
    std::deque<int> answers;
    QStringList calls;
    bool ends;
  };
  // Either check stops the command before CancelReloginTimer, so a refused change leaves the timer
  // and the status alone. The restart question ends the handling whichever way it is answered;
  // with answer 1 the program is marked as quitting before it is restarted and closed. An accepted
  // command still cancels the timer and updates the avatar when the status itself stays, as with a
  // sign-in already running.
  const Case cases[] = {
      {"online",
       kOnline,
       1,
       false,
       0,
       false,
       {},
       {"CancelReloginTimer", "SetStatusOnline", "UpdateOwnAvatar"},
       false},
      {"restart agreed",
       kOnline,
       2,
       true,
       0,
       false,
       {1},
       {modeSwitch, "MarkQuitting", "RestartProgram changeuser", "QuitApplication"},
       true},
      {"restart box closed", kAway, 2, true, 0, false, {2}, {modeSwitch}, true},
      {"account changed",
       kAway,
       2,
       false,
       1,
       false,
       {},
       {"Ask0 登录帐号信息改变，请重新登录！"},
       true},
      {"away while online",
       kAway,
       2,
       false,
       0,
       false,
       {},
       {"CancelReloginTimer", "SetStatusAway", "UpdateOwnAvatar"},
       false},
      {"away while offline signs in",
       kAway,
       0,
       false,
       0,
       false,
       {},
       {"CancelReloginTimer", "SignInAgain 1", "UpdateOwnAvatar"},
       false},
      {"away while a sign-in runs",
       kAway,
       0,
       false,
       0,
       true,
       {},
       {"CancelReloginTimer", "UpdateOwnAvatar"},
       false},
      {"away while away",
       kAway,
       1,
       false,
       0,
       false,
       {},
       {"CancelReloginTimer", "UpdateOwnAvatar"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning a new recorder clears the calls, flags and answers of the row before, while the
    // object that m_commands was built with stays in place.
    m_calls = RecordingCommandCalls();
    m_calls.presence = c.presence;
    m_calls.modeSwitched = c.modeSwitched;
    m_calls.accountChanged = c.accountChanged;
    m_calls.signInRunning = c.signInRunning;
    m_calls.answers = c.answers;
    EXPECT_EQ(m_commands.Run(c.command), c.ends);
    EXPECT_EQ(m_calls.calls, c.calls);
  }
}

TEST_F(MainCommandsTest, AwayClearsTheChosenAutoReplyAndKeepsTheReplySwitch) {
  // The chosen reply is set both in the file and in the fields of m_setup, because the command has
  // to clear it in both. The switch autostate must survive.
  m_setup.WriteInt("ReplaySetup", "nselect", 3);
  m_setup.WriteString("ReplaySetup", "select", "开会中，稍后回复");
  m_setup.WriteInt("ReplaySetup", "autostate", 1);
  m_setup.nSelect = 3;
  m_setup.replyText = "开会中，稍后回复";
  // Online, away and offline in turn: the reply is cleared even when no status change follows, as
  // with presence 1.
  for (const int presence : {2, 1, 0}) {
    m_calls.presence = presence;
    ASSERT_FALSE(m_commands.Run(kAway));
    EXPECT_EQ(Setting("ReplaySetup", "nselect"), "0");
    EXPECT_EQ(Setting("ReplaySetup", "select"), "");
    EXPECT_EQ(Setting("ReplaySetup", "autostate"), "1");
    EXPECT_EQ(m_setup.nSelect, 0);
    EXPECT_TRUE(m_setup.replyText.isEmpty());
    // Gives the next round something to clear; after the last round, this 3 is what the refused
    // command below must leave in place.
    m_setup.WriteInt("ReplaySetup", "nselect", 3);
  }
  // A refused change stores nothing.
  m_calls.accountChanged = 2;
  EXPECT_TRUE(m_commands.Run(kAway));
  EXPECT_EQ(Setting("ReplaySetup", "nselect"), "3");
}

TEST_F(MainCommandsTest, OfflineExitAndChangeAccountAskWhatTheyWouldEnd) {
  // Each question has one wording for going offline and one for exiting. A change of account asks
  // about unfinished files in the exit wording.
  const QString assistOffline = "Ask1 现在离线将会结束当前远程协助，确定离线吗？";
  const QString assistExit = "Ask1 退出Pelquardo将会结束当前远程协助，确定退出吗？";
  const QString filesOffline = "Ask1 您还有文件没有传输完成，确定离线吗？";
  const QString filesExit = "Ask1 您还有文件没有传输完成，确定要退出Pelquardo吗？";
  const QString changeAccount = "Ask1 您确定要退出并更改其它帐号登录吗？";
  const QStringList offline = {"CancelReloginTimer", "SetStatusOffline", "UpdateOwnAvatar"};
  // A change of account passes "changeuserex", whereas kMoreAccounts and the restart after a mode
  // switch pass "changeuser".
  const QStringList restart = {"RestartProgram changeuserex", "QuitApplication"};
  struct Case {
    const char* name;
    UINT command;
    bool assisting;
    bool unfinishedFile;
    std::deque<int> answers;
    QStringList calls;
    // A refused question about assistance or files ends the handling. Declining the change of
    // account itself does not, although nothing is restarted then either.
    bool ends;
  };
  // Assistance is asked about before the files, and agreeing takes effect at once: in "exit, both
  // confirmed" the requests have ended before the file question appears. A refusal at either
  // question means that no later step runs.
  const Case cases[] = {
      {"offline", kOffline, false, false, {}, offline, false},
      // Cancelling leaves a pending remote-assistance request as it was.
      {"offline, assistance kept", kOffline, true, false, {2}, {assistOffline}, true},
      {"offline, assistance ended",
       kOffline,
       true,
       false,
       {1},
       QStringList{assistOffline, "EndRemoteAssistanceRequests"} + offline,
       false},
      {"offline, files kept", kOffline, false, true, {2}, {filesOffline}, true},
      {"offline, files given up",
       kOffline,
       false,
       true,
       {1},
       QStringList{filesOffline} + offline,
       false},
      {"exit at once", kExit, false, false, {}, {"QuitApplication"}, false},
      {"exit from the tray, assistance kept", kExitFromTray, true, false, {2}, {assistExit}, true},
      {"exit, both confirmed",
       kExit,
       true,
       true,
       {1, 1},
       {assistExit, "EndRemoteAssistanceRequests", filesExit, "QuitApplication"},
       false},
      {"exit, files kept", kExit, false, true, {2}, {filesExit}, true},
      {"change account",
       kChangeAccount,
       false,
       false,
       {1},
       QStringList{changeAccount} + restart,
       false},
      {"change account declined", kChangeAccount, false, false, {2}, {changeAccount}, false},
      // Unfinished files: their question is the only one.
      {"change account, files given up",
       kChangeAccount,
       false,
       true,
       {1},
       QStringList{filesExit} + restart,
       false},
      {"change account, files kept", kChangeAccount, false, true, {2}, {filesExit}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one row, so it is registered anew each time; with no transfers in it, the file
    // question is not asked.
    TestDataLine dataLine;
    // The fields are the file id, whether it is being sent, whether it is finished, and the amount
    // transferred. Only file 41 is unfinished and leads to the question; 42 is already done.
    if (c.unfinishedFile) dataLine.transfers = {{41, true, false, 10}, {42, false, true, 0}};
    m_calls = RecordingCommandCalls();
    m_calls.remoteAssistance = c.assisting;
    m_calls.answers = c.answers;
    EXPECT_EQ(m_commands.Run(c.command), c.ends);
    EXPECT_EQ(m_calls.calls, c.calls);
  }
}

TEST_F(MainCommandsTest, GivenUpDataLineFilesAreStoredAsFinished) {
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  // Stores a row for a file of size 1000 and tells whether the insert worked. The state is left at
  // its default, which the check of file 9 later expects to be 0.
  const auto addRow = [](std::int32_t fileId, std::int64_t transferred) {
    DataLineItem item;
    item.logtype = 1;
    item.fileid = fileId;
    item.filesize = 1000;
    item.filetransize = transferred;
    return InsertDataLine(item) > 0;
  };
  ASSERT_TRUE(addRow(7, 100) && addRow(8, 200) && addRow(9, 1000));
  TestDataLine dataLine;
  // A receiving file stands before the sending ones, so the order expected below cannot come from
  // the list order alone.
  dataLine.transfers = {
      {8, false, false, 600},  // receiving
      {7, true, false, 500},   // sending
      {9, true, true, 1000},   // finished
      {12, true, false, 5},    // no stored row
  };
  m_calls.answers = {1};
  // The result is the answer given, 1 here. With nothing to ask, as at the end of this test, it is
  // 0, so a caller can tell consent from there having been no question.
  EXPECT_EQ(m_commands.ConfirmUnfinishedTransfers(false), 1);
  // The sending files first, then the receiving ones; the finished one is left alone.
  EXPECT_EQ(dataLine.told, (QStringList{"finished 7 sending", "show 7", "finished 12 sending",
                                        "finished 8 receiving", "show 8"}));
  struct Expected {
    std::int32_t fileId;
    int state;
    std::int64_t transferred;
  };
  // A sending file stores the amount reached so far, so file 7 goes from 100 to 500. A receiving
  // file keeps its stored amount: file 8 stays at 200 although its transfer stood at 600. State 1
  // marks both as finished, while file 9 was not given up and keeps state 0.
  for (const Expected& e : {Expected{7, 1, 500}, Expected{8, 1, 200}, Expected{9, 0, 1000}}) {
    DataLineItem row;
    ASSERT_TRUE(GetDataLineByFileId(row, e.fileId));
    EXPECT_EQ(row.filestate, e.state) << e.fileId;
    EXPECT_EQ(row.filetransize, e.transferred) << e.fileId;
  }
  // Nothing unfinished: no question.
  dataLine.transfers = {{9, true, true, 1000}};
  m_calls.calls.clear();
  EXPECT_EQ(m_commands.ConfirmUnfinishedTransfers(true), 0);
  EXPECT_TRUE(m_calls.calls.isEmpty());
}

TEST_F(MainCommandsTest, TheAvatarSizeChangesOnceAndIsStored) {
  // One line for each list type to redraw; their order is part of the expectation.
  const QStringList largeLines = {
      "the contact panes will redraw the items of list type 0 with large avatars",
      "the contact panes will redraw the items of list type 5 with large avatars",
      "the contact panes will redraw the items of list type 2 with large avatars",
      "the contact panes will redraw the items of list type 3 with large avatars",
      "the contact panes will redraw the items of list type 6 with large avatars",
      "the contact panes will redraw the items of list type 7 with large avatars"};
  EXPECT_FALSE(m_commands.Run(kLargeAvatars));
  EXPECT_EQ(CallRecorder::Lines(), largeLines);
  // The choice is kept twice: in the global for the running program and in the settings file.
  EXPECT_TRUE(g_bLargeAvatars);
  EXPECT_EQ(Setting("showavatar", "showbig"), "1");
  CallRecorder::Clear();
  // The size is already large, so asking again redraws nothing.
  EXPECT_FALSE(m_commands.Run(kLargeAvatars));
  EXPECT_TRUE(CallRecorder::Lines().isEmpty());
  EXPECT_FALSE(m_commands.Run(kSmallAvatars));
  // The same six lists are redrawn on the way back.
  EXPECT_EQ(CallRecorder::Lines().size(), 6);
  EXPECT_FALSE(g_bLargeAvatars);
  EXPECT_EQ(Setting("showavatar", "showbig"), "0");
}

// The organisation pane, busy or not.
class OrganisationPane : public ContactPaneCalls {
 public:
  OrganisationPane() { Register(this); }
  ~OrganisationPane() override { Register(nullptr); }
  bool IsOrganisationPaneBusy() override { return busy; }
  void ShowOrganisationView(int viewType) override { shown.push_back(viewType); }
  bool busy = false;
  std::vector<int> shown;
};

TEST_F(MainCommandsTest, TheOrganisationViewChangesOnlyWhileThePaneIsIdle) {
  OrganisationPane pane;
  // While the pane is busy the command is dropped without a message. Nothing is shown or stored,
  // and the "-" below means that the key was never written.
  pane.busy = true;
  EXPECT_FALSE(m_commands.Run(kOrganisationTree));
  EXPECT_TRUE(m_calls.calls.isEmpty());
  EXPECT_TRUE(pane.shown.empty());
  EXPECT_EQ(Setting("showtype", "type"), "-");

  pane.busy = false;
  // The tab, the stored type and the view given to the pane share one number: 2 for the custom
  // groups and 1 for the tree.
  EXPECT_FALSE(m_commands.Run(kCustomGroups));
  EXPECT_EQ(m_calls.calls, QStringList{"ShowOrganisationTab 2"});
  EXPECT_EQ(Setting("showtype", "type"), "2");
  m_calls.calls.clear();
  EXPECT_FALSE(m_commands.Run(kOrganisationTree));
  // The tree also needs the own contact, which is loaded before its tab is shown.
  EXPECT_EQ(m_calls.calls, (QStringList{"LoadOwnContact", "ShowOrganisationTab 1"}));
  EXPECT_EQ(Setting("showtype", "type"), "1");
  EXPECT_EQ(pane.shown, (std::vector<int>{2, 1}));
}

TEST_F(MainCommandsTest, TheEnteredContactsGetABroadcastOrTheLastOneAFile) {
  // Stands in for the broadcast window and notes the sender and the recipients, so "from 1001 to
  // 5,8" means one window opened for two contacts.
  struct RecordingBroadcasts final : BroadcastWindowCalls {
    RecordingBroadcasts() { Register(this); }
    ~RecordingBroadcasts() override { Register(nullptr); }
    void CreateBroadcastWindow(const QString&, std::int32_t ownId,
                               const std::vector<ContactInfo>& recipients) override {
      QStringList ids;
      for (const ContactInfo& recipient : recipients)
        ids << QString::number(recipient.m_nId);
      opened << QStringLiteral("from %1 to %2").arg(ownId).arg(ids.join(u','));
    }
    QStringList opened;
  } broadcasts;
  // The sender's id is taken from the contact model's own record, not passed in by the command's
  // caller.
  ContactModelCalls::Current().OwnRecord().m_nId = 1001;
  // Number 7 is left out, so it is an entered id that no known contact has.
  KnownContacts contacts;
  contacts.Add(5);
  contacts.Add(6, 0, 2);  // a visitor
  contacts.Add(8);
  struct Case {
    std::vector<std::int32_t> ids;
    QStringList broadcast;
    QStringList fileCalls;
  };
  // A broadcast goes to known contacts who are not visitors, so 5, 6, 7, 8 shrinks to 5 and 8, and
  // with nobody left no window opens. The file command skips this filter and takes the last id
  // entered, so {6, 7} still opens a chat with the unknown 7. Without ids, neither command does
  // anything.
  const Case cases[] = {
      {{5, 6, 7, 8}, {"from 1001 to 5,8"}, {"OpenChatWindow 8 files"}},
      {{6, 7}, {}, {"OpenChatWindow 7 files"}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    m_calls.searchIds = c.ids;
    m_calls.calls.clear();
    broadcasts.opened.clear();
    EXPECT_FALSE(m_commands.Run(kBroadcastToEntered));
    EXPECT_EQ(broadcasts.opened, c.broadcast);
    EXPECT_FALSE(m_commands.Run(kSendFileToEntered));
    // The list was not cleared between the two commands, so this also shows that the broadcast
    // asked nothing of the main window.
    EXPECT_EQ(m_calls.calls, c.fileCalls);
  }
}

TEST_F(MainCommandsTest, TheHelpPageOpensTheProductSiteInTheBrowser) {
  QTemporaryDir program;
  // The destructor puts the old folder back even when an ASSERT leaves the test early. Because
  // restore is declared after program, this happens before the temporary folder is deleted.
  struct ProgramFolder {
    QString previous = AppPaths::ProgramFolder();
    ~ProgramFolder() { AppPaths::SetProgramFolder(previous); }
  } restore;
  AppPaths::SetProgramFolder(program.path());
  RecordingOpener opener;
  struct Case {
    const char* oemSet;  // null: no file
    const char* opened;  // null: nothing
  };
  // Without the file the built-in host is used, and a MainWeb value replaces only the host, not
  // the path. An empty value does not fall back to the built-in host: no page opens.
  const Case cases[] = {
      {nullptr, "http://www.pelquardo.example/sales/help.html"},
      {"[OEM]\nMainWeb=help.example.org\n", "http://help.example.org/sales/help.html"},
      {"[OEM]\nMainWeb=\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oemSet ? c.oemSet : "none");
    // Removes the file written for the row before, so the row without a file really runs without
    // one.
    QFile::remove(program.filePath("OEMSet"));
    if (c.oemSet) {
      ASSERT_TRUE(WriteFileBytes(program.filePath("OEMSet"), c.oemSet));
    }
    opener.opened.clear();
    EXPECT_FALSE(m_commands.Run(kHelpCentre));
    if (c.opened) {
      // Stops the test when nothing was opened, since the next line reads element 0.
      ASSERT_EQ(opener.opened.size(), 1u);
      EXPECT_EQ(opener.opened[0].toString(), QString::fromUtf8(c.opened));
    } else {
      EXPECT_TRUE(opener.opened.empty());
    }
  }
}

TEST_F(MainCommandsTest, TheHotKeySettingsOpenOnTheirPage) {
  m_commands.OpenHotKeySettings();
  EXPECT_EQ(CallRecorder::Lines(),
            QStringList{"the settings will open page 5 of the system settings"});
}

}  // namespace

namespace {

// The contact model's answer to a configuration the server sent, set by the test; records the
// restart it is told of.
class ConfigModel : public ContactModelCalls {
 public:
  ConfigModel() { Register(this); }
  ~ConfigModel() override { Register(nullptr); }
  // Returns the change prepared by the test without looking at the settings in the record; the
  // update time is kept to show which record arrived.
  OrgConfigChange ApplyOrgConfig(const OrgConfigRecord& record) override {
    applied.push_back(record.updateTime);
    return change;
  }
  void ConfirmOrgRestart(const OrgConfigRecord& record) override {
    restarted.push_back(record.updateTime);
  }
  OrgConfigChange change;
  std::vector<std::uint32_t> applied;
  std::vector<std::uint32_t> restarted;
};

TEST_F(MainCommandsTest, AChangedOrganisationConfigurationReachesTheWindow) {
  const QString modeSwitch = "Ask0 由于管理员切换了组织模式，您需要关闭并重新启动Pelquardo。";
  const QStringList offline{"CancelReloginTimer", "SetStatusOffline", "UpdateOwnAvatar"};
  struct Case {
    const char* name;
    OrgConfigChange change;
    std::uint32_t circle;
    std::deque<int> answers;
    QStringList calls;
    bool restarted;
  };
  // The flags of the change decide what is called; the circle value only picks between showing and
  // hiding the tab, and only when circleChanged is set. With goOffline the offline steps come
  // before the restart question. A switch announced before sets quit instead of askRestart, so the
  // program is marked as quitting without a question or a restart.
  const Case cases[] = {
      {"nothing changed", {}, 0, {}, {}, false},
      {"circle on", {.circleChanged = true}, 1, {}, {"ShowFeedTab"}, false},
      {"circle off and product",
       {.circleChanged = true, .productChanged = true},
       0,
       {},
       {"HideFeedTab", "LayOutHeader"},
       false},
      {"mode switch, restart agreed",
       {.goOffline = true, .askRestart = true},
       0,
       {1},
       offline +
           QStringList{modeSwitch, "MarkQuitting", "RestartProgram changeuser", "QuitApplication"},
       true},
      {"mode switch, box closed",
       {.goOffline = true, .askRestart = true},
       0,
       {2},
       offline + QStringList{modeSwitch},
       false},
      {"mode switch announced before",
       {.goOffline = true, .quit = true},
       0,
       {},
       offline + QStringList{"MarkQuitting"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each row, so applied and restarted start out empty.
    ConfigModel model;
    model.change = c.change;
    m_calls.calls.clear();
    m_calls.answers = c.answers;
    OrgConfigRecord record;
    record.isCircle = c.circle;
    // An arbitrary mark by which applied and restarted can be matched to this record.
    record.updateTime = 77;
    m_commands.OnOrgConfigChanged(record);
    EXPECT_EQ(model.applied, std::vector<std::uint32_t>{77});
    EXPECT_EQ(m_calls.calls, c.calls);
    // The model is told of the restart only after the user agreed to it; closing the box leaves
    // this list empty.
    EXPECT_EQ(model.restarted,
              c.restarted ? std::vector<std::uint32_t>{77} : std::vector<std::uint32_t>{});
  }
}

}  // namespace
