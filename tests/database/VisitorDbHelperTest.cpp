/*
 * Checks how visitor records and their WeChat or app details are saved, changed and read back
 * through VisitorDbHelper on the fixture's main database. The early tests save through the store,
 * then read back through it or query the tables with plain SQL. The last test runs one list of
 * writes twice from the same starting rows, first through the plain statements of
 * PlainVisitorWrites and then through the store, and compares a text dump of the three tables.
 * Which detail record belongs to a visitor follows from its type: 1 goes with WeChat details, 3
 * and 4 with app details.
 */
#include <gtest/gtest.h>

#include <functional>

#include "StatementFixture.h"
#include "VisitorDbHelper.h"

namespace {

// Each test builds its own store over MainDb() and has to call Open() before the store will save
// or read.
class VisitorDbHelperTest : public StatementFixture {
 protected:
  // The fixed time, in seconds, that the recent-visitor test hands to the store as its clock, so
  // the 48-hour limit can be tested to the second.
  static constexpr std::int64_t kNow = 1700000000;

  // Details stay empty (monostate) unless the test sets them.
  static VisitorInfo Visitor(std::int32_t id, std::uint16_t type, std::uint32_t lastSend) {
    VisitorInfo visitor;
    visitor.id = id;
    visitor.type = type;
    visitor.last_send_time = lastSend;
    // Above the largest signed 32-bit value (3232235521 against 2147483647), so reading it back
    // unchanged shows that the column and its binding keep the full unsigned range.
    visitor.last_login_ip = 0xC0A80001u;
    visitor.state_update_time = 5;
    return visitor;
  }
};

// Saving and reading report false instead of failing harder, both on a store that is not open and
// on bad arguments to an open one: a null record, id 0 or a negative id.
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
  // Ids count up from 1 and choose the type: odd ids are app visitors (type 3), even ones WeChat
  // visitors (type 1). Each text goes through just one of the two detail tables, so at least two
  // samples are needed to reach both.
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
    // A fresh record, so nothing left from the saved one can make the comparisons pass.
    VisitorInfo read;
    ASSERT_TRUE(store.GetVisitor(id, read));
    EXPECT_EQ(read.remark, text);
    EXPECT_EQ(read.last_login_city, text);
    EXPECT_EQ(read.last_login_ip, 0xC0A80001u);
    // The alternative held is asserted before std::get, which would throw on the wrong one.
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
  // The apostrophe would end the literal early if the remark were pasted into the SQL text
  // unescaped. Visitor 1 was saved in the first round of the loop.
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
  // One row in each table shows that the second save changed the rows of id 5 and added none. The
  // name is then queried directly, so the check does not lean on the store's own reading.
  EXPECT_EQ(QueryInt(u"select count(*) from visitor"_qs), 1);
  EXPECT_EQ(QueryInt(u"select count(*) from visitor_weixin_info"_qs), 1);
  EXPECT_EQ(QueryText(u"select name from visitor_weixin_info"_qs), u"second"_qs);

  // A visitor saved before its details arrive is stored, and the save says so.
  VisitorInfo bare = Visitor(6, 3, 100);
  EXPECT_TRUE(store.SaveVisitor(&bare));
  EXPECT_EQ(QueryInt(u"select count(*) from visitor where id=6"_qs), 1);

  // The last argument, 900, is the one read back as last_staff_if. The three equal arguments in
  // the middle cannot show a mix-up among themselves.
  EXPECT_TRUE(store.UpdateVisitorState(5, 1, 1, 1, 77, 900));
  VisitorInfo read;
  ASSERT_TRUE(store.GetVisitor(5, read));
  EXPECT_EQ(read.session_state, 1u);
  EXPECT_EQ(read.last_staff_if, 900u);
  // The record just read is changed and passed back, and the new state is checked in the table
  // itself.
  read.state = 2;
  EXPECT_TRUE(store.SaveVisitorState(&read));
  EXPECT_EQ(QueryInt(u"select state from visitor where id=5"_qs), 2);
}

TEST_F(VisitorDbHelperTest, RecentVisitorsAreYoungerThanFortyEightHoursWithTheirDetails) {
  VisitorDbHelper store(MainDb());
  store.SetClock([] { return kNow; });
  ASSERT_EQ(store.Open(), 0);
  // Exactly 48 hours old (172800 seconds), which is already too old; the next visitor is one
  // second younger and still counts. With the app visitor seen at kNow, two of the three are
  // loaded.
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
  // Looked up by id because the test relies on no order of the result. The pointers lead into
  // visitors, so that vector must not change while the map is in use.
  std::map<std::int32_t, const VisitorInfo*> byId;
  for (const VisitorInfo& v : visitors)
    byId[v.id] = &v;
  // Asserted before byId[2] is used: operator[] would add a null pointer for a missing id, and the
  // next line would follow it.
  ASSERT_EQ(byId.count(2), 1u);
  EXPECT_TRUE(std::holds_alternative<VisitorWeixinInfo>(byId[2]->details));
  EXPECT_EQ(byId[2]->state_update_time, 5u);
  ASSERT_EQ(byId.count(3), 1u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(byId[3]->details));
}

