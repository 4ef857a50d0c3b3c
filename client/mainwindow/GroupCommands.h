#pragma once
// The group commands of the main window's groups tab: the create button (element 32) with its
// drop-down menu, the creation of a public group (the request to the server and the local row
// that waits for its confirmation), the administration button (element 33) that only the
// administrators of the organisation's groups see, and the opening of a public group's chat.
// The windows and panes of the groups are reached through GroupWindowCalls. UI thread.

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "PublicGroupInfo.h"
#include "WinTypes.h"

class ChatWindows;
class QWidget;

class GroupCommands {
 public:
  // The create menu's commands (the main window's command handling acts on them).
  static constexpr UINT kCmdCreatePublicGroup = 55501;
  static constexpr UINT kCmdCreateContactGroup = 55502;
  struct MenuItem {
    const char16_t* text;
    UINT command;
  };
  static constexpr std::array<MenuItem, 2> kCreateMenu = {
      MenuItem{u"创建群", kCmdCreatePublicGroup}, MenuItem{u"创建联系组", kCmdCreateContactGroup}};

  // The right part of the create button that opens its menu.
  static constexpr int kArrowWidth = 14;
  enum class CreateAction { Menu, ContactGroup, PublicGroup };
  // What a click at cursor on the create button does (both in screen coordinates).
  static CreateAction ActionOfCreateClick(const QRect& button, QPoint cursor, int groupView);

  // Where the create button (32) and the administration button (33) go at a client width; the
  // administration button shows only for an administrator on the groups tab.
  struct ButtonPlaces {
    QRect create;
    QRect admin;
    bool adminShown = false;
  };
  static ButtonPlaces PlaceButtons(int clientWidth, bool administrator, int currentTab);

  // Texts the commands tell the user with.
  static constexpr char16_t kNotSignedIn[] = u"您还未登录！";
  static constexpr char16_t kNoCreateRight[] =
      u"您没有【创建群】权限，无法执行该操作。如有疑问，请联系管理员。";
  static constexpr char16_t kLeftTheGroup[] = u"您已退出该群！";

  // The message box titled "提示" over the main window; tests put their own.
  using ShowText = std::function<void(const QString& text)>;
  explicit GroupCommands(ShowText showText);

  // Reads the administrators of the organisation's groups: whether the own id is one.
  bool LoadAdministrators(std::int32_t ownId);
  bool IsAdministrator() const { return m_bAdministrator; }

  // Creates a public group: refused (and told) when not signed in or without the right;
  // otherwise the creation dialog runs over parent, and a chosen name is sent to the server
  // and stored as a local row (server id 0, order the request's transaction id) that the
  // public-group pane shows. The stored record, or nothing.
  std::optional<PublicGroupInfo> CreatePublicGroup(QWidget* parent, std::int32_t ownId,
                                                   bool signedIn, bool mayCreate);

  // Opens the chat of the public group with this server id when the group is in force and the
  // user is a member; a group the user left is told.
  void OpenPublicGroupBySid(std::uint32_t sid, std::int32_t ownId, ChatWindows& windows);

 private:
  ShowText m_showText;
  bool m_bAdministrator = false;
};

// Whether the own id is among the group's members.
bool ContainsOwnId(const PublicGroupInfo& group, std::int32_t ownId);
