#pragma once
// The user's friend-group commands of the organisation pane in custom grouping: add, rename
// and delete a friend group. Each is a request to the server (178, 180, 182) kept under its
// sequence number in the store's pending friend-group operations; table grouping and the pane
// change only when the answer arrives (CFriendSync). Also the reads of table grouping the
// commands and menus use. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "ContactInfo.h"

class CContactStore;
class PaneDialogs;

// One row of table grouping.
struct FriendGroupRow {
  std::int32_t id = 0;
  std::int32_t sid = 0;
  std::int32_t pc_id = 0;
  std::int32_t orderid = 0;
  std::int32_t update_time = 0;
  QString name{};
};

class CFriendGroupCommands {
 public:
  CFriendGroupCommands(CContactStore& store, PaneDialogs& dialogs);

  // Asks for a name (offline: "您还未登录！") and asks the server for the group; the request's
  // sequence number, or 0 when nothing was sent.
  std::uint32_t NewFriendGroup();
  std::uint32_t AddFriendGroup(const QString& name, std::uint32_t now);
  // The group row's record (m_nId its row id in the pane, m_nReserved2 its server id).
  std::uint32_t RenameFriendGroup(const ContactInfo& group);
  std::uint32_t DeleteFriendGroup(const ContactInfo& group);

  static bool FindByName(const QString& name, FriendGroupRow& row);
  static bool GetBySid(std::int32_t sid, FriendGroupRow& row);
  // Every row in the table's order; false when there is none.
  static bool LoadAll(std::vector<FriendGroupRow>& rows);

 private:
  bool IsOffline();

  CContactStore& m_store;
  PaneDialogs& m_dialogs;
};
