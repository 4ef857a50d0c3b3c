// The own presence: status changes with their texts, tray icons and what they tell the service
// and the main window; the tray style that follows the sex; the header avatar, the
// remote-assistance check lock and the login window's avatar entry.

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <optional>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "ByteOrder.h"
#include "ComboxDlg.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactInfo.h"
#include "ContactRecords.h"
#include "GeneratedSkin.h"
#include "HistoryCalls.h"
#include "LoginAvatarFile.h"
#include "LoginDlg.h"
#include "MemoryKeyring.h"
#include "NamedMutex.h"
#include "OwnPresence.h"
#include "OwnPresenceHost.h"
#include "PasswordKeyring.h"
#include "ProfileIni.h"
#include "RecordingMainWindowCalls.h"
#include "RecordingTrayBackend.h"
#include "RecordingWindow.h"
#include "SessionPaths.h"
#include "SharedFonts.h"
#include "SignInValues.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "StartSettings.h"
#include "TestSupport.h"
#include "TrayIcon.h"
#include "UserSetup.h"

namespace {

// The account as typed at sign-in. The service's own form is a different string, "1001@7", so a
// test notices when the two are mixed up. The part before the @, "alice", is the name expected
// when none is stored.
const QString kEntered = QStringLiteral("alice@demo.pelquardo");
constexpr std::int32_t kOwnId = 1001;

// Stands in for the main window's side of the own presence. It holds the own record and lists the
// calls in the order they come, so a test can compare the whole list, including calls that must
// not happen.
class RecordingOwnCalls : public OwnPresenceHost {
 public:
  ContactInfo& OwnRecord() override { return own; }
  // Notes the request even when no row exists, and then leaves the record as it was. Otherwise it
  // copies just id, name, avatar and sex: account and domain have to be filled in by
  // LoadOwnContact, which is what its test checks.
  bool LoadOwnRow(std::int32_t id) override {
    calls << QStringLiteral("load %1").arg(id);
    if (!row) return false;
    own.m_nId = row->m_nId;
    own.m_strName = row->m_strName;
    own.m_nAvatar = row->m_nAvatar;
    own.m_nSex = row->m_nSex;
    return true;
  }
  bool StartRelogin() override {
    // The attempt is listed before its outcome is known, so a refused sign-in shows up in the list
    // as well. A test sets reloginStarts to false to play the refusal.
    calls << QStringLiteral("relogin");
    return reloginStarts;
  }
  void StopRelogin() override { calls << QStringLiteral("stop relogin"); }
  void MarkEverybodyOffline() override { calls << QStringLiteral("everybody offline"); }
  void OwnRecordChanged() override { calls << QStringLiteral("record changed"); }
  // Counted apart from the list, so that repaints don't disturb the exact comparisons of calls.
  void OwnHeaderChanged() override { ++headerPaints; }

