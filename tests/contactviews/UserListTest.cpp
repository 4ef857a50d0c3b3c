/*
 * Exercises the contact tree widget and its row layout functions: presence sorting, file drops,
 * recent conversations, painted rows, tips and row heights. The fixtures own the contact and
 * conversation records while the list's items point at them, so a change applied through the list
 * shows up in the fixture's records and the records must stay where they are. Order is checked by
 * walking the tree and comparing it with an independent sort. Painting is checked by grabbing the
 * viewport and sampling the places that the layout functions compute. Tests that expect messages
 * set an owner and m_bNotify before they send any input.
 */
#include "contactviews/trees/UserList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include "ContactListFunctions.h"
#include "ContactViewsTestSupport.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "WcagContrast.h"
#include "contactviews/trees/ContactViewMessages.h"

namespace {

// Walks the direct children in sibling order. Each child must hold a contact, because the result
// of GetItemContact is dereferenced without a check; an empty parent gives an empty vector.
std::vector<QString> NamesInOrder(const CUserList& list, HTREEITEM parent) {
  std::vector<QString> names;
  for (HTREEITEM item = list.GetChildItem(parent); item != HTREEITEM{};
       item = list.GetNextSiblingItem(item)) {
    names.push_back(list.GetItemContact(item)->m_strName);
  }
  return names;
}

// One group of persons in the given presence (state, phone state) pairs, named n0, n1, ...
struct PresenceGroup {
  // The list's items point into department and people, so neither may be replaced or grown once
  // the constructor has run.
  CUserList list;
  HTREEITEM group{};
  ContactInfo department = Department(1, QStringLiteral("G"));
  std::vector<ContactInfo> people;

