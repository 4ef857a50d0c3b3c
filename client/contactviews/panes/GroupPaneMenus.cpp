/*
 * Chooses menu items from a plain state struct, without touching a pane or a store. The two group
 * panes first let SharedMenu settle a multiple selection or the user's own row, and go on to their
 * own switch only when it adds nothing. Recent conversations are chosen by the entry's kind
 * instead. An empty result means there is no menu to offer for that state.
 */
#include "contactviews/panes/GroupPaneMenus.h"

#include <algorithm>

#include "contactviews/panes/PaneMenuBlocks.h"

using namespace PaneCommand;

namespace {

PaneMenuItem Item(UINT id, const char16_t* text, bool greyed = false) {
  return MenuCommand(id, QString::fromUtf16(text), greyed);
}

void Append(PaneMenu& menu, const PaneMenu& items) {
  menu.insert(menu.end(), items.begin(), items.end());
}

// The item offers the opposite of the present state: a muted group gets the unblock command, any
// other the block command.
PaneMenuItem GroupTipItem(bool muted) {
  return muted ? Item(kUnblockTips, u"接收群消息提示") : Item(kBlockTips, u"屏蔽群消息提示");
}

// What both group panes show for several rows and for the own row; false for anything else.
bool SharedMenu(const GroupPaneMenuState& state, PaneMenu& menu) {
  // Tested before the target, so with several rows selected the kind of the caret row does not
  // matter, even when it is the user's own.
  if (state.multiSelection) {
    Append(menu, GroupSendBlock(false));
    return true;
  }
  if (state.target == GroupPaneTarget::kOwnItem) {
    Append(menu, OwnItemMenu());
    return true;
  }
  return false;
}

}  // namespace

PaneMenu ContactGroupMenu(const GroupPaneMenuState& state) {
  PaneMenu menu;
  if (SharedMenu(state, menu)) return menu;
  switch (state.target) {
    case GroupPaneTarget::kPerson:
      Append(menu, PersonBlock({.moveGroups = std::nullopt, .fileGreyed = state.fileUnreachable}));
      Append(menu, {MenuSeparator(),
                    Item(kRemoveFromContactGroup, u"从联系组中移除", state.userOffline)});
      break;
    case GroupPaneTarget::kEmptyGroup:
    case GroupPaneTarget::kGroup: {
      Append(menu, GroupSendBlock(state.target == GroupPaneTarget::kEmptyGroup));
      // Being offline greys the four group commands but keeps them in place, so the menu has the
      // same shape in both states.
      const bool off = state.userOffline;
      Append(menu, {MenuSeparator(), Item(kRenameContactGroup, u"重命名", off),
                    Item(kDeleteContactGroup, u"删除分组", off),
                    Item(kAddToContactGroup, u"添加联系人", off),
                    Item(kOrderContactGroups, u"分组排序", off)});
      break;
    }
    // No caret row and a leaf that is not a person both end here with an empty menu.
    default:
      break;
  }
  return menu;
}

