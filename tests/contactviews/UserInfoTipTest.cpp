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
#include "WcagContrast.h"
#include "contactviews/panes/VisitorList.h"
#include "contactviews/trees/UserInfoCard.h"
#include "contactviews/trees/UserInfoTipDlg.h"

namespace {

TEST(UserInfoCard, PresenceTextsFollowBothPresences) {
  struct Case {
    int state, phone;
    std::optional<QString> text;
  };
  const Case cases[] = {
      {2, 0, u"在线"_qs},     {2, 2, u"在线"_qs},   {1, 0, u"离开"_qs},    {0, 0, u"离线"_qs},
      {0, 2, u"手机在线"_qs}, {0, 1, std::nullopt}, {-1, 0, std::nullopt},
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

// A visitor card's icons follow the texts they belong to: the sex icon the WeChat name, the
// edit button the remark's last line (on it, or at the start of the next line when the line is
// too wide), the location pin the address's last line in the same way; the region sits below
// the edit button.
// The heights by rule, with every character 10 pixels wide: 18 characters fill the 180-pixel
// text width, a last line of 17 (170 pixels) is wider than the 165 that leave room for the edit
// button or the pin behind it.
TEST(UserInfoCard, AVisitorCardsHeightFollowsItsWrappedLines) {
  const CardTextWidth tenEach = [](const QString& text) { return 10 * int(text.size()); };
  const auto chars = [](int count) { return QString(count, u'字'); };
  struct Case {
    const char* what;
    int kind;
    QString remark;
    QString address;
    int height;
  };
  const Case cases[] = {
      {"a person", 0, chars(60), chars(60), 174},
      {"no remark", 1, {}, {}, 154},
      {"one short line", 1, chars(5), {}, 154},
      {"one line of 170 pixels", 1, chars(17), {}, 174},
      {"two lines, the last short", 1, chars(20), {}, 174},
      {"three lines, the last wide", 1, chars(36 + 17), {}, 214},
      {"a WeChat visitor's address does not count", 1, chars(5), chars(40), 154},
      {"an address of one short line", 2, chars(5), chars(5), 154},
      {"an address of one wide line", 2, chars(5), chars(17), 174},
      {"an address of three lines", 2, chars(5), chars(38), 194},
      {"both wide", 2, chars(17), chars(18 + 17), 214},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserInfoCard card;
    card.kind = c.kind;
    card.remark = c.remark;
    card.address = c.address;
    EXPECT_EQ(CardHeight(card, tenEach), c.height);
  }
}

TEST(UserInfoCard, AVisitorCardsIconsFollowTheirTexts) {
  const QFontMetrics metrics(MakeSkinFont(12, 400, false, u"宋体"_qs));
  const QFontMetrics bold(MakeSkinFont(12, 600, false, u"宋体"_qs));
  struct Case {
    const char* what;
    int kind;
    QString name, remark, address;
    int remarkLines;
    bool editOnNewLine;
    int addressLines;  // -1: no pin
    bool pinOnNewLine;
  };
  const QString narrow = QString(5, u'字');
  const QString wide = QString(14, u'字');  // wider than 164 pixels, within the 180 of a line
  const Case cases[] = {
      {"no remark", 1, u"小张"_qs, {}, {}, 0, false, -1, false},
      {"a short remark", 1, u"小张"_qs, narrow, {}, 1, false, -1, false},
      {"a last line too wide for the button", 1, u"小张"_qs, wide, {}, 1, true, -1, false},
      {"two remark lines", 2, {}, QString(20, u'字'), {}, 2, false, -1, false},
      {"an address", 2, {}, narrow, narrow, 1, false, 1, false},
      {"an address's wide last line", 2, {}, narrow, wide, 1, false, 1, true},
      {"an address of two lines", 2, {}, narrow, QString(20, u'路'), 1, false, 2, false},
      {"a WeChat visitor shows no address", 1, u"小张"_qs, narrow, narrow, 1, false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserInfoCard card;
    card.kind = c.kind;
    card.visitorName = c.name;
    card.remark = c.remark;
    card.address = c.address;
    const VisitorCardLayout layout = LayOutVisitorCard(card, metrics, bold);
    ASSERT_EQ(static_cast<int>(layout.remarkLines.size()), c.remarkLines);
    const int lastRemarkTop = c.remarkLines == 0 ? 46 : layout.remarkLines.back().top();
    EXPECT_EQ(layout.editButton.size(), QSize(16, 16));
    if (c.editOnNewLine) {
      EXPECT_EQ(layout.editButton.topLeft(), QPoint(141, lastRemarkTop + 20));
    } else if (c.remarkLines <= 1) {
      const int lastWidth = metrics.horizontalAdvance(c.remark);
      EXPECT_EQ(layout.editButton.topLeft(), QPoint(143 + lastWidth, lastRemarkTop));
    } else {
      EXPECT_EQ(layout.editButton.top(), lastRemarkTop);
      EXPECT_GT(layout.editButton.left(), 143);
      EXPECT_LE(layout.editButton.left(), 143 + 164);
    }
    // The region's line starts 25 pixels under the button's line and stays inside the card.
    EXPECT_EQ(layout.region.top(), layout.editButton.top() + 25);
    EXPECT_EQ(layout.regionLabel.left(), 91);
    if (c.kind == 1) {
      EXPECT_EQ(layout.sexIcon, QRect(bold.horizontalAdvance(c.name) + 142, 17, 20, 20));
    } else {
      EXPECT_TRUE(layout.sexIcon.isEmpty());
    }
    if (c.addressLines < 0) {
      EXPECT_TRUE(layout.locationPin.isEmpty());
      EXPECT_TRUE(layout.addressLines.empty());
      continue;
    }
    ASSERT_EQ(static_cast<int>(layout.addressLines.size()), c.addressLines);
    EXPECT_EQ(layout.addressLines.front().top(), layout.editButton.top() + 48);
    const int lastSlot = layout.addressLines.back().top() - 2;
    EXPECT_EQ(layout.locationPin.size(), QSize(15, 18));
    if (c.pinOnNewLine) {
      EXPECT_EQ(layout.locationPin.topLeft(), QPoint(141, lastSlot + 20));
    } else {
      EXPECT_EQ(layout.locationPin.top(), lastSlot);
      EXPECT_GT(layout.locationPin.left(), 143);
    }
    // Everything stands inside a card of the height the card is given.
    EXPECT_LE(std::max(layout.locationPin.bottom(), layout.addressLines.back().bottom()),
              CardHeight(card, metrics));
  }
}

class HoverCard : public PaneFixture {
 protected:
  HoverCard() {
    AddContact({.id = 1002, .nickname = u"王小明"_qs, .description = u"出差中"_qs});
    AddContact({.id = 1003, .nickname = u"李娜"_qs});
    Exec(
        u"UPDATE contact SET account='wangxm@example.com',name='王晓明',tel=' 010-6543 ',"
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

// A picture drawn round in its square: the card's white in the square's corners, the picture
// in its middle.
void ExpectRoundPicture(const QImage& shot, const QRect& square) {
  for (const QPoint corner :
       {square.topLeft(), square.topRight(), square.bottomLeft(), square.bottomRight()})
    EXPECT_EQ(shot.pixelColor(corner).name().toStdString(), "#ffffff")
        << corner.x() << "," << corner.y();
  EXPECT_NE(shot.pixelColor(square.center()), QColor(Qt::white));
}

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
  // The picture stands round at (21, 21) and the details link is drawn in the link colour.
  ExpectRoundPicture(picture, QRect(21, 21, 60, 60));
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
  // Without a card nothing watches the pointer.
  EXPECT_FALSE(pane->List().IsWatchingInfoTip());
  QCursor::setPos(pane->List().viewport()->mapToGlobal(RowCentre(*pane, 1002)));
  MoveTo(*pane, RowCentre(*pane, 1002));
  ASSERT_TRUE(Shown(card));
  EXPECT_TRUE(pane->List().IsWatchingInfoTip());
  // Over the card it stays (its link is to be reached); away from both it goes.
  QCursor::setPos(card->geometry().center());
  ProcessEvents();
  QCursor::setPos(card->geometry().bottomRight() + QPoint(200, 200));
  EXPECT_TRUE(WaitUntil([card] { return !card->isVisible(); }));
  EXPECT_FALSE(pane->List().IsWatchingInfoTip());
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

// A visitor's card in the visitor pane: the sex icon beside a WeChat name and the edit button
// after the remark are drawn; the button hides the card and asks for the remark, which is
// saved only when it was changed.
TEST_F(HoverCard, AVisitorsRemarkIsChangedFromTheCardsEditButton) {
  RebuildStore();
  ContactInfo visitor = Visitor(90001, VisitorList::kWeChatGroup, u"小张"_qs, 100);
  visitor.m_nVisitorType = 1;
  visitor.m_nSex = 1;
  visitor.m_strDescription = u"老客户"_qs;
  m_store.PutCached(visitor);
  auto pane = MakePane(6);
  ExpandAll(*pane);
  CUserInfoTipDlg* card = pane->List().InfoTip();
  ASSERT_NE(card, nullptr);

  struct Case {
    const char* what;
    std::optional<QString> entered;
    QString saved;  // empty: nothing saved
  };
  const Case cases[] = {{"cancelled", std::nullopt, {}},
                        {"the same remark", u"老客户"_qs, {}},
                        {"a new remark", u"下周回访"_qs, u"remark 90001 下周回访"_qs}};
  bool shot = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_host.calls.clear();
    m_prompts.asked.clear();
    m_prompts.names = {c.entered};
    MoveTo(*pane, RowCentre(*pane, 90001));
    ASSERT_TRUE(Shown(card));
    ASSERT_EQ(card->Card().kind, 1);
    const VisitorCardLayout layout = card->VisitorLayout();
    if (!shot) {
      const QImage picture = Grab(card);
      SaveScreenshot(picture, u"hover_card_visitor_pane"_qs);
      // The visitor's picture, round, where a person's card shows the person's.
      ExpectRoundPicture(picture, QRect(21, 21, 60, 60));
      // The male icon's blue disc beside the name; the edit button after "老客户".
      EXPECT_TRUE(HasInk(picture, layout.sexIcon, QColor(38, 120, 208)));
      // The pencil in the skin's muted glyph grey.
      const QColor pencil(128, 134, 140);
      EXPECT_TRUE(HasInk(picture, layout.editButton, pencil));
      EXPECT_FALSE(HasInk(picture, layout.editButton.translated(0, 30), pencil));
      shot = true;
    }
    PressMouse(card, layout.editButton.center());
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(card->IsHiddenByClick());
    EXPECT_EQ(m_prompts.asked, QStringList{u"name 5: 老客户"_qs});
    EXPECT_EQ(m_host.calls, c.saved.isEmpty() ? QStringList{} : QStringList{c.saved});
    MoveTo(*pane, QPoint(1, 1));  // off the row, so that the next case rests on it again
  }
}

// In card mode 1 only the small avatar square of a person row opens the card, placed left of
// the list; the rest of the row does not, and leaving the square hides the card at once.
TEST_F(HoverCard, InAvatarModeOnlyTheAvatarSquareOpensTheCard) {
  auto pane = MakePane(7);
  CUserList& list = pane->List();
  list.m_nCardMode = 1;
  CUserInfoTipDlg* card = list.InfoTip();
  ASSERT_NE(card, nullptr);
  const HTREEITEM item = ItemOf(*pane, 1002);
  const QRect square = list.CardSquare(item);
  ASSERT_EQ(square.size(), QSize(20, 20));
  QRect row;
  ASSERT_TRUE(list.GetItemRect(item, &row, false));
  EXPECT_TRUE(row.contains(square));

  // Over the name: no card is coming.
  MoveTo(*pane, QPoint(square.right() + 60, square.center().y()));
  EXPECT_FALSE(list.CardPending());
  EXPECT_FALSE(card->isVisible());
  // On the square: it comes, left of the list.
  MoveTo(*pane, square.center());
  EXPECT_TRUE(list.CardPending());
  ASSERT_TRUE(Shown(card));
  EXPECT_EQ(card->Card().userId, 1002);
  EXPECT_EQ(card->x(), list.mapToGlobal(QPoint(0, 0)).x() + 5 - 286);
  // Moving inside the same square keeps it; off the square it goes.
  MoveTo(*pane, square.center() + QPoint(3, 2));
  EXPECT_TRUE(card->isVisible());
  MoveTo(*pane, QPoint(square.right() + 60, square.center().y()));
  EXPECT_FALSE(card->isVisible());
  EXPECT_FALSE(list.CardPending());
  // No row, no square.
  EXPECT_TRUE(list.CardSquare(HTREEITEM{}).isEmpty());
}

// Every text of the card is readable: captions, labels and the presence line's frame are
// secondary text at 4.5:1 or more on the card, as are the values and the details link.
TEST_F(HoverCard, EveryTextOfTheCardIsReadable) {
  ContactInfo visitor = Visitor(90001, VisitorList::kWeChatGroup, u"小张"_qs, 100);
  visitor.m_nVisitorType = 1;
  visitor.m_strDescription = u"老客户"_qs;
  visitor.EditDetails().m_strProvince = u"浙江"_qs;
  ContactInfo person;
  person.m_nId = 1002;
  person.m_nType = 2;
  person.m_strAccount = u"wangxm@example.com"_qs;
  person.m_strRealName = u"王晓明"_qs;
  person.m_nState = 2;
  struct Case {
    const char* what;
    const ContactInfo* contact;
    QRect area;  // one text alone
  };
  const Case cases[] = {
      {"the account caption", &person, {91, 20, 34, 16}},
      {"the account", &person, {127, 20, 100, 16}},
      {"the presence caption", &person, {20, 149, 47, 16}},
      {"the details link", &person, {222, 149, 48, 16}},
      {"the WeChat name caption", &visitor, {91, 21, 47, 16}},
      {"the remark caption", &visitor, {91, 44, 47, 16}},
      {"the remark", &visitor, {141, 46, 36, 18}},
      {"the region caption", &visitor, {91, 69, 47, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUserInfoTipDlg card({});
    card.FillContactFields(CardOf(*c.contact, {}));
    card.PlaceNear(100, 380, 0, QPoint(200, 200));
    const TextColours text = MeasureText(Grab(&card), c.area);
    EXPECT_NE(text.ink, text.paper);  // something is drawn there
    EXPECT_GE(text.Contrast(), 4.5) << text.ink.name().toStdString();
  }
}
