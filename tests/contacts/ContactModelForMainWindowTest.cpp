// The contact model as the main window reaches it: a visitor's last-message time is kept in
// the cache (a colleague's is not), a contact removed on the server goes offline, and the
// stamps of a message type are read in the stamp list's order.

#include <gtest/gtest.h>

#include "ContactModel.h"
#include "ContactModelForMainWindow.h"

namespace {

TEST(ContactModelForMainWindowTest, OnlyACachedVisitorKeepsItsLastMessageTime) {
  CContactModel model;
  ContactModelForMainWindow calls(model);
  ContactInfo visitor;
  visitor.m_nId = 40;
  visitor.m_bIsVisitor = 1;
  visitor.m_bVisitorSessionOpen = 1;
  model.Store().PutCached(visitor);

  const std::optional<ContactInfo> updated = calls.SetVisitorMessageTime(40, 1234);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->m_pReserved, 1234u);
  EXPECT_TRUE(updated->m_bVisitorSessionOpen);
  ASSERT_NE(model.Store().FindCached(40), nullptr);
  EXPECT_EQ(model.Store().FindCached(40)->m_pReserved, 1234u);
  EXPECT_FALSE(calls.SetVisitorMessageTime(41, 1234));
}

TEST(ContactModelForMainWindowTest, ARemovedContactGoesOffline) {
  CContactModel model;
  ContactModelForMainWindow calls(model);
  ContactInfo person;
  person.m_nId = 1002;
  person.m_nType = 2;
  person.m_nState = 2;
  person.m_nPhoneState = 2;
  model.Store().PutCached(person);
  calls.SetContactOffline(1002);
  ASSERT_NE(model.Store().FindCached(1002), nullptr);
  EXPECT_EQ(model.Store().FindCached(1002)->m_nState, 0);
  EXPECT_EQ(model.Store().FindCached(1002)->m_nPhoneState, 0);
}

TEST(ContactModelForMainWindowTest, TheStampsOfAMessageTypeComeInTheListsOrder) {
  CContactModel model;
  ContactModelForMainWindow calls(model);
  // {type, spare, creator, chat, sid, time, spare}
  model.Store().Stamps() = {{17, 0, 0, 0, 500, 1, 0},  {11, 0, 0, 0, 0, 1, 0},
                            {1, 0, 1002, 0, 7, 1, 0},  {11, 0, 0, 0, 300, 1, 0},
                            {17, 0, 0, 0, 200, 1, 0}};
  EXPECT_EQ(calls.MessageStampsOfType(11), (std::vector<std::int64_t>{0, 300}));
  EXPECT_EQ(calls.MessageStampsOfType(17), (std::vector<std::int64_t>{500, 200}));
  EXPECT_TRUE(calls.MessageStampsOfType(3).empty());
}

// A conversation's stamp is found by its ids through the main window's interface (with both
// ids 0 by the type alone) and dropped once when its window closes.
TEST(ContactModelForMainWindowTest, AConversationsStampIsFoundByItsIdsAndDroppedOnce) {
  CContactModel model;
  ContactModelForMainWindow calls(model);
  ContactModelCalls::Register(&calls);
  // {type, spare, creator, chat, sid, time, spare}
  model.Store().Stamps() = {{2, 0, 1002, 77, 900, 1, 0},
                            {1, 0, 1002, 0, 700, 1, 0},
                            {8, 0, 0, 0, 800, 1, 0},
                            {3, 0, 0, 4242, 600, 1, 0}};
  struct Case {
    const char* what;
    std::int32_t type, creator, chat;
    std::int64_t sid;
  };
  const Case cases[] = {
      {"multi-person", 2, 1002, 77, 900},  {"one-to-one", 1, 1002, 0, 700},
      {"by type alone", 8, 0, 0, 800},     {"group", 3, 0, 4242, 600},
      {"unknown conversation", 2, 1002, 78, 0},
  };
  ContactModelCalls& current = ContactModelCalls::Current();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(current.FindMessageStamp(c.type, c.creator, c.chat), c.sid);
  }
  EXPECT_TRUE(current.RemoveMessageStamp(2, 1002, 77));
  EXPECT_FALSE(current.RemoveMessageStamp(2, 1002, 77));
  EXPECT_EQ(current.FindMessageStamp(2, 1002, 77), 0);
  EXPECT_EQ(current.FindMessageStamp(1, 1002, 0), 700);
  ContactModelCalls::Register(nullptr);
}

}  // namespace
