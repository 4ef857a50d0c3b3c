// The user card of a conversation's right panel: how many lines of a signature fit, a
// colleague's card with the mobile number standing in for a missing telephone, the copy menu
// offered only over values that are not empty, a WeChat visitor's and another visitor's rows,
// the remark saved only when it changed, the profile card from the picture, and the card in a
// one-to-one window's panel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "BCMenu.h"
#include "ChatDlg.h"
#include "ChatPeople.h"
#include "ChatWindowsForMainWindow.h"
#include "ContactViewWindowCalls.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "UserInfoDlg.h"
#include "UserInfoLayout.h"
#include "contactviews/dialogs/PanePrompts.h"

namespace {

TEST(UserInfoLayoutTest, TheSignatureShowsTheLinesThatFitAndThenAnEllipsisOrItsLastLine) {
  const QStringList four = {"1", "2", "3", "4"};
  // 269 + 25 x i <= height - 75: a panel of 393 holds lines 0 and 1 (269, 294 <= 318).
  const struct {
    int height;
    QStringList lines;
    QStringList shown;
  } cases[] = {
      {1000, four, four},
      {393, four, {"1", "2", "..."}},
      {368, four, {"1", "..."}},
      // The first line that does not fit is the last one: it shows itself.
      {393, {"1", "2", "3"}, {"1", "2", "3"}},
      {300, {"1"}, {"1"}},
      {300, {"1", "2"}, {"..."}},
      {1000, {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserInfoLayout::FitDescription(c.lines, c.height), c.shown)
        << c.height << " " << c.lines.join(',').toStdString();
  }
}

TEST(UserInfoLayoutTest, PartsStandCentredAndTheEditButtonFollowsTheRemark) {
  EXPECT_EQ(UserInfoLayout::AvatarRect(187), QRect(46, 25, 100, 100));
  EXPECT_EQ(UserInfoLayout::RingRect(187), QRect(45, 24, 102, 102));
  EXPECT_EQ(UserInfoLayout::LabelLeft(187), 17);
  EXPECT_EQ(UserInfoLayout::ValueLeft(187), 52);
  EXPECT_EQ(UserInfoLayout::ValueWidth(187), 118);
  EXPECT_EQ(UserInfoLayout::NameRect(187, true).top(), 160);
  EXPECT_EQ(UserInfoLayout::EditRemarkRect(30, 187).left(), 73);
  // A remark wider than the panel keeps the button inside it.
  EXPECT_EQ(UserInfoLayout::EditRemarkRect(400, 187).left(), 170);
  EXPECT_EQ(UserInfoLayout::RemarkRect(400, 187).width(), 137);
}

// Records what the card asks of the contact views.
class RecordingViews : public ContactViewWindowCalls {
 public:
  RecordingViews() { ContactViewWindowCalls::Register(this); }
  ~RecordingViews() override { ContactViewWindowCalls::Register(nullptr); }
  void ShowContactCard(std::int32_t id) override { cards.push_back(id); }
  void SetVisitorRemark(std::int32_t id, const QString& remark) override {
    remarks.emplace_back(id, remark);
  }
  std::vector<std::int32_t> cards;
  std::vector<std::pair<std::int32_t, QString>> remarks;
};

// Answers the remark entry with the text the test sets (nothing: cancelled).
class RemarkAnswers : public PanePrompts {
 public:
  RemarkAnswers() { PanePrompts::Register(this); }
  ~RemarkAnswers() override { PanePrompts::Register(nullptr); }
  std::optional<QString> EnterName(QWidget*, int mode, const QString& initial, bool,
                                   std::int32_t) override {
    modes.push_back(mode);
    initials << initial;
    return answer;
  }
  std::optional<QString> answer;
  std::vector<int> modes;
  QStringList initials;
};

class UserInfoDlgTest : public ::testing::Test {
 protected:
  std::unique_ptr<CUserInfoDlg> Card(bool visitor, std::int32_t id) {
    auto card = std::make_unique<CUserInfoDlg>(nullptr, visitor);
    card->resize(187, 430);
    ShowActive(card.get());
    ContactInfo peer;
    m_people.GetContactInfo(id, peer, true);
    card->Fill(id, peer, QImage());
    ProcessEvents();
    return card;
  }
  static QPoint Centre(CExControl& element) { return element.ClientRect().center(); }
  // Right-releases the mouse at the point and answers the menu that opens with its first
  // entry; the menu's texts, or nothing when no menu opened.
  static std::optional<QStringList> RightClickAndCopy(CUserInfoDlg& card, const QPoint& at) {
    std::optional<QStringList> texts;
    QTimer::singleShot(0, [&] {
      QMenu* menu = WaitForOpenMenu();
      if (!menu) return;
      texts = MenuTexts(*menu);
      menu->setActiveAction(menu->actions().first());
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    });
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(card.mapToGlobal(at)),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&card, &release);
    ProcessEvents();
    return texts;
  }

  GeneratedSkin m_skin;
  KnownPeople m_people;
  RecordingViews m_views;
  RemarkAnswers m_prompts;
};

TEST_F(UserInfoDlgTest, AColleaguesCardShowsTheMobileForAMissingTelephoneAndCopiesOnlyValues) {
  ContactInfo& bob = m_people.Person(kBob);
  bob.m_strAccount = QStringLiteral("bob@demo.pelquardo");
  bob.m_strMobile = QStringLiteral("13800000000");
  bob.m_strDescription = QStringLiteral("一个很长很长的签名，会被折成好几行来显示，直到面板的底部为止。");
  auto card = Card(false, kBob);
  EXPECT_EQ(card->ElementOf(CUserInfoDlg::kName).m_strText, QStringLiteral("bob@demo.pelquardo"));
  EXPECT_EQ(card->ElementOf(CUserInfoDlg::kTelephone).m_strText, QStringLiteral("13800000000"));
  EXPECT_EQ(card->ElementOf(CUserInfoDlg::kMobile).m_strText, QStringLiteral("13800000000"));
  EXPECT_GE(card->ShownDescription().size(), 2);
  // The visitor's parts stay hidden on a colleague's card.
  for (int id : {CUserInfoDlg::kEditRemark, CUserInfoDlg::kBoy, CUserInfoDlg::kLocation})
    EXPECT_FALSE(card->ElementOf(id).m_bVisible) << id;

  // A value copies; the empty full name and the picture offer nothing.
  EXPECT_EQ(RightClickAndCopy(*card, Centre(card->ElementOf(CUserInfoDlg::kTelephone))),
            QStringList{QStringLiteral("复制")});
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("13800000000"));
  EXPECT_TRUE(card->CopyableTextAt(Centre(card->ElementOf(CUserInfoDlg::kFullName))).isEmpty());
  EXPECT_TRUE(card->CopyableTextAt(Centre(card->ElementOf(CUserInfoDlg::kAvatar))).isEmpty());
  EXPECT_EQ(card->CopyableTextAt(Centre(card->ElementOf(CUserInfoDlg::kNickname))),
            QStringLiteral("bob"));

