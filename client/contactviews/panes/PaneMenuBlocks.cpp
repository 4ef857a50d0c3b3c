/*
 * Builds the pieces of the right-click menus as plain tables, which a pane joins into its own
 * menu. The functions keep no state: what is greyed, checked or left out follows from the
 * arguments alone.
 */
#include "contactviews/panes/PaneMenuBlocks.h"

using namespace PaneCommand;

PaneMenu OwnItemMenu() {
  return {MenuCommand(kPersonalSetup, QStringLiteral("个人资料设置")),
          MenuCommand(kSystemSetup, QStringLiteral("系统设置"))};
}

PaneMenu GroupSendBlock(bool greyed) {
  return {MenuCommand(kMessage, QStringLiteral("收发即时消息"), greyed),
          MenuCommand(kFile, QStringLiteral("发送文件"), greyed),
          MenuCommand(kBroadcast, QStringLiteral("广播消息"), greyed)};
}

QString EscapeMenuText(const QString& text) {
  // The menu takes a single "&" as a shortcut mark, so "R&D" is passed as "R&&D" to show one.
  QString escaped = text;
  escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return escaped;
}

PaneMenu PersonBlock(const PersonBlockOptions& options) {
  PaneMenu menu;
  if (options.moveGroups) {
    std::vector<PaneMenuItem> groups;
    // The id carries the group's position: for groups "A" and "B" the items get 35060 and 35061.
    // The order of moveGroups must therefore match the order used to read the id back.
    UINT id = kMoveToFriendGroup;
    for (const QString& name : *options.moveGroups) {
      groups.push_back(MenuCommand(id++, EscapeMenuText(name)));
    }
    menu.push_back(MenuPopup(QStringLiteral("移动联系人至"), std::move(groups)));
  }
  menu.push_back(MenuCommand(kMessage, QStringLiteral("收发即时消息")));
  menu.push_back(MenuCommand(kFile, QStringLiteral("发送文件"), options.fileGreyed));
  menu.push_back(MenuCommand(kHistory, QStringLiteral("查看消息记录")));
  menu.push_back(MenuCommand(kProfile, QStringLiteral("查看详细资料")));
  if (options.tipItem) {
    menu.push_back(
        options.tipsBlocked
            ? MenuCommand(kUnblockTips, QStringLiteral("接收消息提示"), options.tipGreyed)
            : MenuCommand(kBlockTips, QStringLiteral("屏蔽消息提示"), options.tipGreyed));
  }
  return menu;
}

PaneMenuItem AvatarDisplayMenu(bool largeAvatars) {
  return MenuPopup(QStringLiteral("头像显示"),
                   {MenuCommand(kLargeAvatars, QStringLiteral("大头像"), false, largeAvatars),
                    MenuCommand(kSmallAvatars, QStringLiteral("小头像"), false, !largeAvatars)});
}

// Exactly one item is checked: showType 1 checks the organisation structure, and any other value
// checks custom grouping.
PaneMenuItem ListDisplayMenu(int showType) {
  return MenuPopup(
      QStringLiteral("列表显示"),
      {MenuCommand(kOrganisationView, QStringLiteral("组织结构"), false, showType == 1),
       MenuCommand(kCustomGrouping, QStringLiteral("自定义分组"), false, showType != 1)});
}
