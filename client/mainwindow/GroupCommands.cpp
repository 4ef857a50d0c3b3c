/*
 * Places the group buttons, interprets clicks on the create button, and creates or opens public
 * groups. LoadAdministrators sets the one remembered flag, which the caller can read back and hand
 * to the static PlaceButtons. Creation runs from the permission checks through the dialog and the
 * server request to the local row and the list; refusals go to the text callback given at
 * construction.
 */
#include "GroupCommands.h"

#include <algorithm>
#include <vector>

#include "ChatDlgCalls.h"
#include "ChatWindows.h"
#include "ContactStatements.h"
#include "GroupRequests.h"
#include "GroupWindowCalls.h"
#include "TextLists.h"

namespace {

constexpr int kButtonTop = 201;
constexpr int kCreateWidth = 70;
constexpr int kButtonHeight = 25;

// Compares whole numbers after splitting the list, so 12 is not found in a list that holds only
// 123.
bool ListHolds(const QString& idList, std::int32_t id) {
  std::vector<std::int32_t> ids;
  SplitIdList(ids, idList);
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Ids 7 and 9 give ",7,9,"; no ids give a single comma.
QString JoinIds(const std::vector<std::uint32_t>& ids) {
  // Between commas, with a leading and a trailing comma, as the group lists keep them.
  QString text = QStringLiteral(",");
  for (std::uint32_t id : ids)
    text += QString::number(id) + QLatin1Char(',');
  return text;
}

}  // namespace

bool ContainsOwnId(const PublicGroupInfo& group, std::int32_t ownId) {
  return ListHolds(group.member, ownId);
}

GroupCommands::CreateAction GroupCommands::ActionOfCreateClick(const QRect& button, QPoint cursor,
                                                               int groupView) {
  // QRect::right() is the last column inside the button, hence the + 1: with left 100 and width 70
  // it is 169, and the arrow covers columns 156 to 169, 14 in all.
  const QRect arrow(QPoint(button.right() + 1 - kArrowWidth, button.top()), button.bottomRight());
  if (arrow.contains(cursor)) return CreateAction::Menu;
  return groupView == 1 ? CreateAction::ContactGroup : CreateAction::PublicGroup;
}

GroupCommands::ButtonPlaces GroupCommands::PlaceButtons(int clientWidth, bool administrator,
                                                        int currentTab) {
  ButtonPlaces places;
  if (administrator) {
    // At a client width of 300 the create button covers 190 to 259 and the administration button
    // 265 to 289. Without the latter the create button covers 220 to 289, so both layouts end 10
    // pixels before the right edge.
    places.create = QRect(clientWidth - 110, kButtonTop, kCreateWidth, kButtonHeight);
    places.admin = QRect(clientWidth - 35, kButtonTop, kButtonHeight, kButtonHeight);
  } else {
    places.create = QRect(clientWidth - 80, kButtonTop, kCreateWidth, kButtonHeight);
  }
  places.adminShown = administrator && currentTab == 2;
  return places;
}

GroupCommands::GroupCommands(ShowText showText) : m_showText(std::move(showText)) {}

bool GroupCommands::LoadAdministrators(std::int32_t ownId) {
  QString admins;
  GetPublicGroupAdmins(admins);
  // Assigned on each load, so a later one can also take the administrator state away.
  m_bAdministrator = ListHolds(admins, ownId);
  return m_bAdministrator;
}

std::optional<PublicGroupInfo> GroupCommands::CreatePublicGroup(QWidget* parent, std::int32_t ownId,
                                                                bool signedIn, bool mayCreate) {
  if (!signedIn) {
    m_showText(QString::fromUtf16(kNotSignedIn));
    return std::nullopt;
  }
  if (!mayCreate) {
    m_showText(QString::fromUtf16(kNoCreateRight));
    return std::nullopt;
  }
  const std::optional<GroupCreationChoice> choice =
      GroupWindowCalls::Current().RunCreateGroupDialog(parent);
  // A cancelled dialog or an empty name ends here, before a request is sent or a row stored.
  if (!choice || choice->name.isEmpty()) return std::nullopt;
  PublicGroupInfo group;
  // The leading :: selects the free function that makes the request; without it the name would
  // mean this method.
  group.orderid = ::CreatePublicGroup(choice->validateType, choice->name, choice->synopsis);
  group.master = static_cast<std::uint32_t>(ownId);
  group.validate_type = choice->validateType;
  group.name = choice->name;
  group.synopsis = choice->synopsis;
  group.admin = QString::number(static_cast<std::uint32_t>(ownId));
  // In force from the start: the server's list never sends the group back to its creator, so
  // a row left out of the shown groups would drop it from every list built later.
  group.is_del = 1;
  // The creator is the first member, whoever else was chosen.
  std::vector<std::uint32_t> members = {static_cast<std::uint32_t>(ownId)};
  // The own id and repeated choices are kept out: owner 5 with the choices 8, 5 and 8 gives
  // ",5,8,".
  for (std::uint32_t id : choice->members)
    if (std::find(members.begin(), members.end(), id) == members.end()) members.push_back(id);
  group.member = JoinIds(members);
  // The row's id must be in the record before the list and the caller receive it.
  group.id = InsertPublicGroup(group);
  GroupWindowCalls::Current().AddPublicGroupToList(group);
  return group;
}

void GroupCommands::OpenPublicGroupBySid(std::uint32_t sid, std::int32_t ownId,
                                         ChatWindows& windows) {
  PublicGroupInfo group;
  // An unknown group or one not in force is passed over silently; is_del is 1 for a group in
  // force, despite its name.
  if (!GetPublicGroupBySid(static_cast<std::int32_t>(sid), group) || group.is_del != 1) return;
  if (ContainsOwnId(group, ownId))
    windows.OpenPublicGroupWindow(group, false);
  else
    m_showText(QString::fromUtf16(kLeftTheGroup));
}
