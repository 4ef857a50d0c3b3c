/*
 * Builds the conversation window's menus from facts the caller passes in and translates a chosen
 * command id back into an action. Nothing is remembered between the two steps: the id is the one
 * link. The builders write the ids as literals and kCommands lists them again, so an id changed or
 * added in one place must follow in the other, or ResolveCommand hands it to the base handling.
 * The contact-group items are numbered from their position, so resolving them needs the same
 * number of groups that the menu was built with.
 */
#include "ChatMenus.h"

#include <algorithm>
#include <iterator>

#include "HotKeys.h"

namespace ChatMenus {

namespace {

// The person items of the participant menus.
PaneMenu PersonItems(bool withMail, bool filesGreyed) {
  PaneMenu menu{MenuCommand(40004, QStringLiteral("收发即时消息")),
                MenuCommand(40005, QStringLiteral("发送文件"), filesGreyed)};
  if (withMail) menu.push_back(MenuCommand(40006, QStringLiteral("发送电子邮件")));
  menu.push_back(MenuCommand(40007, QStringLiteral("查看消息记录")));
  menu.push_back(MenuCommand(40008, QStringLiteral("查看详细资料")));
  return menu;
}

// A position past the end appends, so callers can name a fixed place without knowing how long the
// menu became.
void InsertAt(PaneMenu& menu, std::size_t position, PaneMenuItem item) {
  menu.insert(menu.begin() + static_cast<std::ptrdiff_t>(std::min(position, menu.size())),
              std::move(item));
}

PaneMenuItem InviteToVoiceItem() {
  return MenuCommand(40113, QStringLiteral("邀请语音会话"));
}

struct CommandEntry {
  UINT id;
  Command command;
};

// Ids mapped to Nothing are still the window's own: they are consumed without an action, while an
// id missing here may fall through to the base handling. The order of the entries does not matter
// as long as each id appears once, because the search takes the first match.
constexpr CommandEntry kCommands[] = {
    {40001, Command::SendWithEnter},
    {40002, Command::SendWithCtrlEnter},
    {40003, Command::Nothing},
    {40004, Command::ChatWith},
    {40005, Command::SendFileTo},
    {40006, Command::MailTo},
    {40007, Command::HistoryOf},
    {40008, Command::CardOf},
    {40010, Command::RemoveParticipant},
    {40011, Command::GroupData},
    {40012, Command::DismissGroup},
    {40013, Command::QuitGroup},
    {40014, Command::InviteToGroup},
    {40015, Command::SendFiles},
    {40016, Command::SendFolder},
    {40017, Command::History},
    {40018, Command::MessageManager},
    {40030, Command::ChatWithSelected},
    {40031, Command::SendFilesToSelected},
    {40032, Command::MailToSelected},
    {40033, Command::BroadcastToSelected},
    {40035, Command::SendOfflineFiles},
    {40040, Command::NewContactGroup},
    {40090, Command::RemoveMember},
    {40091, Command::TransferOwner},
    {40092, Command::RevokeAdmin},
    {40093, Command::GrantAdmin},
    {40110, Command::Voice},
    {40111, Command::VoiceMeeting},
    {40112, Command::VoiceSettings},
    {40113, Command::InviteToVoice},
    {40210, Command::RequestRemoteControl},
    {40211, Command::InviteRemoteAssist},
    {40212, Command::Nothing},
    {40310, Command::Capture},
    {40311, Command::ToggleHideOnCapture},
    {50000, Command::AddContact},
};

// The commands of the transfer tree of multi-person and group windows.
bool IsTransferTreeCommand(UINT id) {
  // Two ranges, both ends included, because the ids from 40030 on belong to the selection menu and
  // other commands.
  return (id >= 40020 && id <= 40029) || (id >= 40050 && id <= 40052);
}

// The last id the add-to-contact-group items may carry.
constexpr UINT kLastContactGroupCommand = 49999;

}  // namespace

PaneMenu GroupMemberMenu(const GroupMemberFacts& facts) {
  PaneMenu menu = PersonItems(true, false);
  const bool offline = !facts.signedIn;
  // The management items depend on both levels. Pairs not listed, such as two administrators or a
  // plain member as the user, get the person items alone.
  if (facts.userLevel == kOwner && facts.memberLevel == kAdministrator) {
    menu.push_back(MenuCommand(40090, QStringLiteral("从本群中移除"), offline));
    menu.push_back(MenuCommand(40091, QStringLiteral("移交群主权限"), offline));
    menu.push_back(MenuCommand(40092, QStringLiteral("收回管理员权限"), offline));
  } else if (facts.userLevel == kOwner && facts.memberLevel == kMember) {
    menu.push_back(MenuCommand(40090, QStringLiteral("从本群中移除"), offline));
    menu.push_back(MenuCommand(40093, QStringLiteral("设置管理员权限"), offline));
  } else if (facts.userLevel == kAdministrator && facts.memberLevel == kMember) {
    menu.push_back(MenuCommand(40090, QStringLiteral("从本群中移除")));
  }
  // Either fact alone keeps the items usable. This step comes after the management items, so they
  // are greyed too, and before the two insertions below, so the voice invitation and the
  // add-contact item keep their normal state.
  if (!facts.sessionReady && !facts.memberOnline) {
    for (PaneMenuItem& item : menu)
      item.greyed = true;
  }
  if (facts.voiceHost) InsertAt(menu, 0, InviteToVoiceItem());
  // Place 8 is normally the end: five person items and up to three management items. Just for an
  // owner facing an administrator with the voice item on top are there nine entries, and the new
  // one then goes before the last.
  if (facts.offerAddContact) InsertAt(menu, 8, MenuCommand(50000, QStringLiteral("加为联系人")));
  return menu;
}

PaneMenu ParticipantMenu(const ParticipantFacts& facts) {
  PaneMenu menu = PersonItems(false, !facts.canReceiveFiles);
  // A participant who cannot be removed still sees the item, greyed, so the menu keeps its shape.
  menu.push_back(MenuCommand(40010, QStringLiteral("删除参与人"), !facts.removable));
  if (facts.voiceHost) InsertAt(menu, 0, InviteToVoiceItem());
  return menu;
}

PaneMenu SelectionMenu() {
  return {MenuCommand(40030, QStringLiteral("收发即时消息")),
          MenuCommand(40031, QStringLiteral("发送文件")),
          MenuCommand(40033, QStringLiteral("广播消息"))};
}

PaneMenu AddToMenu(const std::vector<QString>& contactGroups, bool signedIn) {
  PaneMenuItem wizard = MenuCommand(40040, QStringLiteral("联系组向导"), !signedIn);
  if (contactGroups.empty()) return {wizard};
  std::vector<PaneMenuItem> groups;
  for (std::size_t i = 0; i < contactGroups.size(); ++i) {
    QString name = contactGroups[i];
    // A single ampersand in a menu text marks the next letter as the access key and is not drawn;
    // "R&D" has to be passed as "R&&D".
    name.replace(u'&', QStringLiteral("&&"));
    // The index in the given list becomes part of the id, so the order of the groups must not
    // change between building the menu and resolving the choice.
    groups.push_back(MenuCommand(kFirstContactGroupCommand + static_cast<UINT>(i), name));
  }
  PaneMenuItem popup = MenuPopup(QStringLiteral("联系组"), std::move(groups));
  // The group items carry no grey mark of their own; greying the popup is what keeps them out of
  // reach.
  popup.greyed = !signedIn;
  return {std::move(popup), MenuSeparator(), std::move(wizard)};
}

CommandChoice ResolveCommand(UINT id, std::size_t contactGroups) {
  const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [id](const CommandEntry& entry) { return entry.id == id; });
  // The fixed ids are looked up first, then the transfer tree's, then the contact groups'.
  if (found != std::end(kCommands)) return {found->command, -1};
  if (IsTransferTreeCommand(id)) return {Command::TransferTree, -1};
  // The lower bound is tested before the subtraction, which would wrap for a smaller unsigned id.
  // With 3 groups, 41043 gives index 2, while 41044 gives index 3, is out of range and falls to
  // the base handling.
  if (id >= kFirstContactGroupCommand && id <= kLastContactGroupCommand &&
      id - kFirstContactGroupCommand < contactGroups)
    return {Command::AddToContactGroup, static_cast<int>(id - kFirstContactGroupCommand)};
  return {};
}