  explicit PresenceGroup(const std::vector<std::pair<int, int>>& presences) {
    // Reserving the full size keeps push_back from reallocating, which would leave earlier items
    // pointing at freed records.
    people.reserve(presences.size());
    group = list.InsertItem(HTREEITEM{}, CTreeItems::kLast, QStringLiteral("G"), false);
    list.SetItemContact(&department, group);
    list.Expand(group, true);
    for (std::size_t i = 0; i < presences.size(); ++i) {
      // Ids are the index plus 10, so n0 has id 10 and n700 has id 710. They stay clear of the
      // department's id 1.
      people.push_back(Person(static_cast<int>(i) + 10, QStringLiteral("n%1").arg(i),
                              presences[i].first, presences[i].second));
      const HTREEITEM item =
          list.InsertItem(group, CTreeItems::kLast, people.back().m_strName, true);
      list.SetItemContact(&people.back(), item);
    }
  }
};

// Where a stable re-sort of the whole group puts everybody after one change.
std::vector<QString> ResortedNames(std::vector<ContactInfo> shown, int id, int state, int phone) {
  for (ContactInfo& info : shown) {
    if (info.m_nId == id) {
      info.m_nState = state;
      info.m_nPhoneState = phone;
    }
  }
  SortContactsByPresence(shown);
  std::vector<QString> names;
  for (const ContactInfo& info : shown)
    names.push_back(info.m_strName);
  return names;
}

// Copies the records instead of returning pointers. ApplyPresenceChanges writes into the records
// behind the items, so a snapshot for the expected order has to be taken before the change.
std::vector<ContactInfo> ShownRecords(const CUserList& list, HTREEITEM parent) {
  std::vector<ContactInfo> out;
  for (HTREEITEM item = list.GetChildItem(parent); item != HTREEITEM{};
       item = list.GetNextSiblingItem(item)) {
    out.push_back(*list.GetItemContact(item));
  }
  return out;
}

TEST(UserListPresence, AChangeMovesThePersonWhereAStableResortWouldPutIt) {
  // online 2, phone (0,2), away 1, offline (0,0), unset -1
  const std::vector<std::pair<int, int>> start = {{2, 0}, {2, 0}, {0, 2}, {1, 0},
                                                  {0, 0}, {0, 0}, {0, 0}, {-1, 0}};
  struct Change {
    const char* name;
    int index;
    int state;
    int phone;
  };
  // The index counts into the starting list. For "offline to online", n5 comes to stand right
  // after n0 and n1; for "last online goes offline", n1 comes to stand before n4, n5 and n6,
  // because it preceded them.
  const std::vector<Change> changes = {
      {"offline to online", 5, 2, 0},         {"online to offline", 0, 0, 0},
      {"away to the phone", 3, 0, 2},         {"unset to away", 7, 1, 0},
      {"offline to unset", 4, -1, 0},         {"online stays online", 1, 2, 0},
      {"first offline goes online", 4, 2, 0}, {"last online goes offline", 1, 0, 0},
  };
  // A group filled out of presence order is put in order by its first change.
  const std::vector<std::pair<int, int>> unordered = {{0, 0}, {2, 0}, {1, 0}, {2, 0}, {-1, 0}};
  std::vector<std::pair<std::vector<std::pair<int, int>>, Change>> runs;
  for (const Change& change : changes)
    runs.push_back({start, change});
  // Here n2 goes from away to the phone while its neighbours are out of order, so moving a single
  // row would not be enough to match the full re-sort.
  runs.push_back({unordered, {"a group out of order", 2, 0, 2}});
  for (const auto& [presences, change] : runs) {
    SCOPED_TRACE(change.name);
    // A fresh group for each run keeps one change from altering the starting order of the next.
    PresenceGroup g(presences);
    const std::vector<ContactInfo> before = ShownRecords(g.list, g.group);
    const int id = g.people[static_cast<std::size_t>(change.index)].m_nId;
    const CUserList::PresenceChange one{id, change.state, change.phone};
    // The argument is a pointer and a length, which makes a batch of one change.
    g.list.ApplyPresenceChanges({&one, 1});
    EXPECT_EQ(NamesInOrder(g.list, g.group), ResortedNames(before, id, change.state, change.phone));
    // The fixture's own record must carry the new state, which shows that the list writes through
    // the item's pointer and not into a copy.
    EXPECT_EQ(g.people[static_cast<std::size_t>(change.index)].m_nState, change.state);
  }
}

TEST(UserListPresence, AChangeInAGroupOfAThousandMovesOneRowWithoutALayout) {
  std::vector<std::pair<int, int>> presences;
  // n0 to n299 are online and n300 to n999 are offline, so the group is already in presence order.
  for (int i = 0; i < 1000; ++i)
    presences.emplace_back(i < 300 ? 2 : 0, 0);
  PresenceGroup g(presences);
  g.list.resize(300, 400);
  g.list.show();
  // n10 is online already, so this changes nobody's presence. It gets the work of a group's first
  // change done before the layout counter is read.
  const CUserList::PresenceChange first{g.people[10].m_nId, 2, 0};
  g.list.ApplyPresenceChanges({&first, 1});
  const std::vector<QString> before = NamesInOrder(g.list, g.group);
  // The comma operator calls RowCount first and drops its value, so a layout caused by that call
  // is already counted when RowLayouts is read. Without it, a pending layout could be charged to
  // the change under test.
  const int layouts = (g.list.Items().RowCount(), g.list.Items().RowLayouts());

  const ContactInfo& mover = g.people[700];
  const CUserList::PresenceChange change{mover.m_nId, 2, 0};
  // Must be computed before the change is applied, since ShownRecords reads the live records.
  const std::vector<QString> expected =
      ResortedNames(ShownRecords(g.list, g.group), mover.m_nId, 2, 0);
  g.list.ApplyPresenceChanges({&change, 1});
  const std::vector<QString> after = NamesInOrder(g.list, g.group);
  EXPECT_EQ(after, expected);
  // Everybody else keeps their order; only the mover's row moved, and the rows were not laid
  // out again.
  std::vector<QString> othersBefore = before;
  std::vector<QString> othersAfter = after;
  // Erases by value, which removes just the mover because the names are unique. What remains must
  // be the same sequence in both lists.
  std::erase(othersBefore, mover.m_strName);
  std::erase(othersAfter, mover.m_strName);
  EXPECT_EQ(othersBefore, othersAfter);
  EXPECT_EQ(g.list.Items().RowLayouts(), layouts);
  const int row = g.list.Items().RowOf(g.list.FindItemByKey(g.group, mover.m_nId));
  // n299 was the last person online, so a stable sort puts n700 directly below it.
  EXPECT_EQ(g.list.Items().RowItem(row - 1), g.list.FindItemByKey(g.group, g.people[299].m_nId));
  // The rows' tops still add up: a hit test at the mover's top finds it.
  EXPECT_EQ(g.list.Items().RowAt(g.list.Items().RowTop(row)), row);
}

// An item's data says what it points to: a contact's item read as a recent conversation (or
// the reverse) gives nothing, whatever the list's draw mode.
TEST(UserListItems, AnItemIsReadOnlyAsWhatItHolds) {
  CUserList list;
  ContactInfo person = Person(10, QStringLiteral("n0"), 2, 0);
  RecentChatRecord recent;
  const HTREEITEM contactItem =
      list.InsertItem(HTREEITEM{}, CTreeItems::kLast, person.m_strName, true);
  const HTREEITEM recentItem =
      list.InsertItem(HTREEITEM{}, CTreeItems::kLast, QStringLiteral("r"), true);
  list.SetItemContact(&person, contactItem);
  list.SetItemRecent(&recent, recentItem);
  // Both draw modes run against the same two items, so the answers can depend only on which setter
  // filled the item. Mode 2 is the one the recent list fixture uses.
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    list.m_nDrawMode = mode;
    EXPECT_EQ(list.GetItemContact(contactItem), &person);
    EXPECT_EQ(list.GetItemRecent(contactItem), nullptr);
    EXPECT_EQ(list.GetItemContact(recentItem), nullptr);
    EXPECT_EQ(list.GetItemRecent(recentItem), &recent);
  }
}