  // The picture and the name open the profile card.
  const QPoint picture = Centre(card->ElementOf(CUserInfoDlg::kAvatar));
  PressMouse(card.get(), picture);
  ReleaseMouse(card.get(), picture);
  ProcessEvents();
  EXPECT_EQ(m_views.cards, std::vector<std::int32_t>{kBob});

  const QImage shot = Grab(card.get());
  // The header band, its line and the body below in their colours, the values in grey ink.
  EXPECT_EQ(shot.pixelColor(5, 5), ColorFromRef(GetSkinColorValue(QStringLiteral("q-chatform"),
                                                                   QStringLiteral("clr3"), {})));
  EXPECT_EQ(shot.pixelColor(5, 178), QColor(230, 233, 236));
  EXPECT_EQ(shot.pixelColor(5, 400), QColor(240, 244, 247));
  EXPECT_TRUE(HasInk(shot, card->ElementOf(CUserInfoDlg::kMobile).ClientRect(),
                     QColor(102, 104, 108), QColor(240, 244, 247)));
  SaveScreenshot(shot, QStringLiteral("UserInfoDlg-colleague"));
}

TEST_F(UserInfoDlgTest, AWeChatVisitorShowsSexAndSubscriptionAndAnotherVisitorItsAddress) {
  ContactInfo& weChat = m_people.Person(kVisitor);
  weChat.m_nVisitorType = 1;
  weChat.m_strName = QStringLiteral("小王");
  weChat.m_nSex = 2;
  weChat.m_nFollowTime = 1700000000;
  weChat.EditDetails().m_strProvince = QStringLiteral("广东");
  weChat.EditDetails().m_strCity = QStringLiteral("深圳");
  weChat.EditDetails().m_strAddress = QStringLiteral("南山区科技园");
  auto card = Card(true, kVisitor);
  EXPECT_EQ(card->ElementOf(CUserInfoDlg::kName).m_strText, QStringLiteral("小王"));
  EXPECT_TRUE(card->ElementOf(CUserInfoDlg::kGirl).m_bVisible);
  EXPECT_FALSE(card->ElementOf(CUserInfoDlg::kBoy).m_bVisible);
  EXPECT_EQ(card->ElementOf(CUserInfoDlg::kRegion).m_strText, QStringLiteral("广东深圳"));
  EXPECT_TRUE(card->ElementOf(CUserInfoDlg::kFollowTime).m_bVisible);
  EXPECT_FALSE(card->ElementOf(CUserInfoDlg::kAddress).m_bVisible);
  EXPECT_FALSE(card->ElementOf(CUserInfoDlg::kLocation).m_bVisible);
  // The follow time is drawn whole inside the card: its last column of ink stands clear of
  // the card's right edge, and the time is no wider than the room left of the edge.
  const QImage shot = Grab(card.get());
  SaveScreenshot(shot, QStringLiteral("UserInfoDlg-wechat-visitor"));
  const CExControl& followed = card->ElementOf(CUserInfoDlg::kFollowTime);
  const QFontMetrics metrics(card->font());
  EXPECT_LE(followed.m_nX + metrics.horizontalAdvance(followed.m_strText), card->width() - 2);
  const QRect line(0, followed.m_nY, card->width(), followed.m_nHeight);
  const QColor body = shot.pixelColor(card->width() - 1, followed.m_nY + 2);
  for (int x = card->width() - 3; x < card->width(); ++x) {
    for (int y = line.top(); y <= line.bottom(); ++y)
      EXPECT_EQ(shot.pixelColor(x, y), body) << x << "," << y;
  }

  weChat.m_nVisitorType = 2;
  card = Card(true, kVisitor);
  for (int id : {CUserInfoDlg::kBoy, CUserInfoDlg::kGirl, CUserInfoDlg::kUnknownSex,
                 CUserInfoDlg::kFollowTime})
    EXPECT_FALSE(card->ElementOf(id).m_bVisible) << id;
  EXPECT_TRUE(card->ElementOf(CUserInfoDlg::kAddress).m_bVisible);
  EXPECT_TRUE(card->ElementOf(CUserInfoDlg::kLocation).m_bVisible);
  SaveScreenshot(Grab(card.get()), QStringLiteral("UserInfoDlg-web-visitor"));
}

