// Clients signed in to the stand-in service: the organisation pane of the in-process client
// (alice) shows another one (bob) come online, go away and leave, moving bob's row to its
// presence place among his department's rows (the Platform department first, then erin, who
// signs in before him and leaves while he is away); and bob sees alice's own presence change.
// The pane and any other listener hear of it the one way: the contact store tells them.

#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactModel.h"
#include "ContactRequests.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "TestSupport.h"
#include "UserFolderFixture.h"
#include "contactviews/bridges/ContactPanesForMainWindow.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
constexpr std::int32_t kErin = 1005;

class PanePresence : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    // Presence changes go on to the contact model, as in the program.
    m_main->window().AcceptAndRoute(kMsgPresenceChanged);
    m_model.Store().Subscribe(&m_heard);
  }
  void TearDown() override {
    m_model.Store().Unsubscribe(&m_heard);
    UserFolderFixture::TearDown();
  }

  // A listener beside the panes: bob's presence values in the order it heard them.
  struct BobsPresence : ContactStoreListener {
    void PresenceChanged(const PresenceChange& change) override {
      if (change.id == kBob) states.push_back(change.state);
    }
    std::vector<std::int32_t> states;
  };

  // Bob's row in the pane: his presence and his place among his department's rows.
  std::pair<std::int32_t, int> BobsRow(const CUserListDlg& pane) {
    const std::vector<HTREEITEM> items = pane.List().ItemsOfPerson(kBob);
    if (items.empty()) return {-2, -1};
    return {pane.List().GetItemContact(items.front())->m_nState,
            pane.List().Items().SiblingIndex(items.front())};
  }

  CContactModel m_model;
  ContactPanesForMainWindow m_panes{m_model, std::make_unique<ContactPaneHost>()};
  BobsPresence m_heard;
};

std::vector<std::uint8_t> U32s(std::uint32_t a, std::uint32_t b) {
  std::vector<std::uint8_t> bytes(8);
  StoreU32BE(bytes.data(), a);
  StoreU32BE(bytes.data() + 4, b);
  return bytes;
}

}  // namespace

TEST_F(PanePresence, EachClientSeesTheOthersPresenceChange) {
  RawSession erin(m_service->LoginPort(), "erin@demo.pelquardo");
  ASSERT_TRUE(erin.SignedIn());
  CRecvThread thread;
  ASSERT_TRUE(SignInWithContacts(thread, m_model, [](const CContactStore& store) {
    const ContactInfo* erinRecord = store.FindCached(kErin);
    return store.FindCached(kBob) != nullptr && store.OwnRecord().m_nId == kAlice && erinRecord &&
           erinRecord->m_nState == 2;
  }));

  ContactPaneSetup setup;
  setup.listType = 0;
  const std::unique_ptr<MainWindowPane> made = m_panes.CreatePane(setup, nullptr);
  auto* organisation = dynamic_cast<CUserListDlg*>(made.get());
  ASSERT_NE(organisation, nullptr);
  // The user locates bob: his department opens, its rows built from the store.
  organisation->SelectContactRow(kBob);
  const CUserListDlg& pane = *organisation;
  EXPECT_EQ(BobsRow(pane), std::make_pair(0, 2));

  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  ASSERT_TRUE(WaitUntil([&] { return BobsRow(pane).first == 2; }, 10000));
  EXPECT_EQ(BobsRow(pane).second, 2);  // online like erin: he keeps his place after her

  bob.Send(CMDG_PRESENCE, U32s(kBob, 1));
  ASSERT_TRUE(WaitUntil([&] { return BobsRow(pane).first == 1; }, 10000));
  EXPECT_EQ(BobsRow(pane).second, 2);  // away, after erin

  SendPresence(kAlice, 1);
  const auto seen = bob.Receive(CMDG_PRESENCE, 5000);
  ASSERT_TRUE(seen);
  EXPECT_EQ(LoadU32BE(seen->Body()), static_cast<std::uint32_t>(kAlice));
  EXPECT_EQ(LoadU32BE(seen->Body() + 4), 1u);

  // Erin leaves: her row goes after bob's, who is away.
  erin.Logoff();
  ASSERT_TRUE(WaitUntil([&] { return BobsRow(pane).second == 1; }, 10000));
  EXPECT_EQ(BobsRow(pane).first, 1);

  bob.Logoff();
  ASSERT_TRUE(WaitUntil([&] { return BobsRow(pane).first == 0; }, 10000));
  EXPECT_EQ(BobsRow(pane).second, 1);
  EXPECT_EQ(m_heard.states, (std::vector<std::int32_t>{2, 1, 0}));
}