TEST(UserListDrop, FilesAndFoldersArriveApartAndNonsenseIsLeftOut) {
  // The files have to exist on disk, because the list tells files, folders and missing names
  // apart.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
  QFile file(dir.filePath(QStringLiteral("report.txt")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Nothing was written, so the file is empty; it still has to arrive as a dropped file.
  file.close();

  // Declared before the group so that it is destroyed after the list that sends messages to it.
  RecordingOwner owner;
  PresenceGroup g({{2, 0}});
  g.list.SetOwner(&owner);
  g.list.m_bNotify = true;
  g.list.SetFileDrops(true);
  g.list.resize(300, 200);
  g.list.show();
  const HTREEITEM person = g.list.FindItemByKey(g.group, g.people[0].m_nId);

  // The events keep a bare pointer to the mime data, which is local to this lambda. That works
  // because sendEvent delivers synchronously and returns before the data goes away.
  const auto drop = [&](const QList<QUrl>& urls, const QPoint& at) {
    QMimeData data;
    data.setUrls(urls);
    // As a drag from another program arrives: it enters, moves and drops.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.list.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.list.viewport(), &move);
    QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.list.viewport(), &event);
  };
  const QUrl missing = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.txt")));
  const QUrl remote(QStringLiteral("https://example.com/a.txt"));
  // A name of 2100 characters for which no file was created, so it must be left out like the
  // missing one.
  const QUrl longName = QUrl::fromLocalFile(dir.path() + QLatin1Char('/') + QString(2100, u'x'));
  drop({QUrl::fromLocalFile(dir.filePath(QStringLiteral("report.txt"))),
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder"))), missing, remote, longName},
       RowCentre(g.list, person));
  // Has to be an ASSERT, since the next line reads the first element. Five URLs in one drop make
  // one record, not one per file.
  ASSERT_EQ(owner.drops.size(), 1u);
  const DroppedFiles& got = owner.drops[0];
  EXPECT_EQ(got.item, person);
  EXPECT_EQ(got.files, std::vector<QString>{QDir::cleanPath(dir.filePath("report.txt"))});
  EXPECT_EQ(got.folders, std::vector<QString>{QDir::cleanPath(dir.filePath("folder"))});
  // wParam carries the address of the sending list, so an owner can tell which list took the drop.
  EXPECT_EQ(owner.messages.back().wParam, reinterpret_cast<WPARAM>(&g.list));

  // Only names that do not exist, or a drop on empty space: nothing is sent.
  drop({missing, remote}, RowCentre(g.list, person));
  drop({QUrl::fromLocalFile(dir.filePath(QStringLiteral("report.txt")))}, QPoint(150, 190));
  // The messages were not cleared, so the single one counted is still that of the first drop.
  EXPECT_EQ(owner.Count(UM_FILES_DROPPED), 1);
}

// A recent list with a person, a public group and the load-more row.
struct RecentList {
  CUserList list;
  ContactListPictures pictures = MakeTestPictures();
  std::vector<RecentChatRecord> entries;
  std::vector<HTREEITEM> items;

  // Takes the records over once and does not change the vector afterwards, so the items' pointers
  // into it stay valid.
  explicit RecentList(std::vector<RecentChatRecord> records) : entries(std::move(records)) {
    list.m_nDrawMode = 2;
    list.m_nRowStyle = 1;
    list.SetItemHeight(68);
    list.SetPictures(&pictures);
    // Leaves room for every row plus 20 spare pixels, for example 2 * 68 + 20 = 156 for two
    // entries, so that no row is cut off in a grab.
    list.resize(280, 68 * static_cast<int>(entries.size()) + 20);
    // The loop variable must be a reference: its address is stored in the item, and a copy would
    // be gone after each pass.
    for (RecentChatRecord& entry : entries) {
      items.push_back(list.InsertItem(HTREEITEM{}, CTreeItems::kLast, entry.m_strTitle, true));
      list.SetItemRecent(&entry, items.back());
    }
    list.show();
  }
};

RecentChatRecord Entry(int kind, const QString& title, int unread) {
  RecentChatRecord entry;
  entry.m_nType = kind;
  entry.m_nFromId = 7;
  entry.m_nChatId = 55;
  entry.m_strTitle = title;
  entry.m_strContent = QStringLiteral("last message");
  entry.m_nUnread = unread;
  entry.m_nLastTime = 1700000000;
  return entry;
}

TEST(UserListRecent, TheBadgeShowsTheCountOrNinetyNinePlus) {
  // 99 and 100 stand on either side of the limit: 99 is still written out, 100 becomes "99+". Zero
  // gives an empty text, meaning no badge.
  const std::vector<std::pair<int, QString>> texts = {{0, QString()},
                                                      {1, QStringLiteral("1")},
                                                      {99, QStringLiteral("99")},
                                                      {100, QStringLiteral("99+")},
                                                      {12345, QStringLiteral("99+")}};
  for (const auto& [count, text] : texts)
    EXPECT_EQ(BadgeText(count), text) << count;

  RecentList recent({Entry(9, QStringLiteral("None"), 0), Entry(9, QStringLiteral("Many"), 100)});
  // The image is sampled with viewport coordinates below, which match its pixels at a device pixel
  // ratio of 1.
  const QImage shot = recent.list.viewport()->grab().toImage();
  QRect quiet;
  QRect busy;
  ASSERT_TRUE(recent.list.GetItemRect(recent.items[0], &quiet, false));
  ASSERT_TRUE(recent.list.GetItemRect(recent.items[1], &busy, false));
  // The badge sits at the right end of the lower half: the fallback colour, and white text.
  const QRect badgeArea(busy.right() - 60, busy.bottom() - 32, 60, 20);
  EXPECT_TRUE(HasColour(shot, badgeArea, kBadgeColour));
  EXPECT_TRUE(HasColour(shot, badgeArea, Qt::white, 20));
  // Shifting the area by the distance between the rows looks at the same spot in the row with
  // nothing unread, where the badge colour must be absent.
  EXPECT_FALSE(HasColour(shot, badgeArea.translated(0, quiet.top() - busy.top()), kBadgeColour));
  {
    // Without its picture the badge is still a pill whose white count reads on its red.
    RecentRowInput drawn;
    drawn.entry = &recent.entries[1];
    drawn.unread = 100;
    // Uses the row rectangle and font of the painted list, so the computed pill lies where the
    // list drew it.
    const RecentRowLayout shown = LayOutRecentRow(drawn, busy, 0, QFontMetrics(recent.list.font()));
    const QRect pill = shown.badgeFallback;
    // Three pixels left of the pill is plain row ground. The pill's corners must show the same
    // colour, as its ends are rounded.
    const QColor row = shot.pixelColor(pill.left() - 3, pill.center().y());
    for (const QPoint corner :
         {pill.topLeft(), pill.topRight(), pill.bottomLeft(), pill.bottomRight()})
      EXPECT_EQ(shot.pixelColor(corner).name().toStdString(), row.name().toStdString())
          << corner.x() << "," << corner.y();
    // Cutting 4 pixels off either end keeps the rounded corners out of the measurement, so the
    // paper colour is the pill's own.
    const TextColours count = MeasureText(shot, pill.adjusted(4, 0, -4, 0));
    EXPECT_EQ(count.paper, kBadgeColour);
    // 4.5 to 1 is the WCAG AA minimum contrast for text of normal size.
    EXPECT_GE(count.Contrast(), 4.5) << qPrintable(count.ink.name());
  }

  // The badge reaches 7 pixels before and 5 pixels after its text.
  RecentRowInput input;
  const RecentChatRecord entry = Entry(9, QStringLiteral("x"), 100);
  input.entry = &entry;
  input.unread = 100;
  const QFontMetrics metrics(recent.list.font());
  const RecentRowLayout layout = LayOutRecentRow(input, QRect(0, 0, 280, 68), 0, metrics);
  EXPECT_EQ(layout.badge, QStringLiteral("99+"));
  // QRect::right() is the last pixel inside the rectangle, so adding 1 gives the edge just past
  // the text. The text is taken to end there, and its left edge follows from its measured width.
  const int textRight = layout.badgeText.rect.right() + 1;
  const int textLeft = textRight - metrics.horizontalAdvance(layout.badge);
  EXPECT_EQ(textLeft - layout.badgeLeft.left(), 7);
  EXPECT_EQ(layout.badgeRight.right() + 1 - textRight, 5);
  EXPECT_EQ(layout.badgeFallback.right() + 1 - textRight, 5);
}

TEST(UserListRecent, APersonsPictureIsRound) {
  RecentList recent({Entry(0, QStringLiteral("Bob"), 0)});
  const QImage shot = recent.list.viewport()->grab().toImage();
  QRect row;
  ASSERT_TRUE(recent.list.GetItemRect(recent.items[0], &row, false));
  // The picture's square (10, top + 9, 49 x 49): the row's ground in its corners, the picture in
  // its middle.
  const QRect picture(10, row.top() + 9, 49, 49);
  // This point lies outside the picture, which starts at x 10 and 9 pixels down, so it gives the
  // bare ground to compare the corners with.
  const QColor ground = shot.pixelColor(3, row.top() + 3);
  for (const QPoint corner :
       {picture.topLeft(), picture.topRight(), picture.bottomLeft(), picture.bottomRight()})
    EXPECT_EQ(shot.pixelColor(corner).name().toStdString(), ground.name().toStdString())
        << corner.x() << "," << corner.y();
  EXPECT_NE(shot.pixelColor(picture.center()), ground);
}

TEST(UserListRecent, TheLoadMoreLinkSendsItsMessageWhenPressedAndReleasedOnIt) {
  RecordingOwner owner;
  RecentList recent({Entry(9, QStringLiteral("Chat"), 0), Entry(kRecentMoreRow, QString(), 0)});
  recent.list.SetOwner(&owner);
  recent.list.m_bNotify = true;
  QRect row;
  ASSERT_TRUE(recent.list.GetItemRect(recent.items[1], &row, false));
  // In a row 280 pixels wide right() is 279, which puts the link point at x 249 and the point
  // beside it at x 179.
  const QPoint link(row.right() - 30, row.top() + 20);
  const QPoint beside(row.right() - 100, row.top() + 20);
  struct Click {
    QPoint press, release;
    int sent;
  };
  // A press and a release must both hit the link: sliding off it or onto it in between sends
  // nothing.
  for (const Click& click : {Click{link, link, 1}, Click{link, beside, 0}, Click{beside, link, 0},
                             Click{beside, beside, 0}}) {
    // Cleared on each pass so that the count belongs to this click alone.
    owner.messages.clear();
    SendMouse(&recent.list, QEvent::MouseButtonPress, click.press, Qt::LeftButton);
    SendMouse(&recent.list, QEvent::MouseButtonRelease, click.release, Qt::LeftButton);
    // The link reports with the same message as a double click on a conversation, so an owner has
    // to tell the two apart by the entry.
    EXPECT_EQ(owner.Count(UM_USERLIST_DBLCLICK), click.sent)
        << click.press.x() << " " << click.release.x();
  }
  // A double click on the load-more row sends nothing; on a conversation it does.
  owner.messages.clear();
  SendMouse(&recent.list, QEvent::MouseButtonDblClick, beside, Qt::LeftButton);
  EXPECT_EQ(owner.Count(UM_USERLIST_DBLCLICK), 0);
  QRect chat;
  ASSERT_TRUE(recent.list.GetItemRect(recent.items[0], &chat, false));
  SendMouse(&recent.list, QEvent::MouseButtonDblClick, chat.center(), Qt::LeftButton);
  EXPECT_EQ(owner.Count(UM_USERLIST_DBLCLICK), 1);
}

TEST(UserListDrawing, OfflinePeopleAreGreyAndOnlinePeopleInColour) {
  ContactListPictures pictures = MakeTestPictures();
  PresenceGroup g({{2, 0}, {0, 0}, {0, 2}, {-1, 0}});
  g.list.SetPictures(&pictures);
  g.list.m_nRowStyle = 1;
  g.list.m_bOwnTexts = true;
  // Lets the department row and the person rows have different heights.
  g.list.SetUniformHeights(false);
  g.list.resize(300, 260);
  g.list.show();
  const QImage shot = g.list.viewport()->grab().toImage();
  struct Expect {
    int index;
    bool colour;
  };
  for (const Expect& e : {Expect{0, true}, Expect{1, false}, Expect{2, true}, Expect{3, false}}) {
    const HTREEITEM item = g.list.FindItemByKey(g.group, g.people[e.index].m_nId);
    RowGeometry geometry;
    ASSERT_TRUE(g.list.GetRowGeometry(item, &geometry));
    // Computes the layout with the list's own options, text and geometry, so the avatar is looked
    // for where it was painted.
    const PersonRowLayout layout =
        LayOutPersonRow(g.people[e.index], g.list.GetItemText(item), geometry, g.list.RowOptions(),
                        QFontMetrics(g.list.font()));
    // Moves 4 pixels inwards so that the avatar's edge and whatever surrounds it do not affect the
    // colour checks.
    const QRect inner = layout.avatar.adjusted(4, 4, -4, -4);
    EXPECT_EQ(HasColour(shot, inner, kAvatarColour), e.colour) << e.index;
    // The opposite check to the one above: an avatar without the test colour must also contain
    // nothing but grey, so a missing or differently coloured picture does not pass as offline.
    EXPECT_EQ(IsGreyOnly(shot, inner), !e.colour) << e.index;
  }
}

struct PersonCase {
  const char* name;
  ContactInfo info;
  PresenceMark mark;
  bool grey;
};

TEST(UserRowLayout, MarksGreyAndAvatarSizesFollowTheRowSwitches) {
  const std::vector<PersonCase> cases = {
      {"online", Person(1, "a", 2), PresenceMark::kNone, false},
      {"away", Person(1, "a", 1), PresenceMark::kAway, false},
      {"phone", Person(1, "a", 0, 2), PresenceMark::kPhone, false},
      {"offline", Person(1, "a", 0), PresenceMark::kNone, true},
      {"unset", Person(1, "a", -1), PresenceMark::kUnset, true},
  };
  RowGeometry g;
  // The row starts at 100 instead of 0, so a layout that forgot to add the row's top would fail
  // the centring check.
  g.row = QRect(0, 100, 300, 46);
  g.x0 = 57;
  const QFont font;
  for (const PersonCase& c : cases) {
    const PersonRowLayout layout =
        LayOutPersonRow(c.info, "a", g, UserRowOptions{}, QFontMetrics(font));
    EXPECT_EQ(layout.mark, c.mark) << c.name;
    EXPECT_EQ(layout.grey, c.grey) << c.name;
  }
  // avatarSize is the side of the ring and drawnSize that of the picture inside it, for example 40
  // and 38. The ring is centred by integer division, which truncates toward zero: 24 in a row of
  // 46 starts 11 pixels down, while 53 gives -7 / 2 = -3 and starts 3 pixels above the row.
  struct SizeCase {
    int rowStyle;
    bool large, smallRing;
    int avatarSize, drawnSize;
  };
  for (const SizeCase& s : {SizeCase{0, false, false, 20, 20}, SizeCase{0, false, true, 24, 22},
                            SizeCase{1, false, false, 40, 38}, SizeCase{1, true, false, 53, 49}}) {
    UserRowOptions o;
    o.rowStyle = s.rowStyle;
    o.largeAvatars = s.large;
    o.smallRing = s.smallRing;
    const PersonRowLayout layout =
        LayOutPersonRow(Person(1, "a", 2), "a", g, o, QFontMetrics(font));
    EXPECT_EQ(layout.avatarSize, s.avatarSize);
    EXPECT_EQ(layout.avatar.width(), s.drawnSize);
    // Centred in the row, the text after it.
    EXPECT_EQ(layout.ring.top() - g.row.top(), (g.row.height() - s.avatarSize) / 2);
    EXPECT_EQ(layout.name.rect.left(), layout.ring.left() + s.avatarSize + 5);
  }
  // A visitor gets no presence mark; a shaking avatar moves, its text does not.
  ContactInfo visitor = Person(1, "v", 1);
  // State 1 gave the away mark in the table above, so the missing mark here comes from the visitor
  // flag.
  visitor.m_bIsVisitor = 1;
  EXPECT_EQ(LayOutPersonRow(visitor, "v", g, {}, QFontMetrics(font)).mark, PresenceMark::kNone);
  ContactInfo shaking = Person(1, "s", 2);
  const PersonRowLayout still = LayOutPersonRow(shaking, "s", g, {}, QFontMetrics(font));
  // The tag value 3 shifts the avatar by one pixel right and down; the name rectangle is compared
  // to show that it stays put.
  shaking.m_nTag = 3;
  const PersonRowLayout shaken = LayOutPersonRow(shaking, "s", g, {}, QFontMetrics(font));
  EXPECT_EQ(shaken.avatar.topLeft() - still.avatar.topLeft(), QPoint(1, 1));
  EXPECT_EQ(shaken.name.rect, still.name.rect);
}

TEST(UserRowLayout, SignaturesStandBesideOrUnderTheNameAndGroupsBlink) {
  RowGeometry g;
  g.row = QRect(0, 0, 300, 46);
  g.x0 = 57;
  const QFont font;
  const QFontMetrics metrics(font);
  UserRowOptions o;
  o.rowStyle = 1;
  o.ownTexts = true;
  const ContactInfo signed_ = Person(1, QStringLiteral("Zhang"), 2, 0, QStringLiteral("busy"));
  // The passed text "x" must lose to the record's own name, because ownTexts is set.
  const PersonRowLayout side = LayOutPersonRow(signed_, "x", g, o, metrics);
  EXPECT_EQ(side.name.text, QStringLiteral("Zhang"));
  // The name's rectangle stops 40 pixels short of the right edge, at 260 in a row of 300.
  EXPECT_EQ(side.name.rect.right() + 1, 300 - 40);
  EXPECT_GE(side.second.rect.left(), side.name.rect.left() + metrics.horizontalAdvance("Zhang"));
  EXPECT_EQ(side.second.text, QStringLiteral("busy"));
  // Large avatars move the signature from beside the name to below it; the row grows to 68 to hold
  // both lines.
  o.largeAvatars = true;
  g.row.setHeight(68);
  const PersonRowLayout under = LayOutPersonRow(signed_, "x", g, o, metrics);
  EXPECT_TRUE(under.name.bold14);
  EXPECT_EQ(under.name.rect.left(), under.second.rect.left());
  // Masks out the other alignment flags, so that just the vertical placement is compared.
  EXPECT_EQ(under.name.align & Qt::AlignTop, Qt::AlignTop);
  EXPECT_EQ(under.second.align & Qt::AlignBottom, Qt::AlignBottom);

  ContactInfo group = Department(5, QStringLiteral("Sales"));
  RowGeometry d;
  d.row = QRect(0, 0, 300, 30);
  d.x0 = 38;
  d.hasChildren = true;
  d.topLevel = true;
  UserRowOptions themed;
  themed.colourTheme = true;
  themed.ownTexts = true;
  // The colours are picked from the skin's path, so the same department gets a different fill with
  // the default skin below.
  const DepartmentTheme pink = DepartmentThemeFor(QStringLiteral("/opt/p/skin/pink"));
  DepartmentRowLayout row = LayOutDepartmentRow(group, "Sales", d, themed, pink);
  EXPECT_EQ(row.arrowCell, 1);
  EXPECT_EQ(row.fill, QColor(252, 231, 238));
  EXPECT_EQ(row.line, QColor(212, 188, 192));
  EXPECT_TRUE(row.text.bold12);
  // With tag 1 a department's text is left empty, the dark half of the blink, while its fill and
  // arrow remain. The arrow goes from cell 1 when collapsed to cell 0 when expanded.
  group.m_nTag = 1;
  d.expanded = true;
  row = LayOutDepartmentRow(group, "Sales", d, themed, DepartmentThemeFor("/skin/default"));
  EXPECT_TRUE(row.text.text.isEmpty());
  EXPECT_EQ(row.arrowCell, 0);
  EXPECT_EQ(row.fill, QColor(232, 237, 241));
}

}  // namespace

namespace {

TEST(UserListPresence, ChangesThatComeTogetherArePaintedOnce) {
  std::vector<std::pair<int, int>> presences(40, {0, 0});
  PresenceGroup g(presences);
  g.list.SetUniformHeights(false);
  g.list.resize(300, 600);
  g.list.show();
  ASSERT_TRUE(WaitUntil([&g] { return g.list.viewport()->isVisible(); }));
  // Counts paint events as a filter on the viewport. Returning false passes each event on, so the
  // list still paints as usual.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      paints += event->type() == QEvent::Paint ? 1 : 0;
      return false;
    }
  } counter;
  // Handles the paints left over from showing the window before the filter goes in; otherwise they
  // would be counted too.
  ProcessEvents();
  g.list.viewport()->installEventFilter(&counter);
  std::vector<CUserList::PresenceChange> changes;
  // Takes n0, n3 and so on up to n27, so the changed rows are spread out and most of them have to
  // move.
  for (int i = 0; i < 10; ++i)
    changes.push_back({g.people[static_cast<std::size_t>(i * 3)].m_nId, 2, 0});
  g.list.ApplyPresenceChanges(changes);
  ASSERT_TRUE(WaitUntil([&counter] { return counter.paints > 0; }));
  // Gives a second paint the chance to arrive. Checking right after the first one would miss it.
  ProcessEvents();
  EXPECT_EQ(counter.paints, 1);
}

