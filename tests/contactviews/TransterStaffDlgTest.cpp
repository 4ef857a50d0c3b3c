// The customer-service transfer dialog: who can take the visitor, how the visitor and the
// colleagues are shown, the search over the colleagues, and what a confirmation returns.

#include <gtest/gtest.h>

#include "DialogClicks.h"
#include "ExEdit.h"
#include "PaneTestSupport.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "WcagContrast.h"
#include "contactviews/dialogs/StaffChoice.h"
#include "contactviews/dialogs/TransterStaffDlg.h"

namespace {

// Checks the transfer dialog against a small store of colleagues in different presence states plus
// one visitor record. Two tests call the row-building functions directly and need no window. The
// other three open the dialog through the fixture, click and type in it, then read back the trees,
// the OK button and StaffId(). Rows() reads only the top-level items, in tree order, so each
// expectation compares a whole list including its order.
QStringList Rows(const CUserListEx& tree) {
  QStringList rows;
  for (HTREEITEM item : tree.Items().Children(HTREEITEM{}))
    rows << tree.GetItemText(item);
  return rows;
}

// The type selects the avatar the rows are later expected to carry: 2 gives 68, 3 gives 69 and 4
// gives 70. Type 1 is used together with details, which the caller attaches afterwards.
VisitorInfo VisitorOf(std::int32_t id, const QString& remark, const QString& province,
                      const QString& city, std::uint16_t type = 2) {
  VisitorInfo visitor;
  visitor.id = id;
  visitor.type = type;
  visitor.remark = remark;
  visitor.last_login_province = province;
  visitor.last_login_city = city;
  visitor.state = 1;
  return visitor;
}

// Each person stands for one reason to be offered or left out, so changing a presence or adding a
// contact here shifts the expected lists and row numbers in the tests below.
class TransterStaffDlgTest : public PaneFixture {
 protected:
  void SetUp() override {
    AddContact({.id = kOwnId, .nickname = QStringLiteral("我自己"), .avatar = 3});
    AddContact({.id = 1002,
                .nickname = QStringLiteral("王小明"),
                .description = QStringLiteral("今天在北京出差"),
                .avatar = 5});
    AddContact({.id = 1003, .nickname = QStringLiteral("李娜"), .avatar = 8});
    AddContact({.id = 1004, .nickname = QStringLiteral("abc Chen"), .avatar = 12});
    AddContact({.id = 1005, .nickname = QStringLiteral("离线的赵六"), .avatar = 6});
    AddContact({.id = 1006, .nickname = QStringLiteral("Anna Müller"), .avatar = 9});
    RebuildStore();
    // Presence is set on the store that RebuildStore leaves, so it has to come after it. The
    // second argument is the state on the computer and the third the state on the phone: 1003 with
    // 0 and 2 is reachable by phone alone.
    m_store.ApplyPresence(kOwnId, 2, 0);
    m_store.ApplyPresence(1002, 2, 0);
    m_store.ApplyPresence(1003, 0, 2);  // on the phone only
    m_store.ApplyPresence(1004, 2, 0);
    m_store.ApplyPresence(1005, 0, 0);
    m_store.ApplyPresence(1006, 1, 0);  // away: not online
    // This record is online with state 2 like a colleague, so only its visitor flag can keep it
    // out of the offered staff.
    ContactInfo visitor;
    visitor.m_nId = 900001;
    visitor.m_bIsVisitor = 1;
    visitor.m_nState = 2;
    m_store.PutCached(visitor);
  }

  // A null visitor is allowed and leaves the visitor tree empty. Callers that pass one declare it
  // before the dialog, so it outlives the dialog that was given its address.
  std::unique_ptr<CTransterStaffDlg> Open(const VisitorInfo* visitor) {
    auto dlg = std::make_unique<CTransterStaffDlg>(nullptr, visitor, m_store);
    dlg->Create();
    ShowActive(dlg.get());
    ProcessEvents();
    return dlg;
  }
};

}  // namespace

