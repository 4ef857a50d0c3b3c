// The hover card of the contact lists: its presence texts, height and place beside the list as
// tables, and the card itself over a pane: it comes when the pointer rests on a person, shows
// the person's details and picture, goes when the pointer moves to another row or presses, and
// its details link opens the profile card. The recent-conversations pane has none.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>

#include "Colorref.h"
#include "PaneTestSupport.h"
#include "RoleColours.h"
#include "SharedFonts.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "contactviews/trees/UserInfoCard.h"
#include "contactviews/trees/UserInfoTipDlg.h"

namespace {

TEST(UserInfoCard, PresenceTextsFollowBothPresences) {
  struct Case {
    int state, phone;
    std::optional<QString> text;
  };
  const Case cases[] = {
      {2, 0, u"在线"_qs},   {2, 2, u"在线"_qs},     {1, 0, u"离开"_qs},
      {0, 0, u"离线"_qs},   {0, 2, u"手机在线"_qs}, {0, 1, std::nullopt},
      {-1, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << "/" << c.phone);
    EXPECT_EQ(CardPresenceText(c.state, c.phone), c.text);
  }
  // A pair that fits no text keeps what the card showed before.
  ContactInfo odd;
  odd.m_nState = 0;
  odd.m_nPhoneState = 1;
  EXPECT_EQ(CardOf(odd, u"离开"_qs).presence, u"离开"_qs);
}

TEST(UserInfoCard, TheCardStandsBesideTheListOnTheScreen) {
  struct Case {
    const char* what;
    int left, right, mode;
    QPoint pointer;
    QRect place;
  };
  const QSize screen(1280, 800);
  const QSize card(290, 174);
  const Case cases[] = {
      {"right of the list", 100, 380, 0, {200, 300}, {383, 290, 290, 174}},
      {"left when the right side is too narrow", 900, 1000, 0, {950, 300}, {607, 290, 290, 174}},
      {"mode 1 left of the list", 900, 1000, 1, {950, 300}, {614, 285, 290, 174}},
      {"kept above the screen's bottom", 100, 380, 0, {200, 790}, {383, 613, 290, 174}},
      {"kept below the top", 100, 380, 0, {200, 4}, {383, 0, 290, 174}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceCard(c.left, c.right, c.mode, c.pointer, screen, card), c.place);
  }
}

TEST(UserInfoCard, AVisitorCardGrowsWithItsRemarkAndAddress) {
  const QFontMetrics metrics(MakeSkinFont(12, 400, false, u"宋体"_qs));
  UserInfoCard card;
  EXPECT_EQ(CardHeight(card, metrics), 174);
  card.kind = 1;
  EXPECT_EQ(CardHeight(card, metrics), 154);  // no remark
  card.remark = u"老客户"_qs;
  EXPECT_EQ(CardHeight(card, metrics), 154);  // one short line
  card.remark = QString(40, u'字');
  const int wrapped = CardHeight(card, metrics);
  EXPECT_GT(wrapped, 174);
  card.kind = 2;
  card.address = QString(40, u'路');
  EXPECT_GT(CardHeight(card, metrics), wrapped);
}

class HoverCard : public PaneFixture {
 protected:
  HoverCard() {
    AddContact({.id = 1002, .nickname = u"王小明"_qs, .description = u"出差中"_qs});
    AddContact({.id = 1003, .nickname = u"李娜"_qs});
    Exec(u"UPDATE contact SET account='wangxm@example.com',name='王晓明',tel=' 010-6543 ',"
         u"mobile='13800001111' WHERE id=1002"_qs);
    RebuildStore();
    m_store.ApplyPresence(1002, 0, 2);
  }
  static QPoint RowCentre(CUserListDlg& pane, std::int32_t id) {
    QRect row;
    EXPECT_TRUE(pane.List().GetItemRect(ItemOf(pane, id), &row, false));
    return row.center();
  }
  static void MoveTo(CUserListDlg& pane, const QPoint& at) {
    MoveMouse(pane.List().viewport(), at);
  }
  static bool Shown(const CUserInfoTipDlg* card) {
    return WaitUntil([card] { return card->isVisible(); });
  }
};

}  // namespace