TEST(UserListTips, ADepartmentTipCountsEveryoneBelowIt) {
  // A department with a sub-department; persons on the phone count as online.
  CUserList list;
  ContactInfo top = Department(1, QStringLiteral("Top"));
  ContactInfo sub = Department(2, QStringLiteral("Sub"));
  std::vector<ContactInfo> people = {Person(10, "a", 0, 2), Person(11, "b", 0), Person(12, "c", 0),
                                     Person(13, "d", 1), Person(14, "e", -1)};
  const HTREEITEM topItem = list.InsertItem(HTREEITEM{}, CTreeItems::kLast, "Top", false);
  list.SetItemContact(&top, topItem);
  const HTREEITEM subItem = list.InsertItem(topItem, CTreeItems::kLast, "Sub", false);
  list.SetItemContact(&sub, subItem);
  // a, b and c go directly under Top, d and e under Sub.
  for (std::size_t i = 0; i < people.size(); ++i) {
    const HTREEITEM item =
        list.InsertItem(i < 3 ? topItem : subItem, CTreeItems::kLast, people[i].m_strName, true);
    list.SetItemContact(&people[i], item);
  }
  // b and c are offline. a on the phone, d away and e with unset state -1 count as present, which
  // makes 3 of 5; Top's figures include the two people in Sub.
  EXPECT_EQ(list.DepartmentTip(topItem), QStringLiteral("Top (3/5)"));
  EXPECT_EQ(list.DepartmentTip(subItem), QStringLiteral("Sub (2/2)"));
  // A person's item is not a department and gives an empty tip.
  EXPECT_EQ(list.DepartmentTip(list.FindItemByKey(topItem, 10)), QString());
}

