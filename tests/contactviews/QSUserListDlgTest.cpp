/*
 * Drives the quick-search result list with filled results, key events and mouse clicks, and checks
 * its rows, selection, header and callbacks. The fixture gives the list two callbacks that write
 * into m_picks and m_searchBoxStarts, and a function that returns m_foreground, so a test decides
 * which window counts as the foreground one. Each test fills the list first, shows it where input
 * or hiding matters, and then reads the recorded state back.
 */
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "AppPaths.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "contactviews/dialogs/QSUserListDlg.h"

namespace {

struct Pick {
  // The open flag tells the two kinds of choice apart: Return reports true, Space and a single
  // click report false.
  std::int32_t id;
  bool open;
  bool operator==(const Pick&) const = default;
};

// The build's program folder with its generated skin, for the life of the test.
class GeneratedSkinFolder {
 public:
  // The old folder is read in the initialiser, before the body replaces it, so the destructor can
  // put it back for the tests that follow.
  GeneratedSkinFolder() : m_previous(AppPaths::ProgramFolder()) {
    AppPaths::SetProgramFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                               QStringLiteral("/Pelquardo"));
    SetSkinFolder(QStringLiteral("default"));
    LoadSkinColors();
  }
  ~GeneratedSkinFolder() { AppPaths::SetProgramFolder(m_previous); }

 private:
  QString m_previous;
};

class QSUserListDlgTest : public ::testing::Test {
 protected:
  QSUserListDlgTest()
      : m_list(&m_owner,
               {[this](std::int32_t id, bool open) {
                  m_picks.push_back({id, open});
                },
                [this] { ++m_searchBoxStarts; }},
               [this] { return m_foreground; }) {
    m_owner.resize(300, 500);
    // With the owner in front, a foreground check leaves the list showing until a test changes
    // this pointer.
    m_foreground = &m_owner;
  }

  // Gives the top-level rows as "id:text". A caption row has id 0, so a contact row reads
  // "7:visitor 7" and a caption "0:访客".
  QStringList Rows() {
    QStringList rows;
    for (const HTREEITEM item : m_list.Tree().Items().Children(HTREEITEM{}))
      rows << QStringLiteral("%1:%2").arg(m_list.RowId(item)).arg(m_list.Tree().GetItemText(item));
    return rows;
  }

  // A null string stands for no selection.
  QString SelectedText() {
    const HTREEITEM item = m_list.Tree().GetSelectedItem();
    return item == HTREEITEM{} ? QString() : m_list.Tree().GetItemText(item);
  }

  void Show() {
    m_list.ShowAt(QRect(100, 100, 230, 124));
    ProcessEvents();
  }

  // sendEvent delivers the key straight to the tree and returns after it is handled, so no
  // keyboard focus or event loop is needed before checking the result.
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&m_list.Tree(), &press);
  }

  // Ids and texts are pushed in pairs, so the same index in both vectors means the same contact.
  // Staff come first in the arguments although the list shows visitors first.
  static QuickSearchResults Results(std::vector<std::int32_t> staff,
                                    std::vector<std::int32_t> visitors) {
    QuickSearchResults results;
    for (const std::int32_t id : staff) {
      results.staffIds.push_back(id);
      results.staffTexts.push_back(QStringLiteral("staff %1").arg(id));
    }
    for (const std::int32_t id : visitors) {
      results.visitorIds.push_back(id);
      results.visitorTexts.push_back(QStringLiteral("visitor %1").arg(id));
    }
    return results;
  }

  GeneratedSkinFolder m_skin;
  QWidget m_owner;
  QWidget* m_foreground = nullptr;
  std::vector<Pick> m_picks;
  int m_searchBoxStarts = 0;
  // Declared last, so the owner, the recorders and the foreground pointer that it uses exist
  // before it and outlive it.
  CQSUserListDlg m_list;
};