TEST_F(HoverCard, RestingOnAPersonShowsTheCardAndAnotherRowOrAPressHidesIt) {
  auto pane = MakePane(7);
  CUserInfoTipDlg* card = pane->List().InfoTip();
  ASSERT_NE(card, nullptr);
  MoveTo(*pane, RowCentre(*pane, 1002));
  EXPECT_FALSE(card->isVisible());  // not at once
  ASSERT_TRUE(Shown(card));
  const UserInfoCard& shown = card->Card();
  EXPECT_EQ(shown.kind, 0);
  EXPECT_EQ(shown.userId, 1002);
  EXPECT_EQ(shown.account, u"wangxm@example.com"_qs);
  EXPECT_EQ(shown.name, u"王晓明"_qs);
  EXPECT_EQ(shown.nickname, u"王小明"_qs);
  EXPECT_EQ(shown.telephone, u"010-6543"_qs);
  EXPECT_EQ(shown.mobile, u"13800001111"_qs);
  EXPECT_EQ(shown.presence, u"手机在线"_qs);
  EXPECT_EQ(shown.avatar.size(), QSize(60, 60));
  EXPECT_EQ(card->size(), QSize(290, 174));
  // Beside the list, not over it.
  EXPECT_GE(card->x(), pane->List().mapToGlobal(QPoint(pane->List().width(), 0)).x());

  const QImage picture = Grab(card);
  SaveScreenshot(picture, u"hover_card_person"_qs);
  // The picture stands at (21, 21) and the details link is drawn in the link colour.
  EXPECT_NE(picture.pixelColor(51, 51), QColor(Qt::white));
  EXPECT_TRUE(HasInk(picture, card->DetailsLinkRect(), ColorFromRef(LinkColour())));
  EXPECT_TRUE(HasInk(picture, {91, 20, 186, 16}, QColor(6, 36, 60)));  // the account

  MoveTo(*pane, RowCentre(*pane, 1003));
  EXPECT_FALSE(card->isVisible());
  ASSERT_TRUE(Shown(card));
  EXPECT_EQ(card->Card().userId, 1003);
  EXPECT_EQ(card->Card().presence, u"离线"_qs);
  const QPoint at = RowCentre(*pane, 1003);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at),
                    pane->List().viewport()->mapToGlobal(QPointF(at)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(pane->List().viewport(), &press);
  EXPECT_FALSE(card->isVisible());
}

TEST_F(HoverCard, TheDetailsLinkOpensTheProfileCard) {
  auto pane = MakePane(7);
  CUserInfoTipDlg* card = pane->List().InfoTip();
  ASSERT_NE(card, nullptr);
  MoveTo(*pane, RowCentre(*pane, 1002));
  ASSERT_TRUE(Shown(card));
  PressMouse(card, card->DetailsLinkRect().center());
  EXPECT_FALSE(card->isVisible());
  EXPECT_TRUE(card->IsHiddenByClick());
  EXPECT_TRUE(m_host.calls.contains(u"card 1002"_qs)) << m_host.calls.join(u'|').toStdString();
}

TEST_F(HoverCard, TheCardGoesOnceThePointerLeftTheListAndTheCard) {
  auto pane = MakePane(7);
  CUserInfoTipDlg* card = pane->List().InfoTip();
  ASSERT_NE(card, nullptr);
  QCursor::setPos(pane->List().viewport()->mapToGlobal(RowCentre(*pane, 1002)));
  MoveTo(*pane, RowCentre(*pane, 1002));
  ASSERT_TRUE(Shown(card));
  // Over the card it stays (its link is to be reached); away from both it goes.
  QCursor::setPos(card->geometry().center());
  ProcessEvents();
  QCursor::setPos(card->geometry().bottomRight() + QPoint(200, 200));
  EXPECT_TRUE(WaitUntil([card] { return !card->isVisible(); }));
}

TEST_F(HoverCard, TheRecentPaneHasNoCard) {
  auto recent = MakePane(4);
  EXPECT_EQ(recent->List().InfoTip(), nullptr);
}

// A visitor's card: a WeChat visitor by name, another by number, each with remark, region and
// (the second) address, wrapped below one another inside the card.
TEST_F(HoverCard, AVisitorsCardShowsItsRemarkRegionAndAddress) {
  ContactInfo visitor = Visitor(90001, 1000000, u"小张"_qs, 100);
  visitor.m_nVisitorType = 1;
  visitor.m_strDescription = u"想了解企业版的价格和部署方式，下周再联系"_qs;
  visitor.EditDetails().m_strProvince = u"浙江"_qs;
  visitor.EditDetails().m_strCity = u"杭州"_qs;
  visitor.EditDetails().m_strAddress = u"西湖区文三路 100 号华星科技大厦 12 楼"_qs;
  struct Case {
    const char* name;
    int visitorType;
    QString shownName;
  };
  const Case cases[] = {{"hover_card_wechat_visitor", 1, u"小张"_qs},
                        {"hover_card_site_visitor", 2, u"访客90001"_qs}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    visitor.m_nVisitorType = c.visitorType;
    CUserInfoTipDlg card({});
    const UserInfoCard fields = CardOf(visitor, {});
    EXPECT_EQ(fields.kind, c.visitorType == 1 ? 1 : 2);
    EXPECT_EQ(fields.visitorName, c.shownName);
    EXPECT_EQ(fields.region, u"浙江杭州"_qs);
    card.FillContactFields(fields);
    card.PlaceNear(100, 380, 0, QPoint(200, 200));
    EXPECT_EQ(card.width(), 330);
    const QImage picture = Grab(&card);
    SaveScreenshot(picture, QString::fromLatin1(c.name));
    // The remark's second line and the region below it are drawn inside the card.
    EXPECT_TRUE(HasInk(picture, {141, 66, 180, 18}, QColor(6, 36, 60)));
    EXPECT_TRUE(HasInk(picture, card.DetailsLinkRect(), ColorFromRef(LinkColour())));
  }
}
