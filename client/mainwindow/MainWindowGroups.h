#pragma once
// The main window's side of the groups, of the contact synchronisation and of the visitors: the
// public-group commands (the create button and its menu, the administrators and their buttons,
// a group's chat opened by its server id), the synchronisation requests, the muted
// conversations, the server's list of existing contacts, and the visitors' sessions and
// operations. UI thread.

#include <QString>

#include <cstdint>
#include <functional>

#include "GroupCommands.h"
#include "VisitorOperations.h"

class MainWindowParts;
class MainWindowTabs;

class CMainWindowGroups {
 public:
  // window: the main window, which outlives this object; tabs: its tab row.
  CMainWindowGroups(MainWindowParts& window, std::function<MainWindowTabs&()> tabs);

  // Sends the synchronisation requests again (element 13, the view menu's refresh, the
  // server's request); nothing while the own presence is offline.
  void RequestSync();
  // The muted conversations read again from the database.
  void ReloadNoHintLists();
  // The clicks of the elements these commands own (the create button 32, the hidden refresh
  // element 13), handed to the click map as (element id, action).
  void RegisterClicks(const std::function<void(int, std::function<void()>)>& add);
  // A click on the create button: its menu on the arrow, else a new public group or contact
  // group as the groups tab shows.
  void OnCreateButton();
  // Creates a public group (the create button, the create menu's first command).
  void CreatePublicGroup();
  // Reads the group administrators again and places the create and administration buttons.
  void LoadPublicGroupAdmins();
  bool IsGroupAdministrator() const { return m_groupCommands.IsAdministrator(); }
  // Opens the chat of a public group by its server id (panes, history, feed links).
  void OpenPublicGroupBySid(std::uint32_t sid);
  // The public-group pane removes a dismissed group; false without the pane.
  bool DismissPublicGroupInPane(std::uint32_t first, std::uint32_t second);
  // The server's list of existing contacts arrived (its time stamp): the others are removed.
  void ApplyExistingContacts(std::uint32_t timeStamp);

  // The visitors' sessions and operations.
  VisitorOperations& Visitors() { return m_visitors; }
  // Loads the visitors of the last 48 hours (at the opening).
  void LoadRecentVisitors();
  // A one-to-one message was stored: the visitors among sender and receiver keep its time.
  void UpdateVisitorMessageTime(std::int32_t senderId, std::int32_t receiverId, std::uint32_t time);
  // How the group commands tell the user (the message box titled "提示"); tests put their own.
  void SetGroupMessageBox(GroupCommands::ShowText showText);

 private:
  void ShowGroupMessage(const QString& text);

  MainWindowParts& m_window;
  std::function<MainWindowTabs&()> m_tabs;
  GroupCommands m_groupCommands{[this](const QString& text) { ShowGroupMessage(text); }};
  GroupCommands::ShowText m_groupMessageBox;
  VisitorOperations m_visitors;
};