// The plain writes of a visitor: look the row up, then update it or insert it.
class PlainVisitorWrites {
 public:
  using Exec = std::function<void(const QString&, const std::vector<SqlValue>&)>;
  using Count = std::function<std::int64_t(const QString&, std::int32_t)>;
  // Both callables come from the test, so these statements run without any code of the store and
  // give an independent result to compare with.
  PlainVisitorWrites(Exec exec, Count count) : m_exec(std::move(exec)), m_count(std::move(count)) {}

  void Save(const VisitorInfo& v) {
    // In the order of the INSERT's columns after id: 13 values here and the id in front make the
    // 14 placeholders. A new column has to be added at the same place in both, and in Update.
    const std::vector<SqlValue> fields = {v.orgid, v.type, v.last_send_time, v.last_staff_if,
                                          v.last_login_ip, v.last_login_province,
                                          v.last_login_city, v.remark, v.session_state,
                                          v.state, v.reply_state, v.state_update_time,
                                          v.update_time};
    if (m_count(u"SELECT count(*) FROM visitor WHERE id=?"_qs, v.id) > 0) {
      // Update writes the details as well, so Save returns here and does not write them a second
      // time.
      Update(v);
      return;
    }
    std::vector<SqlValue> values = {v.id};
    values.insert(values.end(), fields.begin(), fields.end());
    m_exec(u"INSERT INTO visitor(id, orgid, type, last_send_time, last_staff_if, last_login_ip, "
           u"last_login_province, last_login_city, remark, session_state, state, reply_state, "
           u"state_update_time, update_time) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_qs,
           values);
    Details(v);
  }
  // Does not look the visitor up. For an id with no row the UPDATE changes nothing, yet the
  // details are still written, so they can end up stored without a visitor.
  void Update(const VisitorInfo& v) {
    m_exec(u"UPDATE visitor SET orgid=?, type=?, last_send_time=?, last_staff_if=?, "
           u"last_login_ip=?, last_login_province=?, last_login_city=?, remark=?, "
           u"session_state=?, state=?, reply_state=?, state_update_time=?, update_time=? "
           u"WHERE id=?"_qs,
           {v.orgid, v.type, v.last_send_time, v.last_staff_if, v.last_login_ip,
            v.last_login_province, v.last_login_city, v.remark, v.session_state, v.state,
            v.reply_state, v.state_update_time, v.update_time, v.id});
    Details(v);
  }
  void Weixin(const VisitorWeixinInfo& d) {
    if (m_count(u"SELECT count(*) FROM visitor_weixin_info WHERE id=?"_qs, d.id) > 0) {
      m_exec(u"UPDATE visitor_weixin_info SET avatar_url=?, name=?, sex=?, subscribe_time=?, "
             u"subscribe_state=? WHERE id=?"_qs,
             {d.avatar_url, d.name, d.sex, d.subscribe_time, d.subscribe_state, d.id});
    } else {
      m_exec(u"INSERT INTO visitor_weixin_info(id, avatar_url, name, sex, subscribe_time, "
             u"subscribe_state) VALUES(?,?,?,?,?,?)"_qs,
             {d.id, d.avatar_url, d.name, d.sex, d.subscribe_time, d.subscribe_state});
    }
  }
  // Neither statement names phone_type: an update keeps the stored value and an insert leaves it
  // to the column's default. The phone type in the record is ignored.
  void App(const VisitorAppInfo& d) {
    if (m_count(u"SELECT count(*) FROM visitor_app_info WHERE id=?"_qs, d.id) > 0) {
      m_exec(u"UPDATE visitor_app_info SET last_login_longitude=?, last_login_latitude=?, "
             u"last_login_address=? WHERE id=?"_qs,
             {d.last_login_longitude, d.last_login_latitude, d.last_login_address, d.id});
    } else {
      m_exec(u"INSERT INTO visitor_app_info(id, last_login_longitude, last_login_latitude, "
             u"last_login_address) VALUES(?,?,?,?)"_qs,
             {d.id, d.last_login_longitude, d.last_login_latitude, d.last_login_address});
    }
  }

