/*
 * Checks the labels that LoadDisplayNameMap builds for contacts (kind 1) and visitors (kind 2).
 * Each case inserts a row and names the label expected for its id.
 */
#include <gtest/gtest.h>

#include "DisplayNames.h"
#include "StatementFixture.h"

namespace {

using DisplayNamesTest = StatementFixture;

TEST_F(DisplayNamesTest, ContactLabels) {
  // Type 1 is wrapped as a department, an empty nickname falls back to the id, and a description
  // follows in brackets.
  struct Case {
    int id, type;
    QString nickname, description, label;
  } cases[] = {
      {1, 1, u"Sales"_qs, QString(), u"部门(Sales)"_qs},
      {42, 2, QString(), QString(), u"42"_qs},
      {43, 2, u"张三"_qs, u"it's me"_qs, u"张三(it's me)"_qs},
      {44, 0, u"Bob"_qs, QString(), u"Bob"_qs},
  };
  for (const Case& c : cases)
    Exec(u"INSERT INTO contact(id,type,nickname,description) VALUES(?,?,?,?)"_qs,
         {c.id, c.type, c.nickname, c.description});
  // The stale entry for 42 must be overwritten by the load, not kept.
  std::map<std::int32_t, QString> names{{42, u"old"_qs}};
  LoadDisplayNameMap(1, names);
  for (const Case& c : cases)
    EXPECT_EQ(names[c.id], c.label) << c.id;
  LoadDisplayNameMap(3, names);  // other kinds add nothing
  EXPECT_EQ(names.size(), std::size(cases));
}

TEST_F(DisplayNamesTest, VisitorLabels) {
  // A Weixin name takes the place of the location text, as in 11 and 13. Otherwise province and
  // city go before the visitor number; for visitor 7 the city equals the province once trimmed, so
  // it appears once. Without a remark the bracketed part stands alone.
  struct Case {
    int id, type;
    QString remark, province, city, weixinName, label;
  } cases[] = {
      {7, 3, u"Li"_qs, u"Beijing"_qs, u" Beijing "_qs, QString(), u"Li（Beijing的访客7）"_qs},
      {8, 3, QString(), QString(), QString(), QString(), u"访客8"_qs},
      {9, 4, QString(), u"广东"_qs, u"深圳"_qs, QString(), u"广东深圳的访客9"_qs},
      {10, 2, u"O'Neil"_qs, QString(), QString(), QString(), u"O'Neil（访客10）"_qs},
      {11, 1, u"VIP"_qs, u"A"_qs, u"B"_qs, u"微信名"_qs, u"VIP（微信名）"_qs},
      {12, 1, QString(), QString(), QString(), QString(), u"访客12"_qs},
      {13, 3, u"R"_qs, u"A"_qs, u"B"_qs, u"Wx"_qs, u"R（Wx）"_qs},
  };
  for (const Case& c : cases) {
    Exec(
        u"INSERT INTO visitor(id,type,remark,last_login_province,last_login_city) "
        u"VALUES(?,?,?,?,?)"_qs,
        {c.id, c.type, c.remark, c.province, c.city});
    // Visitor 12 gets a row with an empty name, so the fallback to the number is tested with the
    // row present.
    if (c.type == 1 || !c.weixinName.isEmpty())
      Exec(u"INSERT INTO visitor_weixin_info(id,name) VALUES(?,?)"_qs, {c.id, c.weixinName});
  }
  std::map<std::int32_t, QString> names;
  LoadDisplayNameMap(2, names);
  for (const Case& c : cases)
    EXPECT_EQ(names[c.id], c.label) << c.id;
}

}  // namespace