TEST_F(UserInfoDlgTest, TheRemarkIsSavedOnlyWhenItChanged) {
  auto card = Card(true, kVisitor);
  ASSERT_TRUE(card->ElementOf(CUserInfoDlg::kEditRemark).m_bVisible);
  const QPoint edit = Centre(card->ElementOf(CUserInfoDlg::kEditRemark));
  const struct {
    std::optional<QString> answer;
    std::size_t saved;
  } steps[] = {{std::nullopt, 0}, {QStringLiteral("官网"), 0}, {QStringLiteral("老客户"), 1}};
  for (const auto& step : steps) {
    m_prompts.answer = step.answer;
    PressMouse(card.get(), edit);
    ReleaseMouse(card.get(), edit);
    ProcessEvents();
    EXPECT_EQ(m_views.remarks.size(), step.saved);
  }
  EXPECT_EQ(m_prompts.modes, (std::vector<int>{5, 5, 5}));
  EXPECT_EQ(m_prompts.initials.first(), QStringLiteral("官网"));
  ASSERT_EQ(m_views.remarks.size(), 1u);
  EXPECT_EQ(m_views.remarks[0], std::make_pair(kVisitor, QStringLiteral("老客户")));
}

TEST_F(UserInfoDlgTest, AOneToOneWindowShowsTheCardInItsPanelAndAGroupWindowHasNone) {
  m_people.Person(kBob).m_strAccount = QStringLiteral("bob@demo.pelquardo");
  ChatWindowsForMainWindow windows;
  ChatDlgSetup setup;
  setup.ownId = kAlice;
  setup.peerId = kBob;
  CChatDlg* window = windows.Window(windows.CreateChatDlg(setup));
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  ProcessEvents();
  CUserInfoDlg* card = window->People().UserCard();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(card->PeerId(), kBob);
  EXPECT_EQ(card->ElementOf(CUserInfoDlg::kName).m_strText, QStringLiteral("bob@demo.pelquardo"));
  // It fills the panel below its title row.
  EXPECT_EQ(card->geometry().right(), window->width() - 8);
  EXPECT_GT(card->height(), 400);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-user-card"));

  setup.peerId = 0;
  setup.multiPerson = true;
  setup.creatorId = kBob;
  setup.chatId = 9;
  setup.members = {kBob, 9, kBob, kCarol};
  CChatDlg* group = windows.Window(windows.CreateChatDlg(setup));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->People().UserCard(), nullptr);
}

}  // namespace