TEST_F(TransterStaffDlgTest, TheVisitorIsNamedByRemarkOrPlace) {
  // Province and city are filled in although details are present, to show that the name from the
  // details wins over the place and that no signature is added.
  VisitorInfo weChat = VisitorOf(900007, {}, QStringLiteral("广东"), QStringLiteral("深圳"), 1);
  VisitorWeixinInfo details;
  details.name = QStringLiteral("小鱼儿");
  details.sex = 2;
  weChat.details = details;
  struct Case {
    VisitorInfo visitor;
    QString text;
    QString signature;
    std::int32_t avatar;
  };
  // With a remark, the remark is the text and the place moves into the bracketed signature;
  // without one, the place description becomes the text. Places are trimmed and a province equal
  // to its city is named once, so " 上海 " and "上海" give "上海的访客900003". A city of blanks counts as
  // no place.
  const Case cases[] = {
      {VisitorOf(900001, QStringLiteral("老客户"), QStringLiteral("浙江"), QStringLiteral("杭州")),
       "老客户", "(浙江杭州的访客900001)", 68},
      {VisitorOf(900002, {}, QStringLiteral("浙江"), QStringLiteral("杭州")),
       "浙江杭州的访客900002", "", 68},
      {VisitorOf(900003, {}, QStringLiteral(" 上海 "), QStringLiteral("上海")), "上海的访客900003",
       "", 68},
      {VisitorOf(900004, {}, {}, QStringLiteral("  "), 3), "访客900004", "", 69},
      {VisitorOf(900005, QStringLiteral("App user"), {}, {}, 4), "App user", "(访客900005)", 70},
      {weChat, "小鱼儿", "", 10000},
  };
  for (const Case& c : cases) {
    const StaffChoiceRow row = VisitorRow(c.visitor);
    EXPECT_EQ(row.text, c.text) << c.visitor.id;
    EXPECT_EQ(row.record.m_strDescription, c.signature) << c.visitor.id;
    EXPECT_EQ(row.record.m_nAvatar, c.avatar) << c.visitor.id;
    EXPECT_EQ(row.record.m_nId, c.visitor.id);
    EXPECT_EQ(row.record.m_bIsVisitor, 0);  // drawn as a person
    EXPECT_EQ(row.record.m_nState, 2);
  }
  // Unlike VisitorRow, VisitorToContact keeps the visitor flag and ignores remark and place: the
  // first case is "老客户" as a row but "访客900001" as a contact.
  EXPECT_EQ(VisitorToContact(weChat).m_strName, QStringLiteral("小鱼儿"));
  EXPECT_EQ(VisitorToContact(weChat).m_nSex, 2);
  EXPECT_EQ(VisitorToContact(cases[0].visitor).m_strName, QStringLiteral("访客900001"));
  EXPECT_EQ(VisitorToContact(cases[0].visitor).m_bIsVisitor, 1);
}

TEST_F(TransterStaffDlgTest, OnlyColleaguesOnlineNowAreOffered) {
  // The own account is left out although it is online, 1005 is offline, 1006 is only away and
  // 900001 is a visitor, which leaves three ids.
  std::vector<std::int32_t> ids;
  for (const ContactInfo& candidate : CollectOnlineStaff(m_store))
    ids.push_back(candidate.m_nId);
  // Presence order: online on the computer first, then on the phone.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1002, 1004, 1003}));
  // A description becomes a second line after the name; without one the name stands alone, with no
  // trailing line break.
  const StaffChoiceRow signed_ = StaffRow(*m_store.FindCached(1002));
  EXPECT_EQ(signed_.text, QStringLiteral("王小明\n今天在北京出差"));
  EXPECT_EQ(StaffRow(*m_store.FindCached(1003)).text, QStringLiteral("李娜"));
}

