// The contact panes' right-click menus as tables: for each pane state the items in order, with
// their greyed (~) and checked (*) marks; sub-menus open with their title and ">" and list
// their items indented; "-" is a separator.

#include <gtest/gtest.h>

#include <QAction>

#include "BCMenu.h"
#include "contactviews/panes/OrganisationMenus.h"
#include "contactviews/panes/PaneMenuBlocks.h"
#include "contactviews/panes/VisitorList.h"

namespace {

// Sub-items are tested first, so only an entry with id 0 and no sub-items counts as a separator.
// Commands are written by id without their text, which means a changed caption does not break the
// tables; sub-menus have their title compared. A greyed and checked command would read "35001~*",
// in that order.
QStringList Describe(const PaneMenu& menu, const QString& indent = {}) {
  QStringList out;
  for (const PaneMenuItem& item : menu) {
    if (!item.items.empty()) {
      out << indent + item.text + QStringLiteral(">");
      // The recursive call returns the sub-menu's lines already indented by two more spaces, and
      // they are appended flat, so "头像显示>" is followed by "  34001" as the next element of the
      // same list.
      out << Describe(item.items, indent + QStringLiteral("  "));
    } else if (item.id == 0) {
      out << indent + QStringLiteral("-");
    } else {
      out << indent + QString::number(item.id) + (item.greyed ? QStringLiteral("~") : QString()) +
                 (item.checked ? QStringLiteral("*") : QString());
    }
  }
  return out;
}

// The starting point of nearly every case: one selected row with a person under the caret. All
// other fields keep the defaults of MenuState, and the expected tables depend on them: the plain
// department case sets no showType and still gets a menu, while showType 0 gives none.
MenuState Person(int listType, int state) {
  MenuState s;
  s.listType = listType;
  s.selectedCount = 1;
  s.caret = CaretKind::Person;
  s.contactState = state;
  return s;
}

// The builder is a plain function pointer, so one loop can run OrganisationMenu and FriendMenu
// alike. Cases are filled by position, so the order of the fields matters.
struct MenuCase {
  const char* name;
  MenuState state;
  PaneMenu (*build)(const MenuState&);
  QStringList expected;
};

// Works on its own copy of the state and returns it, which lets a case be written as a single
// expression. The function pointer takes only lambdas without captures, so a change can set
// constants but not use local variables.
MenuState With(MenuState s, void (*change)(MenuState&)) {
  change(s);
  return s;
}

// Shared by the cases with several rows selected, in panes 0 and 5, and by a department of pane 7.
const QStringList kGroupSend{"35001", "35002", "35004"};
const QStringList kOwn{"35005", "35006"};

}  // namespace

