// The conversation window's participant menus and command ids as tables: a public group's
// member menu by the user's level, the member's level and sign-in; the participant menus of a
// multi-person conversation; the add-to menu of the toolbar; the capture button's menu and its
// arrow; and which action every command id stands for.

#include <gtest/gtest.h>

#include "ChatMenus.h"

namespace {

using namespace ChatMenus;

// The ids that open the member menu in every row below, except that a voice host's menu puts 40113
// in front of them. The order matters, since the id lists are compared as vectors.
const std::vector<UINT> kPersonIds = {40004, 40005, 40006, 40007, 40008};

// Takes ids by value, so kPersonIds itself is never changed. The second list goes behind the
// first: With({40113}, {40004, ...}) therefore expects 40113 in front.
std::vector<UINT> With(std::vector<UINT> ids, std::initializer_list<UINT> more) {
  ids.insert(ids.end(), more);
  return ids;
}

// Keeps menu order and looks only at the top level; items inside a popup are not visited.
std::vector<UINT> GreyedIds(const PaneMenu& menu) {
  std::vector<UINT> ids;
  for (const PaneMenuItem& item : menu)
    if (item.greyed) ids.push_back(item.id);
  return ids;
}

TEST(ChatMenusTest, TheMemberMenuFollowsBothLevelsAndSignIn) {
  struct Case {
    int user;
    int member;
    bool signedIn;
    std::vector<UINT> ids;
    std::vector<UINT> greyed;
  };
  // Each row gives the user's level, the member's level, sign-in, the expected ids and those of
  // them greyed. An owner gets 40091 and 40092 on an administrator but 40093 on a plain member; an
  // administrator gets only 40090, and only on a plain member. For an equal or higher level the
  // admin items are left out, not greyed.
  const Case cases[] = {
      {kOwner, kAdministrator, true, With(kPersonIds, {40090, 40091, 40092}), {}},
      {kOwner, kAdministrator, false, With(kPersonIds, {40090, 40091, 40092}),
       {40090, 40091, 40092}},
      {kOwner, kMember, true, With(kPersonIds, {40090, 40093}), {}},
      {kOwner, kMember, false, With(kPersonIds, {40090, 40093}), {40090, 40093}},
      {kAdministrator, kMember, true, With(kPersonIds, {40090}), {}},
      // An administrator's removal is not greyed while signed out.
      {kAdministrator, kMember, false, With(kPersonIds, {40090}), {}},
      {kAdministrator, kAdministrator, true, kPersonIds, {}},
      {kAdministrator, kOwner, true, kPersonIds, {}},
      {kMember, kMember, true, kPersonIds, {}},
      {kMember, kAdministrator, false, kPersonIds, {}},
      {kMember, kOwner, true, kPersonIds, {}},
      {kOwner, kOwner, true, kPersonIds, {}},
  };
  for (const Case& c : cases) {
    // All rows share the same two expectations, so the trace is what tells which row failed.
    SCOPED_TRACE(testing::Message() << "user " << c.user << ", member " << c.member
                                    << (c.signedIn ? ", signed in" : ", signed out"));
    // The facts not set here keep their defaults, which must grey no person command and add
    // neither 40113 nor 50000 for the rows to hold.
    GroupMemberFacts facts;
    facts.userLevel = c.user;
    facts.memberLevel = c.member;
    facts.signedIn = c.signedIn;
    const PaneMenu menu = GroupMemberMenu(facts);
    EXPECT_EQ(MenuCommandIds(menu), c.ids);
    EXPECT_EQ(GreyedIds(menu), c.greyed);
  }
}

TEST(ChatMenusTest, TheMemberMenuTextsAndItsOtherItems) {
  GroupMemberFacts owner;
  owner.userLevel = kOwner;
  owner.memberLevel = kAdministrator;
  const PaneMenu menu = GroupMemberMenu(owner);
  // Five person items plus three admin items make 8. The assertion ends the test before the
  // indexing below could run past a shorter menu.
  ASSERT_EQ(menu.size(), 8u);
  EXPECT_EQ(menu[5].text, QStringLiteral("从本群中移除"));
  EXPECT_EQ(menu[6].text, QStringLiteral("移交群主权限"));
  EXPECT_EQ(menu[7].text, QStringLiteral("收回管理员权限"));
  // Index 6 depends on the member's level: 40090 stays at 5, and a plain member has 40093 where an
  // administrator has 40091.
  EXPECT_EQ(GroupMemberMenu({kOwner, kMember})[6].text, QStringLiteral("设置管理员权限"));

  struct Case {
    const char* what;
    GroupMemberFacts facts;
    std::vector<UINT> ids;
    // Only a count here: the 7 of the first row is the five person items together with 40090 and
    // 40093.
    std::size_t greyed;
  };
  // The facts are filled by position: user level, member level, signed in, offline server, member
  // online, voice host, can be added. The last five are all bools, so a change in the field order
  // would compile and quietly alter what the rows mean. Position 8 counts from 0: 40113, five
  // person items, 40090 and 40091 fill 0 to 7, so 50000 lands at 8 and pushes 40092 to 9. Without
  // 40113 the same menu has eight items, and position 8 is also the last.
  const Case cases[] = {
      {"no offline server and the member offline: all greyed",
       {kOwner, kMember, true, false, false, false, false},
       With(kPersonIds, {40090, 40093}),
       7},
      {"no offline server but the member online", {kOwner, kMember, true, false, true}, With(kPersonIds, {40090, 40093}), 0},
      {"the voice host invites first", {kMember, kMember, true, true, true, true, false}, With({40113}, {40004, 40005, 40006, 40007, 40008}), 0},
      {"a stranger can be added, at position 8 or last",
       {kOwner, kAdministrator, true, true, true, false, true},
       With(kPersonIds, {40090, 40091, 40092, 50000}),
       0},
      {"the voice host's menu puts the contact after the admin items",
       {kOwner, kAdministrator, true, true, true, true, true},
       With({40113}, {40004, 40005, 40006, 40007, 40008, 40090, 40091, 50000, 40092}),
       0},
      {"a short menu gets the contact last", {kMember, kMember, true, true, true, false, true},
       With(kPersonIds, {50000}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PaneMenu built = GroupMemberMenu(c.facts);
    EXPECT_EQ(MenuCommandIds(built), c.ids);
    EXPECT_EQ(GreyedIds(built).size(), c.greyed);
  }
}

TEST(ChatMenusTest, TheParticipantMenusOfAMultiPersonConversation) {
  struct Case {
    const char* what;
    ParticipantFacts facts;
    std::vector<UINT> ids;
    std::vector<UINT> greyed;
  };
  // The facts stand for files possible, removable and voice host, in that order. Unlike the admin
  // items of a group's member menu, 40010 and 40005 stay in the menu and are greyed when they
  // cannot be used.
  const Case cases[] = {
      {"removable, files possible", {true, true, false}, {40004, 40005, 40007, 40008, 40010}, {}},
      {"started: the participant stays", {true, false, false}, {40004, 40005, 40007, 40008, 40010},
       {40010}},
      {"no way to send files", {false, true, false}, {40004, 40005, 40007, 40008, 40010}, {40005}},
      {"voice host", {true, true, true}, {40113, 40004, 40005, 40007, 40008, 40010}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PaneMenu menu = ParticipantMenu(c.facts);
    EXPECT_EQ(MenuCommandIds(menu), c.ids);
    EXPECT_EQ(GreyedIds(menu), c.greyed);
  }
  EXPECT_EQ(MenuCommandIds(SelectionMenu()), (std::vector<UINT>{40030, 40031, 40033}));
}

TEST(ChatMenusTest, TheAddToMenuListsTheContactGroupsAndTheWizard) {
  const PaneMenuItem wizard = MenuCommand(40040, QStringLiteral("联系组向导"));
  // A copy that differs only in its grey state, so the signed-out rows also prove that id and text
  // stay the same.
  PaneMenuItem greyWizard = wizard;
  greyWizard.greyed = true;
  // Only the popup itself is greyed; the group entries inside it keep their state, and the
  // signed-out row expects exactly that.
  const auto groups = [](std::vector<PaneMenuItem> items, bool greyed) {
    PaneMenuItem popup = MenuPopup(QStringLiteral("联系组"), std::move(items));
    popup.greyed = greyed;
    return popup;
  };
  // Ids count up from 41041 in the order of the names, the same numbering that ResolveCommand
  // turns back into an index. The ampersand is doubled because a single one in a menu text marks
  // the access key and would not be shown.
  const std::vector<PaneMenuItem> named = {MenuCommand(41041, QStringLiteral("客户")),
                                           MenuCommand(41042, QStringLiteral("R&&D")),
                                           MenuCommand(41043, QStringLiteral("老同学"))};
  struct Case {
    const char* what;
    std::vector<QString> names;
    bool signedIn;
    PaneMenu menu;
  };
  const Case cases[] = {
      {"no contact groups", {}, true, {wizard}},
      {"no contact groups, signed out", {}, false, {greyWizard}},
      {"three groups, an ampersand kept", {"客户", "R&D", "老同学"}, true,
       {groups(named, false), MenuSeparator(), wizard}},
      {"three groups, signed out", {"客户", "R&D", "老同学"}, false,
       {groups(named, true), MenuSeparator(), greyWizard}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AddToMenu(c.names, c.signedIn), c.menu);
  }
}

TEST(ChatMenusTest, TheCaptureMenuNamesTheCaptureKeyAndTheHideSetting) {
  struct Case {
    const char* what;
    CaptureMenuFacts facts;
    QString capture;
  };
  // The facts are hot keys on, default key in use, the user's key and hide window. The first row
  // carries a user's key that must be ignored while the default is in use. With no key to name,
  // the text ends after the word, without a trailing space.
  const Case cases[] = {
      {"the default key", {true, true, QStringLiteral("Ctrl+Shift+Q"), false},
       QStringLiteral("截图 Ctrl+Alt+M")},
      {"the user's key", {true, false, QStringLiteral("Ctrl+Shift+Q"), true},
       QStringLiteral("截图 Ctrl+Shift+Q")},
      {"hot keys off", {false, true, QStringLiteral("Ctrl+Shift+Q"), true}, QStringLiteral("截图")},
      {"the user's key not set", {true, false, QString(), false}, QStringLiteral("截图")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CaptureMenu(c.facts),
              (PaneMenu{MenuCommand(40310, c.capture),
                        MenuCommand(40311, QStringLiteral("截图时隐藏当前窗口"), false,
                                    c.facts.hideWindow)}));
  }
}

TEST(ChatMenusTest, TheCaptureButtonsRightMostFourteenPixelsOpenItsMenu) {
  const QRect button(147, 400, 40, 25);  // columns 147 to 186
  struct Case {
    int x;
    bool menu;
  };
  // The button's right edge is 147 + 40 = 187, exclusive, so fourteen pixels cover 173 to 186. The
  // rows test both sides of each edge: 172 is still the button proper, and 187 already lies
  // outside it.
  const Case cases[] = {{147, false}, {172, false}, {173, true}, {186, true}, {187, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(InMenuZone(button, c.x, kCaptureMenuZone), c.menu);
  }
}

TEST(ChatMenusTest, CommandIdsResolveToTheirActions) {
  struct Case {
    UINT id;
    std::size_t contactGroups;
    CommandChoice choice;
  };
  // Nothing and Base are different results: 40003 and 40212 give Nothing, while an id outside the
  // known ranges, such as 1, gives Base. A contact group's index is the id minus 41041 and must be
  // below the group count: with three groups 41043 gives 2, but 41044 would give 3 and falls to
  // Base. The range also stops before 50000 however many groups there are: 49999 gives 8958, while
  // 50001 is Base although 8960 is below 9000.
  const Case cases[] = {
      {40001, 0, {Command::SendWithEnter}},
      {40002, 0, {Command::SendWithCtrlEnter}},
      {40003, 0, {Command::Nothing}},
      {40004, 0, {Command::ChatWith}},
      {40010, 0, {Command::RemoveParticipant}},
      {40011, 0, {Command::GroupData}},
      {40014, 0, {Command::InviteToGroup}},
      {40030, 0, {Command::ChatWithSelected}},
      {40033, 0, {Command::BroadcastToSelected}},
      {40040, 0, {Command::NewContactGroup}},
      {40090, 0, {Command::RemoveMember}},
      {40091, 0, {Command::TransferOwner}},
      {40092, 0, {Command::RevokeAdmin}},
      {40093, 0, {Command::GrantAdmin}},
      {40212, 0, {Command::Nothing}},
      {40310, 0, {Command::Capture}},
      {40311, 0, {Command::ToggleHideOnCapture}},
      {50000, 0, {Command::AddContact}},
      // The transfer tree's ranges, edges included.
      {40020, 0, {Command::TransferTree}},
      {40029, 0, {Command::TransferTree}},
      {40050, 0, {Command::TransferTree}},
      {40052, 0, {Command::TransferTree}},
      {40053, 0, {Command::Base}},
      {40019, 0, {Command::Base}},
      // Three contact groups: 41041 to 41043; 41044 is not the window's.
      {41041, 3, {Command::AddToContactGroup, 0}},
      {41042, 3, {Command::AddToContactGroup, 1}},
      {41043, 3, {Command::AddToContactGroup, 2}},
      {41044, 3, {Command::Base}},
      {41040, 3, {Command::Base}},
      {41041, 0, {Command::Base}},
      {49999, 9000, {Command::AddToContactGroup, 8958}},
      {50001, 9000, {Command::Base}},
      {1, 0, {Command::Base}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " with " << c.contactGroups << " groups");
    EXPECT_EQ(ResolveCommand(c.id, c.contactGroups), c.choice);
  }
}

}  // namespace
