#pragma once
// The message box's tray pop-up of the signed-in period: made hidden with the main window's
// panels and registered as the pop-up the main window's timer and tray drive; it answers the
// pop-up's questions from the main window's pending notices and conversation windows, the
// message box store and the contact directory. UI thread.

#include <functional>
#include <memory>

#include "MessageBoxTipCalls.h"
#include "MessageBoxTipHost.h"

struct ChatWindowEntry;
class CMessageBoxStore;
class CMessageBoxTipDlg;
class IncomingMessageHost;
class MessageBoxHost;
class RepeatingTick;

class MessageBoxTipHolder final : public MessageBoxTipCalls, public MessageBoxTipHost {
 public:
  using MakeTick = std::function<std::unique_ptr<RepeatingTick>()>;

  MessageBoxTipHolder(CMessageBoxStore& store, MessageBoxHost& box, IncomingMessageHost& incoming,
                      const MakeTick& tick = {});
  ~MessageBoxTipHolder() override;

  CMessageBoxTipDlg& Tip() { return *m_tip; }

  // MessageBoxTipCalls
  bool Exists() override { return true; }
  QWidget* Window() override;
  bool Shown() override;
  bool Contains(const QPoint& screenPoint) override;
  void Hide() override;
  void UpdateAndPlace(bool onlyWhenChanged) override;

  // MessageBoxTipHost
  const std::deque<PendingNotice>& Notices() override;
  void ClearNotices() override;
  MsgBoxNaming Naming() override;
  bool OnlyOnPhone(std::int32_t contactId) override;
  bool ShownOffline(std::int32_t contactId) override;
  ScreenAreas TrayScreen() override;
  void OpenMessageBox(int mode) override;
  void OpenFriendVerifyList() override;
  void OpenGroupVerifyList() override;
  OpenWindowKind ActivateOpenWindow(const QString& key) override;
  OpenWindowKind OpenWindowKindOf(const QString& key) override;
  void DestroyBroadcastWindow(const QString& key) override;
  void RemoveMessageBoxEntry(std::int32_t type, std::int32_t senderId, std::int32_t creatorId,
                             std::int32_t chatId, std::int64_t time) override;
  void RemoveUnreadSessionKey(const QString& key, bool fromContacts, bool fromSessions,
                              bool fromNotices, bool fromWindows) override;
  void ClearUnreadSessions() override;
  void HideFileTipOf(const QString& key) override;

 private:
  const ChatWindowEntry* FirstEntry(const QString& key);

  CMessageBoxStore& m_store;
  MessageBoxHost& m_box;
  IncomingMessageHost& m_incoming;
  std::unique_ptr<CMessageBoxTipDlg> m_tip;
};