 private:
  // Writes only when the held details fit the type. A type 2 visitor, empty details or a mismatch
  // write nothing, and detail rows already stored are left alone.
  void Details(const VisitorInfo& v) {
    if (const auto* weixin = std::get_if<VisitorWeixinInfo>(&v.details); weixin && v.type == 1)
      Weixin(*weixin);
    if (const auto* app = std::get_if<VisitorAppInfo>(&v.details);
        app && (v.type == 3 || v.type == 4))
      App(*app);
  }
  Exec m_exec;
  Count m_count;
};

// Every row of the three visitor tables, every column quoted, in id order.
QString VisitorTables(const std::function<QString(const QString&)>& text) {
  // quote() turns NULL into the word NULL. Without it one NULL column would make the whole joined
  // row NULL, and group_concat would drop that row from the dump unnoticed. It also keeps an empty
  // text apart from NULL and from a number.
  return text(u"SELECT group_concat(r, ';') FROM (SELECT quote(id)||','||quote(orgid)||','||"
              u"quote(type)||','||quote(last_send_time)||','||quote(last_staff_if)||','||"
              u"quote(last_login_ip)||','||quote(last_login_province)||','||"
              u"quote(last_login_city)||','||quote(remark)||','||quote(session_state)||','||"
              u"quote(state)||','||quote(reply_state)||','||quote(state_update_time)||','||"
              u"quote(update_time) AS r FROM visitor ORDER BY id)"_qs) +
         u'\n' +
         text(u"SELECT group_concat(r, ';') FROM (SELECT quote(id)||','||quote(avatar_url)||','||"
              u"quote(name)||','||quote(sex)||','||quote(subscribe_time)||','||"
              u"quote(subscribe_state) AS r FROM visitor_weixin_info ORDER BY id)"_qs) +
         u'\n' +
         text(u"SELECT group_concat(r, ';') FROM (SELECT quote(id)||','||quote(phone_type)||','||"
              u"quote(last_login_longitude)||','||quote(last_login_latitude)||','||"
              u"quote(last_login_address) AS r FROM visitor_app_info ORDER BY id)"_qs);
}

