// A contact's card, as the main window's panes and the message manager open it for an id: a
// colleague's card shows the colleague's details and a visitor's card the visitor's, each as a
// pop-up near the pointer that offers no details link (it shows them) and goes, deleted, at a
// click outside it; nobody known shows no card.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPointer>

#include "ContactStore.h"
#include "GeneratedSkin.h"
#include "KivDlg.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "contactviews/bridges/MainWindowPaneHost.h"
#include "contactviews/trees/UserInfoTipDlg.h"

namespace {

using namespace Qt::StringLiterals;

constexpr std::int32_t kOwn = 1001;
constexpr std::int32_t kBob = 1002;
constexpr std::int32_t kVisitor = 5000001;

// The open contact card windows.
std::vector<CUserInfoTipDlg*> OpenCards() {
  std::vector<CUserInfoTipDlg*> cards;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* card = dynamic_cast<CUserInfoTipDlg*>(window); card && card->isVisible())
      cards.push_back(card);
  }
  return cards;
}

class ContactCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    m_store.OwnRecord().m_nId = kOwn;
    ContactInfo bob;
    bob.m_nId = kBob;
    bob.m_nType = 2;
    bob.m_strName = u"bob"_qs;
    bob.m_strRealName = u"王小波"_qs;
    bob.m_strAccount = u"bob@demo.pelquardo"_qs;
    bob.m_strMobile = u"13800000000"_qs;
    bob.m_nState = 2;
    m_store.PutCached(bob);
    ContactInfo visitor;
    visitor.m_nId = kVisitor;
    visitor.m_bIsVisitor = 1;
    visitor.m_nVisitorType = 2;
    visitor.m_strDescription = u"老客户"_qs;
    m_store.PutCached(visitor);
  }
  void TearDown() override {
    for (CUserInfoTipDlg* card : OpenCards())
      card->close();
    ProcessEvents();
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  CContactStore m_store;
  CKivDlg m_main;
  MainWindowPaneHost m_host{m_main, m_store, [] { return 0; }, [] { return nullptr; }};
};

TEST_F(ContactCardTest, AColleaguesCardShowsTheDetailsAndGoesAtAClickOutside) {
  ASSERT_TRUE(OpenCards().empty());
  m_host.ShowContactCard(kBob);
  ProcessEvents();
  const std::vector<CUserInfoTipDlg*> cards = OpenCards();
  ASSERT_EQ(cards.size(), 1u);
  QPointer<CUserInfoTipDlg> card = cards.front();
  EXPECT_EQ(card->Card().kind, 0);
  EXPECT_EQ(card->Card().userId, kBob);
  EXPECT_EQ(card->Card().name, u"王小波"_qs);
  EXPECT_EQ(card->Card().account, u"bob@demo.pelquardo"_qs);
  EXPECT_EQ(card->size(), QSize(UserInfoCard::kPersonWidth, UserInfoCard::kPersonHeight));
  // It shows the details, so it links to none.
  EXPECT_TRUE(card->DetailsLinkRect().isEmpty());
  const QImage picture = Grab(card);
  SaveScreenshot(picture, u"contact-card-person"_qs);
  // The name and the mobile number are drawn in the value colour.
  EXPECT_TRUE(HasInk(picture, QRect(91, 42, 186, 16), QColor(8, 36, 58)));
  EXPECT_TRUE(HasInk(picture, QRect(91, 108, 186, 16), QColor(6, 36, 60)));
  // Where the lists' card has its link, this one is blank.
  EXPECT_FALSE(HasInk(picture, QRect(222, 149, 70, 16), Qt::black, Qt::white));

  // A press beside it closes it, and it is gone.
  const QPoint outside = card->mapFromGlobal(card->geometry().bottomRight() + QPoint(40, 40));
  PressMouse(card, outside);
  ASSERT_TRUE(WaitUntil([&] { return card.isNull(); }));
  EXPECT_TRUE(OpenCards().empty());
}

TEST_F(ContactCardTest, AVisitorsCardShowsTheVisitorAndNobodyKnownShowsNone) {
  m_host.ShowContactCard(kVisitor);
  ProcessEvents();
  const std::vector<CUserInfoTipDlg*> cards = OpenCards();
  ASSERT_EQ(cards.size(), 1u);
  CUserInfoTipDlg* card = cards.front();
  EXPECT_EQ(card->Card().kind, 2);
  EXPECT_EQ(card->Card().visitorName, u"访客5000001"_qs);
  EXPECT_EQ(card->Card().remark, u"老客户"_qs);
  EXPECT_EQ(card->width(), UserInfoCard::kVisitorWidth);
  // The remark cannot be edited from here: no edit button.
  EXPECT_TRUE(card->VisitorLayout().editButton.isEmpty());
  const QImage picture = Grab(card);
  SaveScreenshot(picture, u"contact-card-visitor"_qs);
  EXPECT_TRUE(HasInk(picture, QRect(91, 21, card->width() - 101, 20), QColor(8, 36, 58)));
  card->close();
  ProcessEvents();

  m_host.ShowContactCard(4242);
  ProcessEvents();
  EXPECT_TRUE(OpenCards().empty());
}

}  // namespace
