// The main window's opening after a sign-in: the stand-in service receives the
// synchronisation requests in their order, and answers them (the super administrators).

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "ContactModelState.h"
#include "ContactPaneCalls.h"
#include "DirectTransfer.h"
#include "KivDlg.h"
#include "MainWindowFixture.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RecordingContactModel.h"
#include "RecvThread.h"
#include "SendQueue.h"
#include "SignInRequests.h"
#include "SignedInAccount.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

// The commands the service handled for the account, in order.
std::vector<int> Commands(const std::string& answer) {
  std::istringstream words(answer);
  std::string ok;
  words >> ok;
  std::vector<int> commands;
  for (int command = 0; words >> command;)
    commands.push_back(command);
  return commands;
}

using SignInRequestsTest = MainWindowFixture;

TEST_F(SignInRequestsTest, TheServiceReceivesTheSynchronisationRequestsInOrder) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  Open();
  std::vector<int> expected = {67,  78,  9,   13,  186, 57, 61,  59,  63,  248, 172,
                               202, 104, 131, 151, 168, 94, 209, 264, 266, 268};
  // Friend groups are asked for only where friendship matters.
  if (ContactModelState::Instance().orgType.load() == 2) expected.insert(expected.begin() + 4, 176);
  std::vector<int> received;
  const bool arrived = WaitUntil(
      [&] {
        const std::vector<int> all = Commands(Hook("commands alice@demo.pelquardo"));
        // From the first request of the opening on, the requests of the list, in order (a
        // super administrator's later request for every group is not part of the opening).
        received.clear();
        bool started = false;
        for (int command : all) {
          started = started || command == expected.front();
          if (started && received.size() < expected.size() &&
              std::find(expected.begin(), expected.end(), command) != expected.end())
            received.push_back(command);
        }
        return received.size() >= expected.size();
      },
      20000);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(received, expected);
}

// Notes how many requests were queued each time the full-list mark was cleared.
class FullListMarkWatch : public RecordingContactModel {
 public:
  void ClearFullListRefreshed() override {
    queuedAtClear.push_back(SendQueue.Size());
    RecordingContactModel::ClearFullListRefreshed();
  }
  std::vector<std::size_t> queuedAtClear;
};

// The presence list refreshes the contact lists once when no contact list did since it was
// asked for: the mark is cleared right before the request, at the sign-in as at a re-login.
TEST(SignInRequestMarks, TheFullListMarkIsClearedRightBeforeThePresenceRequest) {
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  SendQueue.Clear();
  FullListMarkWatch model;
  SendContactSignInRequests();
  const auto packets = SendQueue.TakeAll();
  ASSERT_EQ(model.queuedAtClear.size(), 1u);
  ASSERT_LT(model.queuedAtClear.front(), packets.size());
  EXPECT_EQ(LoadU16BE(packets[model.queuedAtClear.front()].data() + 2), CMDG_PRESENCE_LIST_REQUEST);
}

// Notes how many requests were queued when the main window made its first contact pane.
class PaneCreationWatch : public ContactPaneCalls {
 public:
  PaneCreationWatch() { Register(this); }
  ~PaneCreationWatch() override { Register(nullptr); }
  std::unique_ptr<MainWindowPane> CreatePane(const ContactPaneSetup&, QWidget*) override {
    if (!queuedAtFirstPane) queuedAtFirstPane = SendQueue.Size();
    return nullptr;
  }
  std::optional<std::size_t> queuedAtFirstPane;
};