// Any value other than 1 and 2 leaves both items unchecked.
PaneMenu SendKeyMenu(int sendKey) {
  return {MenuCommand(40001, QStringLiteral("按Enter键发送"), false, sendKey == 1),
          MenuCommand(40002, QStringLiteral("按Ctrl+Enter键发送"), false, sendKey == 2)};
}

PaneMenu GroupSettingsMenu(int userLevel) {
  // The empty menu tells the caller that there is nothing to open.
  if (userLevel != kOwner && userLevel != kAdministrator) return {};
  PaneMenu menu{MenuCommand(40014, QStringLiteral("添加群成员")),
                MenuCommand(40011, QStringLiteral("查看群资料"))};
  menu.push_back(userLevel == kOwner ? MenuCommand(40012, QStringLiteral("解散群"))
                                     : MenuCommand(40013, QStringLiteral("退出该群")));
  return menu;
}

// The height is not tested, so the caller must know that the click is on the button. For a button
// at x 100 with width 50, right() is 149, and a zone of 19 covers 131 to 149, exactly 19 pixels.
bool InMenuZone(const QRect& button, int x, int zone) {
  // QRect::right() is the last pixel column inside the button.
  return x > button.right() - zone && x <= button.right();
}

PaneMenu VoiceMenu(bool groupWindow, bool stranger) {
  PaneMenu menu{MenuCommand(40110, QStringLiteral("语音会话"))};
  // In a group window the item is left out, so stranger has no effect there.
  if (!groupWindow) menu.push_back(MenuCommand(40111, QStringLiteral("多人语音"), stranger));
  menu.push_back(MenuCommand(40112, QStringLiteral("语音设置")));
  return menu;
}

PaneMenu RemoteAssistMenu() {
  return {MenuCommand(40210, QStringLiteral("申请控制对方电脑")),
          MenuCommand(40211, QStringLiteral("邀请对方远程协助"))};
}

PaneMenu CaptureMenu(const CaptureMenuFacts& facts) {
  QString capture = QStringLiteral("截图");
  // The default key wins over a key the user set. With the hot keys off, or with an empty user
  // key, the item shows its name alone, without a trailing space.
  if (facts.hotKeysOn && facts.defaultKey)
    capture += u' ' + CHotKeys::kCaptureKeyDefault;
  else if (facts.hotKeysOn && !facts.userKey.isEmpty())
    capture += u' ' + facts.userKey;
  return {MenuCommand(40310, capture),
          MenuCommand(40311, QStringLiteral("截图时隐藏当前窗口"), false, facts.hideWindow)};
}

}  // namespace ChatMenus
