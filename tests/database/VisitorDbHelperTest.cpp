#include <gtest/gtest.h>

#include "StatementFixture.h"
#include "VisitorDbHelper.h"

namespace {

class VisitorDbHelperTest : public StatementFixture {
 protected:
  static constexpr std::int64_t kNow = 1700000000;

  static VisitorInfo Visitor(std::int32_t id, std::uint16_t type, std::uint32_t lastSend) {
    VisitorInfo visitor;
    visitor.id = id;
    visitor.type = type;
    visitor.last_send_time = lastSend;
    visitor.last_login_ip = 0xC0A80001u;
    visitor.state_update_time = 5;
    return visitor;
  }
};

TEST_F(VisitorDbHelperTest, NothingWorksBeforeOpen) {
  VisitorDbHelper store(MainDb());
  VisitorInfo visitor = Visitor(1, 2, 0);
  EXPECT_FALSE(store.SaveVisitor(&visitor));
  EXPECT_FALSE(store.GetVisitor(1, visitor));
  ASSERT_EQ(store.Open(), 0);
  EXPECT_FALSE(store.SaveVisitor(nullptr));
  EXPECT_FALSE(store.GetVisitor(0, visitor));
  visitor.id = -1;
  EXPECT_FALSE(store.SaveVisitor(&visitor));
}

TEST_F(VisitorDbHelperTest, TextsAreStoredIntact) {
  VisitorDbHelper store(MainDb());
  ASSERT_EQ(store.Open(), 0);
  std::int32_t id = 1;
  for (const QString& text : SampleTexts()) {
    VisitorInfo visitor = Visitor(id, id % 2 == 0 ? 1 : 3, 100);
    visitor.remark = text;
    visitor.last_login_province = text;
    visitor.last_login_city = text;
    if (visitor.type == 1)
      visitor.details = VisitorWeixinInfo{id, text, text, 1, 99, 1};
    else
      visitor.details = VisitorAppInfo{id, 0, 116.5, -39.25, text};
    ASSERT_TRUE(store.SaveVisitor(&visitor));
    VisitorInfo read;
    ASSERT_TRUE(store.GetVisitor(id, read));
    EXPECT_EQ(read.remark, text);
    EXPECT_EQ(read.last_login_city, text);
    EXPECT_EQ(read.last_login_ip, 0xC0A80001u);
    if (visitor.type == 1) {
      ASSERT_TRUE(std::holds_alternative<VisitorWeixinInfo>(read.details));
      EXPECT_EQ(std::get<VisitorWeixinInfo>(read.details).name, text);
    } else {
      ASSERT_TRUE(std::holds_alternative<VisitorAppInfo>(read.details));
      EXPECT_EQ(std::get<VisitorAppInfo>(read.details).last_login_address, text);
      EXPECT_DOUBLE_EQ(std::get<VisitorAppInfo>(read.details).last_login_latitude, -39.25);
    }
    ++id;
  }
  EXPECT_TRUE(store.UpdateVisitorRemark(1, u"新备注's"_qs));
  VisitorInfo read;
  ASSERT_TRUE(store.GetVisitor(1, read));
  EXPECT_EQ(read.remark, u"新备注's"_qs);
}

TEST_F(VisitorDbHelperTest, SavingAnExistingVisitorUpdatesIt) {
  VisitorDbHelper store(MainDb());
  ASSERT_EQ(store.Open(), 0);
  VisitorInfo visitor = Visitor(5, 1, 100);
  visitor.details = VisitorWeixinInfo{5, u"url"_qs, u"first"_qs, 1, 2, 1};
  ASSERT_TRUE(store.SaveVisitor(&visitor));
  visitor.remark = u"second"_qs;
  std::get<VisitorWeixinInfo>(visitor.details).name = u"second"_qs;
  ASSERT_TRUE(store.SaveVisitor(&visitor));
  EXPECT_EQ(QueryInt(u"select count(*) from visitor"_qs), 1);
  EXPECT_EQ(QueryInt(u"select count(*) from visitor_weixin_info"_qs), 1);
  EXPECT_EQ(QueryText(u"select name from visitor_weixin_info"_qs), u"second"_qs);

  // A visitor saved before its details arrive is stored, and the save says so.
  VisitorInfo bare = Visitor(6, 3, 100);
  EXPECT_TRUE(store.SaveVisitor(&bare));
  EXPECT_EQ(QueryInt(u"select count(*) from visitor where id=6"_qs), 1);

  EXPECT_TRUE(store.UpdateVisitorState(5, 1, 1, 1, 77, 900));
  VisitorInfo read;
  ASSERT_TRUE(store.GetVisitor(5, read));
  EXPECT_EQ(read.session_state, 1u);
  EXPECT_EQ(read.last_staff_if, 900u);
  read.state = 2;
  EXPECT_TRUE(store.SaveVisitorState(&read));
  EXPECT_EQ(QueryInt(u"select state from visitor where id=5"_qs), 2);
}

TEST_F(VisitorDbHelperTest, RecentVisitorsAreYoungerThanFortyEightHoursWithTheirDetails) {
  VisitorDbHelper store(MainDb());
  store.SetClock([] { return kNow; });
  ASSERT_EQ(store.Open(), 0);
  VisitorInfo old = Visitor(1, 1, kNow - 172800);
  VisitorInfo young = Visitor(2, 1, kNow - 172799);
  young.details = VisitorWeixinInfo{2, u"u"_qs, u"n"_qs, 0, 0, 0};
  VisitorInfo app = Visitor(3, 3, kNow);
  // WeChat details stored for an app visitor are not attached to it.
  Exec(u"INSERT INTO visitor_weixin_info(id,name) VALUES(3,'n')"_qs);
  for (VisitorInfo* v : {&old, &young, &app})
    ASSERT_TRUE(store.SaveVisitor(v));
  std::vector<VisitorInfo> visitors;
  ASSERT_TRUE(store.LoadRecentVisitors(visitors));
  ASSERT_EQ(visitors.size(), 2u);
  std::map<std::int32_t, const VisitorInfo*> byId;
  for (const VisitorInfo& v : visitors)
    byId[v.id] = &v;
  ASSERT_EQ(byId.count(2), 1u);
  EXPECT_TRUE(std::holds_alternative<VisitorWeixinInfo>(byId[2]->details));
  EXPECT_EQ(byId[2]->state_update_time, 5u);
  ASSERT_EQ(byId.count(3), 1u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(byId[3]->details));
}

}  // namespace