TEST_F(TransterStaffDlgTest, TheChosenColleagueIsReturned) {
  const VisitorInfo visitor =
      VisitorOf(900001, QStringLiteral("老客户"), QStringLiteral("浙江"), QStringLiteral("杭州"));
  auto dlg = Open(&visitor);
  EXPECT_EQ(Rows(dlg->VisitorTree()), QStringList{"老客户"});
  EXPECT_EQ(Rows(dlg->StaffTree()), (QStringList{"王小明\n今天在北京出差", "abc Chen", "李娜"}));
  CExControl& ok = dlg->ElementAt(CTransterStaffDlg::kOk);
  EXPECT_FALSE(ok.m_bEnabled);
  EXPECT_EQ(dlg->SearchBox().text(), QStringLiteral("请输入昵称、姓名或帐号查询"));
  const QImage opened = Grab(dlg.get());
  // The grab is in device pixels, so it is divided by the pixel ratio to compare the logical size
  // on any screen scale.
  EXPECT_EQ(opened.size() / opened.devicePixelRatio(), QSize(520, 400));
  EXPECT_TRUE(
      HasInk(opened, dlg->ElementAt(CTransterStaffDlg::kVisitorLabel).ClientRect(), Qt::black));
  // The field captions read in the skin's text colour, as the contact picker's does.
  for (int id : {CTransterStaffDlg::kVisitorLabel, CTransterStaffDlg::kStaffLabel}) {
    const CExControl& label = dlg->ElementAt(id);
    EXPECT_EQ(label.m_clrText, g_skinColors.qcolor[10]) << id;
    EXPECT_GE(MeasureText(opened, label.ClientRect()).Contrast(), 4.5) << id;
  }
  SaveScreenshot(opened, QStringLiteral("visitor-transfer"));

  // Row 1 is "abc Chen", id 1004, which the accepted confirmation must return at the end.
  ASSERT_TRUE(ClickRow(dlg->StaffTree(), 1));
  EXPECT_TRUE(ok.m_bEnabled);
  SaveScreenshot(Grab(dlg.get()), QStringLiteral("visitor-transfer-chosen"));

  // Offline, the confirmation is refused and the dialog stays.
  m_store.OwnRecord().m_nState = 0;
  ClickElement(*dlg, ok);
  EXPECT_EQ(m_prompts.asked, QStringList{"notice: 您还未登录！"});
  EXPECT_TRUE(dlg->isVisible());
  // Choosing a row does not set the result; StaffId() stays -1 until a confirmation is accepted.
  EXPECT_EQ(dlg->StaffId(), -1);

  // No row is clicked again: the choice survives the refusal, and the own state is read anew at
  // the second click.
  m_store.OwnRecord().m_nState = 2;
  ClickElement(*dlg, ok);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->StaffId(), 1004);
}

