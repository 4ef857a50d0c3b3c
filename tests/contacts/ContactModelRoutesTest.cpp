// The contact model takes its messages through the route table of the main window's handle:
// a presence record posted by a connection thread reaches the store and, through it, the
// store's listeners on the UI thread; once the model is gone, the record of such a message is freed
// and the message reported once.

#include <gtest/gtest.h>

#include <QThread>

#include <memory>
#include <thread>
#include <vector>

#include "ConnectionMessages.h"
#include "ContactModel.h"
#include "ContactStoreListener.h"
#include "MessageRoutes.h"
#include "RestrictionState.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

class RecordingPanes : public ContactStoreListener {
 public:
  void PresenceChanged(const PresenceChange& change) override {
    changes.push_back({change.id, change.state, change.phoneState});
    ranOn = QThread::currentThread();
  }
  std::vector<std::vector<std::int32_t>> changes;
  QThread* ranOn = nullptr;
};

class ContactModelRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_routes.ServeWindow(m_window.GetSafeHwnd());
    m_routes.SetUnroutedReport([this](UINT message) { m_unrouted.push_back(message); });
  }

  // Posts a presence record from a thread of its own, as the receive thread does, and waits
  // until it was handled.
  void PostPresenceFromWorker(std::int32_t id, std::uint32_t presence) {
    const HWND window = m_window.GetSafeHwnd();
    std::thread worker([window, id, presence] {
      auto record = std::make_unique<PresenceRecord>();
      record->contactId = id;
      record->presence = presence;
      EXPECT_TRUE(PostMessage(window, kMsgPresenceChanged, 0, std::move(record)));
    });
    worker.join();
    ASSERT_TRUE(DrainPostedMessages());
  }

  MessageRoutes m_routes;
  CWnd m_window;
  RecordingPanes m_panes;
  std::vector<UINT> m_unrouted;
};

TEST_F(ContactModelRoutesTest, APresenceRecordReachesTheStoreAndThePanesOnTheUiThread) {
  auto model = std::make_unique<CContactModel>(m_routes);
  model->Store().Subscribe(&m_panes);
  ContactInfo person;
  person.m_nId = 1002;
  person.m_nType = 2;
  model->Store().PutCached(person);

  // Away on the desktop (1), online on the phone (2 in the second byte).
  PostPresenceFromWorker(1002, 0x0201);
  ASSERT_NE(model->Store().FindCached(1002), nullptr);
  EXPECT_EQ(model->Store().FindCached(1002)->m_nState, 1);
  EXPECT_EQ(model->Store().FindCached(1002)->m_nPhoneState, 2);
  EXPECT_EQ(m_panes.changes, (std::vector<std::vector<std::int32_t>>{{1002, 1, 2}}));
  EXPECT_EQ(m_panes.ranOn, QThread::currentThread());
  EXPECT_TRUE(m_unrouted.empty());

  // The model gone, nothing takes the message: it is reported once and its record freed (the
  // sanitizer's leak check would find it otherwise).
  model.reset();
  PostPresenceFromWorker(1002, 2);
  PostPresenceFromWorker(1002, 0);
  EXPECT_EQ(m_panes.changes.size(), 1u);
  EXPECT_EQ(m_unrouted, std::vector<UINT>{kMsgPresenceChanged.id});
}

// The presence list at sign-in clears the marks of the marked contacts it finds offline; the
// many offline contacts never marked leave no entry behind.
TEST_F(ContactModelRoutesTest, APresenceListClearsOnlyTheMarksThatExist) {
  CContactModel model(m_routes);
  RestrictionState::ReplaceMarked({1003, 1005});
  auto list = std::make_unique<PresenceMap>();
  for (std::uint32_t id = 1001; id <= 1006; ++id)
    (*list)[id] = id == 1005 ? 2 : 0;
  ASSERT_TRUE(PostMessage(m_window.GetSafeHwnd(), kMsgPresenceList, 0, std::move(list)));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(RestrictionState::Marked(), (std::map<std::uint32_t, int>{{1003, 0}, {1005, 1}}));

  // A single contact going offline, marked or not.
  PostPresenceFromWorker(1005, 0);
  PostPresenceFromWorker(1006, 0);
  EXPECT_EQ(RestrictionState::Marked(), (std::map<std::uint32_t, int>{{1003, 0}, {1005, 0}}));
  RestrictionState::ClearAtLogoff();
}

}  // namespace
