// A public group's window keeping up with its group through the calls the group routines make
// (GroupChatWindowCalls): a refresh that drops a member, joins of members already there, an
// ownership transfer, administrator rights, a rename, the group gone; the member menu a right
// click opens by the user's level; and the menu commands that go to the base.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>

#include "BCMenu.h"
#include "ChatCommands.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFrame.h"
#include "ChatParticipantMenus.h"
#include "ChatPeople.h"
#include "ChatPublicGroup.h"
#include "ChatWindowsForMainWindow.h"
#include "GeneratedSkin.h"
#include "GroupChatWindowCalls.h"
#include "GroupWindowCalls.h"
#include "KnownPeople.h"
#include "ParticipantRows.h"
#include "PublicGroupInfo.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "contactviews/panes/PaneMenu.h"
#include "contactviews/trees/UserList.h"

namespace {

// Opens windows for one public group and feeds them changes in two ways: through
// GroupChatWindowCalls::Current(), which finds the window by the group's sid, and directly through
// the window's PublicGroup() part. The results are read back from the conversation's fields, the
// levels in the participants list, the settings button and the ids of the member menu. A level is
// 1 for the owner, 2 for an administrator and 3 for a plain member, and the signed-in user is
// alice. The last test compares pixels of the drawn window with the image strip the marks come
// from.
constexpr std::uint32_t kGroup = 4242;

// Administrators and members go in as comma-separated ids, as the group record holds them. The
// record's id (3) differs from its sid (4242), so code that mixes up the two does not find the
// window.
PublicGroupInfo AllHands(std::int32_t master, const char* admins, const char* members) {
  PublicGroupInfo group;
  group.id = 3;
  group.sid = kGroup;
  group.name = QStringLiteral("All hands");
  group.master = static_cast<std::uint32_t>(master);
  group.admin = QString::fromLatin1(admins);
  group.member = QString::fromLatin1(members);
  return group;
}

class ChatGroupWindowTest : public ::testing::Test {
 protected:
  // Creating the window yields a handle, which m_windows turns into the dialog. Tests check the
  // result for null before using it.
  CChatDlg* Open(const PublicGroupInfo& group) {
    return m_windows.Window(GroupWindowCalls::Current().CreateGroupChatDlg(group));
  }
  // ParticipantMenuHere takes no participant, so the row is selected first and the menu is built
  // for that selection. An empty list means either that the participant has no row or that no menu
  // is offered.
  static std::vector<UINT> MenuOn(CChatDlg* window, std::int32_t id) {
    const HTREEITEM item = ParticipantItem(window, id);
    if (item == HTREEITEM{}) return {};
    window->People().MemberList()->SelectItem(item);
    const std::optional<PaneMenu> menu = window->Commands().ParticipantMenuHere();
    return menu ? MenuCommandIds(*menu) : std::vector<UINT>{};
  }