TEST(PaneMenus, OrganisationFriendsAndColleagueMenusFollowTheirTables) {
  // Cases mostly differ from a neighbour in one setting, so reading them in pairs shows its
  // effect: Person(0, 0) expects "35002~", and the same state with offlineFileRoute set expects
  // "35002".
  const std::vector<MenuCase> cases = {
      {"three selected in the organisation pane",
       With(Person(0, 2), [](MenuState& s) { s.selectedCount = 3; }), OrganisationMenu, kGroupSend},
      {"no caret item",
       With(Person(0, 2), [](MenuState& s) { s.caret = CaretKind::None; }),
       OrganisationMenu,
       {}},
      {"own item in the organisation pane",
       With(Person(0, 2), [](MenuState& s) { s.caret = CaretKind::Own; }), OrganisationMenu, kOwn},
      {"own item in the friends pane",
       With(Person(5, 2), [](MenuState& s) { s.caret = CaretKind::Own; }), FriendMenu, kOwn},
      {"online contact, organisation pane",
       Person(0, 2),
       OrganisationMenu,
       {"35001", "35002", "35007", "35008", "35036"}},
      {"offline contact without an offline-file route",
       Person(0, 0),
       OrganisationMenu,
       {"35001", "35002~", "35007", "35008", "35036"}},
      {"offline contact with a route",
       With(Person(0, 0), [](MenuState& s) { s.offlineFileRoute = true; }),
       OrganisationMenu,
       {"35001", "35002", "35007", "35008", "35036"}},
      {"blocked contact while the user is offline",
       With(Person(0, 2),
            [](MenuState& s) {
              // 35037 takes the place of 35036 here and is greyed. Both flags change together, so
              // this case alone does not tell which of them causes the greying.
              s.tipsBlocked = true;
              s.userOnline = false;
            }),
       OrganisationMenu,
       {"35001", "35002", "35007", "35008", "35037~"}},
      {"contact in the all-colleagues pane has no tip item",
       Person(7, 2),
       OrganisationMenu,
       {"35001", "35002", "35007", "35008"}},
      {"custom grouping leads with the move sub-menu",
       With(Person(0, 0),
            [](MenuState& s) {
              // The groups get consecutive ids in the order of the vector: the first is 35060, the
              // second 35061. The sub-menu comes before the person's usual commands, which stay as
              // in the offline case without a route.
              s.showType = 2;
              s.moveGroups = std::vector<QString>{"我的联系人", "R&D"};
            }),
       OrganisationMenu,
       {"移动联系人至>", "  35060", "  35061", "35001", "35002~", "35007", "35008", "35036"}},
      {"department, organisation structure",
       With(Person(0, 2), [](MenuState& s) { s.caret = CaretKind::Group; }),
       OrganisationMenu,
       {"头像显示>", "  34001", "  34002*", "-", "34005", "35001", "35002", "35003", "35004"}},
      {"department with large avatars",
       With(Person(0, 2),
            [](MenuState& s) {
              // Outside custom grouping an empty group keeps all its send commands enabled;
              // compare the empty friend group below, where three of them are greyed. The check
              // mark moves from 34002 to 34001 with the large avatars.
              s.caret = CaretKind::EmptyGroup;
              s.largeAvatars = true;
            }),
       OrganisationMenu,
       {"头像显示>", "  34001*", "  34002", "-", "34005", "35001", "35002", "35003", "35004"}},
      {"the default friend group in custom grouping",
       With(Person(0, 2),
            [](MenuState& s) {
              // Custom grouping adds the second display sub-menu and the commands 35051 to 35055.
              // For the default group 35053 and 35054 are greyed, but they still keep their places
              // in the menu.
              s.caret = CaretKind::Group;
              s.showType = 2;
              s.defaultGroup = true;
            }),
       OrganisationMenu,
       {"头像显示>", "  34001", "  34002*", "列表显示>", "  34003", "  34004*", "-", "34005",
        "35051", "35052", "35053~", "35054~", "35055", "35001", "35002", "35003", "35004"}},
      {"an empty friend group in custom grouping",
       With(Person(0, 2),
            [](MenuState& s) {
              // The reverse of the default group: 35053 and 35054 are enabled, while 35001 to
              // 35003 are greyed because the group is empty. 35004 stays enabled.
              s.caret = CaretKind::EmptyGroup;
              s.showType = 2;
            }),
       OrganisationMenu,
       {"头像显示>", "  34001", "  34002*", "列表显示>", "  34003", "  34004*", "-", "34005",
        "35051", "35052", "35053", "35054", "35055", "35001~", "35002~", "35003~", "35004"}},
      {"a department of the all-colleagues pane",
       With(Person(7, 2), [](MenuState& s) { s.caret = CaretKind::Group; }), OrganisationMenu,
       kGroupSend},
      {"an empty row of the all-colleagues pane",
       With(Person(7, 2), [](MenuState& s) { s.caret = CaretKind::Other; }),
       OrganisationMenu,
       {"35001~", "35002~", "35004~"}},
      {"an unknown display mode gives no menu",
       With(Person(0, 2),
            [](MenuState& s) {
              // The caret is on a group, which would otherwise give a full menu, so the empty
              // result comes from showType alone.
              s.caret = CaretKind::Group;
              s.showType = 0;
            }),
       OrganisationMenu,
       {}},
      {"friend of unknown presence without a route",
       Person(5, -1),
       FriendMenu,
       {"35001", "35002~", "35007", "35008", "35036"}},
      {"friends pane, a row that is not a person",
       With(Person(5, 2), [](MenuState& s) { s.caret = CaretKind::Group; }),
       FriendMenu,
       {}},
      {"friends pane, several selected",
       With(Person(5, 2), [](MenuState& s) { s.selectedCount = 2; }), FriendMenu, kGroupSend},
  };
  for (const MenuCase& c : cases) {
    // All cases fail on the same source line, so the trace is what names the one that did.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(c.build(c.state)), c.expected);
  }
}