TEST(UserListRecent, TheBadgeAndIconsComeFromTheProgramFolder) {
  TestSkin skin;
  ASSERT_TRUE(QDir(skin.ProgramFolder()).mkpath(QStringLiteral("skin/other")));
  QImage badge(21, 18, QImage::Format_ARGB32);
  // Neither this colour nor that of the check picture is the fallback badge colour, so finding
  // them proves that the files were used.
  badge.fill(QColor(200, 30, 160));
  ASSERT_TRUE(badge.save(skin.ProgramFolder() + QStringLiteral("/skin/other/numback.png")));
  QImage check(53, 53, QImage::Format_ARGB32);
  check.fill(QColor(10, 200, 200));
  ASSERT_TRUE(check.save(skin.ProgramFolder() + QStringLiteral("/skin/other/check.png")));
  RecentList recent({Entry(5, QString(), 7)});
  // Fills the same struct the list was given a pointer to, so the list draws the new pictures
  // without another SetPictures.
  LoadRecentRowPictures(recent.pictures);
  EXPECT_TRUE(recent.pictures.recentIcons[0].isNull());  // no publicgroup.png
  recent.list.viewport()->update();
  const QImage shot = recent.list.viewport()->grab().toImage();
  QRect row;
  ASSERT_TRUE(recent.list.GetItemRect(recent.items[0], &row, false));
  EXPECT_TRUE(
      HasColour(shot, QRect(row.right() - 60, row.bottom() - 32, 60, 20), QColor(200, 30, 160)));
  // Once the badge picture is loaded, the fallback pill must not be drawn anywhere in the row.
  EXPECT_FALSE(HasColour(shot, row, kBadgeColour));
  EXPECT_TRUE(HasColour(shot, QRect(8, row.top() + 7, 53, 53), QColor(10, 200, 200)));
}

}  // namespace