  // Members are destroyed in reverse order, so the windows go first, while the skin and the people
  // they were opened with still exist.
  GeneratedSkin m_skin;
  KnownPeople m_people;
  ChatWindowsForMainWindow m_windows;
};

// These five ids open the expected menu of each participant other than oneself; the rights of the
// user only add ids after them.
const std::vector<UINT> kPerson = {40004, 40005, 40006, 40007, 40008};

// Appends to a copy of kPerson. Order counts, because the vectors are compared element by element:
// Plus({40090}) is 40004 to 40008 followed by 40090.
std::vector<UINT> Plus(std::initializer_list<UINT> more) {
  std::vector<UINT> ids = kPerson;
  ids.insert(ids.end(), more);
  return ids;
}

TEST_F(ChatGroupWindowTest, TheRightClickMenuFollowsTheUsersLevel) {
  struct Case {
    const char* what;
    PublicGroupInfo group;
    std::int32_t on;
    // The exact ids from top to bottom. For an owner, 40091 and 40092 appear on an administrator
    // and 40093 on a plain member, while an administrator gets 40090 alone, and only on a plain
    // member.
    std::vector<UINT> ids;
  };
  // alice (1) owns, is an administrator, or is a plain member; carol (6) is an administrator.
  const Case cases[] = {
      {"owner on an administrator", AllHands(kAlice, "6", "1,5,6,7"), kCarol,
       Plus({40090, 40091, 40092})},
      {"owner on a member", AllHands(kAlice, "6", "1,5,6,7"), kDave, Plus({40090, 40093})},
      {"administrator on a member", AllHands(kBob, "1,6", "1,5,6,7"), kDave, Plus({40090})},
      {"administrator on an administrator", AllHands(kBob, "1,6", "1,5,6,7"), kCarol, kPerson},
      {"administrator on the owner", AllHands(kBob, "1,6", "1,5,6,7"), kBob, kPerson},
      {"member on a member", AllHands(kBob, "6", "1,5,6,7"), kDave, kPerson},
      {"oneself: no menu", AllHands(kAlice, "6", "1,5,6,7"), kAlice, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CChatDlg* window = Open(c.group);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(MenuOn(window, c.on), c.ids);
    window->CloseChatWindow(true);
    // No event loop runs in the test, so deferred deletions have to be delivered by hand. All the
    // cases use the same sid, and each must start without the window of the case before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ChatGroupWindowTest, ARefreshDropsAMemberAndSetsTheLevels) {
  CChatDlg* window = Open(AllHands(kBob, "6", "1,5,6,7,8"));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Element(ChatElement::kGroupSettings)->m_bEnabled);
  // dave leaves; alice becomes an administrator.
  GroupChatWindowCalls::Current().RefreshGroupInfo(kGroup, AllHands(kBob, "1,6", "1,5,6,8"));
  // The conversation's members leave out the user: "1,5,6,8" becomes 5, 6 and 8. The levels
  // checked next do include alice.
  EXPECT_EQ(window->Conversation().Members(), (std::vector<std::int32_t>{kBob, kCarol, kErin}));
  EXPECT_EQ(ParticipantLevels(window),
            (std::map<std::int32_t, int>{{kAlice, 2}, {kBob, 1}, {kCarol, 2}, {kErin, 3}}));
  EXPECT_TRUE(window->Element(ChatElement::kGroupSettings)->m_bEnabled);
  // Another group's record changes nothing.
  PublicGroupInfo other = AllHands(kBob, "", "1");
  // The other record lists alice as its sole member, so applying it by mistake would empty the
  // list, and the size of 3 below would fail.
  other.sid = kGroup + 1;
  GroupChatWindowCalls::Current().RefreshGroupInfo(other.sid, other);
  EXPECT_EQ(window->Conversation().Members().size(), 3u);
}

TEST_F(ChatGroupWindowTest, OwnershipAndAdministratorChanges) {
  CChatDlg* window = Open(AllHands(kAlice, "6", "1,5,6,7"));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Element(ChatElement::kGroupSettings)->m_bEnabled);
  // alice hands the group to carol, an administrator: alice takes carol's place.
  window->People().PublicGroup().OnOwnerTransferred(kCarol);
  EXPECT_EQ(window->Conversation().GroupFields().master, kCarol);
  // Before the transfer the list held carol alone. She leaves it on becoming the owner and alice
  // enters it, so the roles are swapped and nobody holds two.
  EXPECT_EQ(window->Conversation().GroupFields().admins, std::vector<std::int32_t>{kAlice});
  EXPECT_EQ(ParticipantLevels(window)[kAlice], 2);
  EXPECT_EQ(ParticipantLevels(window)[kCarol], 1);
  // Level 2 is enough for the settings button. It is disabled only when alice drops to level 3.
  EXPECT_TRUE(window->Element(ChatElement::kGroupSettings)->m_bEnabled);
  window->People().PublicGroup().OnAdminRevoked(kAlice);
  EXPECT_EQ(ParticipantLevels(window)[kAlice], 3);
  EXPECT_FALSE(window->Element(ChatElement::kGroupSettings)->m_bEnabled);
  window->People().PublicGroup().OnAdminGranted(kDave);
  // Granting the right a second time must not list dave twice.
  window->People().PublicGroup().OnAdminGranted(kDave);
  EXPECT_EQ(window->Conversation().GroupFields().admins, std::vector<std::int32_t>{kDave});
  EXPECT_EQ(ParticipantLevels(window)[kDave], 2);
  window->People().PublicGroup().OnMemberRemoved(kDave);
  // Removing a member takes the administrator right away too, so no id stays in admins without a
  // participant behind it.
  EXPECT_TRUE(window->Conversation().GroupFields().admins.empty());
  EXPECT_EQ(ParticipantLevels(window).count(kDave), 0u);
}

TEST_F(ChatGroupWindowTest, JoinsRenamesAndTheGroupGone) {
  CChatDlg* window = Open(AllHands(kBob, "", "1,5,6"));
  ASSERT_NE(window, nullptr);
  // 5 is in the group already and 7 comes twice, so 5 and 6 grow by a single 7.
  GroupChatWindowCalls::Current().OnGroupMembersChanged(kGroup, {5, 7, 7});
  EXPECT_EQ(window->Conversation().Members(), (std::vector<std::int32_t>{kBob, kCarol, kDave}));
  GroupChatWindowCalls::Current().OnGroupRenamed(kGroup, QStringLiteral("全体成员"));
  EXPECT_EQ(window->Conversation().GroupFields().name, QStringLiteral("全体成员"));
  EXPECT_TRUE(window->Frame().Caption().title.contains(QStringLiteral("全体成员")));
  // An empty name is ignored and the last known one stays.
  GroupChatWindowCalls::Current().OnGroupRenamed(kGroup, QString());
  EXPECT_EQ(window->Conversation().GroupFields().name, QStringLiteral("全体成员"));
  GroupChatWindowCalls::Current().CloseForGroupGone(kGroup);
  EXPECT_TRUE(window->IsClosing());
}

TEST_F(ChatGroupWindowTest, CommandsOutsideTheWindowsListGoToTheBase) {
  CChatDlg* window = Open(AllHands(kAlice, "6", "1,5,6,7"));
  ASSERT_NE(window, nullptr);
  // With three contact groups set, command 41043 is taken and 41044, one higher, is refused.
  window->People().ParticipantMenus().SetContactGroupIds({11, 12, 13}, true);
  EXPECT_TRUE(window->Commands().OnCommand(40003));
  EXPECT_TRUE(window->Commands().OnCommand(41043));
  EXPECT_FALSE(window->Commands().OnCommand(41044));
  EXPECT_FALSE(window->Commands().OnCommand(1));
}

TEST_F(ChatGroupWindowTest, TheWindowWithLevelMarksAndTheOwnersMemberMenu) {
  CChatDlg* window = Open(AllHands(kAlice, "6", "1,5,6,7,8"));
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  const QImage shot = Grab(window);
  SaveScreenshot(shot, QStringLiteral("ChatDlg-group-levels"));
  // The participants list shows the owner's and the administrator's marks left of the rows.
  const QRect list = window->People().MemberList()->geometry();
  EXPECT_FALSE(list.isEmpty());
  EXPECT_TRUE(HasInk(shot, list, Qt::black));
  // Each mark is its own cell of the window's strip, whole and alone: the owner's shows none
  // of the administrator's colour beside it, and the other way round.
  const QImage strip = LoadImageFromPack(QStringLiteral("userlistico_15.png"), g_strSkinIndexPath,
                                         g_strSkinDataPath);
  ASSERT_EQ(strip.size(), QSize(224, 15));
  // A cell's colour: its most saturated pixel (the badge, not the figure on it).
  const auto cellColour = [&](int cell) {
    // Starts without a colour, at saturation 0, so grey pixels never replace it. Half-transparent
    // edge pixels are skipped because they would be blended with the background once drawn.
    QColor best;
    for (int y = 0; y < strip.height(); ++y) {
      // Cells are 14 pixels wide and stand side by side: cell 1 covers x from 14 to 27.
      for (int x = cell * 14; x < cell * 14 + 14; ++x) {
        const QColor c = strip.pixelColor(x, y);
        if (c.alpha() == 255 && c.hsvSaturation() > best.hsvSaturation()) best = c;
      }
    }
    return best;
  };
  const QColor administrator = cellColour(0);
  const QColor owner = cellColour(1);
  const auto marksOf = [&](std::int32_t id) {
    // The row's rectangle is relative to the list, so the list's corner is added to reach the
    // pixels of the window's picture.
    QRect row;
    EXPECT_TRUE(
        window->People().MemberList()->GetItemRect(ParticipantItem(window, id), &row, false));
    // Left of the avatar, which stands 44 pixels in.
    return QRect(list.left() + row.left(), list.top() + row.top(), 44, row.height());
  };
  const auto shows = [&](const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        // The differences of the three channels are summed, so small drawing deviations still
        // match: 5 + 10 + 5 = 20 counts as the same colour, 24 does not. One such pixel is enough.
        if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                std::abs(c.blue() - colour.blue()) <
            24)
          return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(shows(marksOf(kAlice), owner));
  EXPECT_FALSE(shows(marksOf(kAlice), administrator));
  EXPECT_TRUE(shows(marksOf(kCarol), administrator));
  EXPECT_FALSE(shows(marksOf(kCarol), owner));

  window->People().MemberList()->SelectItem(ParticipantItem(window, kCarol));
  const std::optional<PaneMenu> table = window->Commands().ParticipantMenuHere();
  ASSERT_TRUE(table.has_value());
  const std::unique_ptr<BCMenu> menu = BuildSkinMenu(*table);
  // The menu is never popped up, so it has to be given its size before it is grabbed.
  menu->adjustSize();
  const QImage picture = menu->grab().toImage();
  SaveScreenshot(picture, QStringLiteral("ChatDlg-group-member-menu"));
  // Five common commands plus the three an owner gets on an administrator. The height may exceed
  // eight rows by less than one row.
  EXPECT_EQ(menu->actions().size(), 8);
  EXPECT_GE(picture.height(), 8 * BCMenu::kRowHeight);
  EXPECT_LT(picture.height(), 9 * BCMenu::kRowHeight);
  EXPECT_TRUE(HasInk(picture, picture.rect(), Qt::black));
}

}  // namespace