TEST_F(TransterStaffDlgTest, TheSearchShowsItsOwnListAndOkFollowsIt) {
  auto dlg = Open(nullptr);
  EXPECT_TRUE(Rows(dlg->VisitorTree()).isEmpty());
  ASSERT_TRUE(ClickRow(dlg->StaffTree(), 0));
  CExControl& ok = dlg->ElementAt(CTransterStaffDlg::kOk);
  ASSERT_TRUE(ok.m_bEnabled);

  // Focusing the box clears the hint.
  dlg->SearchBox().setFocus();
  ProcessEvents();
  EXPECT_TRUE(dlg->SearchActive());
  EXPECT_TRUE(dlg->SearchBox().text().isEmpty());

  // The search is case-sensitive; a text that matches nobody leaves nothing to confirm.
  TypeText(QStringLiteral("ABC"));
  EXPECT_TRUE(dlg->StaffTree().isHidden());
  EXPECT_FALSE(dlg->SearchTree().isHidden());
  EXPECT_TRUE(Rows(dlg->SearchTree()).isEmpty());
  EXPECT_FALSE(ok.m_bEnabled);
  ClickElement(*dlg, ok);
  EXPECT_TRUE(dlg->isVisible());

  // The box keeps the focus while it is cleared, so the hint does not come back and "abc" is typed
  // into an empty box.
  dlg->SearchBox().clear();
  TypeText(QStringLiteral("abc"));
  EXPECT_EQ(Rows(dlg->SearchTree()), QStringList{"abc Chen"});
  // OK follows the list on show: the colleague chosen before the search does not count, and a
  // match must be clicked even when it is the only one.
  EXPECT_FALSE(ok.m_bEnabled);
  ASSERT_TRUE(ClickRow(dlg->SearchTree(), 0));
  EXPECT_TRUE(ok.m_bEnabled);
  SaveScreenshot(Grab(dlg.get()), QStringLiteral("visitor-transfer-search"));

  // Emptied: the colleagues again, with their selection.
  dlg->SearchBox().clear();
  ProcessEvents();
  EXPECT_FALSE(dlg->StaffTree().isHidden());
  EXPECT_TRUE(ok.m_bEnabled);
  // Leaving the empty box puts the grey hint back.
  dlg->StaffTree().setFocus();
  ProcessEvents();
  EXPECT_FALSE(dlg->SearchActive());
  EXPECT_EQ(dlg->SearchBox().text(), QStringLiteral("请输入昵称、姓名或帐号查询"));
  // The hint is lighter than typed text and reads at 4.5:1 or more on the box.
  EXPECT_NE(dlg->SearchBox().palette().color(QPalette::Text), QColor(Qt::black));
  const QImage box = dlg->SearchBox().grab().toImage();
  const TextColours hint = MeasureText(box, box.rect());
  EXPECT_GE(hint.Contrast(), 4.5) << qPrintable(hint.ink.name()) << " on "
                                  << qPrintable(hint.paper.name());

  // Cancel ends without a colleague.
  ClickElement(*dlg, dlg->ElementAt(CTransterStaffDlg::kCancel));
  // The first colleague is still selected here, yet cancelling returns -1 and not that id.
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->StaffId(), -1);
}

TEST_F(TransterStaffDlgTest, ASearchKeepsTheVisitorAndOkWaitsForAFoundColleague) {
  const VisitorInfo visitor =
      VisitorOf(900001, QStringLiteral("老客户"), QStringLiteral("浙江"), QStringLiteral("杭州"));
  auto dlg = Open(&visitor);
  // Row 1 is the same "abc Chen" that the search will find, so the disabled OK later shows that a
  // selection is not carried over even to the same person.
  ASSERT_TRUE(ClickRow(dlg->StaffTree(), 1));
  CExControl& ok = dlg->ElementAt(CTransterStaffDlg::kOk);
  ASSERT_TRUE(ok.m_bEnabled);
  // Taken before the search starts, so the contrast is measured where the visitor's row stood
  // before and a moved or covered row would be noticed.
  const QRect visitorArea = dlg->VisitorTree().geometry();

  dlg->SearchBox().setFocus();
  ProcessEvents();
  TypeText(QStringLiteral("abc"));
  ProcessEvents();
  // The visitor stays listed and drawn; the colleague chosen before the search is not what the
  // found list shows, so nothing is chosen until a found colleague is.
  EXPECT_EQ(Rows(dlg->VisitorTree()), QStringList{"老客户"});
  EXPECT_TRUE(dlg->VisitorTree().isVisible());
  const QImage searching = Grab(dlg.get());
  SaveScreenshot(searching, QStringLiteral("visitor-transfer-search-visitor"));
  const TextColours row =
      MeasureText(searching, QRect(visitorArea.left() + 45, visitorArea.top() + 2, 100, 26));
  EXPECT_GE(row.Contrast(), 4.5) << qPrintable(row.ink.name()) << " on "
                                 << qPrintable(row.paper.name());
  EXPECT_FALSE(ok.m_bEnabled);
  ClickElement(*dlg, ok);
  EXPECT_TRUE(dlg->isVisible());
  ASSERT_TRUE(ClickRow(dlg->SearchTree(), 0));
  EXPECT_TRUE(ok.m_bEnabled);
  EXPECT_EQ(Rows(dlg->VisitorTree()), QStringList{"老客户"});
}
