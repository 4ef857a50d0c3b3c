/*
 * Builds the context menus of the contact-group, public-group and recent panes as plain lists of
 * command numbers, texts and greyed flags. Each builder works out its rows from the state record
 * alone, appending the shared blocks first and then the rows that depend on target, level or kind.
 * The caller gets the finished list by value; an unknown target or kind yields an empty one.
 */
#include "GroupPaneMenus.h"

#include <algorithm>

namespace {

PaneMenuItem Item(int command, const char16_t* text, bool greyed = false) {
  return {command, QString::fromUtf16(text), greyed, false};
}
PaneMenuItem Separator() {
  return {};
}

void Append(PaneMenu& menu, std::initializer_list<PaneMenuItem> items) {
  menu.insert(menu.end(), items);
}

void OwnItemMenu(PaneMenu& menu) {
  Append(menu, {Item(35005, u"个人资料设置"), Item(35006, u"系统设置")});
}

void GroupSendBlock(PaneMenu& menu, bool greyed) {
  Append(menu, {Item(35001, u"收发即时消息", greyed), Item(35002, u"发送文件", greyed),
                Item(35004, u"广播消息", greyed)});
}

void PersonBlock(PaneMenu& menu, bool fileUnreachable) {
  Append(menu, {Item(35001, u"收发即时消息"), Item(35002, u"发送文件", fileUnreachable),
                Item(35007, u"查看消息记录"), Item(35008, u"查看详细资料")});
}

PaneMenuItem GroupTipItem(bool muted) {
  return muted ? Item(35037, u"接收群消息提示") : Item(35036, u"屏蔽群消息提示");
}

}  // namespace

PaneMenu ContactGroupMenu(const GroupPaneMenuState& state) {
  PaneMenu menu;
  // A multiple selection decides the menu before the target is looked at, leaving just the three
  // sending commands.
  if (state.multiSelection) {
    GroupSendBlock(menu, false);
    return menu;
  }
  switch (state.target) {
    case GroupPaneTarget::kOwnItem:
      OwnItemMenu(menu);
      break;
    case GroupPaneTarget::kPerson:
      PersonBlock(menu, state.fileUnreachable);
      Append(menu, {Separator(), Item(35009, u"从联系组中移除", state.userOffline)});
      break;
    case GroupPaneTarget::kEmptyGroup:
    case GroupPaneTarget::kGroup: {
      // An empty contact group has nobody to send to, so the three sending rows are greyed; the
      // group commands below depend on the user being online instead.
      GroupSendBlock(menu, state.target == GroupPaneTarget::kEmptyGroup);
      const bool off = state.userOffline;
      Append(menu, {Separator(), Item(35010, u"重命名", off), Item(35011, u"删除分组", off),
                    Item(35012, u"添加联系人", off), Item(35013, u"分组排序", off)});
      break;
    }
    default:
      break;
  }
  return menu;
}

PaneMenu PublicGroupMenu(const GroupPaneMenuState& state) {
  PaneMenu menu;
  if (state.multiSelection) {
    GroupSendBlock(menu, false);
    return menu;
  }
  const bool off = state.userOffline;
  switch (state.target) {
    case GroupPaneTarget::kOwnItem:
      OwnItemMenu(menu);
      break;
    case GroupPaneTarget::kPerson:
      PersonBlock(menu, state.fileUnreachable);
      // Level 1 over a level 2 member gets 35034 to take the administrator right back, over a
      // level 3 member 35035 to grant it; level 2 can just remove level 3. Any other pair, such as
      // 2 over 2, adds no rows.
      if (state.ownLevel == 1 && state.memberLevel == 2) {
        Append(menu, {Separator(), Item(35032, u"从本群中移除", off),
                      Item(35033, u"移交群主权限", off), Item(35034, u"收回管理员权限", off)});
      } else if (state.ownLevel == 1 && state.memberLevel == 3) {
        Append(menu, {Separator(), Item(35032, u"从本群中移除", off),
                      Item(35033, u"移交群主权限", off), Item(35035, u"设置管理员权限", off)});
      } else if (state.ownLevel == 2 && state.memberLevel == 3) {
        Append(menu, {Separator(), Item(35032, u"从本群中移除", off)});
      }
      break;
    case GroupPaneTarget::kEmptyGroup:
    case GroupPaneTarget::kGroup:
      GroupSendBlock(menu, false);
      Append(menu, {GroupTipItem(state.groupMuted), Item(35007, u"查看消息记录")});
      if (state.ownLevel == 1) {
        Append(menu, {Separator(), Item(35026, u"添加群成员", off),
                      Item(35027, u"查看/修改群资料", off), Item(35030, u"解散群", off)});
      } else if (state.ownLevel == 2) {
        Append(menu, {Separator(), Item(35026, u"添加群成员", off),
                      Item(35027, u"查看/修改群资料", off), Item(35031, u"退出群", off)});
      } else {
        // Same command 35027 as above, but the text offers viewing without modifying.
        Append(menu, {Item(35027, u"查看群资料", off), Item(35031, u"退出群", off)});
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
        // An offline visitor leaves 35008 and 35007, plus the removal added at the end; 35017
        // needs him online with an open session.
        if (!state.partnerOffline) {
          Append(menu, {Item(35001, u"收发即时消息")});
          if (state.visitorSessionOpen) Append(menu, {Item(35017, u"客服转换")});
        }
        Append(menu, {Item(35008, u"查看资料"), Item(35007, u"消息记录")});
      } else {
        const bool unknown = state.partnerUnknown;
        // A known partner who is offline greys just the file row, and that only when there is no
        // offline route; an unknown partner greys the message row too.
        const bool noFile = unknown || (state.noOfflineFileRoute && state.partnerOffline);
        Append(menu, {Item(35001, u"收发即时消息", unknown), Item(35002, u"发送文件", noFile),
                      Item(35003, u"发送电子邮件", unknown), Item(35007, u"查看消息记录"),
                      Item(35008, u"查看详细资料")});
      }
      break;
    case 1:
      Append(menu,
             {Item(35001, u"收发即时消息"), Item(35002, u"发送文件"), Item(35003, u"发送电子邮件"),
              Item(35004, u"广播消息"), Item(35007, u"查看消息记录")});
      break;
    case 2:
      Append(menu, {Item(35001, u"收发即时消息"), Item(35002, u"发送文件"),
                    Item(35003, u"发送电子邮件"), Item(35004, u"广播消息"),
                    GroupTipItem(state.groupMuted), Item(35007, u"查看消息记录")});
      break;
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
      Append(menu, {Item(35001, u"打开消息"), Item(35038, u"从消息列表移除")});
      // These kinds already hold 35038, so they leave before the common ending would add it again.
      return menu;
    default:
      return menu;
  }
  // Conversations end with the removal; the recent pane never offers e-mail.
  Append(menu, {Item(35038, u"从消息列表移除")});
  // For kind 1 this leaves 35001, 35002, 35004, 35007 and 35038.
  std::erase_if(menu, [](const PaneMenuItem& item) { return item.command == 35003; });
  return menu;
}