TEST_F(QSUserListDlgTest, RowsAreVisitorsThenColleaguesUnderTheirCaptionsSecondRowSelected) {
  struct Case {
    QuickSearchResults results;
    QStringList rows;
  };
  const Case cases[] = {
      {Results({}, {7, 8}), {u"0:访客"_qs, u"7:visitor 7"_qs, u"8:visitor 8"_qs}},
      {Results({3}, {}), {u"0:客服"_qs, u"3:staff 3"_qs}},
      {Results({3, 4}, {7}),
       {u"0:访客"_qs, u"7:visitor 7"_qs, u"0:客服"_qs, u"3:staff 3"_qs, u"4:staff 4"_qs}},
  };
  for (const Case& c : cases) {
    m_list.FillResults(c.results);
    EXPECT_EQ(Rows(), c.rows);
    // Row 0 is a caption, so the first contact is row 1. The text after the first colon is
    // compared: "7:visitor 7" gives "visitor 7".
    EXPECT_EQ(SelectedText(), c.rows[1].section(u':', 1));
    EXPECT_EQ(m_list.HeaderText(), u"查找结果："_qs);
  }
  m_list.FillResults({});
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(m_list.HeaderText(), u"无搜索结果！"_qs);
}

TEST_F(QSUserListDlgTest, FewerMatchesRemoveRowsFromTheEndAndRewriteTheOthersInPlace) {
  m_list.FillResults(Results({1, 2, 3, 4}, {}));
  const std::vector<HTREEITEM> before = m_list.Tree().Items().Children(HTREEITEM{});
  // Five rows, a caption and four colleagues, shrink to two. The first two handles must survive
  // with new texts, while before[4], the old last row, must be gone.
  m_list.FillResults(Results({}, {9}));
  const std::vector<HTREEITEM> after = m_list.Tree().Items().Children(HTREEITEM{});
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(Rows(), (QStringList{u"0:访客"_qs, u"9:visitor 9"_qs}));
  EXPECT_FALSE(m_list.Tree().Items().IsItem(before[4]));
}

TEST_F(QSUserListDlgTest, KeysAndClicksReportTheChosenContact) {
  m_list.FillResults(Results({3, 4}, {}));
  Show();
  EXPECT_FALSE(m_list.IsHidden());
  SaveScreenshot(Grab(&m_list), QStringLiteral("quick-search-results"));

  // The caption names nobody.
  m_list.Tree().SelectItem(m_list.Tree().GetRootItem());
  Key(Qt::Key_Return);
  Key(Qt::Key_Space);
  EXPECT_TRUE(m_picks.empty());

  // Row 0 is the caption, row 1 is contact 3 and row 2 is contact 4. Space and Return on row 1,
  // then a click on row 2, give the three picks expected below.
  const std::vector<HTREEITEM> rows = m_list.Tree().Items().Children(HTREEITEM{});
  m_list.Tree().SelectItem(rows[1]);
  Key(Qt::Key_Space);
  Key(Qt::Key_Return);
  QRect rect;
  ASSERT_TRUE(m_list.Tree().GetItemRect(rows[2], &rect, false));
  PressMouse(m_list.Tree().viewport(), rect.center());
  ReleaseMouse(m_list.Tree().viewport(), rect.center());
  EXPECT_EQ(m_picks, (std::vector<Pick>{{3, false}, {3, true}, {4, false}}));

  Key(Qt::Key_Escape);
  EXPECT_TRUE(m_list.IsHidden());
  EXPECT_FALSE(m_list.isVisible());
  // Enter while hidden is the search box's own action.
  EXPECT_TRUE(m_list.HandleKey(Qt::Key_Return));
  EXPECT_EQ(m_searchBoxStarts, 1);
  EXPECT_EQ(m_picks.size(), 3u);
}

TEST_F(QSUserListDlgTest, AnotherProgramInTheForegroundHidesTheList) {
  m_list.FillResults({});
  Show();
  SaveScreenshot(Grab(&m_list), QStringLiteral("quick-search-no-results"));
  m_list.CheckForeground();
  EXPECT_FALSE(m_list.IsHidden());
  // The list being in front itself counts as the same program, so it must stay open.
  m_foreground = &m_list;
  m_list.CheckForeground();
  EXPECT_FALSE(m_list.IsHidden());
  // The list's own timer notices the change.
  m_foreground = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return m_list.IsHidden(); }));
  EXPECT_FALSE(m_list.isVisible());
}

}  // namespace
