/*
 * Reads a pane's selection into a MenuState and turns such a state into menu items. MenuStateOf is
 * the only function here that touches the pane; the others work from their arguments alone.
 * OrganisationMenu and FriendMenu let a multiple selection win, then go by the caret kind, and
 * share PersonMenu for a person. DisplayModeMenu serves group rows, and OrganisationTabMenu serves
 * the empty area of the pane.
 */
#include "contactviews/panes/OrganisationMenus.h"

#include "ContactSettings.h"
#include "ContactStore.h"
#include "PaneListType.h"
#include "contactviews/panes/PaneMenuBlocks.h"
#include "contactviews/panes/UserListDlg.h"

using namespace PaneCommand;

namespace {

// The same text as FriendGroupList::kDefaultGroupName. MenuStateOf recognises the default group by
// this name, so the two must stay equal or rename and delete are no longer greyed for it.
const QString kDefaultFriendGroup = QStringLiteral("我的联系人");

// The greyed mark covers message, file and mail; the broadcast item stays enabled even for an
// empty group.
PaneMenu SendAndMailItems(bool greyed) {
  return {MenuCommand(kMessage, QStringLiteral("收发即时消息"), greyed),
          MenuCommand(kFile, QStringLiteral("发送文件"), greyed),
          MenuCommand(kMail, QStringLiteral("发送电子邮件"), greyed),
          MenuCommand(kBroadcast, QStringLiteral("广播消息"))};
}

void Append(PaneMenu& menu, PaneMenu items) {
  for (PaneMenuItem& item : items)
    menu.push_back(std::move(item));
}

// The caller decides whether files are greyed, because the organisation and friends panes judge an
// offline contact differently. Move groups are passed on only in custom grouping, and the tip item
// is left out for the all-colleagues pane.
PaneMenu PersonMenu(const MenuState& state, bool fileGreyed) {
  PersonBlockOptions options;
  options.moveGroups = state.showType == 2 ? state.moveGroups : std::nullopt;
  options.fileGreyed = fileGreyed;
  options.tipItem =
      state.listType == PaneList::kOrganisation || state.listType == PaneList::kFriends;
  options.tipsBlocked = state.tipsBlocked;
  options.tipGreyed = !state.userOnline;
  return PersonBlock(options);
}

}  // namespace

PaneMenu DisplayModeMenu(const MenuState& state, bool emptyGroup) {
  PaneMenu menu{AvatarDisplayMenu(state.largeAvatars)};
  if (state.showType == 2) menu.push_back(ListDisplayMenu(state.showType));
  menu.push_back(MenuSeparator());
  menu.push_back(MenuCommand(kRefreshContacts, QStringLiteral("刷新联系人列表")));
  if (state.showType == 2) {
    menu.push_back(MenuCommand(kNewFriendGroup, QStringLiteral("添加分组")));
    menu.push_back(MenuCommand(kFindContact, QStringLiteral("添加联系人")));
    menu.push_back(MenuCommand(kRenameFriendGroup, QStringLiteral("重命名"), state.defaultGroup));
    menu.push_back(MenuCommand(kDeleteFriendGroup, QStringLiteral("删除该组"), state.defaultGroup));
    menu.push_back(MenuCommand(kOrderFriendGroups, QStringLiteral("分组排序")));
    // Only custom grouping greys the send items for an empty group; the organisation structure
    // ignores emptyGroup and passes false.
    Append(menu, SendAndMailItems(emptyGroup));
  } else {
    Append(menu, SendAndMailItems(false));
  }
  return menu;
}

PaneMenu OrganisationTabMenu(int showType, bool largeAvatars, int orgType) {
  PaneMenu menu{AvatarDisplayMenu(largeAvatars), MenuSeparator(),
                MenuCommand(kRefreshContacts, QStringLiteral("刷新联系人列表"))};
  if (showType == 2) menu.push_back(MenuCommand(kNewFriendGroup, QStringLiteral("添加分组")));
  // Depends on the organisation type alone, so it can appear in either display mode; in custom
  // grouping it falls between adding and ordering groups.
  if (orgType == 2) menu.push_back(MenuCommand(kFindContact, QStringLiteral("添加联系人")));
  if (showType == 2) menu.push_back(MenuCommand(kOrderFriendGroups, QStringLiteral("分组排序")));
  return menu;
}

