// A contact's details, as the main window's panes and the message manager open them for an id:
// a colleague's and a visitor's go to the personal settings' frame of that contact, the own id
// to the own profile, and nobody known opens nothing.

#include <gtest/gtest.h>

#include <QApplication>

#include "CallRecorder.h"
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

// A colleague's and a visitor's details open the personal settings' read-only frame (the
// visitor's in its layout); the own id opens the own profile; nobody known opens nothing and
// no card.
TEST_F(ContactCardTest, AKnownContactsDetailsOpenTheProfileFrame) {
  const struct {
    std::int32_t id;
    QStringList lines;
  } cases[] = {
      {kBob, {u"the settings will open the details of 1002"_qs}},
      {kVisitor, {u"the settings will open the details of 5000001 (visitor)"_qs}},
      {kOwn, {u"the settings will open page 0 of the personal settings"_qs}},
      {4242, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CallRecorder::Clear();
    m_host.ShowContactCard(c.id);
    ProcessEvents();
    EXPECT_EQ(CallRecorder::Lines(), c.lines);
    EXPECT_TRUE(OpenCards().empty());
  }
}

}  // namespace