namespace {

TEST(UserListRows, LargeAvatarsMakePersonRowsTallerAndGroupRowsStay) {
  PresenceGroup g({{2, 0}, {0, 0}, {0, 0}});
  g.list.SetUniformHeights(false);
  // A reference to the list's own rows, so the later checks see the heights after each refresh.
  const CTreeItems& items = g.list.Items();
  EXPECT_EQ(items.TotalHeight(), 30 + 3 * 46);
  g.list.RefreshAllItems(true);
  EXPECT_EQ(items.TotalHeight(), 30 + 3 * 68);
  // Row 0 is the department, 30 high, and rows 1 and 2 are 68 each, so row 3 starts at 166.
  EXPECT_EQ(items.RowTop(3), 30 + 2 * 68);
  // Row 1 covers 30 to 97, so 98 is the first pixel of row 2; this checks the boundary itself.
  EXPECT_EQ(items.RowAt(30 + 68), 2);
  g.list.RefreshAllItems(false);
  EXPECT_EQ(items.TotalHeight(), 30 + 3 * 46);

  // Uniform rows: the tree's row height follows.
  PresenceGroup uniform({{2, 0}});
  uniform.list.SetItemHeight(46);
  uniform.list.RefreshAllItems(true);
  EXPECT_EQ(uniform.list.GetItemHeight(), 68);
  // With uniform heights the department row grows as well, giving 136 instead of 30 + 68.
  EXPECT_EQ(uniform.list.Items().TotalHeight(), 2 * 68);
}

}  // namespace
