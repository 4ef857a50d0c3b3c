// Each control with Chinese and Latin names, written to build/screenshots/ for review.

#include <gtest/gtest.h>

#include <vector>

#include "ContactDirectory.h"
#include "ContactViewsTestSupport.h"
#include "SkinTestSupport.h"
#include "contactviews/trees/DragTreeCtrl.h"
#include "contactviews/trees/TreeCtrlEx.h"
#include "contactviews/trees/UserHeadList.h"
#include "contactviews/trees/UserList.h"

namespace {

// A small directory that answers from a plain list. An id that is not in the list leaves info as
// the caller passed it.
class Directory : public ContactDirectory {
 public:
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool /*useTable*/) override {
    for (const ContactInfo& person : people) {
      if (person.m_nId == id) info = person;
    }
  }
  std::vector<ContactInfo> people;
};

// A failed assertion leaves only this helper: the test is marked as failed but goes on to its
// remaining controls.
void Save(QWidget& control, const char* name) {
  const QImage shot = control.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  SaveScreenshot(shot, QStringLiteral("contactviews-%1").arg(QLatin1String(name)));
}

// Uses one set of records for the tree in both avatar sizes and for the friends list, then draws
// the recent list from its own entries, once filled and once empty.
TEST(Screenshots, ContactListsInTreeFriendsAndRecentModes) {
  const ContactListPictures pictures = MakeTestPictures();
  // Index 0 and 6 are departments and 1 to 5 are people. The lists are given addresses of these
  // elements, so nothing may be added to the vector while they are in use, as growth could move
  // the elements.
  std::vector<ContactInfo> records = {
      Department(1, QStringLiteral("研发中心 Research")),
      Person(11, QStringLiteral("王小明"), 2, 0, QStringLiteral("今天在北京出差")),
      Person(12, QStringLiteral("Anna Müller"), 1, 0, QStringLiteral("Back at 3 pm")),
      Person(13, QStringLiteral("李娜"), 0, 2),
      Person(14, QStringLiteral("Jonathan Fitzgerald-Hamilton the Third"), 0, 0,
             QStringLiteral("a very long signature that cannot fit")),
      Person(15, QStringLiteral("陈静"), -1),
      Department(2, QStringLiteral("市场部 Marketing")),
  };
  records[2].m_nMemberLevel = 1;
  // The same tree is drawn with small and large avatars; the large one gets 440 pixels of height
  // instead of 320 to make room for its rows.
  for (const bool large : {false, true}) {
    CUserList list;
    list.SetPictures(&pictures);
    list.m_nRowStyle = 1;
    list.m_bOwnTexts = true;
    list.m_bColourTheme = true;
    list.m_bLargeAvatar = large;
    list.m_bMultiSelect = true;
    list.SetUniformHeights(false);
    list.resize(300, large ? 440 : 320);
    const HTREEITEM group =
        list.InsertItem(HTREEITEM{}, CTreeItems::kLast, records[0].m_strName, false);
    list.SetItemContact(&records[0], group);
    // Stops before index 6, which is the second department and becomes a top-level row of its own.
    for (std::size_t i = 1; i < 6; ++i) {
      const HTREEITEM item = list.InsertItem(group, CTreeItems::kLast, records[i].m_strName, true);
      list.SetItemContact(&records[i], item);
    }
    const HTREEITEM other =
        list.InsertItem(HTREEITEM{}, CTreeItems::kLast, records[6].m_strName, false);
    list.SetItemContact(&records[6], other);
    // Gives the second department a child. It is not expanded, so the picture shows one open and
    // one closed group.
    list.InsertItem(other, CTreeItems::kLast, QStringLiteral("x"), true);
    list.Expand(group, true);
    list.show();
    // Id 12 is records[2], the person whose member level was set to 1 above. The search starts at
    // the group that holds this row.
    list.SelectItem(list.FindItemByKey(group, 12));
    Save(list, large ? "userlist-tree-large" : "userlist-tree");
  }

  CUserList friends;
  friends.SetPictures(&pictures);
  friends.m_nDrawMode = 1;
  friends.m_bOwnTexts = true;
  friends.SetItemHeight(46);
  friends.resize(300, 200);
  for (std::size_t i = 1; i < 5; ++i) {
    const HTREEITEM item =
        friends.InsertItem(HTREEITEM{}, CTreeItems::kLast, records[i].m_strName, true);
    friends.SetItemContact(&records[i], item);
  }
  friends.show();
  Save(friends, "userlist-friends");

  Directory directory;
  // Holds contacts 11 and 13, the senders of the two person entries below, so that their details
  // can be looked up by id.
  directory.people = {records[1], records[3]};
  ContactDirectory::Register(&directory);
  std::vector<RecentChatRecord> entries(5);
  entries[0].m_nType = 0;
  entries[0].m_nFromId = 11;
  entries[0].m_strContent = QStringLiteral("明天的会议改到下午两点");
  // Unread counts of 3 and 100 cover both a one-digit and a three-digit number.
  entries[0].m_nUnread = 3;
  entries[1].m_nType = 0;
  entries[1].m_nFromId = 13;
  entries[1].m_strContent = QStringLiteral("Sent you the report, please check");
  entries[1].m_nUnread = 100;
  entries[2].m_nType = 2;
  entries[2].m_nChatId = 20417;
  entries[2].m_strContent = QStringLiteral("11：大家好 hello everyone");
  entries[3].m_nType = 3;
  entries[3].m_strContent = QStringLiteral("Office closed on Friday");
  entries[4].m_nType = kRecentMoreRow;
  const std::int64_t now = QDateTime::currentSecsSinceEpoch();
  for (std::size_t i = 0; i < 4; ++i) {
    // Steps of 60000 seconds are 16 hours 40 minutes, so the four entries lie 0, 16:40, 33:20 and
    // 50:00 hours back and show both recent and older times. The "more" row gets no time.
    entries[i].m_nLastTime = static_cast<std::uint32_t>(now - static_cast<std::int64_t>(i) * 60000);
  }
  CUserList recent;
  recent.SetPictures(&pictures);
  recent.m_nDrawMode = 2;
  recent.SetItemHeight(68);
  recent.resize(300, 68 * 5);
  // The loop variable must be a reference: the row is given the address of the element in entries,
  // not of a copy that ends with each pass.
  for (RecentChatRecord& entry : entries) {
    recent.SetItemRecent(&entry,
                         recent.InsertItem(HTREEITEM{}, CTreeItems::kLast, entry.m_strTitle, true));
  }
  recent.show();
  Save(recent, "userlist-recent");
  CUserList empty;
  empty.m_nDrawMode = 2;
  empty.resize(300, 120);
  empty.show();
  Save(empty, "userlist-recent-empty");
  // The directory is a local object, so it has to be taken out of use before the test returns.
  ContactDirectory::Register(nullptr);
}