PaneMenu PublicGroupMenu(const GroupPaneMenuState& state) {
  PaneMenu menu;
  if (SharedMenu(state, menu)) return menu;
  const bool off = state.userOffline;
  switch (state.target) {
    case GroupPaneTarget::kPerson:
      Append(menu, PersonBlock({.moveGroups = std::nullopt, .fileGreyed = state.fileUnreachable}));
      // A smaller level ranks higher, and member commands appear only towards a lower rank. A
      // master (1) on an administrator (2) gets remove, transfer and revoke; on a plain member (3)
      // the last becomes grant. An administrator on a member gets removal alone, and an
      // administrator on another administrator (2 and 2) gets just the person block.
      if (state.ownLevel == 1 && state.memberLevel == 2) {
        Append(menu, {MenuSeparator(), Item(kRemoveGroupMember, u"从本群中移除", off),
                      Item(kTransferMaster, u"移交群主权限", off),
                      Item(kRevokeAdmin, u"收回管理员权限", off)});
      } else if (state.ownLevel == 1 && state.memberLevel == 3) {
        Append(menu, {MenuSeparator(), Item(kRemoveGroupMember, u"从本群中移除", off),
                      Item(kTransferMaster, u"移交群主权限", off),
                      Item(kGrantAdmin, u"设置管理员权限", off)});
      } else if (state.ownLevel == 2 && state.memberLevel == 3) {
        Append(menu, {MenuSeparator(), Item(kRemoveGroupMember, u"从本群中移除", off)});
      }
      break;
    case GroupPaneTarget::kEmptyGroup:
    case GroupPaneTarget::kGroup:
      // Unlike a contact group, a public group without member rows keeps its send items enabled:
      // both targets pass false.
      Append(menu, GroupSendBlock(false));
      Append(menu, {GroupTipItem(state.groupMuted), Item(kHistory, u"查看消息记录")});
      // The master can dismiss the group but is not offered to quit it; an administrator can quit
      // but not dismiss.
      if (state.ownLevel == 1) {
        Append(menu,
               {MenuSeparator(), Item(kAddGroupMembers, u"添加群成员", off),
                Item(kGroupData, u"查看/修改群资料", off), Item(kDismissGroup, u"解散群", off)});
      } else if (state.ownLevel == 2) {
        Append(menu, {MenuSeparator(), Item(kAddGroupMembers, u"添加群成员", off),
                      Item(kGroupData, u"查看/修改群资料", off), Item(kQuitGroup, u"退出群", off)});
      } else {
        // Levels other than 1 and 2 land here, including the default 3. The group data item keeps
        // its command but its text offers viewing only.
        Append(menu, {Item(kGroupData, u"查看群资料", off), Item(kQuitGroup, u"退出群", off)});
      }
      break;
    default:
      break;
  }
  return menu;
}

PaneMenu RecentMenu(const RecentMenuState& state) {
  PaneMenu menu;
  switch (state.kind) {
    case 0:
      if (state.partnerVisitor) {
        // With the visitor offline, only profile, history and the final removal remain; the
        // transfer item needs both an online visitor and an open session.
        if (!state.partnerOffline) {
          Append(menu, {Item(kMessage, u"收发即时消息")});
          if (state.visitorSessionOpen) Append(menu, {Item(kTransferVisitor, u"客服转换")});
        }
        Append(menu, {Item(kProfile, u"查看资料"), Item(kHistory, u"消息记录")});
      } else {
        const bool unknown = state.partnerUnknown;
        // An unknown partner always greys the file item. A known one greys it only when offline
        // with no offline-file route: offline with a route, or online without one, leaves it
        // enabled.
        const bool noFile = unknown || (state.noOfflineFileRoute && state.partnerOffline);
        Append(menu, {Item(kMessage, u"收发即时消息", unknown), Item(kFile, u"发送文件", noFile),
                      Item(kMail, u"发送电子邮件", unknown), Item(kHistory, u"查看消息记录"),
                      Item(kProfile, u"查看详细资料")});
      }
      break;
    case 1:
      Append(menu, {Item(kMessage, u"收发即时消息"), Item(kFile, u"发送文件"),
                    Item(kMail, u"发送电子邮件"), Item(kBroadcast, u"广播消息"),
                    Item(kHistory, u"查看消息记录")});
      break;
    case 2:
      // Same items as kind 1, with the tip item added before the history.
      Append(menu, {Item(kMessage, u"收发即时消息"), Item(kFile, u"发送文件"),
                    Item(kMail, u"发送电子邮件"), Item(kBroadcast, u"广播消息"),
                    GroupTipItem(state.groupMuted), Item(kHistory, u"查看消息记录")});
      break;
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
      // Returns at once because the removal item is already in this list; going on to the common
      // tail would add it a second time.
      Append(menu, {Item(kMessage, u"打开消息"), Item(kRemoveFromRecent, u"从消息列表移除")});
      return menu;
    default:
      return menu;
  }
  // Conversations end with the removal; the recent pane never offers e-mail.
  Append(menu, {Item(kRemoveFromRecent, u"从消息列表移除")});
  std::erase_if(menu, [](const PaneMenuItem& item) { return item.id == kMail; });
  return menu;
}