// The visitor flag adds 35017 and 35019 and changes nothing else. In the tab table showType 2
// brings 35051 and 35055, orgType 2 brings 35052, and large only moves the check mark between
// 34001 and 34002.
TEST(PaneMenus, VisitorAndOrganisationTabMenus) {
  EXPECT_EQ(Describe(VisitorMenu(true)),
            (QStringList{"35001", "35017", "35007", "35008", "35018", "35019"}));
  EXPECT_EQ(Describe(VisitorMenu(false)), (QStringList{"35001", "35007", "35008", "35018"}));

  struct TabCase {
    int showType;
    bool large;
    int orgType;
    QStringList expected;
  };
  const std::vector<TabCase> cases = {
      {2, false, 2, {"头像显示>", "  34001", "  34002*", "-", "34005", "35051", "35052", "35055"}},
      {2, true, 1, {"头像显示>", "  34001*", "  34002", "-", "34005", "35051", "35055"}},
      {1, false, 2, {"头像显示>", "  34001", "  34002*", "-", "34005", "35052"}},
      {1, false, 1, {"头像显示>", "  34001", "  34002*", "-", "34005"}},
  };
  for (const TabCase& c : cases) {
    // Joins the two numbers into one label, for example 2 and 1 into 21, which differs for each of
    // the four cases.
    SCOPED_TRACE(c.showType * 10 + c.orgType);
    EXPECT_EQ(Describe(OrganisationTabMenu(c.showType, c.large, c.orgType)), c.expected);
  }
}

// Covers what Describe leaves out: the command texts and icons, and that the marks of the table
// arrive in the real menu as enabled and checked states.
TEST(PaneMenus, TheSkinnedMenuCarriesTextsMarksAndIcons) {
  // State 0 without an offline-file route is what greys 35002, checked further down as a disabled
  // action.
  MenuState state = Person(0, 0);
  state.showType = 2;
  state.moveGroups = std::vector<QString>{"我的联系人", "R&D"};
  const PaneMenu table = OrganisationMenu(state);
  const std::unique_ptr<BCMenu> menu = BuildSkinMenu(table);

  const QAction* file = menu->FindCommand(35002);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->text(), QStringLiteral("发送文件"));
  EXPECT_FALSE(file->isEnabled());
  EXPECT_TRUE(menu->FindCommand(35001)->isEnabled());
  EXPECT_EQ(menu->MenuIconMap.at(35001), 15);
  EXPECT_EQ(menu->MenuIconMap.at(35007), 6);
  // The ampersand of a group name is shown as written, not as an accelerator.
  ASSERT_NE(menu->FindCommand(35061), nullptr);
  // Qt reads a single ampersand in an action's text as the mark of a shortcut letter and a doubled
  // one as a literal character, so "R&D" has to be stored as "R&&D". 35061 is the second move
  // group.
  EXPECT_EQ(menu->FindCommand(35061)->text(), QStringLiteral("R&&D"));

  // showType is still 2 from above, so this second menu is that of the default friend group in
  // custom grouping, the state in which 35053 is greyed.
  state.caret = CaretKind::Group;
  state.defaultGroup = true;
  const std::unique_ptr<BCMenu> grouping = BuildSkinMenu(OrganisationMenu(state));
  ASSERT_NE(grouping->FindCommand(34002), nullptr);
  EXPECT_TRUE(grouping->FindCommand(34002)->isChecked());
  EXPECT_FALSE(grouping->FindCommand(34001)->isChecked());
  EXPECT_FALSE(grouping->FindCommand(35053)->isEnabled());
}