TEST(Screenshots, HeadGridGeneralTreeAndAddressBook) {
  CUserHeadList grid;
  std::vector<QImage> heads;
  for (int i = 0; i < 10; ++i) {
    QImage head(48, 48, QImage::Format_ARGB32);
    // Hues 36 degrees apart, from 0 to 324, give ten pictures that are easy to tell apart.
    head.fill(QColor::fromHsv(i * 36, 140, 220));
    heads.push_back(head);
  }
  // Ten pictures in four columns need three rows, the last with two pictures, which is why the
  // grid is sized for four by three cells.
  grid.SetPictures(heads, std::vector<QString>(10), 4);
  grid.SetSelectedCell(5);
  grid.resize(4 * 66, 3 * 65);
  grid.show();
  Save(grid, "headlist");

  const ContactListPictures pictures = MakeTestPictures();
  CTreeCtrlEx tree;
  tree.m_images = pictures.treeImages;
  tree.m_bOwnTexts = true;
  tree.m_nRowStyle = 2;
  tree.resize(220, 140);
  tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000, QStringLiteral("访客"));
  tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000, QStringLiteral("来自上海的访客 Visitor"));
  tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000, QStringLiteral("客服"));
  // A text chosen to be long for the 220 pixel width. The handle is kept because the row is
  // selected only after the tree is shown.
  const HTREEITEM pick = tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, 1000,
                                         QStringLiteral("张伟 Zhang Wei (support desk, Shanghai)"));
  tree.show();
  tree.SelectItem(pick);
  Save(tree, "treectrlex");

  CDragTreeCtrl book;
  book.m_images = pictures.treeImages;
  book.m_bOwnTexts = true;
  book.m_bMultiSelect = true;
  book.resize(220, 140);
  const HTREEITEM family = book.InsertItem(HTREEITEM{}, 1000, QStringLiteral("家人 Family"));
  book.InsertItem(family, 1000, QStringLiteral("妈妈"));
  const HTREEITEM dad = book.InsertItem(family, 1000, QStringLiteral("Dad (mobile and office)"));
  book.InsertItem(HTREEITEM{}, 1000, QStringLiteral("同事 Colleagues"));
  // Opens the group so that its two children, including the row selected next, appear in the
  // picture.
  book.Expand(family, true);
  book.show();
  book.SelectItem(dad);
  Save(book, "dragtree");
}

}  // namespace