// A desk that knows some visitors takes known, changed and new ones (with and without their
// details, details stored without their visitor and a visitor stored without its details):
// the store ends with exactly the rows the plain look-up-then-write statements leave.
TEST_F(VisitorDbHelperTest, WritesLeaveTheRowsOfPlainLookUpsAndWrites) {
  auto weixin = [](std::int32_t id, const QString& name) {
    return VisitorWeixinInfo{id, u"http://127.0.0.1/"_qs + name, name, 1, 1600000000, 1};
  };
  auto app = [](std::int32_t id, const QString& address) {
    return VisitorAppInfo{id, 0, 116.397128, 39.916527, address};
  };
  auto visitor = [](std::int32_t id, std::uint16_t type, const QString& remark,
                    std::variant<std::monostate, VisitorWeixinInfo, VisitorAppInfo> details) {
    // The send time depends on the id (visitor 10 gets 1010), so rows written under the wrong id
    // would show in the dump.
    VisitorInfo v = Visitor(id, type, 1000u + static_cast<std::uint32_t>(id));
    v.remark = remark;
    v.last_login_province = u"广东"_qs;
    v.session_state = 1;
    v.state = 2;
    v.reply_state = 1;
    v.update_time = 77;
    v.details = std::move(details);
    return v;
  };
  // What the desk knew: visitors 1-3 and 5 (5 without its details), WeChat details of 4 with
  // no visitor row, an app detail row whose phone type another writer set.
  const std::vector<VisitorInfo> known = {
      visitor(1, 1, u"甲"_qs, weixin(1, u"old"_qs)), visitor(2, 3, u"乙"_qs, app(2, u"旧街"_qs)),
      visitor(3, 2, u"丙"_qs, std::monostate{}), visitor(5, 1, u"戊"_qs, std::monostate{})};
  // The kind picks the method called in both passes. For kWeixin and kApp only the details in the
  // record are used, and they must be of that kind or std::get throws.
  struct Write {
    const char* name;
    enum Kind { kSave, kUpdate, kWeixin, kApp } kind;
    VisitorInfo record;
  };
  // The order matters, since later entries build on earlier ones: visitor 10 is new in the first
  // write and known when it is named again, and the app details of visitor 2 are written twice.
  const std::vector<Write> writes = {
      {"new WeChat visitor", Write::kSave, visitor(10, 1, u""_qs, weixin(10, u"新"_qs))},
      {"new app visitor", Write::kSave, visitor(11, 4, u"r'"_qs, app(11, u"新街"_qs))},
      {"new web visitor", Write::kSave, visitor(12, 2, u""_qs, std::monostate{})},
      {"new app visitor without details", Write::kSave, visitor(13, 3, u""_qs, std::monostate{})},
      {"new visitor over stored details", Write::kSave, visitor(4, 1, u""_qs, weixin(4, u"四"_qs))},
      {"known visitor changed", Write::kSave, visitor(1, 1, u"甲2"_qs, weixin(1, u"new"_qs))},
      {"known app visitor changed", Write::kSave, visitor(2, 3, u"乙"_qs, app(2, u"新街"_qs))},
      {"known visitor unchanged", Write::kSave, visitor(3, 2, u"丙"_qs, std::monostate{})},
      {"known visitor gets its details", Write::kUpdate, visitor(5, 1, u"戊"_qs, weixin(5, u"五"_qs))},
      {"known visitor changes source", Write::kUpdate, visitor(3, 4, u"丙"_qs, app(3, u"三街"_qs))},
      {"update of a visitor not stored", Write::kUpdate, visitor(20, 1, u""_qs, weixin(20, u"x"_qs))},
      {"visitor named twice", Write::kSave, visitor(10, 1, u"again"_qs, weixin(10, u"又"_qs))},
      {"WeChat details alone", Write::kWeixin, visitor(21, 1, u""_qs, weixin(21, u"独"_qs))},
      {"app details alone over stored", Write::kApp, visitor(2, 3, u""_qs, app(2, u"再街"_qs))},
  };
  VisitorDbHelper store(MainDb());
  ASSERT_EQ(store.Open(), 0);
  PlainVisitorWrites plain(
      [this](const QString& sql, const std::vector<SqlValue>& params) { Exec(sql, params); },
      [this](const QString& sql, std::int32_t id) { return QueryInt(sql, {id}); });
  // Run before each pass. Without the second run the store would start from the rows the plain
  // writes left, and the comparison could pass even if it wrote nothing.
  auto seed = [&] {
    // A table name cannot be bound as a parameter, so it is joined into the statement.
    for (const char16_t* table : {u"visitor", u"visitor_weixin_info", u"visitor_app_info"})
      Exec(u"DELETE FROM "_qs + QString::fromUtf16(table));
    for (const VisitorInfo& v : known)
      plain.Save(v);
    plain.Weixin(weixin(4, u"orphan"_qs));
    Exec(u"UPDATE visitor_app_info SET phone_type=7 WHERE id=2"_qs);
  };
  auto tables = [this] {
    return VisitorTables([this](const QString& sql) { return QueryText(sql); });
  };

  seed();
  for (const Write& write : writes) {
    if (write.kind == Write::kSave) plain.Save(write.record);
    if (write.kind == Write::kUpdate) plain.Update(write.record);
    if (write.kind == Write::kWeixin) plain.Weixin(std::get<VisitorWeixinInfo>(write.record.details));
    if (write.kind == Write::kApp) plain.App(std::get<VisitorAppInfo>(write.record.details));
  }
  // Taken before the tables are seeded again, which wipes the result of the plain writes.
  const std::string expected = tables().toStdString();

  seed();
  for (const Write& write : writes) {
    // Starts false, so a kind that no branch handles is reported as a failure.
    bool ok = false;
    if (write.kind == Write::kSave) ok = store.SaveVisitor(&write.record);
    // Has to report success even for visitor 20, which has no row to update; its WeChat details
    // are stored all the same.
    if (write.kind == Write::kUpdate) ok = store.UpdateVisitor(&write.record);
    if (write.kind == Write::kWeixin)
      ok = store.SaveWeixinInfo(&std::get<VisitorWeixinInfo>(write.record.details));
    if (write.kind == Write::kApp)
      ok = store.SaveAppInfo(&std::get<VisitorAppInfo>(write.record.details));
    EXPECT_TRUE(ok) << write.name;
  }
  EXPECT_EQ(tables().toStdString(), expected);
  // The comparison covers every kind of row.
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM visitor"_qs), 9);
  // Ids 1 and 4 from the seed, then 5, 10, 20 and 21. Of these, 20 and 21 have no visitor row, so
  // they are missing from the 9 visitors counted above.
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM visitor_weixin_info"_qs), 6);
  // Id 2 from the seed, 11 as a new visitor, and 3, which gets its details when its type changes
  // from 2 to 4.
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM visitor_app_info"_qs), 3);
  // Still the value set by the seed, after two writes of app details for this id.
  EXPECT_EQ(QueryInt(u"SELECT phone_type FROM visitor_app_info WHERE id=2"_qs), 7);
}

}  // namespace