// Every request of the sign-in goes out before the window builds its panels, in the order of
// the full list, so that the answers (the organisation's, the largest, and the kept messages,
// which come last) cross the connection while the window builds itself.
TEST_F(SignInRequestsTest, TheSignInRequestsGoOutBeforeThePanelsAreBuilt) {
  SendQueue.Clear();
  PaneCreationWatch panes;
  Open();
  ASSERT_TRUE(panes.queuedAtFirstPane);
  const std::vector<int> commands = TakeQueuedCommands();
  ASSERT_GE(commands.size(), *panes.queuedAtFirstPane);
  const std::vector<int> before(commands.begin(),
                                commands.begin() + static_cast<long>(*panes.queuedAtFirstPane));
  const std::vector<int> expected = {
      CMDG_CONTACT_IDS_REQUEST,   CMDG_CONTACT_LIST_REQUEST, CMDG_PRESENCE_LIST_REQUEST,
      CMDG_ORG_SETTINGS_REQUEST,  CMDG_PUBLIC_GROUPS_REQUEST, CMDG_GROUP_ADMINS_REQUEST,
      CMDG_NO_HINT_REQUEST,       CMDG_MESSAGES_SINCE,        CMDG_PRIVATE_REPLIES_REQUEST};
  std::vector<int> found;
  for (int command : before)
    if (std::find(expected.begin(), expected.end(), command) != expected.end())
      found.push_back(command);
  EXPECT_EQ(found, expected);
  // Nothing of the sign-in's list is left for after the panels.
  const std::vector<int> after(commands.begin() + static_cast<long>(*panes.queuedAtFirstPane),
                               commands.end());
  for (int command : expected)
    EXPECT_EQ(std::find(after.begin(), after.end(), command), after.end()) << command;
}

// The stored super-administrator list as "ids|time".
QString StoredAdmins() {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral("select admin,update_time from publicgroup_admin")) != 0 ||
      db.NextRow() != 0)
    return {};
  return db.GetTextAt(0) + u'|' + QString::number(db.GetInt64At(1));
}

// Whether the main window counts the signed-in user as a super administrator.
bool CountedAsAdministrator() {
  CKivDlg* window = CKivDlg::Instance();
  return window && window->Groups().IsGroupAdministrator();
}

// The administrators reach the user's database and the main window at the opening, and again
// when the organisation changes them; becoming one asks for every public group.
TEST_F(SignInRequestsTest, TheSuperAdministratorsReachTheStoreAndTheMainWindow) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  // The main window knows the user by the own record, which the recording model leaves empty.
  Open().OwnRecord().m_nId = 1001;
  // The demo organisation's list: Alice, as of its time.
  EXPECT_TRUE(WaitUntil(
      [] { return StoredAdmins() == u"1001|1700000000" && CountedAsAdministrator(); }, 20000))
      << StoredAdmins().toStdString();
  // Listed while the main window does not count her as one yet: every group is asked for (a
  // second 131 after the one of the opening).
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::vector<int> all = Commands(Hook("commands alice@demo.pelquardo"));
        return std::count(all.begin(), all.end(), 131) == 2;
      },
      20000));

  ASSERT_EQ(Hook("super-admins alice@demo.pelquardo 1002,1005"), "ok 1");
  EXPECT_TRUE(WaitUntil(
      [] { return StoredAdmins().startsWith(u"1002,1005|") && !CountedAsAdministrator(); }, 20000))
      << StoredAdmins().toStdString();
  EXPECT_NE(StoredAdmins(), u"1002,1005|1700000000");  // the change's own time
}

// The opening's same-domain step reads the signed-in connection's server table: the stand-in
// names 127.0.0.1 and its rendezvous's TCP and UDP ports.
TEST_F(SignInRequestsTest, AnAccountOfAListedDomainTakesTheRelaysAddress) {
  const QString file = ServerSettingsFile();
  ProfileIni::WriteString(file, QStringLiteral("domains"), QStringLiteral("count"), u"1"_qs);
  ProfileIni::WriteString(file, QStringLiteral("domains"), QStringLiteral("domain1"),
                          QStringLiteral("DEMO.pelquardo"));
  SetSameDomainServer(false);
  SetDirectTransferAddress({0, 0, 7001});
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  Open();
  EXPECT_TRUE(UsesSameDomainServer());
  EXPECT_EQ(GetDirectTransferAddress(),
            (DirectTransferAddress{0x7F000001, m_service->RendezvousTcpPort(),
                                   m_service->RendezvousUdpPort()}));
  SetSameDomainServer(false);
  SetDirectTransferAddress({});
}

}  // namespace