PaneMenu OrganisationMenu(const MenuState& state) {
  // Both conditions are needed: a list in multi-select mode with a single row selected still gets
  // the menu of its caret row.
  if (state.multiSelect && state.selectedCount > 1) return GroupSendBlock();
  switch (state.caret) {
    case CaretKind::None:
      return {};
    case CaretKind::Own:
      return OwnItemMenu();
    case CaretKind::Person:
      return PersonMenu(state, state.contactState == 0 && !state.offlineFileRoute);
    case CaretKind::Group:
    case CaretKind::EmptyGroup:
    case CaretKind::Other: {
      // A childless row that is neither a person nor a department counts as empty too, so in the
      // all-colleagues pane its send block is built as for an empty group.
      const bool empty = state.caret != CaretKind::Group;
      if (state.listType == PaneList::kAllColleagues) return GroupSendBlock(empty);
      if (state.showType != 1 && state.showType != 2) return {};
      return DisplayModeMenu(state, empty);
    }
  }
  return {};
}

PaneMenu FriendMenu(const MenuState& state) {
  if (state.multiSelect && state.selectedCount > 1) return GroupSendBlock();
  if (state.caret == CaretKind::Own) return OwnItemMenu();
  if (state.caret != CaretKind::Person) return {};
  // Here -1 counts as offline like 0, while OrganisationMenu tests for 0 only. A friend at -1 can
  // therefore be sent a file only over the offline-file route.
  const bool offline = state.contactState == 0 || state.contactState == -1;
  return PersonMenu(state, offline && !state.offlineFileRoute);
}

// Leaves moveGroups unset, so a pane that offers moving a friend has to fill it in before choosing
// the menu.
MenuState MenuStateOf(const CUserListDlg& pane) {
  MenuState state;
  const CUserList& list = pane.List();
  state.listType = pane.ListType();
  state.showType = pane.ShowType();
  state.selectedCount = pane.SelectedCount();
  state.multiSelect = list.m_bMultiSelect;
  state.largeAvatars = list.m_bLargeAvatar;
  state.userOnline = pane.IsUserOnline();
  state.offlineFileRoute = pane.Host().OfflineFileRoute();
  const HTREEITEM caret = list.GetSelectedItem();
  const ContactInfo* record = caret == HTREEITEM{} ? nullptr : list.GetItemContact(caret);
  // Children are tested before the record's type, so a row that has them is a group whatever its
  // record says. The type then separates persons, and a department without children becomes
  // EmptyGroup.
  if (caret == HTREEITEM{}) {
    state.caret = CaretKind::None;
  } else if (list.ItemHasChildren(caret)) {
    state.caret = CaretKind::Group;
  } else if (record && record->m_nType == 2) {
    state.caret = pane.IsOwnRecord(*record) ? CaretKind::Own : CaretKind::Person;
  } else {
    state.caret = record && record->m_nType == 1 ? CaretKind::EmptyGroup : CaretKind::Other;
  }
  // Without a record the presence, tip and default-group fields keep their initial values.
  if (record) {
    state.contactState = record->m_nState;
    // For a friend the presence is read from the store at the click and replaces the one in the
    // row's record.
    if (state.listType == PaneList::kFriends && record->m_nType == 2) {
      ContactInfo current;
      pane.Store().GetContactInfo(record->m_nId, current, false);
      state.contactState = current.m_nState;
    }
    state.tipsBlocked = IsMessageNoHint(0, static_cast<std::uint32_t>(record->m_nId));
    // Requires type 1 as well as the name, so a person with that display name is not taken for the
    // default group.
    state.defaultGroup = record->m_nType == 1 && record->m_strName == kDefaultFriendGroup;
  }
  return state;
}