  ContactInfo own;
  // Empty means that no row is stored for the own id.
  std::optional<ContactInfo> row;
  bool reloginStarts = true;
  QStringList calls;
  int headerPaints = 0;
};

// A square picture of one colour.
QImage Square(const QColor& color) {
  // The side differs from the 75 pixels of the finished avatar, so the size checks prove the
  // scaling. With a single colour the centre pixel keeps its exact value through it.
  QImage image(100, 100, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

class OwnPresenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both paths are process-wide and have to be set before LoadIcons. The tray style test
    // extracts its comparison icons through them too.
    g_strIconIndexPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini"));
    g_strIconDataPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata"));
    tray.LoadIcons(g_strIconIndexPath, g_strIconDataPath, 0);
    tray.Add(nullptr);
    setup.SetFilePath(data.file("setup.ini"));
    // These account values, the session paths and OwnUserId are shared by the whole process, so
    // every test sets them anew before it touches the presence.
    SignInValues::SetEnteredAccount(kEntered);
    SignInValues::SetSignInAccount(QStringLiteral("1001@7"));
    SessionPaths::SetAccount(kEntered);
    OwnUserId = kOwnId;
    calls.own.m_nId = kOwnId;
    calls.own.m_nState = COwnPresence::kOnline;
    calls.own.m_strName = QStringLiteral("爱丽丝");
    // Packets left in the shared queue would otherwise be counted as sent by this test.
    SendQueue.Clear();
    // Posted() reads the payload of this message as a PresenceRecord, so the window has to accept
    // it as a record.
    main.window().AcceptRecord(kMsgPresenceChanged);
  }
  void TearDown() override {
    SendQueue.Clear();
    OwnUserId = 0;
    SessionPaths::SetAccount({});
  }

  // The commands and presence values queued for the service since the last call.
  std::vector<std::pair<std::uint16_t, std::uint32_t>> Sent() {
    // Taking the packets also empties the queue, so calling this and ignoring the result serves as
    // a reset.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> sent;
    for (const PacketBytes& packet : SendQueue.TakeAll()) {
      // The command is the big-endian 16-bit number at offset 2. The presence is the 32-bit one at
      // offset 16, so it can be read only from 20 bytes on; a shorter packet is reported with 0.
      const std::uint16_t command = LoadU16BE(packet.data() + 2);
      sent.emplace_back(command, packet.size() >= 20 ? LoadU32BE(packet.data() + 16) : 0);
    }
    return sent;
  }
  // The presence the main window was told of since the last call, if any.
  std::optional<std::uint32_t> Posted() {
    // The message is posted, not delivered at once, so the queue has to run before the window is
    // searched. Clearing the window afterwards keeps this message out of the next call's answer.
    EXPECT_TRUE(DrainPostQueue());
    const auto message = main.window().Find(kMsgPresenceChanged);
    main.window().Clear();
    // No message at all differs from a message with presence 0, which reports offline.
    if (!message) return std::nullopt;
    const auto record = std::any_cast<PresenceRecord>(message->payload);
    EXPECT_EQ(record.contactId, static_cast<std::uint32_t>(kOwnId));
    return record.presence;
  }
  // The icon the tray shows now.
  qint64 ShownIcon() const {
    // Searches from the newest call back and skips those marked 'D', so the last call that set an
    // icon decides. Without one the answer is 0.
    for (auto call = trayBackend.calls.rbegin(); call != trayBackend.calls.rend(); ++call)
      if (call->op != 'D') return call->icon;
    return 0;
  }
  // Stores the picture under the own id, 1001, in the entered account's folder. The file name has
  // no extension, so the format must be named when saving. A failed ASSERT leaves just this
  // helper; the test itself runs on with the failure recorded.
  void WriteOwnPicture(const QColor& color) {
    const QString folder = SessionPaths::UserFolder() + QStringLiteral("/avatar");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(Square(color).save(folder + QStringLiteral("/avatar_1001_big"), "PNG"));
  }

  // The order of the members matters: they are built from top to bottom and destroyed in reverse.
  // The tray needs its backend, and the presence is made from calls, tray and setup, so it comes
  // last and goes first.
  GeneratedSkin skin;
  ScopedDataFolder data;
  ScopedMainWindow main;
  RecordingMainWindowCalls mainWindow;
  RecordingTrayBackend trayBackend;
  CTrayIcon tray{trayBackend};
  UserSetup setup;
  RecordingOwnCalls calls;
  COwnPresence presence{calls, tray, setup};
};

// Runs each row of the table on the same presence object: set the start state, drop old traffic,
// do one action, then compare everything visible from outside.
TEST_F(OwnPresenceTest, StatusChangesShowTheirTextAndTrayIconAndTellTheServiceAndTheWindow) {
  // These are actions, numbered apart from the presence values: kOnline is 0 here, while the
  // online presence in the table is 2, away 1 and offline 0.
  enum Action { kOnline, kAway, kOffline };
  using Requests = std::vector<std::pair<std::uint16_t, std::uint32_t>>;
  struct Case {
    const char* name;
    int start;
    Action action;
    // With a notice pending, the status change must leave the tray picture alone and still note
    // the new status in the tray.
    bool noticePending;
    bool reloginStarts;
    int presence;
    const char* text;
    // The first frame of the status button for the state: 0 online, 3 away, 6 offline.
    int frame;
    int traySlot;  // the icon shown afterwards; -1 the one before stays
    // Empty means the window hears nothing; 0 means it is told of offline.
    std::optional<std::uint32_t> posted;
    Requests sent;
    QStringList calls;
  };
  // Asking for online or away a second time does nothing, and away is ignored while offline. Going
  // offline repeats its steps even when already offline, but sends no second logoff. Online from
  // offline sends no presence: it starts a sign-in and stays at 0, and the window is told just
  // when that sign-in really starts.
  const Case cases[] = {
      {"away from online",
       2,
       kAway,
       false,
       true,
       1,
       "[离开]",
       3,
       kTrayAway,
       1,
       Requests{{CMDG_PRESENCE, 1}},
       {"record changed"}},
      {"away while a notice blinks",
       2,
       kAway,
       true,
       true,
       1,
       "[离开]",
       3,
       -1,
       1,
       Requests{{CMDG_PRESENCE, 1}},
       {"record changed"}},
      {"online from away",
       1,
       kOnline,
       false,
       true,
       2,
       "[在线]",
       0,
       kTrayOnline,
       2,
       Requests{{CMDG_PRESENCE, 2}},
       {"record changed"}},
      {"online while online",
       2,
       kOnline,
       false,
       true,
       2,
       "[在线]",
       0,
       -1,
       std::nullopt,
       Requests{},
       {}},
      {"away while away", 1, kAway, false, true, 1, "[离开]", 3, -1, std::nullopt, Requests{}, {}},
      {"away while offline",
       0,
       kAway,
       false,
       true,
       0,
       "[离线]",
       6,
       -1,
       std::nullopt,
       Requests{},
       {}},
      // Offline: a new sign-in brings the presence later.
      {"online from offline",
       0,
       kOnline,
       false,
       true,
       0,
       "[离线]",
       6,
       -1,
       0,
       Requests{},
       {"relogin"}},
      {"online while signing in",
       0,
       kOnline,
       false,
       false,
       0,
       "[离线]",
       6,
       -1,
       std::nullopt,
       Requests{},
       {"relogin"}},
      {"offline from online",
       2,
       kOffline,
       false,
       true,
       0,
       "[离线]",
       6,
       kTrayOffline,
       0,
       Requests{{CMDG_LOGOFF, 0}},
       {"stop relogin", "everybody offline"}},
      {"offline while offline",
       0,
       kOffline,
       false,
       true,
       0,
       "[离线]",
       6,
       kTrayOffline,
       0,
       Requests{},
       {"stop relogin", "everybody offline"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state is written straight into the record, so no status change runs while the case is
    // being prepared.
    calls.own.m_nState = c.start;
    calls.reloginStarts = c.reloginStarts;
    calls.calls.clear();
    mainWindow.pending.reset();
    if (c.noticePending) mainWindow.pending = TrayPendingNotice{QStringLiteral("1_2_3"), 5, 0};
    tray.statusIndex = c.start;
    tray.SetIconIndex(kTraySender);  // a picture that no status change shows
    const qint64 before = ShownIcon();
    // Called only to empty the send queue and the window, so the checks below see what the action
    // alone causes.
    Sent();
    Posted();

    switch (c.action) {
      case kOnline:
        presence.SetStatusOnline();
        break;
      case kAway:
        presence.SetStatusAway();
        break;
      case kOffline:
        presence.SetStatusOffline();
        break;
    }
    EXPECT_EQ(presence.Presence(), c.presence);
    EXPECT_EQ(presence.StatusText(), QString::fromUtf8(c.text));
    EXPECT_EQ(presence.StatusButtonFrame(), c.frame);
    // Cache keys tell whether it is the very same icon, not one that merely looks alike. For slot
    // -1 the picture set before the action must still be there.
    EXPECT_EQ(ShownIcon(), c.traySlot < 0
                               ? before
                               : tray.icons[static_cast<std::size_t>(c.traySlot)].cacheKey());
    // In "away while a notice blinks" the slot is -1, yet statusIndex must have gone from 2 to 1.
    if (c.traySlot >= 0 || c.noticePending) {
      EXPECT_EQ(tray.statusIndex, c.presence);
    }
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(Posted(), c.posted);
    EXPECT_EQ(calls.calls, c.calls);
  }
}

// Follows one presence through the styles 0 generic, 1 boy and 2 girl. The steps build on each
// other, so their order can't be changed.
TEST_F(OwnPresenceTest, TheTrayStyleFollowsTheSexUntilTheUserChoosesOne) {
  // Icons extracted separately have different cache keys even with equal content, so their pixels
  // are compared instead.
  const auto iconImage = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  const auto packIcon = [](const char* name) {
    return ExtractIconFromPack(QString::fromLatin1(name), g_strIconIndexPath, g_strIconDataPath);
  };
  ContactInfo row = calls.own;
  row.m_nSex = 1;
  calls.row = row;

  // Before the window is initialised the style is only noted.
  presence.LoadOwnContact(false);
  EXPECT_EQ(presence.TrayStyle(), 1);
  EXPECT_EQ(iconImage(tray.icons[kTrayOnline]), iconImage(packIcon("status_trayonline.ico")));

  // Loads the noted style into the tray slots and shows the icon of the current state, which is
  // online here.
  presence.UpdateTrayIcon();
  EXPECT_EQ(iconImage(tray.icons[kTrayOnline]), iconImage(packIcon("tray_boy.ico")));
  EXPECT_EQ(iconImage(tray.icons[kTrayAway]), iconImage(packIcon("tray_boyleave.ico")));
  EXPECT_EQ(ShownIcon(), tray.icons[kTrayOnline].cacheKey());

  // With true the new style takes effect at once, without a further UpdateTrayIcon.
  calls.row->m_nSex = 2;
  presence.LoadOwnContact(true);
  EXPECT_EQ(presence.TrayStyle(), 2);
  EXPECT_EQ(iconImage(tray.icons[kTrayOnline]), iconImage(packIcon("tray_girl.ico")));
  presence.SetStatusAway();
  EXPECT_EQ(iconImage(tray.icons[kTrayAway]), iconImage(packIcon("tray_girlleave.ico")));
  EXPECT_EQ(ShownIcon(), tray.icons[kTrayAway].cacheKey());

  // Once the user chose the generic icons, the sex no longer changes them.
  presence.ChooseTrayStyle(0);
  // Style 2 was in force before the choice, so following the sex would now give 1; the expected 0
  // proves that the choice wins.
  calls.row->m_nSex = 1;
  presence.LoadOwnContact(true);
  EXPECT_EQ(presence.TrayStyle(), 0);
  EXPECT_EQ(iconImage(tray.icons[kTrayAway]), iconImage(packIcon("status_trayleave.ico")));
  // The icons of the styles differ, so the checks above tell them apart.
  EXPECT_NE(iconImage(packIcon("tray_boy.ico")), iconImage(packIcon("status_trayonline.ico")));
  EXPECT_NE(iconImage(packIcon("tray_girl.ico")), iconImage(packIcon("tray_boy.ico")));
}

TEST_F(OwnPresenceTest, LoadingTheOwnRecordCompletesItAndNotesAChosenAvatarOnce) {
  struct Case {
    const char* name;
    bool rowFound;
    QString storedName;
    int sex;
    int avatar;
    const char* shownName;
    // Whether the setup file gets nselect=1 under [Head]. That holds for an avatar that isn't the
    // default of the sex: 1 for sex 2, 2 for sex 1, 0 for sex 0.
    bool notesChoice;
  };
  // The row that notes a choice has to stay last: its entry remains in the setup file and would be
  // read back by any row after it.
  const Case cases[] = {
      // The default avatars of the sexes are no choice of the user.
      {"girl with her default", true, QStringLiteral("爱丽丝"), 2, 1, "爱丽丝", false},
      {"boy with his default", true, QStringLiteral("爱丽丝"), 1, 2, "爱丽丝", false},
      {"no name stored", true, QString(), 0, 0, "alice", false},
      {"no row", false, QString(), 0, 0, "alice", false},
      {"girl with another picture", true, QStringLiteral("爱丽丝"), 2, 0, "爱丽丝", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A blank record makes sure that name, account and domain come from this load and not from the
    // case before.
    calls.own = ContactInfo{};
    calls.calls.clear();
    calls.row.reset();
    if (c.rowFound) {
      ContactInfo row;
      row.m_nId = kOwnId;
      row.m_strName = c.storedName;
      row.m_nSex = c.sex;
      row.m_nAvatar = c.avatar;
      calls.row = row;
    }
    presence.LoadOwnContact(true);
    EXPECT_EQ(calls.calls, QStringList{QStringLiteral("load 1001")});
    EXPECT_EQ(calls.own.m_strName, QString::fromUtf8(c.shownName));
    EXPECT_EQ(calls.own.m_strAccount, QStringLiteral("1001@7"));
    // The domain is the part of "1001@7" behind the @.
    EXPECT_EQ(calls.own.m_strDomain, QStringLiteral("7"));
    EXPECT_EQ(ProfileIni::GetString(setup.filePath, QStringLiteral("Head"),
                                    QStringLiteral("nselect"), QStringLiteral("-")),
              c.notesChoice ? QStringLiteral("1") : QStringLiteral("-"));
  }
  // Once per run: a later load does not write it again.
  QFile::remove(setup.filePath);
  presence.LoadOwnContact(true);
  // The record still holds the chosen avatar, so a second write would have created the file again.
  EXPECT_FALSE(QFile::exists(setup.filePath));
}

TEST_F(OwnPresenceTest, TheAvatarIsGreyAndTheCheckLockFreeExactlyWhileOffline) {
  WriteOwnPicture(QColor(200, 40, 40));
  calls.own.m_nAvatar = COwnPresence::kOwnPicture;
  // The lock's name is derived from the entered account, not from the numeric id.
  const QString lock = COwnPresence::RemoteAssistLockName(kEntered);

  presence.UpdateOwnAvatar();
  // An ASSERT, because the pixel at 37,37, the centre of 75 by 75, can't be read from an empty
  // picture.
  ASSERT_EQ(presence.Avatar().size(), QSize(75, 75));
  EXPECT_EQ(presence.Avatar().pixelColor(37, 37), QColor(200, 40, 40));
  EXPECT_TRUE(NamedMutex::IsHeld(lock));

  presence.SetStatusOffline();
  presence.UpdateOwnAvatar();
  // Red, green and blue weigh 3, 6 and 1 tenths: (600 + 240 + 40) / 10 = 88.
  const int grey = (3 * 200 + 6 * 40 + 40) / 10;
  EXPECT_EQ(presence.Avatar().pixelColor(37, 37), QColor(grey, grey, grey));
  EXPECT_FALSE(NamedMutex::IsHeld(lock));

  // Set directly, because SetStatusAway does nothing while offline.
  calls.own.m_nState = COwnPresence::kAway;
  presence.UpdateOwnAvatar();
  EXPECT_EQ(presence.Avatar().pixelColor(37, 37), QColor(200, 40, 40));
  EXPECT_TRUE(NamedMutex::IsHeld(lock));

  // Without the own picture a built-in picture of the skin stands in.
  QFile::remove(SessionPaths::UserFolder() + QStringLiteral("/avatar/avatar_1001_big"));
  presence.UpdateOwnAvatar();
  ASSERT_EQ(presence.Avatar().size(), QSize(75, 75));
  EXPECT_NE(presence.Avatar().pixelColor(37, 37), QColor(200, 40, 40));
}

// An open message manager shows the own avatar too: it hears of every new picture made.
TEST_F(OwnPresenceTest, TheMessageManagerHearsOfEachNewAvatar) {
  // Registers itself for its own lifetime. The destructor has to take the pointer back, or later
  // tests would call into a dead object.
  struct AvatarHeard final : HistoryCalls {
    AvatarHeard() { HistoryCalls::Register(this); }
    ~AvatarHeard() override { HistoryCalls::Register(nullptr); }
    void OwnAvatarChanged() override { ++heard; }
    int heard = 0;
  } history;
  WriteOwnPicture(QColor(10, 200, 90));
  const struct {
    const char* name;
    int avatar;
    // Avatar -1 gives no picture. It comes after two successful rows, so an empty result also
    // proves that the previous picture was dropped.
    bool pictureMade;
  } cases[] = {{"own picture", COwnPresence::kOwnPicture, true},
               {"built-in picture", 3, true},
               {"no picture", -1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    history.heard = 0;
    calls.own.m_nAvatar = c.avatar;
    presence.UpdateOwnAvatar();
    EXPECT_EQ(presence.Avatar().isNull(), !c.pictureMade);
    EXPECT_EQ(history.heard, c.pictureMade ? 1 : 0);
  }
}

// Writes the entry through UpdateOwnAvatar and reads it back twice: with LoginAvatarFile, and
// through a real login window.
TEST_F(OwnPresenceTest, TheLoginAvatarEntryIsWhatTheLoginWindowReads) {
  struct Case {
    const char* name;
    QString nameKey;  // startset.ini [login] AvatarNameKey; empty: the default
  };
  const Case cases[] = {{"default key", QString()}, {"own key", QStringLiteral("qwertyuio")}};
  QStringList stored;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The key has to be in startset.ini before the avatar update, which writes the entry. Each
    // pass overwrites the key of the one before.
    ProfileIni::WriteString(AppPaths::DataPath(QStringLiteral("startset.ini")),
                            QStringLiteral("login"), QStringLiteral("AvatarNameKey"), c.nameKey);
    calls.own.m_nAvatar = 7;
    presence.UpdateOwnAvatar();
    const LoginAvatarEntry expected{kOwnId, 7, kEntered, QStringLiteral("爱丽丝")};
    EXPECT_EQ(LoginAvatarFile::Read(kEntered), expected);
    stored << ProfileIni::GetString(LoginAvatarFile::Path(), kEntered, QStringLiteral("NAME"), {});
    // The name must not stand in the file as plain text, and further down the two keys must give
    // different stored texts for the same name.
    EXPECT_FALSE(stored.back().contains(QStringLiteral("爱丽丝")));
  }
  EXPECT_NE(stored[0], stored[1]);

  // The login window shows the name above its form when the account is chosen.
  MemoryKeyring keyring;
  PasswordKeyring::SetCurrent(&keyring);
  GetStartSettings() = StartSettings{};
  {
    // The window lives in a block of its own, so it is destroyed while the keyring it may use is
    // still set.
    CLoginDlg window;
    window.Create();
    ShowActive(&window);
    window.AccountCombo()->SetWindowText(kEntered);
    ProcessEvents();
    EXPECT_EQ(window.Element(25).m_strText, QStringLiteral("爱丽丝"));
    window.hide();
  }
  PasswordKeyring::SetCurrent(nullptr);
}

// The header's own part in each state: avatar, name and status text.
TEST_F(OwnPresenceTest, ScreenshotsOfTheOwnHeaderInEachState) {
  WriteOwnPicture(QColor(60, 140, 220));
  calls.own.m_nAvatar = COwnPresence::kOwnPicture;
  const struct {
    const char* state;
    int presence;
  } states[] = {{"online", 2}, {"away", 1}, {"offline", 0}};
  for (const auto& s : states) {
    calls.own.m_nState = s.presence;
    presence.UpdateOwnAvatar();
    QImage header(260, 85, QImage::Format_ARGB32);
    header.fill(Qt::white);
    {
      // The painter has to end before the picture is examined and saved, hence the inner block.
      QPainter p(&header);
      p.drawImage(QPoint(5, 5), presence.Avatar());
      p.setFont(SharedFont(0));
      p.setPen(Qt::black);
      p.drawText(QPoint(90, 30), calls.own.m_strName + QLatin1Char(' ') + presence.StatusText());
    }
    // The avatar ends at x = 80 (5 + 75), so ink found from x = 90 on can only come from the text.
    EXPECT_TRUE(HasInk(header, QRect(90, 10, 160, 30), Qt::black));
    SaveScreenshot(header, QStringLiteral("mainwindow-own-header-%1").arg(QLatin1String(s.state)));
  }
}

}  // namespace
