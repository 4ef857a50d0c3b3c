// The right-click menus of the contact-group, public-group and recent panes, as tables: each
// case gives the commands in order ("|" a separator, "-" after a command: greyed).

#include <gtest/gtest.h>

#include <QStringList>

#include "contactviews/panes/GroupPaneMenus.h"

namespace {

// Turns a menu into one line of text, so a whole menu can be compared at once. Items 35001, a
// greyed 35002, a separator and 35009 become "35001 35002- | 35009"; an empty menu becomes an
// empty string, as in the cases that expect no menu.
QString Written(const PaneMenu& menu) {
  QStringList words;
  for (const PaneMenuItem& item : menu) {
    // An id of 0 marks a separator; skipping the rest keeps it from being written as a number.
    if (item.id == 0) {
      words << QStringLiteral("|");
      continue;
    }
    words << QString::number(item.id) + (item.greyed ? QStringLiteral("-") : QString());
  }
  return words.join(u' ');
}

using T = GroupPaneTarget;

}  // namespace

TEST(GroupPaneMenus, ContactGroupPane) {
  struct Case {
    const char* what;
    GroupPaneMenuState state;
    const char* menu;
  };
  // Fields a case leaves out keep their defaults. A multiple selection takes precedence over the
  // target: with kPerson in both, it gives a shorter menu than a single person does. With
  // userOffline alone, a group keeps its first three commands and loses only those behind the
  // separator. An empty group is the reverse.
  const Case cases[] = {
      {"several rows", {.multiSelection = true, .target = T::kPerson}, "35001 35002 35004"},
      {"no caret row", {.target = T::kNothing}, ""},
      {"the own row", {.target = T::kOwnItem}, "35005 35006"},
      {"a person", {.target = T::kPerson}, "35001 35002 35007 35008 | 35009"},
      {"a person offline, user offline",
       {.target = T::kPerson, .userOffline = true, .fileUnreachable = true},
       "35001 35002- 35007 35008 | 35009-"},
      {"an empty group",
       {.target = T::kEmptyGroup},
       "35001- 35002- 35004- | 35010 35011 35012 35013"},
      {"a group, user offline",
       {.target = T::kGroup, .userOffline = true},
       "35001 35002 35004 | 35010- 35011- 35012- 35013-"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Written(ContactGroupMenu(c.state)), QString::fromUtf8(c.menu)) << c.what;
  // The texts of the pane's own commands.
  const PaneMenu group = ContactGroupMenu({.target = T::kGroup});
  // Separators count as items, so with one at index 3 the group's own commands start at 4. For a
  // person the separator is at 4 and the command checked below is at 5.
  EXPECT_EQ(group[4].text, QStringLiteral("重命名"));
  EXPECT_EQ(group[5].text, QStringLiteral("删除分组"));
  EXPECT_EQ(group[6].text, QStringLiteral("添加联系人"));
  EXPECT_EQ(group[7].text, QStringLiteral("分组排序"));
  EXPECT_EQ(ContactGroupMenu({.target = T::kPerson})[5].text, QStringLiteral("从联系组中移除"));
}

TEST(GroupPaneMenus, PublicGroupPaneByLevels) {
  struct Case {
    const char* what;
    GroupPaneMenuState state;
    const char* menu;
  };
  // Levels are 1 for the master, 2 for an administrator and 3 for a member. Commands on a person
  // appear only when the user's level ranks above that person's, so an administrator gets none on
  // another administrator. The master's last command depends on the target: 35034 for an
  // administrator, 35035 for a member. On the group, muting swaps 35036 for 35037, and the last
  // command is 35030 for the master but 35031 for the others.
  const Case cases[] = {
      {"a leaf that is no person", {.target = T::kOtherLeaf}, ""},
      {"master on an administrator",
       {.target = T::kPerson, .ownLevel = 1, .memberLevel = 2},
       "35001 35002 35007 35008 | 35032 35033 35034"},
      {"master on a member",
       {.target = T::kPerson, .ownLevel = 1, .memberLevel = 3},
       "35001 35002 35007 35008 | 35032 35033 35035"},
      {"administrator on a member, offline",
       {.target = T::kPerson, .userOffline = true, .ownLevel = 2, .memberLevel = 3},
       "35001 35002 35007 35008 | 35032-"},
      {"administrator on an administrator",
       {.target = T::kPerson, .ownLevel = 2, .memberLevel = 2},
       "35001 35002 35007 35008"},
      {"member on the master",
       {.target = T::kPerson, .ownLevel = 3, .memberLevel = 1},
       "35001 35002 35007 35008"},
      {"the group as a member",
       {.target = T::kGroup, .ownLevel = 3},
       "35001 35002 35004 35036 35007 35027 35031"},
      {"the group as an administrator, muted",
       {.target = T::kGroup, .ownLevel = 2, .groupMuted = true},
       "35001 35002 35004 35037 35007 | 35026 35027 35031"},
      {"the group as the master, offline",
       {.target = T::kGroup, .userOffline = true, .ownLevel = 1},
       "35001 35002 35004 35036 35007 | 35026- 35027- 35030-"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Written(PublicGroupMenu(c.state)), QString::fromUtf8(c.menu)) << c.what;
  // Both checks look at command 35027, whose text depends on the level. It is at index 5 for a
  // member and at 7 for the master, whose menu has a separator and 35026 before it.
  EXPECT_EQ(PublicGroupMenu({.target = T::kGroup, .ownLevel = 3})[5].text,
            QStringLiteral("查看群资料"));
  EXPECT_EQ(PublicGroupMenu({.target = T::kGroup, .ownLevel = 1})[7].text,
            QStringLiteral("查看/修改群资料"));
}

TEST(GroupPaneMenus, RecentPaneByKindNeverOffersMail) {
  struct Case {
    const char* what;
    RecentMenuState state;
    const char* menu;
  };
  // The kind picks the menu, and a visitor partner replaces the one for kind 0. Each menu here
  // that is not empty ends with 35038. An unknown partner greys both 35001 and 35002, while an
  // offline partner without a route for offline files greys only 35002. Kinds 6 and 1000 give no
  // menu at all.
  const Case cases[] = {
      {"a colleague", {.kind = 0}, "35001 35002 35007 35008 35038"},
      {"an unknown partner",
       {.kind = 0, .partnerUnknown = true},
       "35001- 35002- 35007 35008 35038"},
      {"offline without offline files",
       {.kind = 0, .partnerOffline = true, .noOfflineFileRoute = true},
       "35001 35002- 35007 35008 35038"},
      {"a visitor in conversation",
       {.kind = 0, .partnerVisitor = true, .visitorSessionOpen = true},
       "35001 35017 35008 35007 35038"},
      {"a visitor gone",
       {.kind = 0, .partnerVisitor = true, .partnerOffline = true},
       "35008 35007 35038"},
      {"a multi-person conversation", {.kind = 1}, "35001 35002 35004 35007 35038"},
      {"a muted group", {.kind = 2, .groupMuted = true}, "35001 35002 35004 35037 35007 35038"},
      {"broadcasts", {.kind = 3}, "35001 35038"},
      {"group verification", {.kind = 8}, "35001 35038"},
      {"kind 6", {.kind = 6}, ""},
      {"the more row", {.kind = 1000}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Written(RecentMenu(c.state)), QString::fromUtf8(c.menu)) << c.what;
  EXPECT_EQ(RecentMenu({.kind = 4})[0].text, QStringLiteral("打开消息"));
  EXPECT_EQ(RecentMenu({.kind = 4})[1].text, QStringLiteral("从消息列表移除"));
  // A visitor who is online but has no open session, a state the table above does not include.
  EXPECT_EQ(RecentMenu({.kind = 0, .partnerVisitor = true})[2].text, QStringLiteral("消息记录"));
}
